#pragma once

#include "sqltext/sqlstatement.h"

#include <QString>

// Removes every WITHOUT LOCK clause (any case, any white space between the words, with a
// following WAIT or NOWAIT) together with the white space before it; literals, quoted
// names and comments are left alone.
QString RemoveWithoutLock(const QString &sql);

// The same; clause receives the first clause removed, its words as written with one blank
// between them ("without lock NOWAIT"), or nothing when there was none.
QString RemoveWithoutLock(const QString &sql, QString &clause);

// The same on a statement already read; without a clause it comes back as it is.
SqlStatement RemoveWithoutLock(const SqlStatement &sql, QString &clause);
SqlStatement RemoveWithoutLock(const SqlStatement &sql);
