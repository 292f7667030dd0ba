#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// The test-data generator without its window: column rules, the values of one row, the
// statements, the checks before a run and the commit schedule. Its settings file is
// datagensettings.h, the run on a session datagenrun.h.

// Rule codes, in the order of their texts.
enum TDataGenRule : int {
    dgNone = 0,
    dgSequence = 1,
    dgDateSequence = 2,
    dgRandomNumber = 3,
    dgRandomString = 4,
    dgRandomDate = 5,
    dgChoice = 6,
    dgFixed = 7,
    dgTemplate = 8,
    dgLink = 9,
    dgParent = 10,
};

// Kinds of random string: the item index of the kind list.
enum TDataGenStrType : int {
    dgsLetters = 0,
    dgsDigits = 1,
    dgsAlnum = 2,
    dgsFullWidth = 3,
    dgsUrl = 4,
    dgsMail = 5,
    dgsPhone = 6,
    dgsPostal = 7,
};

// The settings of one column of the table.
struct TColParams
{
    QString ColumnName;
    QString DataType;
    qint64 Length = 0; // characters or bytes, precision, fraction digits, as the type has it
    bool IsChar = false;
    int Scale = 0;
    bool IsKey = false;
    bool NotNull = false;
    int SetType = dgNone;
    int NullPar = 0;
    long double NumFrom = 0;
    long double NumTo = 0;
    long double Marume = 0;
    int StrType = 0;
    bool StrFull = false;
    QString StrDigit;
    QString StrPrefix;
    bool FlgPrefix = false;
    int DateType = 0;
    QDateTime DateFrom;
    QDateTime DateTo;
    QStringList Variable;
    QString Temp1;
    QStringList Temp1Lines;
    QString Temp2;
    QStringList Temp2Lines;
    QString TempSep;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn;
    int LinkQuery = -1;
    int LinkField = -1;
};

// ---- texts ----

QStringList DataGenRuleTexts();    // "未指定" ... "親テーブル値"
QStringList DataGenStrTypeTexts(); // "英字のみ" ... "郵便番号"
QStringList DataGenDateTypeTexts(); // "日時 ( 時刻をセット )", "日付のみ ( 時刻は 0 時固定 )"
QString DataGenFullWidthChars(); // the 71 characters of the full-width kind

// ---- the random source and the clock ----

// rnd(n): a uniform integer from 0 to n - 1; 0 for n < 1.
class TDataGenRandom
{
public:
    virtual ~TDataGenRandom() = default;
    virtual qint64 Rnd(qint64 n) = 0;
};
// The process's source, seeded once.
TDataGenRandom &DataGenDefaultRandom();
using TDataGenClock = std::function<QDateTime()>;

// ---- types and columns ----

bool DataGenIsNumericType(const QString &type); // INTEGER, DECIMAL, FLOAT, SMALLFLT, SMALLINT
bool DataGenIsDateType(const QString &type);    // DATE, TIME, TIMESTAMP...
bool DataGenIsCharType(const QString &type);    // the six character types

// One row of the column query, trimmed values.
struct TDataGenColumnRow
{
    QString Name, DataType, DataLength, PrimaryKey, IsNullable, LobLength, LobLengthType;
};
TColParams DataGenColumnFromRow(const TDataGenColumnRow &row);
QString DataGenColumnQuerySQL();
QString DataGenUniqueIndexSQL();
QString DataGenCopyColumnsSQL();
// The type text of the list: "CHAR(6)", "DECIMAL(5,2)", "TIMESTAMP(6)", "INTEGER".
QString DataGenTypeText(const TColParams &col);

// The default rule of a column (no saved settings): keyOrUnique when the column is in the
// primary-key or the unique-index list; now for a date sequence's start.
void DataGenSetDefaultRule(TColParams &col, bool keyOrUnique, const QDateTime &now);
// The rules offered for a column, in the order of the rule list.
QList<int> DataGenOfferedRules(const TColParams &col, bool keyOrUnique, bool parentMode);
// Whether the NULL ratio may be edited for the column and its rule.
bool DataGenNullRatioEditable(const TColParams &col, bool unique);

// The general text of a number: 15 significant digits, no trailing zeros.
QString DataGenFloatText(long double v);
// The detail text of the list (and, for rule 7, the expression written into the statement).
QString DataGenDetailText(const TColParams &col);
// The expression of a fixed value: the lines joined by blanks, trimmed, one trailing ","
// removed.
QString DataGenFixedText(const QStringList &lines);
// One value expression: tokens of the SQL scanner, no ";", no comment, no parameter marker,
// every literal and quoted name closed, parentheses balanced. A fixed value read from a
// settings file is taken only when it is one.
bool DataGenIsValueExpression(const QString &text);

// ---- values ----

// Bytes of a text as the server's double-byte code page counts them (ASCII and half-width
// kana one byte, everything else two).
qint64 DataGenByteLength(const QString &text);
// The longest head of text within bytes, never splitting a character.
QString DataGenCutBytes(const QString &text, qint64 bytes);
// ASCII, the blank and half-width katakana as full-width characters.
QString DataGenToFullWidth(const QString &text);

// What rule 9 and 10 values are read from: the current field of a link query (a null
// QVariant when the query is exhausted) and the current parent row.
struct TDataGenSources
{
    std::function<QVariant(int query, int field)> LinkValue;
    std::function<QVariant(const QString &column)> ParentValue;
};

// The value of one column in row `row` (rule 0 and 7 columns give nothing).
// Strings as QString; dates as QDate, times as QTime, time stamps as QDateTime, where
// midnight is written as 00:00:01; NULL as a null QVariant.
QVariant DataGenValue(const TColParams &col, qint64 row, TDataGenRandom &rnd,
                      const TDataGenSources &sources = {});
// The values of one row: for each column in order rnd(100) against its NULL ratio, then
// the rule's value; one entry per statement parameter.
QVariantList DataGenRowValues(const std::vector<TColParams> &cols, qint64 row, TDataGenRandom &rnd,
                              const TDataGenSources &sources = {});

// ---- statements ----

struct TDataGenInsert
{
    QString SQL;
    QList<int> ParamColumns; // the column of each parameter, in order
};
// target: the qualified table as it goes into the statement. rows value lists, their
// parameters numbered on from one list to the next; ParamColumns is one row's.
TDataGenInsert DataGenInsertStatement(const QString &target, const std::vector<TColParams> &cols,
                                      int rows = 1);
// schema.table, each through QuoteName.
QString DataGenTarget(const QString &schema, const QString &table);

struct TDataGenLinkQuery
{
    QString Key;
    QString SQL;
};
// Groups the rule-9 columns by linked table, sets their LinkQuery and LinkField.
QList<TDataGenLinkQuery> DataGenLinkQueries(std::vector<TColParams> &cols);
QString DataGenParentSQL(const QString &schema, const QString &table);

// The test copy: the first 19 characters of the table name and "MMddhhmmss".
QString DataGenCopyName(const QString &table, const QDateTime &now);
struct TDataGenCopyColumn
{
    QString Name, DataType, DataLength, LobLength, IsNullable;
};
QString DataGenCreateCopySQL(const QString &qualified, const QList<TDataGenCopyColumn> &columns);

// ---- checks and the schedule ----

struct TDataGenJob
{
    bool ParentMode = false;
    qint64 Count = 0;
    QString MasterSchema;
    QString MasterTable;
    qint64 CountFrom = 0;
    qint64 CountTo = 0;
};

struct TDataGenCheck
{
    QString Message; // empty: all is well
    int Column = -1; // the column the message is about, -1 for the job
    explicit operator bool() const { return Message.isEmpty(); }
};
TDataGenCheck DataGenValidate(const TDataGenJob &job, const std::vector<TColParams> &cols);

// After a row: commit when inserted is a positive multiple of every (every above 0).
bool DataGenCommitAfterRow(qint64 inserted, int every);
// At the end: commit what the interval has not.
bool DataGenFinalCommit(qint64 inserted, int every);
// The children of one parent row: makeChild(i - 1) for i = 1 .. countTo while the draw lets
// it; makeChild returning false ends them. Returns the number made.
qint64 DataGenForEachChild(qint64 countFrom, qint64 countTo, TDataGenRandom &rnd,
                           const std::function<bool(qint64 row)> &makeChild);
