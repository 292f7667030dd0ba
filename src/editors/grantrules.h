#pragma once

#include "editors/tabledef.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class HiRDBSession;

// What the privileges page and the grant window decide without widgets: the four table
// privileges, how dictionary rows become list rows, the three-state check items and the
// statements that grant and revoke.

// The privileges in the order every list, check item and statement uses.
enum GrantPrivilege { gpSelect, gpInsert, gpDelete, gpUpdate };
inline constexpr int GrantPrivilegeCount = 4;
using GrantValues = std::array<QString, GrantPrivilegeCount>;

// "SELECT", "INSERT", "DELETE", "UPDATE".
const QStringList &GrantPrivilegeWords();
// The check items: "SELECT(データ問合せ権)" ...
const QStringList &GrantItemTexts();
// The privilege word of an item: its text before "(", trimmed.
QString GrantItemWord(const QString &item);

// A value counts as held when it is "Y" (granted) or "G" (the owner's).
bool GrantHeld(const QString &value);

// One user of the privileges page.
struct GrantUserRow
{
    QString User;
    GrantValues Values; // "Y", "G" or empty
    bool Granted = false; // the dictionary holds a grant row for the user
    bool operator==(const GrantUserRow &) const = default;
};

// One row per user in the given order; a grant row sets the values of the first user of
// that exact name (a later row for the same grantee wins), "N" shown empty. With onlyGranted
// users without a grant row are left out.
QList<GrantUserRow> MergeGrants(const QStringList &users, const std::vector<TableGrantRow> &grants,
                                bool onlyGranted);

// The users of the session (without PUBLIC and MASTER) with their privileges on the object.
QList<GrantUserRow> LoadGrants(HiRDBSession &session, const QString &schema, const QString &name,
                               bool onlyGranted);

enum class GrantCheck { Unchecked, Partial, Checked };

// held of total: none unchecked, some grayed, all (or total 0) checked.
GrantCheck GrantCheckOf(int held, int total);
// The check items for a set of value rows: per privilege, how many rows hold it.
std::array<GrantCheck, GrantPrivilegeCount> GrantChecksOf(const QList<GrantValues> &rows);

// Whether the check items of the page may be changed: only for a table or view, and not
// when the first selected user is the object's owner.
bool GrantItemsEditable(int kind, const QString &firstSelectedUser, const QString &schema);

// A click on the check items of the page, applied to one selected row: the owner keeps "G"
// for everything; any other user gets "Y" for a checked item, nothing for an unchecked one,
// and keeps a grayed one's value.
void ApplyGrantChecks(GrantUserRow &row, const std::array<GrantCheck, GrantPrivilegeCount> &checks,
                      const QString &schema);

// The statements of the privileges page (without separators): every listed user except the
// owner loses all privileges and gets back exactly the ones marked "Y".
QStringList GrantPageStatements(const QString &schema, const QString &name,
                                const QList<GrantUserRow> &rows);

// An object of the grant window; schema and name stay apart, so a name holding "." or
// quotes still names its object.
struct GrantTarget
{
    QString Schema;
    QString Name;
    int Kind = 0;
    // QuoteName(schema) + "." + QuoteName(name).
    QString Text() const;
    bool operator==(const GrantTarget &) const = default;
};

// True for tables and views: the only kinds with table privileges.
bool IsGrantKind(int kind);

// The statements of one run of the grant window for grantee: per target and privilege a
// GRANT where the item is checked, else a REVOKE (a grayed item revokes).
QStringList GrantRunStatements(const GrantTarget &target, const QString &grantee,
                               const std::array<GrantCheck, GrantPrivilegeCount> &checks);

// What a run of the grant window left undone, read back from the dictionary: per target a
// line "target: privileges" naming each privilege that was to be granted and is not held, or
// to be revoked and is still held. The target's owner is not checked. Empty when the server
// did what was asked.
QStringList GrantRunShortfalls(HiRDBSession &session, const QString &grantee,
                               const QList<GrantTarget> &targets,
                               const std::array<GrantCheck, GrantPrivilegeCount> &checks);

// A grant listed in the grant window.
struct ListedGrant
{
    QString Grantor;
    QString Grantee;
    GrantTarget Target;
    bool operator==(const ListedGrant &) const = default;
};
// "REVOKE ALL ON target FROM grantee" (PUBLIC stays the keyword).
QString RevokeAllStatement(const ListedGrant &grant);

// The grants on the targets whose grantor is not the grantee, sorted by grantor.
QList<ListedGrant> LoadListedGrants(HiRDBSession &session, const QList<GrantTarget> &targets);
// The grantee's values on one target ("N" read as empty; all empty without a row).
GrantValues LoadUserGrant(HiRDBSession &session, const QString &grantee, const GrantTarget &target);
// The check items for a user over the targets.
std::array<GrantCheck, GrantPrivilegeCount> UserGrantChecks(HiRDBSession &session,
                                                            const QString &grantee,
                                                            const QList<GrantTarget> &targets);
