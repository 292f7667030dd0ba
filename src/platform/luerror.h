#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure whose message is meant for the user; the standard error box shows message().
class ELuError : public std::exception
{
public:
    explicit ELuError(const QString &message)
        : m_message(message)
        , m_utf8(message.toUtf8())
    {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends an operation that has already told the user; the error box shows nothing for it.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "aborted"; }
};
