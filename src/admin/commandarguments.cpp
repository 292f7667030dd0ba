/*
 * Checks each argument as it is added: a value that holds ";" or "'", or that is longer than its
 * limit, throws ELuError with a text naming the field, and nothing is added to the list.
 */
#include "admin/commandarguments.h"

#include "base/luerror.h"

QString ArgumentSeparatorText(const QString &field)
{
    return QStringLiteral("「%1」に「;」または「'」は指定できません。").arg(field);
}

QString ArgumentLengthText(const QString &field, int maxLength)
{
    return QStringLiteral("「%1」は%2文字以内で指定してください。").arg(field).arg(maxLength);
}

CommandArguments &CommandArguments::option(const QString &text)
{
    // The text is also passed as the field name, so a refused option is named by its own text.
    return value(text, text);
}

CommandArguments &CommandArguments::value(const QString &field, const QString &text, int maxLength)
{
    if (text.contains(u';') || text.contains(u'\''))
        throw ELuError(ArgumentSeparatorText(field));
    if (text.size() > maxLength)
        throw ELuError(ArgumentLengthText(field, maxLength));
    m_items << text;
    return *this;
}
