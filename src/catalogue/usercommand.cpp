/*
 * Loads user command definitions and expands their variables against one object. LoadUserCommand
 * reads a command document into a UserCommand. UserCommandText copies the SQL while tracking
 * whether it is in plain text, a quoted literal, a quoted name or a comment. variableAt replaces
 * each variable with the object's name, owner, type or a sub-item, and the value is escaped for
 * the context it lands in.
 */
#include "catalogue/usercommand.h"

#include "base/globals.h"
#include "base/ludoc.h"
#include "session/quoting.h"

#include <QRegularExpression>

namespace {

// The lexical place the next character is in, which decides how a substituted value is escaped.
enum class Context { Plain, Literal, Name, Comment };

// The value a variable stands for, or nullopt when the text at pos is not a variable.
std::optional<QString> variableAt(const QString &sql, qsizetype pos, const UserCommandObject &o,
                                  qsizetype &length)
{
    // rest starts after the '&'; length returns the variable's size including the '&'.
    const QStringView rest = QStringView(sql).mid(pos + 1);
    static const struct
    {
        const char *word;
        int field; // 0 name, 1 owner, 2 type
    } words[] = {{"NAME", 0}, {"OWNER", 1}, {"TYPE", 2}};
    // Words are tried first and matched case-insensitively by prefix, so &names takes NAME and
    // leaves the s as text.
    for (const auto &w : words) {
        const QString word = QString::fromLatin1(w.word);
        if (rest.startsWith(word, Qt::CaseInsensitive)) {
            length = 1 + word.size();
            return w.field == 0 ? o.Name : w.field == 1 ? o.Owner : o.Type;
        }
    }
    // The longest run of digits that names a value: "&12" with two sub-items is "&1" + "2".
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit())
        ++digits;
    // Shorter prefixes are tried while the number is past the sub-items; 0 (also 00) stands for
    // the name, and when no prefix fits the '&' is copied as plain text.
    for (; digits > 0; --digits) {
        const int n = rest.left(digits).toInt();
        if (n == 0) {
            length = 1 + digits;
            return o.Name;
        }
        if (n <= o.SubItems.size()) {
            length = 1 + digits;
            return o.SubItems[n - 1];
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<UserCommand> LoadUserCommand(const QString &name)
{
    try {
        const QString folder = QString::fromLatin1(kDocDirUserCmd);
        pugi::xml_document doc;
        const pugi::xml_node cmd =
            LoadDocument(doc, DocumentPath(folder, name, QStringLiteral(".cmd")),
                         QString::fromLatin1(kDocKindUserCmd));
        // A null node from LoadDocument ends with nullopt, as does any exception.
        if (!cmd)
            return std::nullopt;
        UserCommand c;
        // Each flag is on for any non-zero integer and off when its attribute is missing.
        c.Dialog = cmd.attribute("DIALOG").as_int(0) != 0;
        c.SqlWindow = cmd.attribute("SQLWINDOW").as_int(0) != 0;
        c.IgnoreErrors = cmd.attribute("ERROR").as_int(0) != 0;
        c.SQL = QString::fromUtf8(cmd.attribute("SQL").as_string());
        return c;
    } catch (...) {
        return std::nullopt;
    }
}

bool HasUserCommandVariables(const QString &sql)
{
    // Any '&' counts, even one that names no variable.
    return sql.contains(u'&');
}

QString UserCommandText(const QString &sql, const UserCommandObject &object)
{
    QString out;
    out.reserve(sql.size());
    Context context = Context::Plain;
    bool lineComment = false;
    // Context changes are decided after each character is copied, so a variable takes the context
    // of the text before it.
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == u'&') {
            qsizetype length = 0;
            if (const auto value = variableAt(sql, i, object, length)) {
                switch (context) {
                case Context::Literal:
                    out += QString(*value).replace(u'\'', QStringLiteral("''"));
                    break;
                case Context::Name:
                    out += QString(*value).replace(u'"', QStringLiteral("\"\""));
                    break;
                case Context::Comment: {
                    // A value could end the comment early: keep it on one line without "*/",
                    // also where it meets the "*" before it or the "/" after it.
                    QString text = QString(*value)
                                       .replace(QStringLiteral("*/"), QStringLiteral("* /"))
                                       .replace(QRegularExpression(QStringLiteral("[\\r\\n]")),
                                                QStringLiteral(" "));
                    if (text.startsWith(u'/') && out.endsWith(u'*'))
                        text.prepend(u' ');
                    const bool starBefore =
                        text.isEmpty() ? out.endsWith(u'*') : text.endsWith(u'*');
                    if (starBefore && i + length < sql.size() && sql[i + length] == u'/')
                        text.append(u' ');
                    out += text;
                    break;
                }
                case Context::Plain:
                    // A value may be a kind word (TABLE) as well as a name: plain words stay
                    // bare; anything else is quoted whole, never taken as already delimited.
                    // An empty one leaves a blank, so "-&1-" cannot become a comment.
                    if (value->isEmpty())
                        out += u' ';
                    else
                        out += IsRegularIdentifier(*value, Option.UserLowerName)
                                   ? *value
                                   : QuoteName(*value);
                    break;
                }
                // Skips the rest of the variable; the loop's ++i steps past its last character,
                // e.g. 6 characters for &OWNER.
                i += length - 1;
                continue;
            }
        }
        out += c;
        switch (context) {
        case Context::Plain:
            if (c == u'\'')
                context = Context::Literal;
            else if (c == u'"')
                context = Context::Name;
            else if (c == u'-' && next == u'-') {
                context = Context::Comment;
                lineComment = true;
            } else if (c == u'/' && next == u'*') {
                context = Context::Comment;
                lineComment = false;
                out += next;
                ++i;
            }
            break;
        case Context::Literal:
            // A doubled quote stays inside the literal; doubled double quotes in a name are
            // handled the same way below.
            if (c == u'\'') {
                if (next == u'\'') {
                    out += next;
                    ++i;
                } else
                    context = Context::Plain;
            }
            break;
        case Context::Name:
            if (c == u'"') {
                if (next == u'"') {
                    out += next;
                    ++i;
                } else
                    context = Context::Plain;
            }
            break;
        case Context::Comment:
            if (lineComment ? (c == u'\n' || c == u'\r') : (c == u'*' && next == u'/')) {
                if (!lineComment) {
                    out += next;
                    ++i;
                }
                context = Context::Plain;
            }
            break;
        }
    }
    return out;
}
