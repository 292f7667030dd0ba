/*
 * Computes the count, NULL count, distinct count, minimum, maximum, sum and average of the cells
 * in a set of selected ranges, and formats them as one status line. ComputeSelectionStats walks
 * the ranges cell by cell through a text callback, skipping cells an earlier range covered and
 * stopping at the cap. Number cells are parsed into an exact Decimal (a digit string plus a
 * scale), so sums and comparisons keep every digit. The cache overload derives the column classes
 * from the field types and feeds the cache's shown texts; SelectionStatsText turns the result into
 * the line.
 */
#include "sqlexec/selectionstats.h"
#include "sqlexec/sqltypecodes.h"

#include "sqlexec/rowcache.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <string>

namespace {

const QString kCount = QStringLiteral("件数: %1");
const QString kNulls = QStringLiteral("NULL: %1");
const QString kDistinct = QStringLiteral("種類: %1");
const QString kMinimum = QStringLiteral("最小: %1");
const QString kMaximum = QStringLiteral("最大: %1");
const QString kSum = QStringLiteral("合計: %1");
const QString kAverage = QStringLiteral("平均: %1");
const QString kCapped = QStringLiteral("(先頭%1セルまで)");

// Shown texts past this many characters are cut: the line stays one short line.
constexpr qsizetype kShownLength = 30;
// Exponents of floating values beyond this are not taken as exact numbers.
constexpr int kMaxExponent = 400;
// Digits of the average past the values' own.
constexpr int kAverageDigits = 4;

// An exact decimal: magnitude digits without leading zeros ("" is zero) and scale.
struct Decimal
{
    bool negative = false;
    std::string digits;
    // The count of digits after the point: digits "1250" with scale 2 is 12.50; parseDecimal never
    // leaves it negative.
    int scale = 0;
};

void trimLeadingZeros(std::string &d)
{
    // An all-zero string is erased entirely, which is how zero ends up as an empty digit string.
    const size_t first = d.find_first_not_of('0');
    d.erase(0, first == std::string::npos ? d.size() : first);
}

// Reads "-12.50", ".5", "1.5e+20" as the grid shows numbers.
std::optional<Decimal> parseDecimal(QStringView s)
{
    Decimal d;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        d.negative = s[i++] == u'-';
    // At least one digit is required before or after the point, so ".", "-" or "e5" alone is no
    // number.
    bool any = false;
    for (; i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i, any = true)
        d.digits += char(s[i].unicode());
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i, any = true) {
            d.digits += char(s[i].unicode());
            // Fraction digits join the magnitude and raise the scale: "-12.50" gives digits
            // "1250", scale 2, negative.
            ++d.scale;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            negExp = s[i++] == u'-';
        int exp = 0;
        bool expDigits = false;
        for (; i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
            exp = exp * 10 + (s[i].unicode() - '0');
            expDigits = true;
            // Stopping here bounds the zeros appended below and keeps exp from overflowing.
            if (exp > kMaxExponent)
                return std::nullopt;
        }
        if (!expDigits)
            return std::nullopt;
        // The exponent shifts the scale: "1.5e+20" gives scale 1 - 20 = -19.
        d.scale += negExp ? exp : -exp;
    }
    // Any trailing character, such as a space, makes the text no number.
    if (i != s.size())
        return std::nullopt;
    // A negative scale becomes appended zeros: "1.5e+20" ends as "15" followed by 19 zeros, scale
    // 0.
    if (d.scale < 0) {
        d.digits.append(size_t(-d.scale), '0');
        d.scale = 0;
    }
    trimLeadingZeros(d.digits);
    // Zero is never negative, so "-0.00" and "0" compare equal and count as one distinct value.
    if (d.digits.empty())
        d.negative = false;
    return d;
}

// The magnitude's digits at scale (>= its own).
std::string scaled(const Decimal &d, int scale)
{
    // Callers pass the larger of two scales, so the count of zeros is never negative; 1.5 at scale
    // 3 gives "1500".
    return d.digits + std::string(size_t(scale - d.scale), '0');
}

int compareMagnitude(const std::string &a, const std::string &b)
{
    // Both sides must be free of leading zeros: the longer is larger, and equal lengths compare
    // digit by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compareDecimal(const Decimal &a, const Decimal &b)
{
    // Sign alone decides when signs differ; this holds only because zero is never negative.
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int scale = std::max(a.scale, b.scale);
    std::string x = scaled(a, scale), y = scaled(b, scale);
    // Scaling zero yields zeros ("" at scale 2 is "00"), which must be trimmed before
    // compareMagnitude.
    trimLeadingZeros(x);
    trimLeadingZeros(y);
    const int c = compareMagnitude(x, y);
    // Between two negatives the larger magnitude is the smaller number.
    return a.negative ? -c : c;
}

std::string addMagnitudes(const std::string &a, const std::string &b)
{
    std::string r;
    r.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    // Adds from the right while digits or a carry remain: "95" + "7" gives "102".
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int v = carry;
        if (i < a.size())
            v += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            v += b[b.size() - 1 - i] - '0';
        r += char('0' + v % 10);
        carry = v / 10;
    }
    std::reverse(r.begin(), r.end());
    return r;
}

// a - b with a >= b.
std::string subtractMagnitudes(const std::string &a, const std::string &b)
{
    // Requires a >= b, so no borrow is left after the leftmost digit; the trim turns "100" - "99"
    // into "1".
    std::string r = a;
    int borrow = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const size_t p = r.size() - 1 - i;
        int v = (r[p] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = v < 0;
        r[p] = char('0' + (v + 10) % 10);
    }
    trimLeadingZeros(r);
    return r;
}

void addTo(Decimal &sum, const Decimal &v)
{
    const int scale = std::max(sum.scale, v.scale);
    std::string a = scaled(sum, scale), b = scaled(v, scale);
    trimLeadingZeros(a);
    trimLeadingZeros(b);
    sum.scale = scale;
    // 1.5 + -2.25: at scale 2 the magnitudes are 150 and 225; signs differ and 150 < 225, so the
    // result is 225 - 150 = 75, negative: -0.75.
    if (sum.negative == v.negative) {
        sum.digits = addMagnitudes(a, b);
    } else if (compareMagnitude(a, b) >= 0) {
        sum.digits = subtractMagnitudes(a, b);
    } else {
        sum.digits = subtractMagnitudes(b, a);
        sum.negative = v.negative;
    }
    trimLeadingZeros(sum.digits);
    if (sum.digits.empty())
        sum.negative = false;
}

QString decimalText(const Decimal &d, bool trimFraction)
{
    std::string digits = d.digits;
    // Pads so that a digit stands before the point: digits "5" at scale 2 become "005", shown as
    // "0.05".
    if (digits.size() <= size_t(d.scale))
        digits.insert(0, size_t(d.scale) + 1 - digits.size(), '0');
    std::string text = digits;
    if (d.scale > 0) {
        text.insert(text.size() - size_t(d.scale), 1, '.');
        // Trimming turns "3.5000" into "3.5" and "2.000" into "2"; the sum passes false and keeps
        // its scale, so 1.50 + 2 shows "3.50".
        if (trimFraction) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
        }
    }
    if (d.negative && !d.digits.empty())
        text.insert(0, 1, '-');
    return QString::fromLatin1(text);
}

// sum / count to kAverageDigits more digits than the sum's, rounded half away from zero.
Decimal divide(const Decimal &sum, qint64 count)
{
    // One digit beyond kAverageDigits is computed only to decide the rounding, then dropped.
    const std::string dividend = sum.digits + std::string(kAverageDigits + 1, '0');
    std::string quotient;
    quint64 rest = 0;
    for (char c : dividend) {
        rest = rest * 10 + quint64(c - '0');
        // Long division one digit at a time; rest stays below count.
        quotient += char('0' + rest / quint64(count));
        rest %= quint64(count);
    }
    // 2 / 3: the quotient digits are "066666"; the last 6 rounds up, "06666" becomes 6667 at scale
    // 4, shown as 0.6667.
    const bool up = quotient.back() >= '5';
    quotient.pop_back();
    trimLeadingZeros(quotient);
    if (up)
        quotient = addMagnitudes(quotient, "1");
    trimLeadingZeros(quotient);
    Decimal avg;
    avg.digits = quotient;
    avg.scale = sum.scale + kAverageDigits;
    // A quotient that rounds to zero is not negative.
    avg.negative = sum.negative && !quotient.empty();
    return avg;
}

QString shown(const QString &text)
{
    QString s = text;
    // Line breaks and tabs become spaces so the value fits on the single status line.
    s.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    if (s.size() > kShownLength)
        s = s.left(kShownLength) + QStringLiteral("…");
    return s;
}

} // namespace

TluStatClass StatClassOfType(int sqlType)
{
    switch (sqlType) {
    case sqltype::Numeric:
    case sqltype::Decimal:
    case sqltype::Integer:
    case sqltype::SmallInt:
    case sqltype::Float:
    case sqltype::Real:
    case sqltype::Double:
    case sqltype::BigInt:
    case sqltype::TinyInt:
        return TluStatClass::Number;
    case sqltype::Binary:
    case sqltype::VarBinary:
    case sqltype::LongVarBinary:
        return TluStatClass::Binary;
    case sqltype::Date:
    case sqltype::Time:
    case sqltype::TimeStamp:
    case sqltype::Date2:
    case sqltype::Time2:
    case sqltype::TimeStamp2:
        return TluStatClass::DateTime;
    // Character types and any code not listed compare by their shown text.
    default:
        return TluStatClass::Text;
    }
}

TluSelectionStats ComputeSelectionStats(const QList<TluStatClass> &classes,
                                        const QList<TluCellRange> &ranges,
                                        const std::function<QString(int row, int column)> &text,
                                        qint64 cap)
{
    TluSelectionStats stats;
    // Keys carry a class prefix, so equal texts of different classes count apart while numbers
    // count by value.
    QSet<QString> seen;
    bool allNumbers = true;
    qint64 values = 0;
    Decimal sum, minNumber, maxNumber;
    QString minText, maxText; // by text, for the values that are not all numbers
    QString minNumberText, maxNumberText;

    for (qsizetype r = 0; r < ranges.size() && !stats.capped; ++r) {
        const TluCellRange &range = ranges[r];
        for (int row = range.top; row <= range.bottom && !stats.capped; ++row) {
            for (int column = range.left; column <= range.right; ++column) {
                // A cell of an earlier range has been counted.
                const bool counted =
                    std::any_of(ranges.cbegin(), ranges.cbegin() + r, [&](const TluCellRange &e) {
                        return row >= e.top && row <= e.bottom && column >= e.left &&
                               column <= e.right;
                    });
                if (counted)
                    continue;
                // NULL cells count towards the cap; capped is set only when a cell past the cap
                // exists.
                if (stats.cells >= cap) {
                    stats.capped = true;
                    break;
                }
                ++stats.cells;
                const QString value = text(row, column);
                // NULL is a cell but neither a value nor a distinct kind, and takes no part in
                // minimum or maximum.
                if (value.isNull()) {
                    ++stats.nulls;
                    continue;
                }
                ++values;
                // Columns beyond the class list are treated as text.
                TluStatClass cls = classes.value(column, TluStatClass::Text);
                std::optional<Decimal> number;
                if (cls == TluStatClass::Number) {
                    number = parseDecimal(value);
                    if (!number)
                        cls = TluStatClass::Text; // an edited value that is no number
                }
                if (number) {
                    // The trimmed decimal text is the key, so "1.50" and "1.5" are one kind.
                    seen.insert(u'n' + decimalText(*number, true));
                    // The first value seeds the extremes; the cell's own text is kept so that
                    // minimum and maximum show as the grid shows them.
                    if (values == 1 || compareDecimal(*number, minNumber) < 0) {
                        minNumber = *number;
                        minNumberText = value;
                    }
                    if (values == 1 || compareDecimal(*number, maxNumber) > 0) {
                        maxNumber = *number;
                        maxNumberText = value;
                    }
                    addTo(sum, *number);
                } else {
                    allNumbers = false;
                    // The prefix letter follows the class, so a text "1" and the number 1 stay two
                    // kinds.
                    seen.insert(QChar(u'a' + int(cls)) + value);
                }
                // Plain QString comparison, by UTF-16 code units, kept for every value in case the
                // selection turns out not to be all numbers.
                if (values == 1 || value < minText)
                    minText = value;
                if (values == 1 || value > maxText)
                    maxText = value;
            }
        }
    }
    stats.distinct = seen.size();
    // With only NULL cells, minimum, maximum, sum and average stay null QStrings.
    if (values == 0)
        return stats;
    if (allNumbers) {
        stats.minimum = minNumberText;
        stats.maximum = maxNumberText;
        stats.sum = decimalText(sum, false);
        // values is at least 1 here, so divide never divides by zero.
        stats.average = decimalText(divide(sum, values), true);
    } else {
        // Texts, dates and a mixed selection compare by the text shown.
        stats.minimum = minText;
        stats.maximum = maxText;
    }
    return stats;
}

TluSelectionStats ComputeSelectionStats(const TluRowCache &cache, const QList<TluCellRange> &ranges,
                                        qint64 cap)
{
    QList<TluStatClass> classes;
    for (const TluFieldDef &f : cache.Fields())
        classes << StatClassOfType(f.SqlType);
    return ComputeSelectionStats(
        classes, ranges,
        [&cache, &classes](int row, int column) {
            // IsNull is tested first; a non-NULL cell whose text is null becomes an empty,
            // non-null string, so it counts as a value.
            if (cache.IsNull(row, column))
                return QString();
            QString t = cache.Text(row, column);
            if (t.isNull())
                t = QLatin1String(""); // an empty text is a value
            // As the grid shows DECIMAL values below one.
            if (classes.value(column) == TluStatClass::Number) {
                // ".5" becomes "0.5" and "-.5" becomes "-0.5", which changes the shown minimum and
                // maximum but not the parsed number.
                if (t.startsWith(u'.'))
                    t.prepend(u'0');
                else if (t.startsWith(QLatin1String("-.")))
                    t.insert(1, u'0');
            }
            return t;
        },
        cap);
}

QString SelectionStatsText(const TluSelectionStats &stats, qint64 cap)
{
    if (stats.cells == 0)
        return QString();
    QStringList parts = {kCount.arg(stats.cells), kNulls.arg(stats.nulls),
                         kDistinct.arg(stats.distinct)};
    // Numbers keep every digit; texts are cut.
    const bool numbers = !stats.sum.isNull();
    if (!stats.minimum.isNull()) {
        parts << kMinimum.arg(numbers ? stats.minimum : shown(stats.minimum))
              << kMaximum.arg(numbers ? stats.maximum : shown(stats.maximum));
    }
    if (numbers)
        parts << kSum.arg(stats.sum) << kAverage.arg(stats.average);
    // The note shows the cap passed in, which should be the cap the figures were computed with.
    if (stats.capped)
        parts << kCapped.arg(cap);
    return parts.join(QStringLiteral("  "));
}
