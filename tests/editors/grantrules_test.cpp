/*
 * Checks the pure rules behind the privilege editors without a session. These cover merging
 * dictionary grant rows into per-user rows, and turning held values into tri-state checks. They
 * also cover applying clicked checks back to a row, and writing GRANT and REVOKE statements with
 * quoted names. U, P and C abbreviate the three check states. Checks holds one state per
 * privilege, in the order SELECT, INSERT, DELETE, UPDATE.
 */
#include "catalogue/objectkinds.h"
#include "editors/grantrules.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

using Checks = std::array<GrantCheck, GrantPrivilegeCount>;
constexpr GrantCheck U = GrantCheck::Unchecked, P = GrantCheck::Partial, C = GrantCheck::Checked;

TEST(GrantMerge, grantRowsFillTheirUsersAndShowModeFilters)
{
    const QStringList users{"SCOTT", "HANAKO", "TARO", "JIRO"};
    const std::vector<TableGrantRow> grants{
        {"SCOTT", "G", "G", "G", "G"},
        {"TARO", "N", "N", "N", "N"}, // a grant row that holds nothing still counts
        {"HANAKO", "Y", "N", "N", "N"},
        {"HANAKO", "Y", "Y", "N", "N"}, // a later row for the same grantee wins
        {"hanako", "Y", "Y", "Y", "Y"}, // names match exactly
        {"NOBODY", "Y", "Y", "Y", "Y"},
    };
    // Users come out in the order of the users list. N values become empty strings, and the flag
    // records whether any row named the user, even an all-N row. NOBODY and lower-case hanako are
    // dropped as not listed.
    const QList<GrantUserRow> all = MergeGrants(users, grants, false);
    const QList<GrantUserRow> expected{
        {"SCOTT", {"G", "G", "G", "G"}, true},
        {"HANAKO", {"Y", "Y", "", ""}, true},
        {"TARO", {"", "", "", ""}, true},
        {"JIRO", {}, false},
    };
    EXPECT_EQ(all, expected);
    // Passing true keeps only users that had a grant row, which here are the first three.
    EXPECT_EQ(MergeGrants(users, grants, true), expected.mid(0, 3));
}

TEST(GrantChecks, countHeldValuesOverRows)
{
    const struct
    {
        QList<GrantValues> rows;
        Checks expected;
    } cases[] = {
        {{{"Y", "", "G", ""}}, {C, U, C, U}},
        {{{"Y", "", "", "Y"}, {"G", "", "Y", ""}}, {C, U, P, P}},
        {{{"N", "", "", ""}, {"", "", "", ""}}, {U, U, U, U}},
        {{}, {C, C, C, C}}, // no targets: every count equals the total
    };
    // A privilege is checked when every row holds it as Y or G, cleared when none does, and mixed
    // otherwise. In the second case SELECT is held in both rows (C) and DELETE in one of two (P).
    // With no rows, the held count 0 equals the row count 0, so every privilege is checked.
    for (const auto &c : cases)
        EXPECT_EQ(GrantChecksOf(c.rows), c.expected) << c.rows.size();
}

TEST(GrantChecks, itemsAreEditableOnlyForTablesAndViewsAndNotForTheOwner)
{
    // Items are editable only for tables and views, and only when the two user names differ.
    EXPECT_TRUE(GrantItemsEditable(okTable, "HANAKO", "SCOTT"));
    EXPECT_TRUE(GrantItemsEditable(okView, "HANAKO", "SCOTT"));
    EXPECT_FALSE(GrantItemsEditable(okTable, "SCOTT", "SCOTT"));
    EXPECT_FALSE(GrantItemsEditable(okIndex, "HANAKO", "SCOTT"));
}

TEST(GrantClick, ownerKeepsGAndOthersFollowCheckedAndUnchecked)
{
    const Checks clicked{C, U, P, C};
    GrantUserRow owner{"SCOTT", {"", "Y", "", ""}, true};
    GrantUserRow user{"HANAKO", {"", "Y", "Y", ""}, true};
    GrantUserRow other{"TARO", {"", "", "", ""}, false};
    // The owner row becomes G everywhere whatever was clicked. For other rows C sets Y, U clears,
    // and P keeps the old value: HANAKO keeps Y under DELETE, TARO keeps an empty value there.
    ApplyGrantChecks(owner, clicked, "SCOTT");
    ApplyGrantChecks(user, clicked, "SCOTT");
    ApplyGrantChecks(other, clicked, "SCOTT");
    EXPECT_EQ(owner.Values, (GrantValues{"G", "G", "G", "G"}));
    EXPECT_EQ(user.Values, (GrantValues{"Y", "", "Y", "Y"}));
    EXPECT_EQ(other.Values, (GrantValues{"Y", "", "", "Y"}));
}

TEST(GrantPageStatements, rebuildEveryShownUserButTheOwner)
{
    const QList<GrantUserRow> rows{
        {"SCOTT", {"G", "G", "G", "G"}, true},
        {"HANAKO", {"Y", "", "Y", ""}, true},
        {"taro", {"", "", "", ""}, true},
        {"JIRO", {"", "X", "", ""}, true},
    };
    // The table name with a space is quoted, and so is the lower-case grantee. Each non-owner row
    // gets REVOKE ALL, then a GRANT per Y. A value other than Y or empty, as JIRO's X under
    // INSERT, becomes a REVOKE of that privilege.
    EXPECT_EQ(GrantPageStatements("SCOTT", "EMP HIST", rows),
              QStringList({
                  "REVOKE ALL ON SCOTT.\"EMP HIST\" FROM HANAKO",
                  "GRANT SELECT ON SCOTT.\"EMP HIST\" TO HANAKO",
                  "GRANT DELETE ON SCOTT.\"EMP HIST\" TO HANAKO",
                  "REVOKE ALL ON SCOTT.\"EMP HIST\" FROM \"taro\"",
                  "REVOKE ALL ON SCOTT.\"EMP HIST\" FROM JIRO",
                  "REVOKE INSERT ON SCOTT.\"EMP HIST\" FROM JIRO",
              }));
    // Nobody holds anything: still one REVOKE ALL per shown user but the owner.
    EXPECT_EQ(GrantPageStatements("SCOTT", "EMP", {{"SCOTT", {}, true}, {"HANAKO", {}, true}}),
              QStringList({"REVOKE ALL ON SCOTT.EMP FROM HANAKO"}));
}

TEST(GrantWindowStatements, grayedItemsRevokeAndTargetsKeepSchemaAndName)
{
    const GrantTarget target{"SCOTT", "A.B", okTable};
    // A name holding a dot is quoted, so it can't be read as a schema and an object.
    EXPECT_EQ(target.Text(), "SCOTT.\"A.B\"");
    // Unlike the page, a run writes no REVOKE ALL: C grants the privilege, and both P and U revoke
    // it.
    EXPECT_EQ(GrantRunStatements(target, "HANAKO", {C, P, U, C}),
              QStringList({
                  "GRANT SELECT ON SCOTT.\"A.B\" TO HANAKO",
                  "REVOKE INSERT ON SCOTT.\"A.B\" FROM HANAKO",
                  "REVOKE DELETE ON SCOTT.\"A.B\" FROM HANAKO",
                  "GRANT UPDATE ON SCOTT.\"A.B\" TO HANAKO",
              }));
    // PUBLIC is written bare, while lower-case hanako is quoted.
    EXPECT_EQ(RevokeAllStatement({"SCOTT", "PUBLIC", target}),
              "REVOKE ALL ON SCOTT.\"A.B\" FROM PUBLIC");
    EXPECT_EQ(RevokeAllStatement({"SCOTT", "hanako", target}),
              "REVOKE ALL ON SCOTT.\"A.B\" FROM \"hanako\"");
}

TEST(GrantItems, wordIsTheTextBeforeTheParenthesis)
{
    QStringList words;
    // Item order and word order must match one to one, or a check would map to the wrong
    // privilege.
    for (const QString &item : GrantItemTexts())
        words << GrantItemWord(item);
    EXPECT_EQ(words, GrantPrivilegeWords());
}

} // namespace
