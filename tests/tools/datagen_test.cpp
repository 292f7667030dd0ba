/*
 * Tests the data generator's free functions: the value rules for each column, row assembly, the
 * SQL text for inserts, link lookups and table copies, validation, commit and child scheduling,
 * and the settings and template files. Randomness comes in through TDataGenRandom. Most cases
 * script every draw with ScriptedRandom and check both the value and the bounds asked for, while a
 * few loops use DataGenDefaultRandom and check only the shape over many draws. The statement cases
 * show the order the calls need: DataGenLinkQueries writes each link column's LinkQuery and
 * LinkField, and DataGenRowValues passes these to TDataGenSources.LinkValue. ParamColumns from
 * DataGenInsertStatement names the columns that bind :COLn. The only state the tests share is
 * CommonDataDir, which the DataGenDocument fixture points at a temporary folder and then restores.
 */
#include "tools/datagen.h"
#include "tools/datagensettings.h"

#include "base/globals.h"
#include "base/ludoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "qtprint.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Hands out the draws a case expects, in order; a draw out of range or past the end fails.
class ScriptedRandom : public TDataGenRandom
{
public:
    // Draws are used front to back. An empty list suits a rule that should draw nothing, and the
    // case then checks asked to confirm it.
    ScriptedRandom(std::initializer_list<qint64> draws)
        : m_draws(draws)
    {}
    qint64 Rnd(qint64 n) override
    {
        // Each bound is recorded before any check, so a case can compare the exact sequence of
        // rnd(n) calls even when a draw fails.
        asked << n;
        if (m_draws.empty()) {
            // Running out of draws adds a failure but still returns 0, so the generator can finish
            // and the case's later expectations still report.
            ADD_FAILURE() << "no draw left for rnd(" << n << ")";
            return 0;
        }
        const qint64 v = m_draws.front();
        m_draws.pop_front();
        // A bound below 1 accepts only 0. Otherwise the scripted value must lie in [0, n), which
        // catches a script that feeds a value the real source could not return.
        EXPECT_TRUE(n < 1 ? v == 0 : v >= 0 && v < n) << v << " drawn for rnd(" << n << ")";
        return v;
    }
    // True once every scripted draw has been taken. Cases use it to show the rule drew as many
    // times as scripted, not fewer.
    bool used() const { return m_draws.empty(); }
    QList<qint64> asked;

private:
    std::deque<qint64> m_draws;
};

// Builds a column the way a dictionary row would describe it. IsChar is derived through
// DataGenIsCharType, so the tests see the same character classification as the generator. The rule
// stays at TColParams' default, which these tests treat as a column that takes no value.
TColParams column(const char *name, const char *type, qint64 length, int scale = 0)
{
    TColParams c;
    c.ColumnName = QString::fromUtf8(name);
    c.DataType = QString::fromLatin1(type);
    c.Length = length;
    c.Scale = scale;
    c.IsChar = DataGenIsCharType(c.DataType);
    return c;
}

// A fixed day keeps the date expectations independent of the clock.
const QDate kDay(2024, 3, 30);

// A generated time stamp: the fields as written, without a zone.
QVariant stampAt(const QDate &d, const QTime &t)
{
    return QVariant(QDateTime(d, t, Qt::UTC));
}

} // namespace

// A sequence value is NumFrom + row × Marume. Row 41 from 1 by 1 gives 42, and row 3 from 10 by
// 0.5 gives 11.5. StrFull pads with zeros after the prefix up to the column length, so CHAR(6)
// gives "A" + "00001". NCHAR turns the prefix and the digits full-width, four characters for
// NCHAR(4).
TEST(DataGenSequence, prefixPaddingAndIncrement)
{
    struct Case
    {
        const char *type;
        qint64 length;
        bool full, prefix;
        long double from, step;
        qint64 row;
        const char16_t *expected;
    };
    const Case cases[] = {
        {"CHAR", 6, true, true, 1, 1, 0, u"A00001"},
        {"CHAR", 6, true, true, 1, 1, 1, u"A00002"},
        {"CHAR", 6, false, true, 1, 1, 0, u"A1"},
        {"CHAR", 6, false, true, 1, 1, 1, u"A2"},
        {"CHAR", 6, true, false, 1, 1, 41, u"000042"},
        {"INTEGER", 0, false, false, 10, 0.5L, 3, u"11.5"},
        {"NCHAR", 4, true, true, 1, 1, 0, u"Ａ００１"},
        // The padding of a huge column stops at the general cut.
        {"VARCHAR", 2000000000, true, false, 7, 1, 0, nullptr},
    };
    for (const Case &c : cases) {
        TColParams col = column("ID", c.type, c.length);
        col.SetType = dgSequence;
        col.StrFull = c.full;
        col.FlgPrefix = c.prefix;
        col.StrPrefix = QStringLiteral("A");
        col.NumFrom = c.from;
        col.Marume = c.step;
        ScriptedRandom rnd{};
        const QString v = DataGenValue(col, c.row, rnd).toString();
        // For the two-billion VARCHAR the expected text is 1023 pad zeros plus the 7, which is
        // 1024 characters, the general cut.
        if (c.expected)
            EXPECT_EQ(v, QString::fromUtf16(c.expected)) << c.type << " row " << c.row;
        else
            EXPECT_EQ(v, QString(1023, u'0') + u'7');
        EXPECT_TRUE(rnd.asked.isEmpty());
    }
}

// With DateType 1 a stamp moves one day per row and stays at midnight. With DateType 0 it moves
// one second per row from the midnight of DateFrom's day, so the 15:20 is not used. Midnight is
// written as 00:00:01, which is why rows 0 and 1 both give 00:00:01. Row 86461 is one day plus 61
// seconds, so it gives the next day at 00:01:01.
TEST(DataGenSequence, datesTimesAndStampsBoundInTheirTypesWithMidnightAsOneSecond)
{
    TColParams stamp = column("TS", "TIMESTAMP", 6);
    stamp.SetType = dgDateSequence;
    stamp.DateFrom = QDateTime(kDay, QTime(15, 20));
    ScriptedRandom rnd{};

    stamp.DateType = 1;
    EXPECT_EQ(DataGenValue(stamp, 0, rnd), stampAt(kDay, QTime(0, 0, 1)));
    EXPECT_EQ(DataGenValue(stamp, 1, rnd), stampAt(kDay.addDays(1), QTime(0, 0, 1)));
    stamp.DateType = 0;
    const QList<QTime> times{QTime(0, 0, 1), QTime(0, 0, 1), QTime(0, 0, 2)};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(DataGenValue(stamp, row, rnd), stampAt(kDay, times[row])) << row;
    EXPECT_EQ(DataGenValue(stamp, 86400 + 61, rnd), stampAt(kDay.addDays(1), QTime(0, 1, 1)));

    TColParams date = column("D", "DATE", 0);
    date.SetType = dgDateSequence;
    date.DateFrom = QDateTime(kDay, QTime(9, 0));
    // A DATE column steps whole days and drops the 09:00 of DateFrom, so row 2 is two days on.
    EXPECT_EQ(DataGenValue(date, 2, rnd), QVariant(kDay.addDays(2)));

    TColParams time = column("T", "TIME", 0);
    time.SetType = dgDateSequence;
    // Only the time of day counts for a TIME column. Starting at 23:59:58, row 2 passes midnight,
    // which again shows as 00:00:01, and row 3 is a real 00:00:01.
    time.DateFrom = QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58));
    EXPECT_EQ(DataGenValue(time, 1, rnd), QVariant(QTime(23, 59, 59)));
    EXPECT_EQ(DataGenValue(time, 2, rnd), QVariant(QTime(0, 0, 1))); // wraps, midnight shifted
    EXPECT_EQ(DataGenValue(time, 3, rnd), QVariant(QTime(0, 0, 1)));
    EXPECT_TRUE(rnd.asked.isEmpty());
}

// An unbounded DECIMAL(p,s) draws rnd(10^p) and divides by 10^s, so 99999 gives 999.99. A step
// rounds down to a multiple of itself: 999.99 becomes 999.5 and 1.49 becomes 1. A bounded
// DECIMAL(7,2) from 100 to 200 draws rnd(100 × 10^2), so 1234 gives 112.34.
TEST(DataGenRandomNumber, rangesDivisorsAndRounding)
{
    struct Case
    {
        const char *type;
        qint64 length;
        int scale;
        long double from, to, step;
        std::initializer_list<qint64> draws;
        QList<qint64> asked;
        const char *expected;
    };
    const Case cases[] = {
        {"DECIMAL", 5, 2, 0, 0, 0, {99999}, {100000}, "999.99"},
        {"DECIMAL", 5, 2, 0, 0, 0, {0}, {100000}, "0"},
        {"DECIMAL", 5, 2, 0, 0, 0.5L, {99999}, {100000}, "999.5"},
        {"DECIMAL", 5, 2, 0, 0, 0.5L, {149}, {100000}, "1"},
        {"INTEGER", 0, 0, 0, 0, 0, {2147483646, 4}, {2147483647, 5}, "214748.3646"},
        {"INTEGER", 0, 0, 0, 0, 0, {12, 0}, {2147483647, 5}, "12"},
        {"INTEGER", 0, 0, 10, 20, 0, {9, 0}, {10, 5}, "19"},
        {"DECIMAL", 7, 2, 100, 200, 0, {1234}, {10000}, "112.34"},
        {"INTEGER", 0, 0, 0, 0, 5, {2147483646}, {2147483647}, "2147483645"},
        {"DECIMAL", 38, 0, 0, 0, 0, {7, 1}, {1000000000000000000LL, 5}, "0.7"},
    };
    // An unbounded INTEGER draws rnd(2147483647) and then rnd(5) as the power of ten to divide by,
    // so 2147483646 and 4 give 214748.3646. With bounds it adds rnd(to − from) to from, so 9 gives
    // 19, and a divisor draw of 0 keeps it whole. A step skips the divisor draw. DECIMAL(38,0)
    // caps its bound at 10^18 and then takes the divisor draw, so 7 and 1 give 0.7.
    for (const Case &c : cases) {
        TColParams col = column("N", c.type, c.length, c.scale);
        col.SetType = dgRandomNumber;
        col.NumFrom = c.from;
        col.NumTo = c.to;
        col.Marume = c.step;
        ScriptedRandom rnd(c.draws);
        EXPECT_EQ(DataGenValue(col, 0, rnd).toString(), QString::fromLatin1(c.expected))
            << c.type << " " << c.expected;
        // asked fixes every bound the rule requested, and used() shows that every scripted draw
        // was taken.
        EXPECT_EQ(rnd.asked, c.asked) << c.expected;
        EXPECT_TRUE(rnd.used());
    }
}

// Uses the real source 2000 times for each step setting and checks only the shape: the value lies
// in [0, 1000) with at most two decimals, and with step 0.5 twice the value is a whole number.
TEST(DataGenRandomNumber, decimalFiveTwoStaysBelowThousandWithTwoDecimals)
{
    TColParams col = column("N", "DECIMAL", 5, 2);
    col.SetType = dgRandomNumber;
    for (long double step : {0.0L, 0.5L}) {
        col.Marume = step;
        for (int i = 0; i < 2000; ++i) {
            const QString v = DataGenValue(col, 0, DataGenDefaultRandom()).toString();
            const double x = v.toDouble();
            ASSERT_GE(x, 0) << v.toStdString();
            ASSERT_LT(x, 1000) << v.toStdString();
            ASSERT_TRUE(
                QRegularExpression(QStringLiteral("^\\d+(\\.\\d{1,2})?$")).match(v).hasMatch())
                << v.toStdString();
            if (step != 0) {
                ASSERT_EQ(std::fmod(x * 2, 1.0), 0.0) << v.toStdString();
            }
        }
    }
}

// Each case lists its draws in the order the rule takes them. When StrFull is false, the first
// draw sets the length to the draw plus one. CHAR(10) with digit 3 draws 1 and gives two letters,
// C and D. The digits case draws 2 and gives three characters, 9, 0 and 7. Alnum indexes the
// digits first and then the letters, so 10 is A and 35 is Z. N types give full-width characters.
// BINARY(10) counts bytes, two for each full-width character, so it holds five.
TEST(DataGenRandomString, kindsDrawnAsTheRulesSay)
{
    struct Case
    {
        const char *type;
        qint64 length;
        int kind;
        bool full;
        const char *digit;
        std::initializer_list<qint64> draws;
        const char16_t *expected;
    };
    const Case cases[] = {
        // Mail: the letters ABCDE, cut k = 0, ending ".com".
        {"VARCHAR", 15, dgsMail, true, "", {0, 1, 2, 3, 4, 0, 0}, u"ab@bcde.com"},
        {"VARCHAR", 16, dgsMail, true, "", {0, 1, 2, 3, 4, 25, 3, 5}, u"abcde@ez.net"},
        {"VARCHAR", 13, dgsUrl, true, "", {25, 0, 1, 1}, u"www.zab.co.jp"},
        {"CHAR", 10, dgsLetters, false, "3", {1, 2, 3}, u"CD"},
        {"CHAR", 10, dgsDigits, false, "", {2, 9, 0, 7}, u"907"},
        {"CHAR", 4, dgsAlnum, true, "", {0, 10, 35, 9}, u"0AZ9"},
        {"NCHAR", 2, dgsFullWidth, true, "", {0, 70}, u"０\u3000"},
        {"BINARY", 10, dgsFullWidth, true, "", {0, 69, 40, 10, 11}, u"０ワアあい"},
        {"NVARCHAR", 3, dgsLetters, true, "", {0, 1, 2}, u"ＡＢＣ"},
        {"CHAR", 9, dgsPhone, false, "", {0, 0, 9998}, u"03-0001-9999"},
        {"CHAR", 12, dgsPhone, false, "", {3, 0, 998, 41}, u"001-999-0042"},
        {"CHAR", 12, dgsPhone, false, "", {4, 0, 98, 0}, u"0001-99-0001"},
        {"CHAR", 8, dgsPostal, false, "", {99, 9998}, u"100-9999"},
    };
    for (const Case &c : cases) {
        TColParams col = column("S", c.type, c.length);
        col.SetType = dgRandomString;
        col.StrType = c.kind;
        col.StrFull = c.full;
        col.StrDigit = QString::fromLatin1(c.digit);
        ScriptedRandom rnd(c.draws);
        // Telephone and postal groups are each the draw plus one, zero-padded to the group's
        // width: 9998 becomes 9999, 41 becomes 0042 and 99 becomes 100. The first phone draw
        // chooses between two-, three- and four-digit area groups.
        EXPECT_EQ(DataGenValue(col, 0, rnd).toString(), QString::fromUtf16(c.expected))
            << c.type << " kind " << c.kind;
        EXPECT_TRUE(rnd.used()) << c.type << " kind " << c.kind;
    }
}

// Over 3000 real draws, every number must take one of the three group layouts, and no drawn group
// may be all zeros.
TEST(DataGenRandomString, telephoneShapesNeverHoldAGroupOfZeros)
{
    TColParams col = column("TEL", "VARCHAR", 20);
    col.SetType = dgRandomString;
    col.StrType = dgsPhone;
    const QRegularExpression shape(
        QStringLiteral("^(0\\d-\\d{4}-\\d{4}|0\\d\\d-\\d{3}-\\d{4}|0\\d{3}-\\d\\d-\\d{4})$"));
    for (int i = 0; i < 3000; ++i) {
        const QString v = DataGenValue(col, 0, DataGenDefaultRandom()).toString();
        ASSERT_TRUE(shape.match(v).hasMatch()) << v.toStdString();
        const QStringList groups = v.split(u'-');
        // The leading "0" belongs to the number's form, not to the drawn group.
        ASSERT_FALSE(groups[0].mid(1).count(u'0') == groups[0].size() - 1) << v.toStdString();
        // The later groups are drawn in full, so a group made only of zeros fails.
        for (qsizetype g = 1; g < groups.size(); ++g)
            ASSERT_NE(groups[g].count(u'0'), groups[g].size()) << v.toStdString();
    }
}

// The general cut is 1024. VARCHAR counts characters. BINARY counts bytes, and full-width
// characters count two each, so even an int64-max length stops at 1024 bytes.
TEST(DataGenRandomString, lengthsAreCappedAndByteCutsKeepCharacters)
{
    // A huge column draws no more than the cut keeps.
    TColParams big = column("B", "VARCHAR", 2000000000);
    big.SetType = dgRandomString;
    big.StrFull = true;
    EXPECT_EQ(DataGenValue(big, 0, DataGenDefaultRandom()).toString().size(), 1024);
    TColParams wide = column("W", "BINARY", std::numeric_limits<qint64>::max());
    wide.SetType = dgRandomString;
    wide.StrType = dgsFullWidth;
    wide.StrFull = true;
    const QString w = DataGenValue(wide, 0, DataGenDefaultRandom()).toString();
    EXPECT_EQ(DataGenByteLength(w), 1024);

    // DataGenCutBytes keeps whole characters within the byte limit. "a" counts one and "あ" counts
    // two, so 4 bytes keep "aあ" (3 bytes) and 2 bytes keep only "a". Half-width "ｱ" counts one.
    // The surrogate pair counts two and is never split, so "x" plus the pair fits in 3 bytes but
    // not in 2.
    EXPECT_EQ(DataGenCutBytes(QStringLiteral("aあい"), 4), QStringLiteral("aあ"));
    EXPECT_EQ(DataGenCutBytes(QStringLiteral("aあい"), 2), QStringLiteral("a"));
    EXPECT_EQ(DataGenCutBytes(QStringLiteral("ｱｲ"), 1), QStringLiteral("ｱ"));
    EXPECT_EQ(DataGenCutBytes(QString::fromUtf16(u"x\U0001F600"), 3),
              QString::fromUtf16(u"x\U0001F600"));
    EXPECT_EQ(DataGenCutBytes(QString::fromUtf16(u"x\U0001F600"), 2), QStringLiteral("x"));
    // Letters, digits, space and hyphen map to their full-width forms, and half-width katakana
    // maps to full-width katakana.
    EXPECT_EQ(DataGenToFullWidth(QStringLiteral("a1 ｱ-")), QStringLiteral("ａ１\u3000ア－"));
}

// The day is drawn as rnd(10) over the whole days from DateFrom's date to DateTo's. Hour, minute
// and second follow as rnd(24), rnd(60) and rnd(60). The 12:00 of DateFrom does not bound the
// first day, so all-zero draws give the first day's midnight, written as 00:00:01. With DateType 1
// only the day is drawn, so 4 gives four days on at midnight.
TEST(DataGenRandomDate, boundsTypesAndMidnight)
{
    TColParams stamp = column("TS", "TIMESTAMP", 0);
    stamp.SetType = dgRandomDate;
    stamp.DateFrom = QDateTime(kDay, QTime(12, 0));
    stamp.DateTo = QDateTime(kDay.addDays(10), QTime(0, 0));
    ScriptedRandom rnd{9, 23, 59, 58, 0, 0, 0, 0, 4};
    EXPECT_EQ(DataGenValue(stamp, 0, rnd), stampAt(kDay.addDays(9), QTime(23, 59, 58)));
    EXPECT_EQ(DataGenValue(stamp, 0, rnd), stampAt(kDay, QTime(0, 0, 1)));
    stamp.DateType = 1;
    EXPECT_EQ(DataGenValue(stamp, 0, rnd), stampAt(kDay.addDays(4), QTime(0, 0, 1)));
    EXPECT_EQ(rnd.asked, (QList<qint64>{10, 24, 60, 60, 10, 24, 60, 60, 10}));

    // A time column: the bounds are times of day, the result any time.
    TColParams time = column("T", "TIME", 0);
    time.SetType = dgRandomDate;
    time.DateFrom = QDateTime(QDate(1899, 12, 30), QTime(8, 0));
    time.DateTo = QDateTime(QDate(1899, 12, 30), QTime(9, 0));
    ScriptedRandom t{0, 3, 4, 5};
    EXPECT_EQ(DataGenValue(time, 0, t), QVariant(QTime(3, 4, 5)));
}

// DataGenRowValues draws rnd(100) for each of the six columns, including those that give no value,
// and compares the draw with NullPar. Only a column that is not null then runs its rule. The row
// holds values only for the columns that bind parameters, so the skipped and fixed columns leave
// four entries.
TEST(DataGenRows, nullRatioChoiceTemplateAndSources)
{
    std::vector<TColParams> cols;
    cols.push_back(column("SKIP", "CHAR", 1));
    TColParams choice = column("C", "VARCHAR", 5);
    choice.SetType = dgChoice;
    choice.Variable = {QStringLiteral("A"), QString(), QStringLiteral("B")};
    choice.NullPar = 30;
    cols.push_back(choice);
    TColParams fixed = column("F", "INTEGER", 0);
    fixed.SetType = dgFixed;
    fixed.Variable = {QStringLiteral("1 +"), QStringLiteral("2,")};
    cols.push_back(fixed);
    TColParams tmpl = column("T", "CHAR", 7);
    tmpl.SetType = dgTemplate;
    tmpl.Temp1Lines = {QStringLiteral("山田"), QStringLiteral("鈴木")};
    tmpl.Temp2Lines = {QStringLiteral("太郎")};
    tmpl.TempSep = QStringLiteral(" ");
    cols.push_back(tmpl);
    TColParams link = column("L", "CHAR", 7);
    link.SetType = dgLink;
    link.LinkQuery = 0;
    link.LinkField = 1;
    cols.push_back(link);
    TColParams parent = column("P", "CHAR", 7);
    parent.SetType = dgParent;
    parent.LinkColumn = QStringLiteral("DEPTNO");
    cols.push_back(parent);

    TDataGenSources sources;
    // Link values come back as L<query>.<field> and parent values as the column name plus "!".
    // Each result therefore shows which indices or which name the generator passed.
    sources.LinkValue = [](int q, int f) {
        return QVariant(QStringLiteral("L%1.%2").arg(q).arg(f));
    };
    sources.ParentValue = [](const QString &c) { return QVariant(c + u'!'); };
    // Per column: rnd(100), then the rule's draws.
    ScriptedRandom rnd{5, 29, 1, 99, 1, 0, 50, 0};
    const QVariantList row = DataGenRowValues(cols, 0, rnd, sources);
    ASSERT_EQ(row.size(), 4);
    EXPECT_TRUE(row[0].isNull());                           // 29 < 30
    EXPECT_EQ(row[1], QVariant(QStringLiteral("鈴木 太"))); // cut to 7 bytes
    EXPECT_EQ(row[2], QVariant(QStringLiteral("L0.1")));
    EXPECT_EQ(row[3], QVariant(QStringLiteral("DEPTNO!")));
    EXPECT_TRUE(rnd.used());

    // The detail text joins the choices with commas, keeps the empty one, and appends the null
    // percentage.
    EXPECT_EQ(DataGenDetailText(choice), QStringLiteral("A,,B NULL30%"));
    choice.NullPar = 0;
    // DataGenValue makes no null draw, only the pick, and 1 selects the empty second choice.
    ScriptedRandom picks{1};
    EXPECT_EQ(DataGenValue(choice, 0, picks), QVariant(QString()));
    // Fixed values are joined with a space, and the trailing comma of the last one is dropped.
    EXPECT_EQ(DataGenDetailText(fixed), QStringLiteral("1 + 2"));
}

// A sequence's detail reads prefix + from～to(step). A random number shows only its step in
// parentheses and the null percentage. A date-only stamp rule shows a fixed phrase. A link shows
// owner.table.column.
TEST(DataGenTexts, detailAndTypeTexts)
{
    TColParams seq = column("ID", "CHAR", 6);
    seq.SetType = dgSequence;
    seq.FlgPrefix = true;
    seq.StrPrefix = QStringLiteral("A");
    seq.NumFrom = 1;
    seq.Marume = 1;
    EXPECT_EQ(DataGenDetailText(seq), QStringLiteral("A + 1～0(1)"));
    TColParams num = column("N", "DECIMAL", 5, 2);
    num.SetType = dgRandomNumber;
    num.Marume = 0.5L;
    num.NullPar = 10;
    EXPECT_EQ(DataGenDetailText(num), QStringLiteral("(0.5) NULL10%"));
    TColParams ts = column("TS", "TIMESTAMP", 6);
    ts.SetType = dgRandomDate;
    ts.DateType = 1;
    EXPECT_EQ(DataGenDetailText(ts), QStringLiteral("日付のみ ( 時刻は 0 時固定 )"));
    TColParams link = column("L", "CHAR", 1);
    link.SetType = dgLink;
    link.LinkOwner = QStringLiteral("SCOTT");
    link.LinkTable = QStringLiteral("DEPT");
    link.LinkColumn = QStringLiteral("DNAME");
    EXPECT_EQ(DataGenDetailText(link), QStringLiteral("SCOTT.DEPT.DNAME"));

    // A type text adds (length,scale) or (length) only when these are set, so TIMESTAMP with zero
    // length and INTEGER stay bare.
    EXPECT_EQ(DataGenTypeText(num), QStringLiteral("DECIMAL(5,2)"));
    EXPECT_EQ(DataGenTypeText(ts), QStringLiteral("TIMESTAMP(6)"));
    EXPECT_EQ(DataGenTypeText(column("D", "TIMESTAMP", 0)), QStringLiteral("TIMESTAMP"));
    EXPECT_EQ(DataGenTypeText(column("I", "INTEGER", 0)), QStringLiteral("INTEGER"));
    // 1e20 prints in exponent form as 1E20, and the long double sum 0.1 + 0.2 prints as 0.3.
    EXPECT_EQ(DataGenFloatText(1e20L), QStringLiteral("1E20"));
    EXPECT_EQ(DataGenFloatText(0.1L + 0.2L), QStringLiteral("0.3"));
}

// Names are trimmed. DataLength may be "p,s", "(p,s)" or "p", and a text that does not parse gives
// 0 and 0. BINARY takes its size from the lob fields, scaled by the unit: 3 K is 3072, 2 G is
// 2147483648, and with no unit the number is kept. A TIMESTAMP length becomes a precision (10
// gives 6, 8 gives 2, 7 gives 0), and INTEGER keeps no length.
TEST(DataGenColumns, dictionaryRowsBecomeSettings)
{
    struct Case
    {
        TDataGenColumnRow row;
        qint64 length;
        int scale;
        bool isChar, key, notNull;
    };
    const auto r = [](const char *t, const char *len, const char *lob = "", const char *unit = "") {
        return TDataGenColumnRow{QStringLiteral(" C "),    QString::fromLatin1(t),
                                 QString::fromLatin1(len), QStringLiteral("N"),
                                 QStringLiteral("YES"),    QString::fromLatin1(lob),
                                 QString::fromLatin1(unit)};
    };
    // key sets PrimaryKey and IsNullable, so the first case reads as a key that is not null. Every
    // other row built by r is neither.
    TDataGenColumnRow key = r("CHAR", "6");
    key.PrimaryKey = QStringLiteral("Y");
    key.IsNullable = QStringLiteral("NO");
    const Case cases[] = {
        {key, 6, 0, true, true, true},
        {r("DECIMAL", "5,2"), 5, 2, false, false, false},
        {r("DECIMAL", "(7,2)"), 7, 2, false, false, false},
        {r("DECIMAL", "12"), 12, 0, false, false, false},
        {r("DECIMAL", "x,y"), 0, 0, false, false, false},
        {r("BINARY", "", "3", "K"), 3072, 0, false, false, false},
        {r("BINARY", "", "2", "G"), 2147483648LL, 0, false, false, false},
        {r("BINARY", "", "1073741823", ""), 1073741823, 0, false, false, false},
        {r("TIMESTAMP", "10"), 6, 0, false, false, false},
        {r("TIMESTAMP", "8"), 2, 0, false, false, false},
        {r("TIMESTAMP", "7"), 0, 0, false, false, false},
        {r("INTEGER", "4"), 0, 0, false, false, false},
        {r("NVARCHAR", "20"), 20, 0, true, false, false},
    };
    for (const Case &c : cases) {
        const TColParams col = DataGenColumnFromRow(c.row);
        EXPECT_EQ(col.ColumnName, QStringLiteral("C"));
        EXPECT_EQ(col.Length, c.length)
            << c.row.DataType.toStdString() << c.row.DataLength.toStdString();
        EXPECT_EQ(col.Scale, c.scale) << c.row.DataLength.toStdString();
        EXPECT_EQ(col.IsChar, c.isChar);
        EXPECT_EQ(col.IsKey, c.key);
        EXPECT_EQ(col.NotNull, c.notNull);
        // A column read from a row starts with no rule.
        EXPECT_EQ(col.SetType, dgNone);
    }
}

// Not-null columns get a random rule that fits their type: number, date or string. A nullable CHAR
// also gets a random string, while a nullable INTEGER gets none. Key or unique columns get
// sequences: CHAR with StrFull set, numbers counting from 1 by 1, and DATE a day-wise date
// sequence that starts at the given now.
TEST(DataGenColumns, defaultAndOfferedRules)
{
    const QDateTime now(kDay, QTime(10, 11, 12));
    struct Case
    {
        const char *type;
        bool notNull, keyOrUnique;
        int rule;
        bool full;
    };
    const Case cases[] = {
        {"INTEGER", true, false, dgRandomNumber, false},
        {"TIMESTAMP", true, false, dgRandomDate, false},
        {"VARCHAR", true, false, dgRandomString, false},
        {"BINARY", true, false, dgRandomString, false},
        {"CHAR", false, false, dgRandomString, false},
        {"INTEGER", false, false, dgNone, false},
        {"CHAR", true, true, dgSequence, true},
        {"DECIMAL", true, true, dgSequence, false},
        {"DATE", true, true, dgDateSequence, false},
    };
    for (const Case &c : cases) {
        TColParams col = column("C", c.type, 4);
        col.NotNull = c.notNull;
        DataGenSetDefaultRule(col, c.keyOrUnique, now);
        EXPECT_EQ(col.SetType, c.rule) << c.type;
        EXPECT_EQ(col.StrFull, c.full) << c.type;
        if (c.rule == dgDateSequence) {
            EXPECT_EQ(col.DateType, 1);
            EXPECT_EQ(col.DateFrom, now);
        }
        if (c.rule == dgSequence) {
            EXPECT_EQ(col.NumFrom, 1);
            EXPECT_EQ(col.Marume, 1);
        }
    }

    // The nullable CHAR with the third argument true ends with dgParent, and the SMALLINT with it
    // false has no dgParent. Random rules appear only for the column's kind. The not-null key
    // TIMESTAMP is offered no dgNone, and VIRTUAL is offered dgNone alone.
    TColParams nullableChar = column("C", "CHAR", 4);
    EXPECT_EQ(DataGenOfferedRules(nullableChar, false, true),
              (QList<int>{dgNone, dgSequence, dgFixed, dgRandomString, dgChoice, dgTemplate, dgLink,
                          dgParent}));
    TColParams keyDate = column("D", "TIMESTAMP", 0);
    keyDate.NotNull = true;
    EXPECT_EQ(DataGenOfferedRules(keyDate, true, false),
              (QList<int>{dgDateSequence, dgFixed, dgLink}));
    TColParams number = column("N", "SMALLINT", 0);
    EXPECT_EQ(
        DataGenOfferedRules(number, false, false),
        (QList<int>{dgNone, dgSequence, dgFixed, dgRandomNumber, dgChoice, dgTemplate, dgLink}));
    EXPECT_EQ(DataGenOfferedRules(column("V", "VIRTUAL", 0), false, true), QList<int>{dgNone});
}

// The insert lists every column that has a rule. Names that need quoting are quoted, such as "AT"
// and A"B with its quote doubled, and the target names are treated the same way. Fixed values are
// written into the text, and the other columns take :COLn numbered over the parameters only.
// ParamColumns maps each parameter back to its index in cols, here 0, 3, 4 and 5.
TEST(DataGenStatements, insertLinkParentAndCopy)
{
    std::vector<TColParams> cols;
    TColParams id = column("ID", "CHAR", 6);
    id.SetType = dgSequence;
    cols.push_back(id);
    cols.push_back(column("SKIPPED", "CHAR", 1));
    TColParams at = column("AT", "TIMESTAMP", 0);
    at.SetType = dgFixed;
    at.Variable = {QStringLiteral("CURRENT_TIMESTAMP")};
    cols.push_back(at);
    TColParams odd = column("A\"B", "VARCHAR", 5);
    odd.SetType = dgLink;
    odd.LinkOwner = QStringLiteral("SCOTT");
    odd.LinkTable = QStringLiteral("DEPT");
    odd.LinkColumn = QStringLiteral("DNAME");
    cols.push_back(odd);
    TColParams loc = odd;
    loc.ColumnName = QStringLiteral("LOC");
    loc.LinkColumn = QStringLiteral("LOC");
    cols.push_back(loc);
    TColParams other = odd;
    other.ColumnName = QStringLiteral("E");
    other.LinkOwner = QStringLiteral(" ");
    other.LinkTable = QStringLiteral("emp");
    other.LinkColumn = QStringLiteral("ENAME");
    cols.push_back(other);

    const TDataGenInsert insert = DataGenInsertStatement(
        DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("T\"1")), cols);
    EXPECT_EQ(insert.SQL,
              QStringLiteral("INSERT INTO SCOTT.\"T\"\"1\"(ID, \"AT\", \"A\"\"B\", LOC, E) VALUES "
                             "(:COL0, CURRENT_TIMESTAMP, :COL1, :COL2, :COL3)"));
    EXPECT_EQ(insert.ParamColumns, (QList<int>{0, 3, 4, 5}));
    // A chunk: the value lists one after another, the parameters numbered on, a fixed value
    // written into each row.
    const TDataGenInsert chunk = DataGenInsertStatement(
        DataGenTarget(QStringLiteral("SCOTT"), QStringLiteral("T\"1")), cols, 3);
    EXPECT_EQ(chunk.SQL,
              QStringLiteral("INSERT INTO SCOTT.\"T\"\"1\"(ID, \"AT\", \"A\"\"B\", LOC, E) VALUES "
                             "(:COL0, CURRENT_TIMESTAMP, :COL1, :COL2, :COL3), "
                             "(:COL4, CURRENT_TIMESTAMP, :COL5, :COL6, :COL7), "
                             "(:COL8, CURRENT_TIMESTAMP, :COL9, :COL10, :COL11)"));
    EXPECT_EQ(chunk.ParamColumns, insert.ParamColumns);

    // DataGenLinkQueries updates cols. DNAME and LOC share SCOTT.DEPT, so one query serves both as
    // fields 0 and 1. The blank owner gives an unqualified, quoted lowercase "emp" as query 1.
    const QList<TDataGenLinkQuery> links = DataGenLinkQueries(cols);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].SQL, QStringLiteral("SELECT DNAME, LOC FROM SCOTT.DEPT"));
    EXPECT_EQ(links[1].SQL, QStringLiteral("SELECT ENAME FROM \"emp\""));
    EXPECT_EQ(cols[3].LinkQuery, 0);
    EXPECT_EQ(cols[3].LinkField, 0);
    EXPECT_EQ(cols[4].LinkQuery, 0);
    EXPECT_EQ(cols[4].LinkField, 1);
    EXPECT_EQ(cols[5].LinkQuery, 1);
    EXPECT_EQ(cols[5].LinkField, 0);

    EXPECT_EQ(DataGenParentSQL(QStringLiteral("SCOTT"), QStringLiteral("DEPT")),
              QStringLiteral("SELECT * FROM SCOTT.DEPT"));
    // The copy name keeps the first 19 characters of the table name and appends month, day, hour,
    // minute and second as two digits each, 29 characters in all.
    EXPECT_EQ(DataGenCopyName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                              QDateTime(kDay, QTime(7, 8, 9))),
              QStringLiteral("ABCDEFGHIJKLMNOPQRS0330070809"));
    // Each tuple is name, type, length, size text and nullability. "NO" adds NOT NULL, and the
    // size text (300) follows BINARY.
    EXPECT_EQ(
        DataGenCreateCopySQL(QStringLiteral("SCOTT.\"X\""),
                             {{QStringLiteral("ID"), QStringLiteral("CHAR"), QStringLiteral("6"),
                               QString(), QStringLiteral("NO")},
                              {QStringLiteral("N"), QStringLiteral("DECIMAL"),
                               QStringLiteral("5,2"), QString(), QStringLiteral("YES")},
                              {QStringLiteral("B"), QStringLiteral("BINARY"), QString(),
                               QStringLiteral("(300)"), QStringLiteral("YES")}}),
        QStringLiteral("CREATE TABLE SCOTT.\"X\"(ID CHAR(6) NOT NULL ,N DECIMAL ,B BINARY(300) )"));
}

// DataGenValidate reports the first check that fails, giving the message and either the index into
// cols or -1 for checks on the job. Each case changes one thing on a column that otherwise passes,
// so the message shown is the one that change triggers.
TEST(DataGenChecks, validationMessagesInOrder)
{
    // Every field that any rule needs is filled, so this column passes under each rule from
    // dgSequence to dgParent.
    const auto col = [](int rule) {
        TColParams c = column("C", "DECIMAL", 5, 2);
        c.SetType = rule;
        c.Marume = 1;
        c.Variable = {QStringLiteral("x")};
        c.Temp1 = QStringLiteral("t");
        c.LinkTable = QStringLiteral("T");
        c.LinkColumn = QStringLiteral("C");
        c.DateFrom = c.DateTo = QDateTime(kDay, QTime(0, 0));
        return c;
    };
    TDataGenJob normal;
    normal.Count = 10;
    struct Case
    {
        std::function<void(TDataGenJob &, TColParams &)> change;
        const char *message;
        int column;
    };
    const Case cases[] = {
        {[](TDataGenJob &j, TColParams &) { j.Count = 0; }, "作成件数を入力して下さい。", -1},
        {[](TDataGenJob &j, TColParams &) { j.ParentMode = true; }, "親テーブルを指定して下さい。",
         -1},
        {[](TDataGenJob &j, TColParams &) {
             j.ParentMode = true;
             j.MasterSchema = QStringLiteral("S");
             j.MasterTable = QStringLiteral("T");
             // Parent mode with a master table still needs a child count range. CountFrom 1 with
             // CountTo left at its default gives the count message.
             j.CountFrom = 1;
         },
         "作成件数を入力して下さい。", -1},
        {[](TDataGenJob &, TColParams &c) { c.SetType = dgNone; },
         "いずれかの項目に設定値を指定して下さい。", -1},
        {[](TDataGenJob &, TColParams &c) { c.NumFrom = 1001; }, "開始値の値が大きすぎます。", 1},
        {[](TDataGenJob &, TColParams &c) {
             // Like the start of 1001 in the case before, 1001 is beyond what DECIMAL(5,2) holds,
             // here as the end of a random range.
             c.SetType = dgRandomNumber;
             c.NumTo = 1001;
         },
         "終了値の値が大きすぎます。", 1},
        {[](TDataGenJob &, TColParams &c) { c.FlgPrefix = true; }, "接頭句が指定されていません。",
         1},
        {[](TDataGenJob &, TColParams &c) { c.Marume = 0; }, "増分値が指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgRandomNumber;
             c.NumFrom = 5;
             c.NumTo = 3;
         },
         "From ＞ To の指定はできません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             // A range from 5 to 5.5 is refused with the same From > To message.
             c.SetType = dgRandomNumber;
             c.NumFrom = 5;
             c.NumTo = 5.5L;
         },
         "From ＞ To の指定はできません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgRandomString;
             c.StrType = -1;
         },
         "設定内容が指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             // A drawn length of 6 is longer than the column length of 5.
             c.SetType = dgRandomString;
             c.StrDigit = QStringLiteral("6");
         },
         "指定した長さが列の長さを超えています。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgRandomDate;
             // The dates are compared including their time, with DateFrom one day after DateTo.
             c.DateFrom = c.DateTo.addDays(1);
         },
         "From ＞ To の指定はできません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgChoice;
             c.Variable.clear();
         },
         "選択値が指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgFixed;
             c.Variable.clear();
         },
         "固定値が指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgTemplate;
             c.Temp1.clear();
         },
         "テンプレートファイルが指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgLink;
             c.LinkTable.clear();
         },
         "リンクテーブルが指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgLink;
             c.LinkColumn.clear();
         },
         "リンクテーブル列が指定されていません。", 1},
        {[](TDataGenJob &, TColParams &c) {
             c.SetType = dgParent;
             c.LinkColumn.clear();
         },
         "マスターテーブル列が指定されていません。", 1},
    };
    for (const Case &c : cases) {
        TDataGenJob job = normal;
        // cols[1] is the column under test, so column errors report index 1. SKIP has no rule and
        // fails no check of its own.
        std::vector<TColParams> cols{column("SKIP", "CHAR", 1), col(dgSequence)};
        c.change(job, cols[1]);
        const TDataGenCheck check = DataGenValidate(job, cols);
        EXPECT_EQ(check.Message, QString::fromUtf8(c.message)) << c.message;
        EXPECT_EQ(check.Column, c.column) << c.message;
    }
    // TDataGenCheck converts to true when no check failed.
    for (int rule = dgSequence; rule <= dgParent; ++rule) {
        std::vector<TColParams> cols{col(rule)};
        EXPECT_TRUE(DataGenValidate(normal, cols)) << rule;
    }
}

// A commit follows each row number that is a multiple of every, when every is positive. The final
// commit is needed when rows remain after the last periodic commit, or when there were rows and no
// positive every. 120 rows by 50 commit at 50 and 100 and once more at the end. 100 by 50 need
// nothing at the end, and 0 rows never commit.
TEST(DataGenSchedule, commitsAndChildren)
{
    struct Case
    {
        qint64 rows;
        int every;
        QList<qint64> commits;
        bool final;
    };
    const Case cases[] = {
        {120, 50, {50, 100}, true}, {100, 50, {50, 100}, false}, {30, 0, {}, true},
        {0, 50, {}, false},         {7, -1, {}, true},
    };
    for (const Case &c : cases) {
        QList<qint64> commits;
        for (qint64 n = 1; n <= c.rows; ++n)
            if (DataGenCommitAfterRow(n, c.every))
                commits << n;
        EXPECT_EQ(commits, c.commits) << c.rows << "/" << c.every;
        EXPECT_EQ(DataGenFinalCommit(c.rows, c.every), c.final) << c.rows << "/" << c.every;
    }

    struct Children
    {
        qint64 from, to;
        std::initializer_list<qint64> draws;
        qint64 made;
    };
    // With equal bounds, that many children are made without a draw, and from above to gives
    // exactly to. Between the bounds, draws decide how many more follow the first. From 1 to 3,
    // rnd(3) = 1 and then rnd(2) = 0 make two children, and a first draw of 0 makes one.
    const Children children[] = {
        {2, 2, {}, 2},     {5, 3, {}, 3}, {1, 3, {0}, 1}, // rnd(3) = 0 stops after the first
        {1, 3, {2, 1}, 3},                                // rnd(3) = 2, rnd(2) = 1: all three
        {1, 3, {1, 0}, 2},
    };
    for (const Children &c : children) {
        ScriptedRandom rnd(c.draws);
        QList<qint64> rows;
        EXPECT_EQ(DataGenForEachChild(c.from, c.to, rnd,
                                      [&](qint64 row) {
                                          rows << row;
                                          return true;
                                      }),
                  c.made)
            << c.from << ".." << c.to;
        EXPECT_EQ(rows.size(), c.made);
        if (!rows.isEmpty()) {
            // Child rows are numbered from 0, so the last row is the count minus one.
            EXPECT_EQ(rows.last(), c.made - 1);
        }
        EXPECT_TRUE(rnd.used());
    }
    ScriptedRandom none{};
    int calls = 0;
    // The callback returns false on its second call, which ends the loop there. The equal bounds
    // mean no draw is made.
    DataGenForEachChild(3, 3, none, [&](qint64) { return ++calls < 2; });
    EXPECT_EQ(calls, 2); // a stop ends the children
}

// An accepted text is one SQL value: parentheses balanced, quotes closed with any inner quotes
// doubled, and semicolons only inside quotes. Each refused text does one of these: closes the
// VALUES list or a parenthesis early, adds a statement after a semicolon, leaves a quote or a
// parenthesis open, starts a comment, names a bind parameter, or holds only blanks.
TEST(DataGenChecks, fixedValuesFromFilesAreOneExpression)
{
    const std::pair<const char *, bool> cases[] = {
        {"'abc'", true},
        {"CURRENT_TIMESTAMP", true},
        {"(SELECT MAX(ID) FROM T WHERE N = 'a;b')", true},
        {"'it''s'", true},
        {"\"A\"\"B\"", true},
        {"1); DROP TABLE X", false},
        {"1; DROP TABLE X", false},
        {"1) , (2", false},
        {"(1", false},
        {"'open", false},
        {"'open''", false},
        {"1 -- rest", false},
        {"1 /* x */", false},
        {":P1", false},
        {"   ", false},
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(DataGenIsValueExpression(QString::fromUtf8(text)), ok) << text;
}

// Each test gets an empty temporary folder as CommonDataDir. SetUp saves the previous value first,
// and TearDown puts it back so later tests see the usual folder.
class DataGenDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = CommonDataDir;
        CommonDataDir = dir.path() + u'/';
    }
    void TearDown() override { CommonDataDir = saved; }
    QTemporaryDir dir;
    QString saved;
};

// The save name ../EMP must still land inside the datagen folder under CommonDataDir, and
// DataGenSettingsPath must resolve to the same place. Reading matches saved columns to the current
// ones by name. A change of order is harmless, a saved column with no match is dropped, and a new
// column keeps no rule.
TEST_F(DataGenDocument, settingsRoundTripByColumnNameInsideTheFolder)
{
    TDataGenJob job;
    job.ParentMode = true;
    job.Count = 120;
    job.MasterSchema = QStringLiteral("SCOTT");
    job.MasterTable = QStringLiteral("DEPT");
    job.CountFrom = 2;
    job.CountTo = 5;
    std::vector<TColParams> cols;
    TColParams a = column("A", "DECIMAL", 5, 2);
    a.SetType = dgRandomNumber;
    a.NullPar = 25;
    a.NumFrom = 0.1L;
    a.NumTo = 900.25L;
    a.Marume = 0.5L;
    a.FlgPrefix = true;
    a.StrPrefix = QStringLiteral("<\"&'>");
    a.StrDigit = QStringLiteral("3");
    a.DateFrom = QDateTime(kDay, QTime(1, 2, 3, 4));
    a.DateTo = QDateTime(kDay.addDays(3), QTime(5, 6, 7));
    a.Variable = {QStringLiteral("x"), QString(), QStringLiteral("改行")};
    a.Temp1 = QStringLiteral("姓");
    a.Temp2 = QStringLiteral("名");
    a.TempSep = QStringLiteral(" ");
    a.LinkOwner = QStringLiteral("O");
    a.LinkTable = QStringLiteral("T");
    a.LinkColumn = QStringLiteral("C");
    cols.push_back(a);
    TColParams gone = column("GONE", "CHAR", 1);
    gone.SetType = dgChoice;
    cols.push_back(gone);
    TColParams fixed = column("F", "INTEGER", 0);
    fixed.SetType = dgFixed;
    fixed.Variable = {QStringLiteral("(SELECT 1")};
    cols.push_back(fixed);
    TColParams bad = column("BAD", "INTEGER", 0);
    bad.SetType = dgFixed;
    bad.Variable = {QStringLiteral("1); DELETE FROM SCOTT.EMP; --")};
    cols.push_back(bad);
    // F's value becomes two lines whose text together closes the parenthesis, so it is saved and
    // read back. BAD comes back with no rule.
    cols[2].Variable << QStringLiteral(")");

    QString error;
    // StrPrefix holds XML-special characters and Variable holds an empty entry, so both must
    // survive the save and the read unchanged.
    ASSERT_TRUE(DataGenSaveSettings(QStringLiteral("../EMP"), job, cols, &error))
        << error.toStdString();
    const QString path = DataGenSettingsPath(QStringLiteral("../EMP"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(QDir(dir.path()).absolutePath() +
                                                          QStringLiteral("/datagen")))
        << path.toStdString();

    // The table now has the columns in another order, one gone and one new.
    std::vector<TColParams> now{column("NEW", "CHAR", 2), column("BAD", "INTEGER", 0),
                                column("F", "INTEGER", 0), column("A", "DECIMAL", 5, 2)};
    TDataGenSettings settings;
    int parentCalls = 0;
    // The callback runs once for a parent-mode job and receives the job as read from the file.
    ASSERT_TRUE(DataGenReadSettings(path, settings, now, [&](const TDataGenJob &j) {
        ++parentCalls;
        EXPECT_EQ(j.MasterTable, QStringLiteral("DEPT"));
    }));
    EXPECT_EQ(parentCalls, 1);
    EXPECT_TRUE(settings.ModeRead);
    EXPECT_TRUE(settings.Job.ParentMode);
    EXPECT_EQ(settings.Job.Count, 120);
    EXPECT_EQ(settings.Job.MasterSchema, QStringLiteral("SCOTT"));
    EXPECT_EQ(settings.Job.CountFrom, 2);
    EXPECT_EQ(settings.Job.CountTo, 5);
    EXPECT_EQ(now[0].SetType, dgNone);
    EXPECT_EQ(now[1].SetType, dgNone); // the statement-breaking fixed value is refused
    EXPECT_EQ(now[2].SetType, dgFixed);
    EXPECT_EQ(now[2].Variable, (QStringList{QStringLiteral("(SELECT 1"), QStringLiteral(")")}));
    const TColParams &r = now[3];
    EXPECT_EQ(r.SetType, dgRandomNumber);
    EXPECT_EQ(r.NullPar, 25);
    // The long double bounds must come back exactly, 0.1 and 900.25 included.
    EXPECT_EQ(r.NumFrom, a.NumFrom);
    EXPECT_EQ(r.NumTo, a.NumTo);
    EXPECT_EQ(r.Marume, a.Marume);
    EXPECT_TRUE(r.FlgPrefix);
    EXPECT_EQ(r.StrPrefix, a.StrPrefix);
    EXPECT_EQ(r.StrDigit, a.StrDigit);
    // DateFrom keeps its 4 milliseconds.
    EXPECT_EQ(r.DateFrom, a.DateFrom);
    EXPECT_EQ(r.DateTo, a.DateTo);
    EXPECT_EQ(r.Variable, a.Variable);
    EXPECT_EQ(r.Temp1, a.Temp1);
    EXPECT_EQ(r.Temp2, a.Temp2);
    EXPECT_EQ(r.TempSep, a.TempSep);
    EXPECT_EQ(r.LinkOwner, a.LinkOwner);
    EXPECT_EQ(r.LinkTable, a.LinkTable);
    EXPECT_EQ(r.LinkColumn, a.LinkColumn);
    EXPECT_EQ(r.DataType, QStringLiteral("DECIMAL")); // the table's own facts stay
}

// A file that is not this document, is not XML, is missing, or has a version the reader refuses
// returns false. A version-1 file applies settings as it goes, so a bad value stops the reading
// and keeps what was read before it.
TEST_F(DataGenDocument, foreignOrBrokenFilesEndTheReadingKeepingWhatWasRead)
{
    QDir(dir.path()).mkpath(QStringLiteral("datagen"));
    const auto write = [&](const QByteArray &bytes) {
        const QString path = dir.path() + QStringLiteral("/datagen/T.prm");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    };
    std::vector<TColParams> cols{column("A", "CHAR", 3), column("B", "CHAR", 3)};
    TDataGenSettings settings;
    EXPECT_FALSE(DataGenReadSettings(
        write("<LUDOC LUDOC-VERSION=\"3\"><DATAGEN MODE=\"1\"/></LUDOC>"), settings, cols));
    // MODE from the version-3 file was not applied.
    EXPECT_FALSE(settings.Job.ParentMode);
    EXPECT_FALSE(DataGenReadSettings(write("<OTHER/>"), settings, cols));
    EXPECT_FALSE(DataGenReadSettings(write("not xml"), settings, cols));
    EXPECT_FALSE(DataGenReadSettings(dir.path() + QStringLiteral("/missing.prm"), settings, cols));

    // Version 1 names columns by element; the second column's bad number ends the reading.
    const QByteArray v1 =
        "<LUDOC LUDOC-VERSION=\"1\"><DATAGEN MODE=\"7\" COUNT=\"9\" MASTOWNER=\"\" MASTTABLE=\"\" "
        "COUNTF=\"1\" COUNTT=\"1\">"
        "<A SETTYPE=\"6\" NULLPAR=\"0\" NUMFROM=\"0\" NUMTO=\"0\" MARUME=\"0\" STRTYPE=\"0\" "
        "STRFULL=\"0\" FLGPREFIX=\"0\" DATETYPE=\"0\" VARIABLE=\"p&#13;&#10;q\"/>"
        "<B SETTYPE=\"4\" NULLPAR=\"x\"/></DATAGEN></LUDOC>";
    // VARIABLE's CR LF splits into the lines p and q. B's NULLPAR "x" fails to parse as a number
    // and ends the reading, so ModeRead stays false while Count and column A keep the values
    // already read.
    EXPECT_FALSE(DataGenReadSettings(write(v1), settings, cols));
    EXPECT_FALSE(settings.ModeRead);
    EXPECT_EQ(settings.Job.Count, 9);
    EXPECT_EQ(cols[0].SetType, dgChoice);
    EXPECT_EQ(cols[0].Variable, (QStringList{QStringLiteral("p"), QStringLiteral("q")}));
    EXPECT_EQ(cols[1].SetType, dgNone);
}

// Template names are the .txt files in the datagen folder without the extension, after a leading
// empty entry. Reading splits the file on CR LF with no trailing empty line.
TEST_F(DataGenDocument, templatesAreListedAndReadFromTheFolder)
{
    QDir(dir.path()).mkpath(QStringLiteral("datagen"));
    QFile f(dir.path() + QStringLiteral("/datagen/姓.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("山田\r\n鈴木\r\n");
    f.close();
    EXPECT_EQ(DataGenTemplateNames(), (QStringList{QString(), QStringLiteral("姓")}));
    QStringList lines;
    ASSERT_TRUE(DataGenReadTemplate(QStringLiteral("姓"), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("山田"), QStringLiteral("鈴木")}));
    // A name that leads outside the folder is refused and leaves the list empty.
    EXPECT_FALSE(DataGenReadTemplate(QStringLiteral("../../etc/passwd"), lines));
    EXPECT_TRUE(lines.isEmpty());
}
