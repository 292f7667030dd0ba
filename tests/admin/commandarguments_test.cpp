/*
 * Checks CommandArguments, which joins options and values with ";" and refuses a value that
 * contains ";" or "'" or is longer than its limit. A refusal throws ELuError with a message naming
 * the field. Each case starts from "-r" and expects either the value appended or, on refusal, the
 * text left unchanged.
 */
#include "admin/commandarguments.h"

#include "base/luerror.h"

#include <gtest/gtest.h>

// The argument builder every administration command goes through.

namespace {

struct ArgumentCase
{
    const char *what;
    QString field;
    QString value;
    int maxLength;
    QString refusal; // empty: accepted
};

class ArgumentValues : public ::testing::TestWithParam<ArgumentCase>
{
};

const QString kPid = QStringLiteral("プロセスID");

} // namespace

TEST_P(ArgumentValues, areTakenOrRefusedNamingTheField)
{
    const ArgumentCase &c = GetParam();
    CommandArguments args;
    args.option(QStringLiteral("-r"));
    if (c.refusal.isEmpty()) {
        args.value(c.field, c.value, c.maxLength);
        EXPECT_EQ(args.text(), QStringLiteral("-r;") + c.value);
        return;
    }
    try {
        args.value(c.field, c.value, c.maxLength);
        ADD_FAILURE() << "accepted " << c.value.toStdString();
    } catch (const ELuError &e) {
        EXPECT_EQ(e.message(), c.refusal);
    }
    // A refused value adds nothing.
    EXPECT_EQ(args.text(), QStringLiteral("-r"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ArgumentValues,
    ::testing::Values(
        ArgumentCase{"plain", kPid, QStringLiteral("12345"), 255, {}},
        ArgumentCase{"exactly the limit", kPid, QString(8, u'9'), 8, {}},
        ArgumentCase{
            "blanks kept", QStringLiteral("ファイル"), QStringLiteral("/a b/c.dat"), 255, {}},
        ArgumentCase{"separator", kPid, QStringLiteral("1;-r;ALL"), 255,
                     QStringLiteral("「プロセスID」に「;」または「'」は指定できません。")},
        ArgumentCase{"quote", QStringLiteral("RDエリア"), QStringLiteral("RD'1"), 255,
                     QStringLiteral("「RDエリア」に「;」または「'」は指定できません。")},
        ArgumentCase{"one over the limit", kPid, QString(9, u'9'), 8,
                     QStringLiteral("「プロセスID」は8文字以内で指定してください。")},
        ArgumentCase{"default limit", QStringLiteral("ファイル"), QString(256, u'a'),
                     CommandArguments::kDefaultMaxLength,
                     QStringLiteral("「ファイル」は255文字以内で指定してください。")}),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) {
        // gtest parameter names may hold only letters, digits and underscores, so every other byte
        // of the label becomes "_".
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CommandArguments, joinsOptionsAndValuesInOrder)
{
    EXPECT_EQ(CommandArguments().option(QStringLiteral("-d")).option(QStringLiteral("prc")).text(),
              QStringLiteral("-d;prc"));
    // An empty builder gives an empty text, with no stray separator.
    EXPECT_EQ(CommandArguments().text(), QString());
}
