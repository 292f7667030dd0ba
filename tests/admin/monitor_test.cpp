/*
 * Exercises the monitor helpers from listing text to chart input. ReadMonitorSample turns the
 * process, activity, lock, area and statement listings into one sample. StatementsPerSecond and
 * MonitorHistory turn successive samples into rate points, CountScaleFor picks a count axis of
 * whole steps, and the filter functions map a clicked bar to a list window, a column and a value.
 * The last two tests cover the text a listing request and its answer travel as, and
 * ListingsFromResults, which puts the first, fourth and fifth of five results into Processes,
 * Areas and Statements.
 */
#include "admin/adminlistings.h"
#include "admin/monitor.h"

#include <gtest/gtest.h>

// The live monitor's sample from the listings, statements per second, and the filters a
// click on a chart opens its list window with.

namespace {

// Reads a fixture from the source tree's tests/admin/data directory, found through
// LUMARA_SOURCE_DIR, so these tests need that variable set.
QStringList fixture(const char *name)
{
    return ReadListingFile(qEnvironmentVariable("LUMARA_SOURCE_DIR") +
                           QStringLiteral("/tests/admin/data/") + QString::fromLatin1(name));
}

// Every sample in these tests is this instant plus an offset, so rate checks see exact elapsed
// milliseconds.
const QDateTime kStart(QDate(2026, 12, 13), QTime(10, 0, 0));

// Builds a sample carrying only a time and a statement count; a count of -1 means no count was
// read, as the rate cases show.
MonitorSample counted(qint64 statements, int afterMs)
{
    MonitorSample s;
    s.Time = kStart.addMSecs(afterMs);
    s.Statements = statements;
    return s;
}

// Counts before and after, the milliseconds between them, and the expected rate, with -1 meaning
// no rate.
struct RateCase
{
    qint64 before;
    qint64 after;
    int ms;
    double rate;
};

class MonitorRate : public ::testing::TestWithParam<RateCase>
{};

} // namespace

TEST(MonitorSample, countsSessionsByStateLocksHeldAndWaitedAndAreasFullestFirst)
{
    MonitorListings l;
    l.Processes = fixture("pdls_prc.txt");
    l.Activity = fixture("pdls_act.txt");
    l.Locks = fixture("pdls_lck.txt");
    // Fields are the quoted name, kind, state and two figures. The expected areas take the second
    // figure as the size and the size minus the first as used, so RDMAST gives 200-10=190 of 200.
    // BROKEN has a non-numeric figure and must be left out.
    l.Areas = {"\"RDDATA01\",\"U\",\"OPEN\",\"75\",\"100\"",
               "\"RDMAST\",\"M\",\"OPEN\",\"10\",\"200\"",
               "\"RDDATA02\",\"U\",\"OPEN\",\"75\",\"100\"",
               "\"RDEMPTY\",\"U\",\"CLOSE HOLD(CMD)\",\"0\",\"0\"",
               "\"BROKEN\",\"U\",\"OPEN\",\"x\",\"100\""};
    // Header lines are skipped and the per-server counts are summed: 1200+34=1234.
    l.Statements = {"HOSTNAME : vm(unt1)", "SVID SQL-COUNT", "sds01 1200", "sds02 34"};
    const MonitorSample s = ReadMonitorSample(l, kStart);
    EXPECT_EQ(s.Time, kStart);
    // One of each: 稼働中, 起動中, 停止中 and one without a known state.
    EXPECT_EQ(s.Sessions, (QList<int>{1, 1, 1, 1}));
    // One per lock row: three held (two table locks and a row lock), two waited for.
    EXPECT_EQ(s.LocksHeld, 3);
    EXPECT_EQ(s.LocksWaited, 2);
    // Fullest first: 190/200=0.95 leads, the two 25/100 areas keep their listing order, and the
    // 0-of-0 area comes last.
    EXPECT_EQ(s.Areas, (QList<MonitorArea>{{"RDMAST", 190, 200},
                                            {"RDDATA01", 25, 100},
                                            {"RDDATA02", 25, 100},
                                            {"RDEMPTY", 0, 0}}));
    EXPECT_DOUBLE_EQ(s.Areas[0].Ratio(), 0.95);
    // A size of zero gives a ratio of 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(s.Areas[3].Ratio(), 0);
    EXPECT_EQ(s.Statements, 1234);
}

TEST(MonitorSample, emptyListingsGiveZeroCountsAndNoStatementCount)
{
    // Empty listings still give four session buckets, all zero, and -1 shows that no statement
    // count was found.
    const MonitorSample s = ReadMonitorSample({}, kStart);
    EXPECT_EQ(s.Sessions, (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(s.LocksHeld + s.LocksWaited, 0);
    EXPECT_TRUE(s.Areas.isEmpty());
    EXPECT_EQ(s.Statements, -1);
    // A header alone gives -1, a real zero count gives 0, and lines holding only negative or
    // non-numeric counts give -1.
    EXPECT_EQ(ReadStatementCount({"HOSTNAME : vm(unt1)", "SVID SQL-COUNT"}), -1);
    EXPECT_EQ(ReadStatementCount({"sds01 0"}), 0);
    EXPECT_EQ(ReadStatementCount({"sds01 -5", "sds01 abc"}), -1);
}

TEST_P(MonitorRate, isTheCountsDifferenceOverTheSeconds)
{
    const RateCase &c = GetParam();
    // Traced for the first case: (150-100) statements over 10000 ms gives 5 per second.
    EXPECT_DOUBLE_EQ(StatementsPerSecond(counted(c.before, 0), counted(c.after, c.ms)), c.rate);
}

// 3 statements over 1.5 s gives 2. A count that drops, either count at -1, or no elapsed time all
// give -1.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorRate,
                         ::testing::Values(RateCase{100, 150, 10000, 5},
                                           RateCase{100, 100, 2000, 0},
                                           RateCase{0, 3, 1500, 2},
                                           // restarted, unknown, no time passed
                                           RateCase{500, 20, 1000, -1},
                                           RateCase{-1, 20, 1000, -1},
                                           RateCase{10, -1, 1000, -1},
                                           RateCase{10, 20, 0, -1}));

TEST(MonitorHistory, keepsTheLastSamplesAndGivesOnePointPerRate)
{
    // Capacity 3: the fourth Add drops the oldest sample.
    MonitorHistory h(3);
    EXPECT_EQ(h.Last(), nullptr);
    h.Add(counted(100, 0));
    EXPECT_TRUE(h.RatePoints().isEmpty());
    h.Add(counted(120, 10000));
    h.Add(counted(-1, 20000)); // no count: no point, and none from it
    h.Add(counted(200, 30000));
    ASSERT_EQ(h.Samples().size(), 3);
    EXPECT_EQ(h.Samples().first().Statements, 120);
    // The window now holds 120, -1 and 200, and each neighbouring pair touches the missing count,
    // so no rate can be made.
    EXPECT_TRUE(h.RatePoints().isEmpty());
    h.Add(counted(260, 40000));
    // Only 200 to 260 over 10 s makes a point, with rate (260-200)/10=6.
    EXPECT_EQ(h.RatePoints(), (QList<QPointF>{{20, 6}}));
    EXPECT_EQ(h.Last()->Statements, 260);
    h.Clear();
    EXPECT_TRUE(h.Samples().isEmpty());
}

// A count axis printed "%d" at fractional ticks read 0, 0, 1, 1, 2: whole steps only, at most
// five of them, the top above the largest count.
struct CountScaleCase
{
    int largest;
    int top;
    int step;
};
class MonitorCountScale : public ::testing::TestWithParam<CountScaleCase>
{};
TEST_P(MonitorCountScale, wholeStepsAtMostFiveAndTheTopAboveTheLargest)
{
    const CountScaleCase c = GetParam();
    const CountAxisScale scale = CountScaleFor(c.largest);
    EXPECT_EQ(scale.Top, c.top);
    EXPECT_EQ(scale.Step, c.step);
    EXPECT_EQ(scale.Top % scale.Step, 0);
    EXPECT_LE(scale.Top / scale.Step, 5);
    EXPECT_GT(scale.Top, c.largest);
}
// Traced: a largest count of 9 rounds up to 15 in steps of 5, three steps. A largest of 5 needs a
// top of 6 with step 2, because step 1 would give six steps. Zero and negative counts still get an
// axis 1 high.
INSTANTIATE_TEST_SUITE_P(Cases, MonitorCountScale,
                         ::testing::Values(CountScaleCase{0, 1, 1}, CountScaleCase{-3, 1, 1},
                                           CountScaleCase{1, 2, 1}, CountScaleCase{4, 5, 1},
                                           CountScaleCase{5, 6, 2}, CountScaleCase{9, 15, 5},
                                           CountScaleCase{40, 50, 10},
                                           CountScaleCase{1000, 1500, 500}));

TEST(MonitorFilter, aClickedBarShowsTheRowsOfItsStateKindOrArea)
{
    // Each filter names the window, its list widget, the column to compare and the value.
    // LockFilter 0 asks for "Y" in column 9 (held) and LockFilter 1 asks for "N" (waiting).
    EXPECT_EQ(SessionFilter(1), (MonitorFilter{"AdminSession", "lstSession", 0, "起動中"}));
    EXPECT_EQ(LockFilter(0), (MonitorFilter{"AdminLock", "lstLock", 9, "Y"}));
    EXPECT_EQ(LockFilter(1), (MonitorFilter{"AdminLock", "lstLock", 9, "N"}));
    EXPECT_EQ(AreaFilter("RDDATA01"), (MonitorFilter{"AdminStorage", "lstTBS", 0, "RDDATA01"}));

    // The filter's column must equal its value exactly, which is why the area filter below rejects
    // RDDATA011 instead of matching a prefix.
    EXPECT_TRUE(MonitorRowMatches(SessionFilter(0), {"稼働中", "1"}));
    EXPECT_FALSE(MonitorRowMatches(SessionFilter(0), {"起動中", "1"}));
    // "その他": every state the window does not name.
    EXPECT_TRUE(MonitorRowMatches(SessionFilter(3), {"", "1"}));
    EXPECT_FALSE(MonitorRowMatches(SessionFilter(3), {"停止中", "1"}));
    // A lock row with "Y" in column 9; the waiting copy differs only there.
    const QStringList held{"vm", "sds01", "2020", "0", "TABLE", "0", "EX", "761", "16386", "Y", "0"};
    QStringList waiting = held;
    waiting[9] = "N";
    EXPECT_TRUE(MonitorRowMatches(LockFilter(0), held));
    EXPECT_FALSE(MonitorRowMatches(LockFilter(1), held));
    EXPECT_TRUE(MonitorRowMatches(LockFilter(1), waiting));
    EXPECT_TRUE(MonitorRowMatches(AreaFilter("RDDATA01"), {"RDDATA01", "ユーザー用"}));
    EXPECT_FALSE(MonitorRowMatches(AreaFilter("RDDATA01"), {"RDDATA011"}));
}

TEST(MonitorHelper, theRequestCarriesTheLogonAndOneLinePerCommand)
{
    // Layout: user, password, host and port, each on its own line, then one
    // "command<TAB>arguments" line per command. The tab and newline in the password become spaces,
    // so the line layout survives.
    const QString text = ListingRequestText("SCOTT", "ti\tger\n", "db1", "22200",
                                            {{"pdls", "-d;prc"}, {"pddbls", "-r;all;-x"}});
    EXPECT_EQ(text, "SCOTT\nti ger \ndb1\n22200\npdls\t-d;prc\npddbls\t-r;all;-x\n");
    ListingRequest r;
    ASSERT_TRUE(ReadListingRequest(text, r));
    EXPECT_EQ(r.User, "SCOTT");
    EXPECT_EQ(r.Password, "ti ger ");
    EXPECT_EQ(r.Port, "22200");
    EXPECT_EQ(r.Commands, (QList<QPair<QString, QString>>{{"pdls", "-d;prc"},
                                                         {"pddbls", "-r;all;-x"}}));
    // Fewer than four logon lines fail, and so does a command line without a tab.
    EXPECT_FALSE(ReadListingRequest("SCOTT\npw\nhost\n", r));
    EXPECT_FALSE(ReadListingRequest("SCOTT\npw\nhost\n1\npdls -d;prc\n", r));
    // The monitor asks for five listings, and the fourth of them is pddbls.
    EXPECT_EQ(MonitorCommands().size(), 5);
    EXPECT_EQ(MonitorCommands().value(3), (QPair<QString, QString>{"pddbls", "-r;all;-x"}));
}

TEST(MonitorHelper, theAnswerGivesEachListingOrTheFailureAndStopsAtDamage)
{
    // Each result carries a status, the listing lines and the failure text.
    const QList<ListingResult> results{{0, {"HOSTNAME : vm(unt1)", "STATUS PID"}, ""},
                                       {0, {}, ""},
                                       {-1, {}, "KFPZ01002-E Invalid value"}};
    const QString text = ListingAnswerText(results);
    // Each block is "#status linecount" followed by that many lines. A non-empty failure text
    // follows on a line of its own.
    EXPECT_EQ(text, "#0 2\nHOSTNAME : vm(unt1)\nSTATUS PID\n#0 0\n#-1 0\n"
                    "KFPZ01002-E Invalid value\n");
    EXPECT_EQ(ReadListingAnswer(text), results);
    // Cut short: the whole blocks before the cut are kept.
    EXPECT_EQ(ReadListingAnswer(text.left(text.indexOf("#-1"))), results.mid(0, 2));
    // A block that promises three lines but holds two is dropped. Text that does not start with a
    // block header yields nothing, even when a good block follows.
    EXPECT_EQ(ReadListingAnswer("#0 3\na\nb\n"), QList<ListingResult>());
    EXPECT_EQ(ReadListingAnswer("garbage\n#0 0\n"), QList<ListingResult>());

    // Results numbered 0 to 4 show which listing each position fills.
    QList<ListingResult> five;
    for (int i = 0; i < 5; ++i)
        five << ListingResult{0, {QString::number(i)}, ""};
    const MonitorListings l = ListingsFromResults(five);
    EXPECT_EQ(l.Processes, QStringList{"0"});
    EXPECT_EQ(l.Areas, QStringList{"3"});
    EXPECT_EQ(l.Statements, QStringList{"4"});
}
