#pragma once

#include "base/luerror.h"

#include <QString>

// An error reported by the ODBC driver or the server. The message leads with the program's
// own line (what failed, in Japanese) when there is one, then the server's text (all its
// diagnostic records, one per line, without the driver's filler); SqlState and NativeError
// are those of the first record. Other failures of the session layer with a message for
// the user are ELuError; an operation that stops without a message throws EAbort.
class EDatabaseError : public ELuError
{
public:
    explicit EDatabaseError(const QString &serverText, const QString &sqlState = QString(),
                            int nativeError = 0, const QString &lead = QString())
        : ELuError(lead.isEmpty() || serverText.isEmpty() ? (serverText.isEmpty() ? lead : serverText)
                                                          : lead + u'\n' + serverText)
        , m_serverText(serverText)
        , m_sqlState(sqlState)
        , m_nativeError(nativeError)
    {}
    // The server's (or driver's) own text, without the program's lead line.
    const QString &ServerText() const { return m_serverText; }
    const QString &SqlState() const { return m_sqlState; }
    int NativeError() const { return m_nativeError; }

private:
    QString m_serverText;
    QString m_sqlState;
    int m_nativeError;
};

// The diagnostic text of a driver with its filler taken off: psqlODBC ends a server error
// with ";" and a line "Error while executing the query" that says nothing more.
QString StripDriverFiller(const QString &text);
