/*
 * Turns table column metadata into per-column generation rules, produces random or sequential
 * values for each row, and builds the SQL that inserts them. Catalog rows become TColParams
 * through DataGenColumnFromRow, DataGenSetDefaultRule and DataGenOfferedRules pick and limit each
 * column's rule, and DataGenValidate checks a job before any run. DataGenInsertStatement writes
 * one multi-row INSERT with a :COLn parameter for every column that is neither unset nor fixed,
 * and DataGenRowValues fills those parameters in the same column order. Link and parent values
 * come from the TDataGenSources callbacks, after DataGenLinkQueries has given each link column its
 * query and field index. All randomness goes through TDataGenRandom, so a caller can pass its own
 * source instead of the shared default.
 */
#include "tools/datagen.h"

#include "session/quoting.h"
#include "sqltext/sqlscanner.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

// Upper bound on the zero padding of sequences and on the length of random strings that are not
// full-width text in a character column.
constexpr qint64 kGeneralCut = 1024;
// Seconds in a day, used to wrap TIME sequences and to split a timestamp sequence row into days
// and seconds.
constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Picked with Rnd(26), one index per letter.
const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Picked with Rnd(36): ten digits followed by 26 letters.
const char16_t kAlnum[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Picked with Rnd(71), which spans every character here except the terminating null.
const char16_t kFullWidth[] = u"０１２３４５６７８９"
                              u"あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                              u"アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                              u"\u3000";
// Six endings, picked with Rnd(6) for URL and mail strings.
const char *const kEndings[] = {".com", ".co.jp", ".ne.jp", ".ac.jp", ".jp", ".net"};

QString upperTrim(const QString &s)
{
    return s.trimmed().toUpper();
}

// Matches whole names only, ignoring case and surrounding spaces, so a spelling with a size such
// as "DECIMAL(10,2)" does not count as DECIMAL.
bool isType(const QString &type, std::initializer_list<const char *> names)
{
    const QStringView t = QStringView(type).trimmed();
    for (const char *n : names)
        if (t.compare(QLatin1StringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Prefix match, so any type text that begins with TIMESTAMP counts, with or without a precision.
bool isTimestamp(const QString &type)
{
    return QStringView(type).trimmed().startsWith(QLatin1StringView("TIMESTAMP"),
                                                  Qt::CaseInsensitive);
}

// 10^n as an extended value.
long double pow10l(qint64 n)
{
    // Built once on first use: powers[k] is 10^k for k from 0 to 18, exact in the extended type,
    // while other exponents fall back to std::pow.
    static const auto powers = [] {
        std::array<long double, 19> p{};
        long double v = 1;
        for (long double &x : p) {
            x = v;
            v *= 10;
        }
        return p;
    }();
    if (n >= 0 && n < qint64(powers.size()))
        return powers[size_t(n)];
    return std::pow(10.0L, static_cast<long double>(n));
}

// A 64-bit integer from an extended value, held within the 64-bit range.
qint64 clampToInt64(long double v)
{
    // NaN is the only value that is unequal to itself, so NaN becomes 0.
    if (!(v == v))
        return 0;
    if (v >= static_cast<long double>(kInt64Max))
        return kInt64Max;
    // The lower bound is -kInt64Max, not the true minimum, so the range is symmetric.
    if (v <= -static_cast<long double>(kInt64Max))
        return -kInt64Max;
    return static_cast<qint64>(v);
}

QString padNumber(qint64 v, int width)
{
    // Pads on the left with zeros and never cuts: padNumber(7, 4) gives "0007", and
    // padNumber(12345, 4) gives "12345".
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

qint64 intOrZero(const QString &text)
{
    // Empty or non-numeric text gives 0, which callers read as "not given".
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Midnight is written as one second past it, as the generator always has.
QTime pastMidnight(const QTime &t)
{
    return t == QTime(0, 0) ? QTime(0, 0, 1) : t;
}

QVariant dateValue(const TColParams &col, const QDate &date, const QTime &time)
{
    // Exact type names: a DATE keeps only the date and a TIME keeps only the time, while every
    // other type, timestamps included, falls through to the full date and time.
    if (isType(col.DataType, {"DATE"}))
        return QVariant(date);
    if (isType(col.DataType, {"TIME"}))
        return QVariant(pastMidnight(time));
    // A time stamp without a zone: the fields go to the server as they are, and no local
    // time conversion is paid per value.
    return QVariant(QDateTime(date, pastMidnight(time), Qt::UTC));
}

// Seeded once from std::random_device, so runs differ unless a caller passes its own
// TDataGenRandom.
class DefaultRandom : public TDataGenRandom
{
public:
    DefaultRandom()
        : m_engine(std::random_device{}())
    {}
    qint64 Rnd(qint64 n) override
    {
        // Any count below 1 gives 0, so callers can pass an empty or zero range directly; Rnd(n)
        // is otherwise uniform over 0 to n-1.
        if (n < 1)
            return 0;
        return std::uniform_int_distribution<qint64>(0, n - 1)(m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace

// ---- texts ----

QStringList DataGenRuleTexts()
{
    return {QStringLiteral("未指定"),       QStringLiteral("連番"),
            QStringLiteral("連番(日時)"),   QStringLiteral("乱数値(数値)"),
            QStringLiteral("乱数値(文字)"), QStringLiteral("乱数値(日時)"),
            QStringLiteral("選択値"),       QStringLiteral("固定値"),
            QStringLiteral("テンプレート"), QStringLiteral("リンクテーブル値"),
            QStringLiteral("親テーブル値")};
}

QStringList DataGenStrTypeTexts()
{
    // Index order must follow the StrType numbering, because DataGenDetailText looks up a label
    // with StrTypeTexts().value(col.StrType).
    return {QStringLiteral("英字のみ"), QStringLiteral("数字のみ"),
            QStringLiteral("英数字"),   QStringLiteral("全角文字"),
            QStringLiteral("URL"),      QStringLiteral("メールアドレス"),
            QStringLiteral("電話番号"), QStringLiteral("郵便番号")};
}

QStringList DataGenDateTypeTexts()
{
    // Indexed by DateType: entry 0 is used for DateType 0, the case in which random dates get a
    // time of day and timestamp sequences advance by seconds.
    return {QStringLiteral("日時 ( 時刻をセット )"),
            QStringLiteral("日付のみ ( 時刻は 0 時固定 )")};
}

QString DataGenFullWidthChars()
{
    // The table's terminating null is not part of the returned text.
    return QString::fromUtf16(kFullWidth);
}

TDataGenRandom &DataGenDefaultRandom()
{
    // One engine, created on first call and shared by every caller of this function.
    static DefaultRandom random;
    return random;
}

// ---- types and columns ----

bool DataGenIsNumericType(const QString &type)
{
    // Exact names only, as with isType.
    return isType(type, {"INTEGER", "DECIMAL", "FLOAT", "SMALLFLT", "SMALLINT"});
}

bool DataGenIsDateType(const QString &type)
{
    return isType(type, {"DATE", "TIME"}) || isTimestamp(type);
}

bool DataGenIsCharType(const QString &type)
{
    return isType(type, {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "MCHAR", "MVARCHAR"});
}

QString DataGenColumnQuerySQL()
{
    // Binds :OWNER and :NAME, and orders rows by COLUMN_ID so columns come in table definition
    // order.
    return QStringLiteral(
        " SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, PRIMARY_KEY, IS_NULLABLE, LOB_LENGTH, "
        "LOB_LENGTH_TYPE FROM MASTER.SQL_COLUMNS WHERE 0 = 0 AND TABLE_SCHEMA = :OWNER AND "
        "TABLE_NAME = :NAME ORDER BY COLUMN_ID ASC WITHOUT LOCK ");
}

QString DataGenUniqueIndexSQL()
{
    // Binds :OWNER and :TBL_NAME (a different name than the other queries) and returns the columns
    // of indexes whose UNIQUE_TYPE is 'U'.
    return QStringLiteral(
        " SELECT IDXCOL.COLUMN_NAME FROM MASTER.SQL_INDEXES IDX LEFT JOIN "
        "MASTER.SQL_INDEX_COLINF IDXCOL ON  IDXCOL.TABLE_SCHEMA = IDX.TABLE_SCHEMA AND "
        "IDXCOL.TABLE_NAME = IDX.TABLE_NAME AND IDXCOL.INDEX_NAME = IDX.INDEX_NAME WHERE 0 = 0 "
        "AND IDX.TABLE_SCHEMA = :OWNER AND IDX.TABLE_NAME = :TBL_NAME AND IDX.UNIQUE_TYPE = 'U' "
        "WITHOUT LOCK ");
}

QString DataGenCopyColumnsSQL()
{
    return QStringLiteral(
        "SELECT COLUMN_ID , COLUMN_NAME, DATA_TYPE, DATA_LENGTH, LOB_LENGTH, IS_NULLABLE FROM "
        "MASTER.SQL_COLUMNS WHERE 0 = 0 AND TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME ORDER "
        "BY COLUMN_ID ASC WITHOUT LOCK ");
}

// Only char, DECIMAL, BINARY and TIMESTAMP columns get a length here; other types keep the
// TColParams defaults for Length and Scale.
TColParams DataGenColumnFromRow(const TDataGenColumnRow &row)
{
    TColParams col;
    col.ColumnName = row.Name.trimmed();
    col.DataType = row.DataType.trimmed();
    const QString type = col.DataType.toUpper();
    const QString length = row.DataLength.trimmed();
    col.IsChar = DataGenIsCharType(type);
    if (col.IsChar) {
        col.Length = intOrZero(length);
    } else if (type == QLatin1StringView("DECIMAL")) {
        bool ok = false;
        const qint64 plain = length.toLongLong(&ok);
        if (ok) {
            col.Length = plain;
        } else {
            QString parts = length;
            parts.remove(u'(').remove(u')');
            const QStringList ps = parts.split(u',');
            bool okP = false, okS = false;
            const qint64 p = ps.value(0).trimmed().toLongLong(&okP);
            const int s = ps.size() == 2 ? ps[1].trimmed().toInt(&okS) : 0;
            if (ps.size() == 2 && okP && okS) {
                col.Length = p;
                col.Scale = s;
            }
        }
    } else if (type == QLatin1StringView("BINARY")) {
        // BINARY size is the LOB length times its unit: "3" with unit "K" gives 3072, and an
        // unknown unit counts as bytes.
        const qint64 lob = intOrZero(row.LobLength);
        const QString unit = row.LobLengthType.trimmed().toUpper();
        qint64 factor = 1;
        if (unit == QLatin1StringView("K"))
            factor = 1024;
        else if (unit == QLatin1StringView("M"))
            factor = 1048576;
        else if (unit == QLatin1StringView("G"))
            factor = 1073741824;
        // The division check caps the product at kInt64Max instead of letting it overflow.
        col.Length = lob > kInt64Max / factor ? kInt64Max : lob * factor;
    } else if (type == QLatin1StringView("TIMESTAMP")) {
        // Only TIMESTAMP lengths 8, 9 and 10 map to 2, 4 and 6; any other length leaves Length at
        // its default.
        if (length == QLatin1StringView("8"))
            col.Length = 2;
        else if (length == QLatin1StringView("9"))
            col.Length = 4;
        else if (length == QLatin1StringView("10"))
            col.Length = 6;
    }
    col.IsKey = row.PrimaryKey.trimmed() == QLatin1StringView("Y");
    // Anything other than exactly "YES", an empty field included, makes the column NOT NULL.
    col.NotNull = row.IsNullable.trimmed() != QLatin1StringView("YES");
    return col;
}

// Builds the display type with size: DECIMAL with Length 10 and Scale 2 gives "DECIMAL(10,2)", a
// zero Scale is left out, and a TIMESTAMP with Length 0 stays bare.
QString DataGenTypeText(const TColParams &col)
{
    const QString type = col.DataType.trimmed();
    const QString upper = type.toUpper();
    const bool sized = col.IsChar || upper == QLatin1StringView("DECIMAL") ||
                       upper == QLatin1StringView("BINARY") ||
                       (upper == QLatin1StringView("TIMESTAMP") && col.Length >= 1);
    if (!sized)
        return type;
    QString text = type + u'(' + QString::number(col.Length) +
                   (col.Scale != 0 ? u',' + QString::number(col.Scale) : QString()) + u')';
    text.replace(QStringLiteral("(("), QStringLiteral("("));
    text.replace(QStringLiteral("))"), QStringLiteral(")"));
    return text;
}

// Picks a starting rule: key or unique columns get a sequence so values do not repeat, other NOT
// NULL columns get a random value of their kind, and nullable columns get a random string if they
// are character columns and no value otherwise.
void DataGenSetDefaultRule(TColParams &col, bool keyOrUnique, const QDateTime &now)
{
    const bool date = DataGenIsDateType(col.DataType);
    if (!keyOrUnique) {
        if (col.NotNull) {
            if (DataGenIsNumericType(col.DataType))
                col.SetType = dgRandomNumber;
            else if (date)
                col.SetType = dgRandomDate;
            else
                col.SetType = dgRandomString;
        } else {
            col.SetType = col.IsChar ? dgRandomString : dgNone;
        }
    } else if (!date) {
        // Counts 1, 2, 3 and so on; non-numeric columns are zero-padded to their length through
        // StrFull.
        col.SetType = dgSequence;
        col.NumFrom = 1;
        col.Marume = 1;
        col.StrFull = !DataGenIsNumericType(col.DataType);
    } else {
        // DateType 1 makes a timestamp sequence advance one day per row, starting now.
        col.SetType = dgDateSequence;
        col.DateType = 1;
        col.DateFrom = now;
    }
}

// The first rule in the list is "no value" only for nullable columns; key or unique columns are
// offered no random, choice or template rules, which could repeat values.
QList<int> DataGenOfferedRules(const TColParams &col, bool keyOrUnique, bool parentMode)
{
    // A VIRTUAL column can only be left without a value.
    if (upperTrim(col.DataType) == QLatin1StringView("VIRTUAL"))
        return {dgNone};
    QList<int> rules;
    const bool date = DataGenIsDateType(col.DataType);
    const bool numeric = DataGenIsNumericType(col.DataType);
    if (!col.NotNull)
        rules << dgNone;
    rules << (date ? dgDateSequence : dgSequence) << dgFixed;
    if (!keyOrUnique) {
        if (numeric)
            rules << dgRandomNumber;
        if (!numeric && !date)
            rules << dgRandomString;
        if (date)
            rules << dgRandomDate;
        rules << dgChoice << dgTemplate;
    }
    rules << dgLink;
    if (parentMode)
        rules << dgParent;
    return rules;
}

bool DataGenNullRatioEditable(const TColParams &col, bool unique)
{
    // A null ratio only makes sense for a nullable column that gets a generated value; fixed
    // values are written into the SQL text and never pass through DataGenRowValues, and unique
    // columns are excluded.
    return !col.NotNull && col.SetType != dgNone && col.SetType != dgFixed && !unique;
}

// Formats a number for SQL and display: 12.0 gives "12", 0.5 gives "0.5", 1e20 gives "1e+20" from
// printf and then "1E20", and 1.5e-7 gives "1.5E-7".
QString DataGenFloatText(long double v)
{
    if (v == 0)
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits are written as they are.
    if (std::fabs(v) < 1e15L && v == std::trunc(v))
        return QString::number(static_cast<qint64>(v));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        // printf always writes a sign after 'e', so the first character dropped here is that sign;
        // leading zeros are then removed down to one digit.
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

QString DataGenFixedText(const QStringList &lines)
{
    // Lines are joined with spaces and one trailing comma is dropped, so {"'A',"} gives "'A'".
    QString text = lines.join(u' ').trimmed();
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

// Accepts text that can stand as one value in a VALUES list: no comments, no parameters, no ';',
// closed quotes and balanced parentheses. "f(1))" fails when depth goes below zero, "'abc" fails
// on its quote, and "'it''s'" passes with four quotes.
bool DataGenIsValueExpression(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    int depth = 0;
    for (const SqlToken &t : ScanSqlTokens(text)) {
        const QStringView part = QStringView(text).mid(t.start, t.length);
        switch (t.kind) {
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
        case SqlTokenKind::Parameter:
            return false;
        case SqlTokenKind::Literal:
        case SqlTokenKind::QuotedName: {
            // Closed when it ends on its quote and the quotes pair up (doubled ones inside).
            const QChar quote = t.kind == SqlTokenKind::Literal ? u'\'' : u'"';
            // An even count of at least two, with the last character a quote, means the token is
            // closed.
            if (!part.endsWith(quote) || part.count(quote) < 2 || part.count(quote) % 2 != 0)
                return false;
            break;
        }
        case SqlTokenKind::Operator:
            if (part == u";")
                return false;
            if (part == u"(")
                ++depth;
            else if (part == u")" && --depth < 0)
                return false;
            break;
        default:
            break;
        }
    }
    return depth == 0;
}

// Describes a column's rule in one line: a sequence from 1 with step 1 and no upper bound gives
// "1～0(1)", and a NullPar of 10 adds " NULL10%". For fixed columns this text is also the value
// DataGenInsertStatement writes into the SQL.
QString DataGenDetailText(const TColParams &col)
{
    QString text;
    switch (col.SetType) {
    case dgSequence:
    case dgRandomNumber:
        if (col.FlgPrefix && !col.StrPrefix.isEmpty())
            text += col.StrPrefix + QStringLiteral(" + ");
        if (col.NumFrom != 0 || col.NumTo != 0)
            text +=
                DataGenFloatText(col.NumFrom) + QStringLiteral("～") + DataGenFloatText(col.NumTo);
        if (col.Marume != 0)
            text += u'(' + DataGenFloatText(col.Marume) + u')';
        break;
    case dgRandomString:
        text = DataGenStrTypeTexts().value(col.StrType);
        break;
    case dgDateSequence:
    case dgRandomDate:
        if (isTimestamp(col.DataType))
            text = DataGenDateTypeTexts().value(col.DateType);
        break;
    case dgChoice:
        text = col.Variable.join(u',').trimmed();
        while (text.endsWith(u','))
            text.chop(1);
        break;
    case dgFixed:
        text = DataGenFixedText(col.Variable);
        break;
    case dgTemplate:
        text = col.Temp1 + u' ' + col.Temp2;
        break;
    case dgLink:
        if (!col.LinkOwner.isEmpty())
            text += col.LinkOwner + u'.';
        if (!col.LinkTable.isEmpty())
            text += col.LinkTable + u'.';
        text += col.LinkColumn;
        break;
    case dgParent:
        text = col.LinkColumn;
        break;
    default:
        break;
    }
    if (col.NullPar != 0)
        text += QStringLiteral(" NULL") + QString::number(col.NullPar) + u'%';
    return text;
}

// ---- values ----

qint64 DataGenByteLength(const QString &text)
{
    // ASCII and half-width katakana count one byte, every other character two; a surrogate pair
    // counts once through its high half, so "Aあ" is 3 bytes.
    qint64 bytes = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isLowSurrogate())
            continue; // a pair is one character
        bytes += (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return bytes;
}

QString DataGenCutBytes(const QString &text, qint64 bytes)
{
    // Keeps whole characters while they fit: "ABあ" cut to 3 bytes gives "AB", because あ would make
    // 4, and a surrogate pair is never split.
    qint64 used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qint64 n = DataGenByteLength(text.mid(i, units));
        if (used + n > bytes)
            break;
        used += n;
        i += units;
    }
    return text.left(i);
}

QString DataGenToFullWidth(const QString &text)
{
    // Half-width katakana U+FF61..U+FF9F in order, as full-width characters.
    static const QString kana = QString::fromUtf16(
        u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
        u"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Space becomes the ideographic space, and printable ASCII 0x21 to 0x7E shifts to U+FF01
        // onward, so 'A' (0x41) becomes U+FF21.
        if (u == 0x20)
            out += QChar(0x3000);
        else if (u > 0x20 && u < 0x7F)
            out += QChar(char16_t(u - 0x21 + 0xFF01));
        else if (u >= 0xFF61 && u <= 0xFF9F)
            out += kana[u - 0xFF61];
        else
            out += c;
    }
    return out;
}

namespace {

bool isNationalType(const QString &type)
{
    return isType(type, {"NCHAR", "NVARCHAR"});
}

QString sequenceValue(const TColParams &col, qint64 row)
{
    // Row r gets NumFrom plus r steps: from 1 with step 1, row 4 gives "5".
    const long double v = col.NumFrom + static_cast<long double>(row) * col.Marume;
    const QString t = DataGenFloatText(v);
    qint64 a = 0;
    // The prefix is measured in characters for N and M types, in bytes for CHAR and VARCHAR, and
    // as zero for other types.
    if (isType(col.DataType, {"NCHAR", "NVARCHAR", "MCHAR", "MVARCHAR"}))
        a = col.StrPrefix.size();
    else if (isType(col.DataType, {"CHAR", "VARCHAR"}))
        a = DataGenByteLength(col.StrPrefix);
    QString value;
    if (col.StrFull) {
        // The padding never grows past the general cut, whatever the column's length.
        const qint64 width = std::min<qint64>(col.Length, kGeneralCut);
        // Zeros fill what the prefix and digits leave: VARCHAR of length 6 with prefix "ID" and
        // value "5" gets 6 - 1 - 2 = 3 zeros, giving "ID0005".
        const qint64 zeros = width - t.size() - (col.FlgPrefix ? a : 0);
        value = (col.FlgPrefix ? col.StrPrefix : QString()) +
                (zeros > 0 ? QString(qsizetype(zeros), u'0') : QString()) + t;
    } else {
        value = col.FlgPrefix ? col.StrPrefix + t : t;
    }
    // National columns get the whole value, prefix included, in full-width form.
    return isNationalType(col.DataType) ? DataGenToFullWidth(value) : value;
}

QVariant dateSequenceValue(const TColParams &col, qint64 row)
{
    const QDate start = col.DateFrom.date();
    // TIME wraps within one day from the start time; DATE adds one day per row.
    if (isType(col.DataType, {"TIME"}))
        return dateValue(col, start, col.DateFrom.time().addSecs(int(row % kDaySeconds)));
    if (isType(col.DataType, {"DATE"}))
        return dateValue(col, start.addDays(row), QTime(0, 0));
    // A timestamp with DateType 0 counts seconds from midnight of the start date: row 90000 is 1
    // day and 3600 seconds, so the start date plus one day at 01:00:00.
    if (col.DateType == 0)
        return dateValue(col, start.addDays(row / kDaySeconds),
                         QTime(0, 0).addSecs(int(row % kDaySeconds)));
    // Otherwise one day per row at midnight, which dateValue writes as 00:00:01.
    return dateValue(col, start.addDays(row), QTime(0, 0));
}

QString randomNumberValue(const TColParams &col, TDataGenRandom &rnd)
{
    qint64 range;
    // With an upper bound, the range is the whole span scaled to the column's decimals: From 1, To
    // 10 and Scale 2 give span 9 and range 900, so r is 0 to 899.
    if (col.NumTo != 0) {
        const long double span = std::trunc(col.NumTo - col.NumFrom);
        range = clampToInt64(col.Scale >= 1 ? pow10l(std::min(col.Scale, 18)) * span : span);
    } else {
        // Without one, it is 10^Length (Length capped at 18), or 2147483647 when the length is
        // unknown.
        range =
            col.Length >= 1 ? clampToInt64(pow10l(std::min<qint64>(col.Length, 18))) : 2147483647;
    }
    const qint64 r = rnd.Rnd(range);
    long double x;
    // A step rounds r down to a multiple of it, in units of the larger of the step's decimals and
    // Scale: step 0.5 with Scale 2 gives b = 2 and q = 50, so r = 437 becomes 400, then 4.00, and
    // with From 1 the result is "5".
    if (col.Marume != 0) {
        const QString t = DataGenFloatText(col.Marume);
        const qsizetype dot = t.indexOf(u'.');
        int b = dot < 0 ? col.Scale : std::max<int>(int(t.size() - dot - 1), col.Scale);
        qint64 q = clampToInt64(std::trunc(b != 0 ? pow10l(b) * col.Marume : col.Marume));
        // A step that truncates to zero would divide by zero, so it becomes 1.
        if (q == 0)
            q = 1;
        x = static_cast<long double>((r / q) * q);
        if (b > 0)
            x /= pow10l(b);
    } else if (col.Scale >= 1) {
        // With no step, the scale sets the decimals: r = 437 with Scale 2 and From 1 gives "5.37".
        x = static_cast<long double>(r) / pow10l(col.Scale);
    } else if (DataGenIsNumericType(col.DataType)) {
        // A numeric column with no scale gets 0 to 4 decimal places at random.
        x = static_cast<long double>(r) / pow10l(rnd.Rnd(5));
    } else {
        x = static_cast<long double>(r);
    }
    return DataGenFloatText(x + col.NumFrom);
}

QString randomStringValue(const TColParams &col, TDataGenRandom &rnd)
{
    const int kind = col.StrType;
    // Rnd(5) chooses the phone format: 0 to 2 take a fixed two-digit area head, 3 gives
    // 0NN-NNN-NNNN, and 4 gives 0NNN-NN-NNNN. Each part is drawn from 1 up, so no part is all
    // zeros.
    if (kind == dgsPhone) {
        const qint64 p = rnd.Rnd(5);
        if (p <= 2) {
            const QString head = p == 0   ? QStringLiteral("03-")
                                 : p == 1 ? QStringLiteral("04-")
                                          : QStringLiteral("06-");
            const qint64 a = rnd.Rnd(9999) + 1;
            const qint64 b = rnd.Rnd(9999) + 1;
            return head + padNumber(a, 4) + u'-' + padNumber(b, 4);
        }
        if (p == 3) {
            const qint64 a = rnd.Rnd(99) + 1;
            const qint64 b = rnd.Rnd(999) + 1;
            const qint64 c = rnd.Rnd(9999) + 1;
            return u'0' + padNumber(a, 2) + u'-' + padNumber(b, 3) + u'-' + padNumber(c, 4);
        }
        const qint64 a = rnd.Rnd(999) + 1;
        const qint64 b = rnd.Rnd(99) + 1;
        const qint64 c = rnd.Rnd(9999) + 1;
        return u'0' + padNumber(a, 3) + u'-' + padNumber(b, 2) + u'-' + padNumber(c, 4);
    }
    if (kind == dgsPostal) {
        const qint64 a = rnd.Rnd(999) + 1;
        const qint64 b = rnd.Rnd(9999) + 1;
        return padNumber(a, 3) + u'-' + padNumber(b, 4);
    }
    // Length: the full column length under StrFull, otherwise 1 to the requested digit count. URL
    // and mail (kinds after full-width) and a missing digit count use 1 to the column length
    // instead.
    const qint64 digit = intOrZero(col.StrDigit);
    qint64 n;
    if (col.StrFull)
        n = col.Length;
    else if (digit < 1 || kind > dgsFullWidth)
        n = rnd.Rnd(col.Length) + 1;
    else
        n = rnd.Rnd(digit) + 1;
    // Full-width text in a non-char column is halved. URL and mail lose 10 characters for the
    // added prefix and ending, with floors of 3 and 4.
    if (kind == dgsFullWidth)
        n = col.IsChar ? std::max<qint64>(n, 1) : std::max<qint64>(n / 2, 1);
    else if (kind == dgsUrl)
        n = std::max<qint64>(n - 10, 3);
    else if (kind == dgsMail)
        n = std::max<qint64>(n - 10, 4);
    const bool wide = kind == dgsFullWidth;
    // Full-width text in a char column is cut at twice the column length in bytes, since each such
    // character counts two; everything else is cut at kGeneralCut bytes.
    const qint64 cut =
        wide && col.IsChar ? 2 * std::min<qint64>(col.Length, kInt64Max / 2) : kGeneralCut;
    // Never more characters than the cut keeps.
    n = std::min(n, wide ? cut / 2 : cut);
    QString s;
    s.reserve(qsizetype(n));
    for (qint64 i = 0; i < n; ++i) {
        switch (kind) {
        case dgsDigits:
            s += QChar(char16_t(u'0' + rnd.Rnd(10)));
            break;
        case dgsAlnum:
            s += QChar(kAlnum[rnd.Rnd(36)]);
            break;
        case dgsFullWidth:
            s += QChar(kFullWidth[rnd.Rnd(71)]);
            break;
        default:
            s += QChar(kLetters[rnd.Rnd(26)]);
            break;
        }
    }
    if (kind == dgsUrl) {
        s = QStringLiteral("www.") + s.toLower() + QLatin1StringView(kEndings[rnd.Rnd(6)]);
    } else if (kind == dgsMail) {
        // k is 0 to size-2, and the character at k+1 appears on both sides of '@': "ABCD" with k =
        // 1 gives "abc@cd" before the ending.
        const qint64 k = rnd.Rnd(s.size() - 1);
        s = (s.left(qsizetype(k + 2)) + u'@' + s.mid(qsizetype(k + 1))).toLower() +
            QLatin1StringView(kEndings[rnd.Rnd(6)]);
    }
    // The byte cut comes after the prefix and ending are added, so it can shorten them too;
    // national columns are then widened.
    s = DataGenCutBytes(s, cut);
    return isNationalType(col.DataType) ? DataGenToFullWidth(s) : s;
}

QVariant randomDateValue(const TColParams &col, TDataGenRandom &rnd)
{
    // The offset is 0 to days-1, so the DateTo day itself is not drawn unless both dates fall on
    // the same day, which gives Rnd(0) = 0 and the start date.
    const qint64 days = col.DateFrom.date().daysTo(col.DateTo.date());
    const QDate w = col.DateFrom.date().addDays(rnd.Rnd(days));
    // DateType 0 adds a random time of day; otherwise midnight.
    if (col.DateType == 0) {
        const int h = int(rnd.Rnd(24));
        const int m = int(rnd.Rnd(60));
        const int s = int(rnd.Rnd(60));
        return dateValue(col, w, QTime(h, m, s));
    }
    return dateValue(col, w, QTime(0, 0));
}

QString pick(const QStringList &lines, TDataGenRandom &rnd)
{
    // An empty list gives an empty string.
    return lines.isEmpty() ? QString() : lines.value(qsizetype(rnd.Rnd(lines.size())));
}

QString templateValue(const TColParams &col, TDataGenRandom &rnd)
{
    // One line from each list, joined by TempSep only when the first part is not empty.
    QString s = pick(col.Temp1Lines, rnd);
    if (!col.Temp2Lines.isEmpty())
        s += (s.isEmpty() ? QString() : col.TempSep) + pick(col.Temp2Lines, rnd);
    // Cut to the column length in bytes, so a Length of 0 or less gives an empty string.
    s = DataGenCutBytes(s, std::max<qint64>(col.Length, 0));
    return isNationalType(col.DataType) ? DataGenToFullWidth(s) : s;
}

} // namespace

QVariant DataGenValue(const TColParams &col, qint64 row, TDataGenRandom &rnd,
                      const TDataGenSources &sources)
{
    switch (col.SetType) {
    case dgSequence:
        return sequenceValue(col, row);
    case dgDateSequence:
        return dateSequenceValue(col, row);
    case dgRandomNumber:
        return randomNumberValue(col, rnd);
    case dgRandomString:
        return randomStringValue(col, rnd);
    case dgRandomDate:
        return randomDateValue(col, rnd);
    case dgChoice:
        return pick(col.Variable, rnd);
    case dgTemplate:
        return templateValue(col, rnd);
    case dgLink:
        // Link and parent values come from the caller's callbacks, or are null when none is set;
        // LinkQuery and LinkField are the indexes DataGenLinkQueries assigned.
        return sources.LinkValue ? sources.LinkValue(col.LinkQuery, col.LinkField) : QVariant();
    case dgParent:
        return sources.ParentValue ? sources.ParentValue(col.LinkColumn) : QVariant();
    default:
        return {};
    }
}

QVariantList DataGenRowValues(const std::vector<TColParams> &cols, qint64 row, TDataGenRandom &rnd,
                              const TDataGenSources &sources)
{
    QVariantList values;
    for (const TColParams &col : cols) {
        // Drawn before the skip below, so each column uses one draw per row whether or not it gets
        // a value; with NullPar 25, draws 0 to 24 (25 of 100) give null.
        const qint64 d = rnd.Rnd(100);
        // Unset and fixed columns have no parameter in the INSERT, so the list matches
        // ParamColumns in order.
        if (col.SetType == dgNone || col.SetType == dgFixed)
            continue;
        if (d < col.NullPar)
            values << QVariant();
        else
            values << DataGenValue(col, row, rnd, sources);
    }
    return values;
}

// ---- statements ----

namespace {

QString withoutFirstParens(QString text)
{
    // Drops the first '(' and then the first ')' left, so "(10)" becomes "10" and "10" stays as it
    // is, before the caller wraps it in parentheses again.
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0)
        text.remove(open, 1);
    const qsizetype close = text.indexOf(u')');
    if (close >= 0)
        text.remove(close, 1);
    return text;
}

} // namespace

QString DataGenTarget(const QString &schema, const QString &table)
{
    return QuoteName(schema) + u'.' + QuoteName(table);
}

// Fixed columns are written into the text and the others become parameters: with A fixed to 1, B
// and C generated, and 2 rows, the VALUES part is "(1, :COL0, :COL1), (1, :COL2, :COL3)".
// ParamColumns holds the indexes in cols of the parameter columns, counting unset columns too.
TDataGenInsert DataGenInsertStatement(const QString &target, const std::vector<TColParams> &cols,
                                      int rows)
{
    TDataGenInsert insert;
    QStringList names;
    QStringList values; // one row's; a parameter's entry is empty
    QList<bool> isParam;
    for (int i = 0; i < int(cols.size()); ++i) {
        const TColParams &col = cols[size_t(i)];
        if (col.SetType == dgNone)
            continue;
        names << QuoteName(col.ColumnName);
        isParam << (col.SetType != dgFixed);
        if (col.SetType == dgFixed) {
            values << DataGenDetailText(col);
        } else {
            values << QString();
            insert.ParamColumns << i;
        }
    }
    const qsizetype perRow = insert.ParamColumns.size();
    QString sql = QStringLiteral("INSERT INTO ") + target + u'(' + names.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES ");
    // A row count below 1 still writes one row.
    for (int r = 0; r < std::max(rows, 1); ++r) {
        if (r > 0)
            sql += QStringLiteral(", ");
        sql += u'(';
        qsizetype p = 0;
        for (qsizetype v = 0; v < values.size(); ++v) {
            if (v > 0)
                sql += QStringLiteral(", ");
            if (isParam[v])
                sql += QStringLiteral(":COL") + QString::number(r * perRow + p++);
            else
                sql += values[v];
        }
        sql += u')';
    }
    insert.SQL = sql;
    return insert;
}

QList<TDataGenLinkQuery> DataGenLinkQueries(std::vector<TColParams> &cols)
{
    QList<TDataGenLinkQuery> queries;
    QList<int> fields;
    for (TColParams &col : cols) {
        if (col.SetType != dgLink)
            continue;
        const QString key = col.LinkOwner.trimmed().isEmpty()
                                ? QuoteName(col.LinkTable)
                                : QuoteName(col.LinkOwner) + u'.' + QuoteName(col.LinkTable);
        qsizetype q = 0;
        while (q < queries.size() && queries[q].Key != key)
            ++q;
        // A table seen for the first time starts a new query whose first field is 0.
        if (q == queries.size()) {
            queries.append({key, QStringLiteral("SELECT ") + QuoteName(col.LinkColumn)});
            fields << 0;
        } else {
            queries[q].SQL += QStringLiteral(", ") + QuoteName(col.LinkColumn);
            ++fields[q];
        }
        col.LinkQuery = int(q);
        col.LinkField = fields[q];
    }
    // FROM is added only after every column has been listed.
    for (TDataGenLinkQuery &q : queries)
        q.SQL += QStringLiteral(" FROM ") + q.Key;
    return queries;
}

QString DataGenParentSQL(const QString &schema, const QString &table)
{
    return QStringLiteral("SELECT * FROM ") + QuoteName(schema) + u'.' + QuoteName(table);
}

QString DataGenCopyName(const QString &table, const QDateTime &now)
{
    // At most 19 characters of the name plus ten digits of month, day, hour, minute and second, so
    // at most 29 characters.
    return table.left(19) + now.toString(QStringLiteral("MMddhhmmss"));
}

// Only types containing CHAR or BINARY get a size, and BINARY takes its LOB length; a NOT NULL
// VARCHAR named C1 with length "20" becomes its quoted name followed by " VARCHAR(20) NOT NULL ".
QString DataGenCreateCopySQL(const QString &qualified, const QList<TDataGenCopyColumn> &columns)
{
    QStringList parts;
    for (const TDataGenCopyColumn &c : columns) {
        const QString type = c.DataType.trimmed();
        const QString length =
            (type == QLatin1StringView("BINARY") ? c.LobLength : c.DataLength).trimmed();
        QString part = QuoteName(c.Name.trimmed()) + u' ' + type;
        if (!length.isEmpty() && (type.contains(QLatin1StringView("CHAR")) ||
                                  type.contains(QLatin1StringView("BINARY"))))
            part += u'(' + withoutFirstParens(length) + u')';
        part += u' ';
        if (c.IsNullable.trimmed() != QLatin1StringView("YES"))
            part += QStringLiteral("NOT NULL ");
        parts << part;
    }
    return QStringLiteral("CREATE TABLE ") + qualified + u'(' + parts.join(u',') + u')';
}

// ---- checks and the schedule ----

TDataGenCheck DataGenValidate(const TDataGenJob &job, const std::vector<TColParams> &cols)
{
    // Reports the first failure only, with the column index, or -1 when the failure concerns the
    // whole job; a default check means success.
    const auto fail = [](const char *message, int column = -1) {
        return TDataGenCheck{QString::fromUtf8(message), column};
    };
    // A plain run needs a count, while a parent run needs a master table and both per-parent
    // counts instead.
    if (!job.ParentMode && job.Count < 1)
        return fail("作成件数を入力して下さい。");
    if (job.ParentMode) {
        if (job.MasterSchema.trimmed().isEmpty() || job.MasterTable.trimmed().isEmpty())
            return fail("親テーブルを指定して下さい。");
        if (job.CountFrom < 1 || job.CountTo < 1)
            return fail("作成件数を入力して下さい。");
    }
    bool any = false;
    for (int i = 0; i < int(cols.size()); ++i) {
        const TColParams &c = cols[size_t(i)];
        if (c.SetType == dgNone)
            continue;
        any = true;
        switch (c.SetType) {
        case dgSequence:
        case dgRandomNumber:
            if (c.Length > 0) {
                // Whole digits allowed are Length minus Scale: DECIMAL(5,2) gives a limit of 1000,
                // so a start value of 1000.5 fails.
                const long double limit = pow10l(c.Length - c.Scale);
                if (c.NumFrom > limit)
                    return fail("開始値の値が大きすぎます。", i);
                if (c.SetType == dgRandomNumber && c.NumTo > limit)
                    return fail("終了値の値が大きすぎます。", i);
            }
            if (c.Marume != 0 || c.SetType == dgRandomNumber) {
                if (c.FlgPrefix && c.StrPrefix.isEmpty())
                    return fail("接頭句が指定されていません。", i);
            }
            if (c.SetType == dgSequence && c.Marume == 0)
                return fail("増分値が指定されていません。", i);
            // A bounded random number needs at least one whole step between its bounds.
            if (c.SetType == dgRandomNumber && c.NumTo != 0 && std::trunc(c.NumTo - c.NumFrom) < 1)
                return fail("From ＞ To の指定はできません。", i);
            break;
        case dgRandomString:
            if (c.StrType < 0)
                return fail("設定内容が指定されていません。", i);
            // A requested length longer than the column fails; an empty or non-numeric request
            // counts as 0.
            if (intOrZero(c.StrDigit) > c.Length)
                return fail("指定した長さが列の長さを超えています。", i);
            break;
        case dgRandomDate:
            if (c.DateFrom > c.DateTo)
                return fail("From ＞ To の指定はできません。", i);
            break;
        case dgChoice:
            if (c.Variable.isEmpty())
                return fail("選択値が指定されていません。", i);
            break;
        case dgFixed:
            if (c.Variable.isEmpty())
                return fail("固定値が指定されていません。", i);
            break;
        case dgTemplate:
            if (c.Temp1.isEmpty() && c.Temp2.isEmpty())
                return fail("テンプレートファイルが指定されていません。", i);
            break;
        case dgLink:
            if (c.LinkTable.isEmpty())
                return fail("リンクテーブルが指定されていません。", i);
            if (c.LinkColumn.isEmpty())
                return fail("リンクテーブル列が指定されていません。", i);
            break;
        case dgParent:
            if (c.LinkColumn.isEmpty())
                return fail("マスターテーブル列が指定されていません。", i);
            break;
        default:
            break;
        }
    }
    // At least one column must get a value.
    if (!any)
        return fail("いずれかの項目に設定値を指定して下さい。");
    return {};
}

bool DataGenCommitAfterRow(qint64 inserted, int every)
{
    // With every = 100, commits follow rows 100, 200 and so on; zero or negative means never
    // during the run.
    return inserted > 0 && every > 0 && inserted % every == 0;
}

bool DataGenFinalCommit(qint64 inserted, int every)
{
    // Commits what is left after the last periodic commit: 250 rows with every = 100 need one, 200
    // do not, and every ≤ 0 always needs one once any row was inserted.
    return inserted > 0 && (every <= 0 || inserted % every != 0);
}

// Children 1 to countFrom are always attempted; after that, child i stops the run with chance
// 1/(countTo - i + 2), so with From 2 and To 4, child 3 stops it with chance 1/3 and child 4 with
// chance 1/2. makeChild gets a zero-based row, and a child whose makeChild returns false is still
// counted.
qint64 DataGenForEachChild(qint64 countFrom, qint64 countTo, TDataGenRandom &rnd,
                           const std::function<bool(qint64 row)> &makeChild)
{
    qint64 made = 0;
    for (qint64 i = 1; i <= countTo; ++i) {
        if (i > countFrom && rnd.Rnd(countTo - i + 2) == 0)
            break;
        ++made;
        if (!makeChild(i - 1))
            break;
    }
    return made;
}
