/*
 * Holds the rules for table and view privileges, kept in slots indexed by p in GrantPrivilegeWords
 * order: SELECT, INSERT, DELETE, UPDATE. A slot holds "Y" or "G" when the privilege is held
 * (GrantHeld) and an empty string when it is not; shown turns the dictionary's "N" into empty.
 * MergeGrants and LoadGrants build one row per user for the grant page. GrantChecksOf folds many
 * rows into tri-state checks, and ApplyGrantChecks, GrantPageStatements and GrantRunStatements
 * turn rows or checks back into GRANT and REVOKE text. GrantRunShortfalls and LoadUserGrant read
 * the dictionary again to compare actual privileges with the requested checks.
 */
#include "editors/grantrules.h"

#include "catalogue/objectkinds.h"
#include "catalogue/dictrows.h"
#include "session/dhirdb.h"
#include "session/quoting.h"

#include <algorithm>

namespace {

// Grantor and grantee pairs for one table, leaving out self-grants; only the first two columns are
// read. Parameters are bound in the order schema, name.
const char *const kListedGrantSql =
    "SELECT GRANTOR , GRANTEE , SELECT_PRIVILEGE , TABLE_NAME  FROM "
    "MASTER.SQL_TABLE_PRIVILEGES WHERE GRANTOR <> GRANTEE AND TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :TABLENAME WITHOUT LOCK";
// One grantee's privileges on one table, in GrantPrivilegeWords order, so column p is privilege p.
// Parameters are bound in the order grantee, schema, table.
const char *const kUserGrantSql =
    " SELECT SELECT_PRIVILEGE, INSERT_PRIVILEGE, DELETE_PRIVILEGE, UPDATE_PRIVILEGE  FROM "
    "MASTER.SQL_TABLE_PRIVILEGES WHERE GRANTEE = :GRANTEE AND TABLE_SCHEMA = :OWNER AND "
    "TABLE_NAME = :TABLE WITHOUT LOCK";

// Trims the value and maps "N" to empty; other values pass through, so " Y " becomes "Y".
QString shown(const QString &value)
{
    const QString v = value.trimmed();
    return v == QLatin1StringView("N") ? QString() : v;
}

} // namespace

const QStringList &GrantPrivilegeWords()
{
    static const QStringList words{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                   QStringLiteral("DELETE"), QStringLiteral("UPDATE")};
    return words;
}

const QStringList &GrantItemTexts()
{
    static const QStringList items{
        QStringLiteral("SELECT(データ問合せ権)"), QStringLiteral("INSERT(データ追加権)"),
        QStringLiteral("DELETE(データ削除権)"), QStringLiteral("UPDATE(データ更新権)")};
    return items;
}

// Takes the text before the first parenthesis, so "SELECT(データ問合せ権)" gives "SELECT".
QString GrantItemWord(const QString &item)
{
    return item.section(u'(', 0, 0).trimmed();
}

bool GrantHeld(const QString &value)
{
    // Both "Y" and "G" count as held; empty and any other value do not.
    return value == QLatin1StringView("Y") || value == QLatin1StringView("G");
}

// Keeps one row per listed user, in list order, and skips grants to users not in the list. A later
// grant row for the same user overwrites the earlier one, and onlyGranted drops users who have no
// grant row.
QList<GrantUserRow> MergeGrants(const QStringList &users, const std::vector<TableGrantRow> &grants,
                                bool onlyGranted)
{
    QList<GrantUserRow> rows;
    rows.reserve(users.size());
    for (const QString &u : users)
        rows.append({u, {}, false});
    for (const TableGrantRow &g : grants) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const GrantUserRow &r) { return r.User == g.Grantee; });
        if (it == rows.end())
            continue;
        it->Values = {shown(g.Select), shown(g.Insert), shown(g.Delete), shown(g.Update)};
        it->Granted = true;
    }
    if (onlyGranted)
        rows.removeIf([](const GrantUserRow &r) { return !r.Granted; });
    return rows;
}

QList<GrantUserRow> LoadGrants(HiRDBSession &session, const QString &schema, const QString &name,
                               bool onlyGranted)
{
    QStringList users;
    session.GetUserList(users, false, false);
    return MergeGrants(users, LoadTableGrants(session, schema, name), onlyGranted);
}

// Two held out of three gives Partial. Zero rows give Checked, because held equals total.
GrantCheck GrantCheckOf(int held, int total)
{
    if (held == total)
        return GrantCheck::Checked;
    return held > 0 ? GrantCheck::Partial : GrantCheck::Unchecked;
}

// For each privilege, counts the rows holding it; an empty row list makes every check Checked.
std::array<GrantCheck, GrantPrivilegeCount> GrantChecksOf(const QList<GrantValues> &rows)
{
    std::array<GrantCheck, GrantPrivilegeCount> checks;
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        const auto held = std::count_if(rows.begin(), rows.end(),
                                        [p](const GrantValues &v) { return GrantHeld(v[p]); });
        checks[p] = GrantCheckOf(int(held), int(rows.size()));
    }
    return checks;
}

// Items can be edited only for tables and views, and only when the first selected user is not the
// owning schema.
bool GrantItemsEditable(int kind, const QString &firstSelectedUser, const QString &schema)
{
    return IsGrantKind(kind) && firstSelectedUser != schema;
}

// The owner row is set to "G" in every slot. Checked sets "Y", Unchecked clears the slot, and
// Partial leaves the value as it was.
void ApplyGrantChecks(GrantUserRow &row, const std::array<GrantCheck, GrantPrivilegeCount> &checks,
                      const QString &schema)
{
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        if (row.User == schema)
            row.Values[p] = QStringLiteral("G");
        else if (checks[p] == GrantCheck::Checked)
            row.Values[p] = QStringLiteral("Y");
        else if (checks[p] == GrantCheck::Unchecked)
            row.Values[p].clear();
    }
}

// The target is always built with the table kind, and owner rows are skipped. Each other user
// first gets REVOKE ALL, then a GRANT for each "Y". "G" and empty slots add nothing, and any other
// value adds a REVOKE of that privilege. For example, {"Y","","G","X"} gives REVOKE ALL, GRANT
// SELECT, REVOKE UPDATE.
QStringList GrantPageStatements(const QString &schema, const QString &name,
                                const QList<GrantUserRow> &rows)
{
    const QString target = GrantTarget{schema, name, okTable}.Text();
    QStringList statements;
    for (const GrantUserRow &r : rows) {
        if (r.User == schema)
            continue;
        const QString user = QuoteName(r.User);
        statements << QStringLiteral("REVOKE ALL ON ") + target + QStringLiteral(" FROM ") + user;
        for (int p = 0; p < GrantPrivilegeCount; ++p) {
            const QString &v = r.Values[p];
            if (v.isEmpty() || v == QLatin1StringView("G"))
                continue;
            if (v == QLatin1StringView("Y"))
                statements << QStringLiteral("GRANT ") + GrantPrivilegeWords()[p] +
                                  QStringLiteral(" ON ") + target + QStringLiteral(" TO ") + user;
            else
                statements << QStringLiteral("REVOKE ") + GrantPrivilegeWords()[p] +
                                  QStringLiteral(" ON ") + target + QStringLiteral(" FROM ") + user;
        }
    }
    return statements;
}

QString GrantTarget::Text() const
{
    return QuoteName(Schema) + u'.' + QuoteName(Name);
}

bool IsGrantKind(int kind)
{
    return kind == okTable || kind == okView;
}

// Each privilege yields exactly one statement: Checked gives GRANT, while Partial and Unchecked
// both give REVOKE.
QStringList GrantRunStatements(const GrantTarget &target, const QString &grantee,
                               const std::array<GrantCheck, GrantPrivilegeCount> &checks)
{
    const QString who = QuoteGrantee(grantee);
    QStringList statements;
    for (int p = 0; p < GrantPrivilegeCount; ++p) {
        const QString &word = GrantPrivilegeWords()[p];
        if (checks[p] == GrantCheck::Checked)
            statements << QStringLiteral("GRANT ") + word + QStringLiteral(" ON ") + target.Text() +
                              QStringLiteral(" TO ") + who;
        else
            statements << QStringLiteral("REVOKE ") + word + QStringLiteral(" ON ") +
                              target.Text() + QStringLiteral(" FROM ") + who;
    }
    return statements;
}

// Targets owned by the grantee are skipped. Each other target is read back and its privileges are
// listed where the held state differs from Checked, with Partial expected not to be held, giving
// lines such as "S.T: SELECT, UPDATE".
QStringList GrantRunShortfalls(HiRDBSession &session, const QString &grantee,
                               const QList<GrantTarget> &targets,
                               const std::array<GrantCheck, GrantPrivilegeCount> &checks)
{
    QStringList lines;
    for (const GrantTarget &t : targets) {
        if (grantee == t.Schema)
            continue;
        const GrantValues values = LoadUserGrant(session, grantee, t);
        QStringList missed;
        for (int p = 0; p < GrantPrivilegeCount; ++p) {
            if (GrantHeld(values[p]) != (checks[p] == GrantCheck::Checked))
                missed << GrantPrivilegeWords()[p];
        }
        if (!missed.isEmpty())
            lines << t.Text() + QStringLiteral(": ") + missed.join(QStringLiteral(", "));
    }
    return lines;
}

QString RevokeAllStatement(const ListedGrant &grant)
{
    return QStringLiteral("REVOKE ALL ON ") + grant.Target.Text() + QStringLiteral(" FROM ") +
           QuoteGrantee(grant.Grantee);
}

QList<ListedGrant> LoadListedGrants(HiRDBSession &session, const QList<GrantTarget> &targets)
{
    QList<ListedGrant> grants;
    for (const GrantTarget &t : targets) {
        ForEachDictionaryRow(session, kListedGrantSql, {t.Schema, t.Name}, [&](TluSQLQuery &q) {
            grants.append({q.AsString(0).trimmed(), q.AsString(1).trimmed(), t});
        });
    }
    // The stable sort orders by grantor and keeps target order and dictionary order among equal
    // grantors.
    std::stable_sort(grants.begin(), grants.end(), [](const ListedGrant &a, const ListedGrant &b) {
        return a.Grantor < b.Grantor;
    });
    return grants;
}

// Only the first row counts; with no row the default-constructed values are returned.
GrantValues LoadUserGrant(HiRDBSession &session, const QString &grantee, const GrantTarget &target)
{
    GrantValues values;
    bool first = true;
    ForEachDictionaryRow(session, kUserGrantSql, {grantee, target.Schema, target.Name},
                         [&](TluSQLQuery &q) {
                             if (!first)
                                 return;
                             first = false;
                             for (int p = 0; p < GrantPrivilegeCount; ++p)
                                 values[p] = shown(q.AsString(p));
                         });
    return values;
}

// A grantee who holds a privilege on some of the targets but not all gets Partial for it.
std::array<GrantCheck, GrantPrivilegeCount> UserGrantChecks(HiRDBSession &session,
                                                            const QString &grantee,
                                                            const QList<GrantTarget> &targets)
{
    QList<GrantValues> rows;
    for (const GrantTarget &t : targets)
        rows << LoadUserGrant(session, grantee, t);
    return GrantChecksOf(rows);
}
