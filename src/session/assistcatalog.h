#pragma once

#include "session/namecache.h"
#include "sqltext/codeassist.h"

#include <QList>
#include <QString>
#include <QStringList>

class HiRDBSession;

// ---- the dictionary statements of code assist (parameters are bound by name) ----

// :OWNER, :TABLE_NAME
QString AssistTableLookupSQL();
QString AssistViewLookupSQL();
// :USERNAME
QString AssistUserLookupSQL();
// :OWNER; the routine, type and trigger groups only with hasRoutines.
QString AssistObjectsSQL(bool hasRoutines);
// :OWNER, :TABLENAME
QString AssistColumnsSQL();
// :OWNER, :PROGRAM_NAME, and :SPECIFIC_NAME with bySpecific (one overload).
QString AssistRoutineParamsSQL(bool bySpecific = false);

// The dictionary of one session, as code assist reads it. Answers from the session's name
// cache when useCache is set; otherwise every call runs its statement.
class SessionAssistCatalog : public AssistCatalog
{
public:
    SessionAssistCatalog(HiRDBSession &session, DictionaryNameCache *cache);

    bool IsTableOrView(const QString &owner, const QString &name) override;
    bool IsUser(const QString &name) override;
    QList<AssistCandidate> Objects(const QString &owner, bool hasRoutines) override;
    QList<AssistCandidate> Columns(const QString &owner, const QString &table) override;
    QList<AssistCandidate> RoutineParameters(const QString &owner, const QString &routine,
                                             const QString &specific) override;

private:
    // The rows of the statement with its :NAME markers bound to values in order; all columns
    // as text.
    DictionaryNameCache::Rows rows(const QString &sql, const QStringList &values);

    HiRDBSession &m_session;
    DictionaryNameCache *m_cache;
};
