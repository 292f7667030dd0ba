#pragma once

#include "base/luerror.h"

#include <QString>

// An error reported by the ODBC driver or the server: the message is the driver's text
// (all its diagnostic records, one per line); SqlState and NativeError are those of the
// first record. Other failures of the session layer with a message for the user are
// ELuError; an operation that stops without a message throws EAbort.
class EDatabaseError : public ELuError
{
public:
    explicit EDatabaseError(const QString &message, const QString &sqlState = QString(),
                            int nativeError = 0)
        : ELuError(message)
        , m_sqlState(sqlState)
        , m_nativeError(nativeError)
    {}
    const QString &SqlState() const { return m_sqlState; }
    int NativeError() const { return m_nativeError; }

private:
    QString m_sqlState;
    int m_nativeError;
};
