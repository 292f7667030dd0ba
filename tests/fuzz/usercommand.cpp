// Substitution of object values into a user command. The input is the command text, then
// name, owner, type and the sub-items, separated by NUL bytes. The promise checked: no value
// changes what the statement does. The reference is the same command with every value a
// blank-separated "V"; the scanner must find the same literals, comments and operators in
// both (a value must not end a comment or literal, or start one).

#include "fuzzsupport.h"

#include "catalogue/usercommand.h"
#include "sqltext/sqlscanner.h"

namespace {

QList<SqlTokenKind> shape(const QString &sql)
{
    QList<SqlTokenKind> kinds;
    for (const SqlToken &token : ScanSqlTokens(sql)) {
        const QStringView text = QStringView(sql).mid(token.start, token.length);
        switch (token.kind) {
        case SqlTokenKind::Word:
        case SqlTokenKind::QuotedName:
        case SqlTokenKind::Number:
            break; // what a value becomes outside literals and comments
        case SqlTokenKind::Parameter:
            kinds.append(SqlTokenKind::Operator); // ":" and a value against ":V"
            break;
        case SqlTokenKind::Operator:
            // A value glued to digits can take these into a number ("&1" + "2.5E-3").
            if (text != u"." && text != u"+" && text != u"-")
                kinds.append(token.kind);
            break;
        default:
            kinds.append(token.kind);
        }
    }
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const QString sql = QString::fromUtf8(parts.takeFirst());
    auto nextValue = [&parts] {
        return parts.isEmpty() ? QString() : QString::fromUtf8(parts.takeFirst());
    };
    UserCommandObject object;
    object.Name = nextValue();
    object.Owner = nextValue();
    object.Type = nextValue();
    while (!parts.isEmpty())
        object.SubItems.append(nextValue());
    const QString plain = QStringLiteral(" V ");
    UserCommandObject reference{plain, plain, plain, QStringList(object.SubItems.size(), plain)};

    const QString out = UserCommandText(sql, object);
    fuzz::check(HasUserCommandVariables(sql) || out == sql, "text without variables changed",
                sql);
    const QString expected = UserCommandText(sql, reference);
    fuzz::check(shape(out) == shape(expected), "a value changed the statement's shape",
                sql + QStringLiteral("\n=>\n") + out);
    return 0;
}
