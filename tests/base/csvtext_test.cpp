/*
 * Checks the CSV helpers. A field is quoted only when it holds the separator, a quote or a line
 * break; quotes inside are doubled, and CR LF or a lone CR becomes \n. "1,5" with a tab separator
 * stays bare. CsvLine joins the fields and ends with CR LF.
 */
#include "base/csvtext.h"

#include "qtprint.h"

#include <gtest/gtest.h>

TEST(CsvText, quotesFieldsThatWouldBreakTheLayout)
{
    const struct
    {
        QString value;
        QChar sep;
        QString expected;
    } cases[] = {
        {"plain", '\t', "plain"},
        {"a\tb", '\t', "\"a\tb\""},
        {"say \"hi\"", '\t', "\"say \"\"hi\"\"\""},
        {"l1\r\nl2\rl3", '\t', "\"l1\nl2\nl3\""},
        {"DECIMAL(7,2)", ',', "\"DECIMAL(7,2)\""},
        {"1,5", '\t', "1,5"},
        {"", ',', ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(c.value, c.sep), c.expected) << c.value.toStdString();
    EXPECT_EQ(CsvLine({"A", "b,c", ""}, ','), "A,\"b,c\",\r\n");
    EXPECT_EQ(CsvLine({"x"}, '\t'), "x\r\n");
}
