/*
 * Checks the option-rule helpers that need no settings store: field validation for the options
 * dialog, shortcut key capture, reserved-word list cleanup and folder field cleanup. Each
 * validation case starts from a record that passes every check and overwrites one field through a
 * pointer to member, so only that field can fail. A separate test with several bad fields shows
 * which check reports first.
 */
#include "base/optionrules.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// Seven values in the aggregate's declaration order that pass every check; the "AtTheLimit" rows
// rely on this, since they expect no failure after changing only one field.
OptionCheckValues goodValues()
{
    return {QStringLiteral("10"), QStringLiteral("9"),   QStringLiteral("9"),
            QStringLiteral("1000"), QStringLiteral("1"), QStringLiteral("60"),
            QStringLiteral("30")};
}

// One table row: which field to overwrite and with what text, then the page, field name and
// message the failure must carry.
struct CheckCase
{
    const char *name;
    // A pointer to a QString member, so one test body can overwrite any field of
    // OptionCheckValues.
    QString OptionCheckValues::*field;
    const char *value;
    int page;
    const char *failedField; // empty: passes
    const char *message;
};

class ValidateOptionsTest : public ::testing::TestWithParam<CheckCase>
{};

TEST_P(ValidateOptionsTest, namesTheFieldPageAndMessage)
{
    const CheckCase &c = GetParam();
    OptionCheckValues v = goodValues();
    // Only the chosen member changes; every other field keeps its passing value from goodValues().
    v.*c.field = QString::fromUtf8(c.value);
    const std::optional<OptionCheckFailure> failure = ValidateOptions(v);
    // An empty failedField means the value must be accepted, as with ExcelTop "65535" at its upper
    // limit.
    if (!*c.failedField) {
        EXPECT_EQ(failure, std::nullopt);
        return;
    }
    // The whole failure is compared, so page, field name and message must all match at once.
    EXPECT_EQ(failure, (OptionCheckFailure{c.page, QString::fromUtf8(c.failedField),
                                           QString::fromUtf8(c.message)}));
}

// Boundary pairs pin the ranges: ExcelTop 65535 passes and 65536 fails, ExcelMatrixCol 255 passes
// and 256 fails. A lone space for DiagramFontSize fails the same way an empty field does.
const CheckCase kCheckCases[] = {
    {"dataFontSizeZero", &OptionCheckValues::DataFontSize, "0", opData, "DataFontSize",
     "サイズ(pt)は1以上の整数で入力して下さい。"},
    {"dataFontSizeEmpty", &OptionCheckValues::DataFontSize, "", opData, "DataFontSize",
     "サイズ(pt)は1以上の整数で入力して下さい。"},
    {"diagramFontSizeEmpty", &OptionCheckValues::DiagramFontSize, " ", opSqlExec,
     "DiagramFontSize", "ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"},
    {"gridFontSizeZero", &OptionCheckValues::GridFontSize, "0", opSqlExec, "GridFontSize",
     "グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"},
    {"topRecordZero", &OptionCheckValues::DefTopRecord, "0", opData, "DefTopRecord",
     "件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"},
    {"excelTopZero", &OptionCheckValues::ExcelTop, "0", opOutput, "ExcelTop",
     "開始行は1から65535までの整数で入力して下さい。"},
    {"excelTopTooLarge", &OptionCheckValues::ExcelTop, "65536", opOutput, "ExcelTop",
     "開始行は1から65535までの整数で入力して下さい。"},
    {"excelTopAtTheLimit", &OptionCheckValues::ExcelTop, "65535", 0, "", ""},
    {"matrixRowTooLarge", &OptionCheckValues::ExcelMatrixRow, "70000", opOutput,
     "ExcelMatrixRow", "頁行数は1から65535までの整数で入力して下さい。"},
    {"matrixColTooLarge", &OptionCheckValues::ExcelMatrixCol, "256", opOutput, "ExcelMatrixCol",
     "桁数は1から255までの整数で入力して下さい。"},
    {"matrixColAtTheLimit", &OptionCheckValues::ExcelMatrixCol, "255", 0, "", ""},
};
// Each instance takes the row's name, so a failure reports which row broke.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateOptionsTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Four fields fail together: GridFontSize is reported before DefTopRecord and ExcelMatrixCol, and
// after DataFontSize also fails, DataFontSize is reported before all of them. This fixes the order
// in which ValidateOptions runs its checks.
TEST(ValidateOptions, theFirstFailingCheckWins)
{
    OptionCheckValues v = goodValues();
    v.ExcelMatrixCol = QStringLiteral("0");
    v.DefTopRecord = QStringLiteral("0");
    v.GridFontSize = QString();
    EXPECT_EQ(ValidateOptions(v)->field, QStringLiteral("GridFontSize"));
    v.DataFontSize = QStringLiteral("0");
    EXPECT_EQ(ValidateOptions(v)->field, QStringLiteral("DataFontSize"));
}

TEST(AcceptShortcutKey, lettersNeedAModifierFunctionAndPunctuationKeysDoNot)
{
    using R = ShortcutKeyResult;
    // A default-built result ({}) means the key is ignored. A letter or digit needs a modifier, F1
    // to F10 work with or without one, and F11 with Ctrl, Return with Ctrl, Ctrl+' and a bare
    // Control press are all refused.
    const struct
    {
        int key;
        int modifiers;
        R result;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, {}},
        {Qt::Key_A, Qt::ControlModifier, {R::Assign, QStringLiteral("Ctrl+A")}},
        {Qt::Key_5, Qt::AltModifier, {R::Assign, QStringLiteral("Alt+5")}},
        {Qt::Key_F1, Qt::NoModifier, {R::Assign, QStringLiteral("F1")}},
        {Qt::Key_F10, Qt::ShiftModifier, {R::Assign, QStringLiteral("Shift+F10")}},
        {Qt::Key_F11, Qt::ControlModifier, {}},
        {Qt::Key_Comma, Qt::NoModifier, {R::Assign, QStringLiteral(",")}},
        {Qt::Key_BracketLeft, Qt::ControlModifier, {R::Assign, QStringLiteral("Ctrl+[")}},
        {Qt::Key_Apostrophe, Qt::ControlModifier, {}},
        {Qt::Key_Space, Qt::NoModifier, {R::Clear, QString()}},
        {Qt::Key_Return, Qt::ControlModifier, {}},
        {Qt::Key_Control, Qt::ControlModifier, {}},
    };
    // The key code is printed in hex so a failing row can be found by its Qt key value.
    for (const auto &c : cases)
        EXPECT_EQ(AcceptShortcutKey(c.key, c.modifiers), c.result) << std::hex << c.key;
    EXPECT_EQ(DuplicateShortcutText(), QStringLiteral("同じショートカットが既に存在しています。"));
}

TEST(NormalizeReservedWords, trimsSkipsEmptyLinesAndRefusesBlanks)
{
    // Leading blank lines, runs of empty CRLF lines and spaces around SELECT all vanish; only the
    // four trimmed words remain, in input order.
    const ReservedWordsResult r =
        NormalizeReservedWords(QStringLiteral("\r\n\r\n  SELECT \r\nFROM\r\n\r\nWHERE\r\n\r\n\r\n\r\nX\r\n"));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.words, (QStringList{"SELECT", "FROM", "WHERE", "X"}));

    // A word with an inner space rejects the whole list. ok() is false, badWord holds the
    // offending entry, and words stays empty instead of partly filled.
    const ReservedWordsResult bad = NormalizeReservedWords(QStringLiteral("A\nORDER BY\nC"));
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.badWord, QStringLiteral("ORDER BY"));
    EXPECT_TRUE(bad.words.isEmpty());
    // The refusal message embeds the rejected word.
    EXPECT_EQ(ReservedWordBlankText(bad.badWord),
              QStringLiteral("予約語に空白が含まれているため登録できません。(ORDER BY)"));
    // A null string gives no words.
    EXPECT_TRUE(NormalizeReservedWords(QString()).words.isEmpty());
}

TEST(NormalizeFolderField, endsInASeparatorAndAnEmptyFieldKeepsTheDefault)
{
    // Surrounding spaces are trimmed and a '/' is appended when missing. A path already ending in
    // '/' or '\' is returned as given, and an all-blank field returns the default unchanged.
    EXPECT_EQ(NormalizeFolderField(QStringLiteral(" /tmp/out "), QStringLiteral("/d/")),
              QStringLiteral("/tmp/out/"));
    EXPECT_EQ(NormalizeFolderField(QStringLiteral("/tmp/out/"), QStringLiteral("/d/")),
              QStringLiteral("/tmp/out/"));
    EXPECT_EQ(NormalizeFolderField(QStringLiteral("C:\\out\\"), QStringLiteral("/d/")),
              QStringLiteral("C:\\out\\"));
    EXPECT_EQ(NormalizeFolderField(QStringLiteral("  "), QStringLiteral("/d/")),
              QStringLiteral("/d/"));
}

} // namespace
