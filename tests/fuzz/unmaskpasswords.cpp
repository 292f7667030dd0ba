// The user window's statements with the typed password put in place of the mask after
// IDENTIFIED BY. Input: the password, then statements, separated by NUL bytes; the first
// byte's low bit says whether a password was typed. Checks with the reference reader that no
// literal or comment changes (a mask inside one is text, and the password must never land
// there), that nothing else changes where no mask was replaced, and that no mask is left.

#include "fuzzsupport.h"

#include "admin/userddl.h"
#include "base/luerror.h"

#include "sqltokenoracle.h"

namespace {

// Literals and comments; a quoted name may be the inserted password.
QStringList literalsAndComments(const QString &sql)
{
    QStringList out;
    for (const QString &t : sqlReferenceTokens(sql))
        if (t.startsWith(u'\'') || t.startsWith(QLatin1StringView("--")) ||
            t.startsWith(QLatin1StringView("/*")) ||
            ((t.startsWith(u'X') || t.startsWith(u'N')) && t.size() > 1 && t[1] == u'\''))
            out << t;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApp();
    if (size == 0)
        return 0;
    const bool typed = data[0] & 1;
    QList<QByteArray> parts = fuzz::bytes(data + 1, size - 1).split('\0');
    const QString password = QString::fromUtf8(parts.takeFirst());
    QStringList statements;
    for (const QByteArray &p : parts)
        statements << QString::fromUtf8(p);
    QStringList out;
    try {
        out = UnmaskPasswords(statements, password, typed);
    } catch (const ELuError &e) {
        fuzz::check(!e.message().isEmpty(), "refused without a message");
        return 0;
    }
    fuzz::check(out.size() == statements.size(), "statements added or lost");
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QString shown = statements[i] + QStringLiteral("\n->\n") + out[i];
        fuzz::check(literalsAndComments(out[i]) == literalsAndComments(statements[i]),
                    "a literal or comment changed", shown);
        if (!statements[i].contains(PasswordMask()))
            fuzz::check(out[i] == statements[i], "a statement without a mask changed", shown);
    }
    // Every mask that stood for the password is gone: read again with no password typed,
    // nothing is missing.
    try {
        UnmaskPasswords(out, QString(), false);
    } catch (const ELuError &) {
        fuzz::fail("a mask or an empty IDENTIFIED BY is left", out.join(u'\n'));
    }
    return 0;
}
