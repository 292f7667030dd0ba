#pragma once

#include <QString>
#include <QStringList>

// The one builder of a server command's argument text: the arguments joined by ";". A value
// holding ";" would add arguments and "'" would reach the server's quoting, so both are
// refused, as is a value longer than its field allows; the refusal names the field.
class CommandArguments
{
public:
    // The longest value a field takes unless the caller says otherwise, in characters.
    static constexpr int kDefaultMaxLength = 255;

    // A fixed option of the program's own ("-d", "prc"); checked like a value all the same.
    CommandArguments &option(const QString &text);
    // A value from the user, a listing or the dictionary; field is the name the user knows it by.
    // Throws ELuError naming the field when the value is refused.
    CommandArguments &value(const QString &field, const QString &text,
                            int maxLength = kDefaultMaxLength);

    QString text() const { return m_items.join(u';'); }

private:
    QStringList m_items;
};

// The refusal texts, for the windows' tests.
QString ArgumentSeparatorText(const QString &field);
QString ArgumentLengthText(const QString &field, int maxLength);
