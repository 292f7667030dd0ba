/*
 * Builds the statement text that the result frame and the data tab send: a sort or row limit
 * wrapped around a user query, aggregate summaries over it, the data tab's filtered SELECT, and
 * parameterised UPDATE, INSERT, DELETE and COUNT statements that write one row back. Existing text
 * is read through SqlStatement tokens, so brackets, literals and comments are known before any
 * clause is looked for. New text is put together with SqlStatementBuilder, and appendClosed trims
 * each copied piece and ends a trailing line comment. The write-back builders share
 * appendCondition and marker, which number :Pn from the count of values already bound, so each
 * marker must be taken just before its value is appended.
 */
#include "sqlexec/datasql.h"

#include "session/quoting.h"
#include "sqlexec/resultstore.h"
#include "sqltext/lockclause.h"
#include "sqltext/sqlstatement.h"
#include "sqltext/sqltokens.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The upper-cased text of token i when it is a word; empty for any other kind or for an index past
// the end, so callers can look one token ahead (i + 1) without a bounds check.
QString wordOf(const SqlStatement &sql, const QList<SqlToken> &tokens, qsizetype i)
{
    if (i >= tokens.size() || tokens[i].kind != SqlTokenKind::Word)
        return {};
    return sql.textOf(tokens[i]).toString().toUpper();
}

// Where the statement's own ORDER BY starts (outside brackets, literals and comments), -1
// when it has none.
qsizetype orderByAt(const SqlStatement &sql)
{
    const QList<SqlToken> tokens = sql.codeTokens();
    // Only code tokens are walked, so comments and literals never match. Depth counts brackets so
    // that a sub-query's ORDER BY is passed over. A stray ')' is clamped at 0 rather than going
    // negative, so it cannot hide a later top-level ORDER BY. The result is the character offset
    // of ORDER, not a token index.
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (t.kind == SqlTokenKind::Operator && sql.textOf(t) == u"(")
            ++depth;
        else if (t.kind == SqlTokenKind::Operator && sql.textOf(t) == u")")
            depth = std::max(0, depth - 1);
        else if (depth == 0 && wordOf(sql, tokens, i) == u"ORDER" &&
                 wordOf(sql, tokens, i + 1) == u"BY")
            return t.start;
    }
    return -1;
}

// The characters [from, to) of the statement without blanks at both ends, ready for more
// text after them: a line comment at their end gets its line break back, or what follows
// would become comment.
void appendClosed(SqlStatementBuilder &out, const SqlStatement &sql, qsizetype from, qsizetype to)
{
    // first and last are indexes of the first and last tokens lying wholly inside [from, to),
    // comments included. A token that straddles either bound is skipped, so a cut at a token start
    // (such as orderByAt's offset) keeps whole tokens on each side.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < sql.tokens().size(); ++i) {
        const SqlToken &t = sql.tokens()[i];
        if (t.start < from || t.end() > to)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    // Nothing lies inside the range, so nothing is appended.
    if (first < 0)
        return;
    const QList<SqlToken> &t = sql.tokens();
    // Blanks that end a line comment or an open literal go too, as at the end of the text.
    qsizetype end = t[last].end();
    // The trim never goes before the first token's start, so a range holding only blanks appends
    // an empty piece.
    while (end > t[first].start && isSqlWhitespace(sql.text()[end - 1]))
        --end;
    out.append(sql, t[first].start, end);
    // The trim above removed the comment's own line break, so one is put back; without it, text
    // appended later (a closing bracket, LIMIT, the lock clause) would become part of the comment.
    if (t[last].kind == SqlTokenKind::LineComment)
        out.append(QStringLiteral("\n"));
}

void appendClosed(SqlStatementBuilder &out, const SqlStatement &sql)
{
    appendClosed(out, sql, 0, sql.text().size());
}

// Each summary kind maps to its lower-case aggregate name; a value outside the enum gives an empty
// name.
QString summaryFunction(TluSummaryKind kind)
{
    switch (kind) {
    case smCount:
        return QStringLiteral("count");
    case smSum:
        return QStringLiteral("sum");
    case smAvg:
        return QStringLiteral("avg");
    case smMax:
        return QStringLiteral("max");
    case smMin:
        return QStringLiteral("min");
    }
    return {};
}

// The name is schema-qualified only when the target has a schema; otherwise it is the bare quoted
// name.
QString tableText(const TluWriteTarget &target)
{
    if (target.Schema.isEmpty())
        return QuoteName(target.Name);
    return QuoteName(target.Schema) + QLatin1Char('.') + QuoteName(target.Name);
}

// Dates and times as the text the server reads back in comparisons.
QVariant paramValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return ResultValueText(value);
    // Every other type, null included, goes through unchanged.
    default:
        return value;
    }
}

// The marker number is one past the values bound so far: with two params already in s, this gives
// :P3. It must be taken before its own value is appended to params.
QString marker(const TluBoundSQL &s)
{
    return QStringLiteral(":P") + QString::number(s.params.size() + 1);
}

// Appends the row-identifying condition to out.sql and binds one value per non-null field,
// numbered after any values already bound. Without key fields, every non-BLOB column is used;
// Blob.value(i) reads false past the end of Blob, so a column without an entry counts as non-BLOB.
void appendCondition(TluBoundSQL &out, const TluWriteTarget &target, const QVariantList &original)
{
    QList<int> fields = target.KeyFields;
    if (fields.isEmpty()) {
        for (int i = 0; i < target.Columns.size(); ++i)
            if (!target.Blob.value(i))
                fields << i;
    }
    QStringList conditions;
    for (int f : fields) {
        const QVariant v = original.value(f);
        // A null original value gives IS NULL and binds nothing, because = NULL would match no
        // row. For fields A, B with original (null, 5), the condition is A IS NULL AND B = :P1,
        // with params [5] (names quoted).
        if (v.isNull()) {
            conditions << QuoteName(target.Columns[f]) + QStringLiteral(" IS NULL");
        } else {
            conditions << QuoteName(target.Columns[f]) + QStringLiteral(" = ") + marker(out);
            out.params << paramValue(v);
        }
    }
    out.sql += conditions.join(QStringLiteral(" AND "));
}

// Tokens of a statement for the write-target check: words upper-cased, delimited names
// kept with their quotes, literals as "'", comments left out.
QStringList targetTokens(const SqlStatement &sql)
{
    QStringList tokens;
    for (const SqlToken &t : sql.tokens()) {
        switch (t.kind) {
        case SqlTokenKind::Literal:
            // A literal becomes a single marker token, so a quoted 'FROM' or 'JOIN' inside a
            // string never affects SelectTargetTable.
            tokens << QStringLiteral("'");
            break;
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
            break;
        case SqlTokenKind::Word:
            tokens << sql.textOf(t).toString().toUpper();
            break;
        default:
            tokens << sql.textOf(t).toString();
            break;
        }
    }
    return tokens;
}

// A delimited token needs at least its two quotes. An unquoted token must start with a name
// character that is not a digit, which rules out numbers.
bool isNameToken(const QString &t)
{
    if (t.startsWith(QLatin1Char('"')))
        return t.size() >= 2;
    return !t.isEmpty() && IsSqlNameChar(t[0]) && !t[0].isDigit();
}

// A delimited name loses its outer quotes and each doubled quote inside becomes one, and its case
// is kept. For example, "a""b" gives a"b.
QString nameOf(const QString &t)
{
    if (t.startsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t; // already upper-cased: unquoted names fold to upper case
}

} // namespace

bool HasOwnOrderBy(const SqlStatement &sql)
{
    return orderByAt(sql) >= 0;
}

SqlStatement SortedStatement(const SqlStatement &base, int sortColumn, bool descending)
{
    // A statement that ends inside a literal, quoted name or comment is returned as it is, because
    // anything appended would land inside it. sortColumn is written as a position number: column
    // 3, descending, appends " ORDER BY 3 DESC WITHOUT LOCK ".
    if (sortColumn <= 0 || orderByAt(base) >= 0 || base.endsOpen())
        return base;
    SqlStatementBuilder out;
    // The lock clause is stripped first and written again after ORDER BY, so it appears once,
    // after the sort.
    appendClosed(out, RemoveWithoutLock(base));
    out.append(QStringLiteral(" ORDER BY ") + QString::number(sortColumn) +
               (descending ? QStringLiteral(" DESC") : QString()) +
               QStringLiteral(" WITHOUT LOCK "));
    return out.take();
}

QString SortedSQL(const QString &baseSql, int sortColumn, bool descending)
{
    return SortedStatement(SqlStatement(baseSql), sortColumn, descending).text();
}

bool ParseRowLimit(const QString &text, int &limit)
{
    // A number typed in a box, not statement text: the scanner has no say here.
    const QString t = text.trimmed();
    // Only digits pass, so signs, inner blanks and decimals fail. toInt then reports failure for
    // values above the int range, and "0" or "00" fail the n < 1 test. On any failure, limit is
    // left untouched.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch())
        return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1)
        return false;
    limit = n;
    return true;
}

// RowLimitStatement returns this as its error when a lock option other than WITHOUT LOCK meets a
// row limit.
QString LockOptionClashText()
{
    return QStringLiteral("件数指定時にWITHOUT LOCK以外の排他オプションが指定されています。");
}

QString RowLimitErrorText()
{
    return QStringLiteral("表示件数には1以上の整数を入力して下さい。");
}

bool RowLimitStatement(const SqlStatement &sql, int limit, SqlStatement &result, QString &error)
{
    // error is cleared first, so every successful return leaves it empty.
    error.clear();
    // A text ending inside a literal, quoted name or comment would take in all that is
    // written after it: it goes as it is, for the server to refuse.
    if (sql.endsOpen()) {
        result = sql;
        return true;
    }
    QString clause;
    // RemoveWithoutLock returns the statement without its WITHOUT LOCK clause and puts the removed
    // clause text in clause; an empty clause means there was none.
    SqlStatement text = RemoveWithoutLock(sql, clause);
    const bool removed = !clause.isEmpty();
    // A limit of 0 or less skips the wrapping. A removed clause is still appended again below,
    // upper-cased and at the end.
    if (limit > 0) {
        // A closing semicolon ends the statement; inside the sub-query it would end it early.
        // A blank takes its place, so the tokens on either side stay apart ("- ;--").
        if (const QList<SqlToken> code = text.codeTokens();
            !code.isEmpty() && code.last().kind == SqlTokenKind::Operator &&
            text.textOf(code.last()) == u";")
            text = SqlStatementBuilder()
                       .append(text, 0, code.last().start)
                       .append(QStringLiteral(" "))
                       .append(text, code.last().end(), text.text().size())
                       .take();
        const QList<SqlToken> tokens = text.codeTokens();
        bool with = false;
        bool noWait = false;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString w = wordOf(text, tokens, i);
            with = with || w == u"WITH";
            noWait = noWait || (w == u"NO" && wordOf(text, tokens, i + 1) == u"WAIT");
        }
        // Every code token is scanned, including those inside brackets. WITH is a clash only when
        // no WITHOUT LOCK was removed, while NO WAIT is a clash either way.
        if ((!removed && with) || noWait) {
            error = LockOptionClashText();
            return false;
        }
        const qsizetype size = text.text().size();
        // order is a character offset. The sub-query is the text before it, and the ORDER BY text
        // follows the alias. With limit 10, SELECT A FROM T ORDER BY A becomes SELECT * FROM
        // (SELECT A FROM T) "DATA" ORDER BY A LIMIT 10.
        const qsizetype order = orderByAt(text);
        SqlStatementBuilder out;
        out.append(QStringLiteral("SELECT * FROM ("));
        appendClosed(out, text, 0, order >= 0 ? order : size);
        out.append(QStringLiteral(") \"DATA\""));
        // The statement's own ORDER BY stays outside the sub-query.
        if (order >= 0) {
            out.append(QStringLiteral(" "));
            appendClosed(out, text, order, size);
        }
        out.append(QStringLiteral(" LIMIT ") + QString::number(limit));
        text = out.take();
    }
    // The removed clause goes back last, after LIMIT. appendClosed first ends any trailing line
    // comment so that the clause is not commented out.
    if (removed) {
        SqlStatementBuilder out;
        appendClosed(out, text);
        out.append(QLatin1Char(' ') + clause.toUpper());
        text = out.take();
    }
    result = text;
    return true;
}

bool RowLimitSQL(const QString &sql, int limit, QString &result, QString &error)
{
    SqlStatement statement;
    const bool done = RowLimitStatement(SqlStatement(sql), limit, statement, error);
    // result is set only when the statement could be built; on false it keeps its old value.
    if (done)
        result = statement.text();
    return done;
}

SqlStatement SummaryStatement(TluSummaryKind kind, const QString &field, const SqlStatement &base)
{
    SqlStatementBuilder out;
    // For example, smSum over field PRICE gives select sum(<PRICE quoted>) from (<base>) as dummy.
    out.append(QStringLiteral("select ") + summaryFunction(kind) + QLatin1Char('(') +
               QuoteName(field) + QStringLiteral(") from ("));
    // The inner statement is trimmed and closed, so the closing bracket never falls into a
    // trailing line comment.
    appendClosed(out, RemoveWithoutLock(base));
    out.append(QStringLiteral(") as dummy"));
    return out.take();
}

QString SummarySQL(TluSummaryKind kind, const QString &field, const QString &baseSql)
{
    return SummaryStatement(kind, field, SqlStatement(baseSql)).text();
}

QString SummaryMessage(TluSummaryKind kind, const QString &field, const QString &result)
{
    // names is indexed by the enum value, so its order must follow TluSummaryKind, starting with
    // smCount.
    static const char *const names[] = {"件数", "合計", "平均", "最大", "最小"};
    return QLatin1Char('[') + field + QStringLiteral("]列の") + QString::fromUtf8(names[kind]) +
           QStringLiteral(" = ") + result;
}

QString TableDataSQL(const QString &schema, const QString &name, const QStringList &columns,
                     QList<TluWhereRow> &rows, const QString &whereText)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << QuoteName(c);
    QString sql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);

    // Each grid row adds one condition per filled cell, and the free WHERE text comes last, all
    // joined with AND. Cell values are inserted as written, not bound, so each must already be a
    // valid SQL literal or expression.
    QStringList conditions;
    for (const TluWhereRow &row : rows) {
        const QString n = QuoteName(row.Column);
        if (!row.Equal.isEmpty())
            conditions << n + QStringLiteral(" = ") + row.Equal;
        if (!row.NotEqual.isEmpty())
            conditions << n + QStringLiteral(" <> ") + row.NotEqual;
        if (!row.Like.isEmpty())
            conditions << n + QStringLiteral(" LIKE ") + row.Like;
        // Both bounds together give one BETWEEN, and a single bound gives >= or <=. Lower 1 and
        // Upper 9 give BETWEEN 1 AND 9.
        if (!row.Lower.isEmpty() && !row.Upper.isEmpty()) {
            conditions << n + QStringLiteral(" BETWEEN ") + row.Lower + QStringLiteral(" AND ") +
                              row.Upper;
        } else {
            if (!row.Lower.isEmpty())
                conditions << n + QStringLiteral(" >= ") + row.Lower;
            if (!row.Upper.isEmpty())
                conditions << n + QStringLiteral(" <= ") + row.Upper;
        }
    }
    // The free text is appended as written, without brackets, after the grid's conditions.
    if (!whereText.trimmed().isEmpty())
        conditions << whereText;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // row is the grid row index; position is the number read from its sort cell, used only to
    // order the sort items.
    struct SortItem
    {
        int row;
        int position;
        bool descending;
    };
    QList<SortItem> sorts;
    // A sort cell of the grid, not statement text: digits and the word DESC anywhere in it.
    static const QRegularExpression descWord(QStringLiteral("\\bDESC\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < rows.size(); ++i) {
        const QString cell = rows[i].Sort;
        QString digits;
        // Only ASCII digits count, wherever they stand in the cell. "2 desc" gives position 2,
        // descending, while a cell with neither digits nor DESC, such as "x", is cleared.
        for (QChar c : cell)
            if (c.isDigit() && c.unicode() < 128)
                digits += c;
        const bool desc = descWord.match(cell).hasMatch();
        if (digits.isEmpty() && !desc) {
            rows[i].Sort.clear();
            continue;
        }
        // right(5) keeps the last five digits, so toInt cannot overflow. A cell with DESC but no
        // digits gets position 0 (toInt of empty text), which sorts before numbered cells.
        sorts << SortItem{i, digits.right(5).toInt(), desc};
    }
    // The stable sort keeps grid order among equal positions, so two cells that both say 1 sort in
    // row order.
    std::stable_sort(sorts.begin(), sorts.end(),
                     [](const SortItem &a, const SortItem &b) { return a.position < b.position; });
    if (!sorts.isEmpty()) {
        QStringList items;
        int n = 0;
        for (const SortItem &s : sorts) {
            // Cells are renumbered 1, 2, ... in sort order, so gaps and duplicates that were typed
            // are written back normalised.
            rows[s.row].Sort = QString::number(++n) + (s.descending ? QStringLiteral(" DESC") : "");
            items << QuoteName(rows[s.row].Column) + (s.descending ? QStringLiteral(" DESC") : "");
        }
        sql += QStringLiteral(" ORDER BY ") + items.join(QLatin1Char(','));
    }
    return sql + QStringLiteral(" WITHOUT LOCK ");
}

QString AutoQuoteValue(const QString &dataType, const QString &value)
{
    static const QStringList types = {QStringLiteral("CHAR"),  QStringLiteral("VARCHAR"),
                                      QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR"),
                                      QStringLiteral("MCHAR"), QStringLiteral("MVARCHAR")};
    // A length in brackets is dropped before the type is matched, so "varchar(20)" gives VARCHAR.
    QString type = dataType.trimmed().toUpper();
    const qsizetype paren = type.indexOf(QLatin1Char('('));
    if (paren >= 0)
        type = type.left(paren).trimmed();
    // Only the first character is checked: a value that starts with a quote is taken to be a
    // literal already. Empty values and other types stay as typed.
    if (value.isEmpty() || value.startsWith(QLatin1Char('\'')) || !types.contains(type))
        return value;
    return QuoteStr(value);
}

QString ObjectIniFileName(const QString &objectName)
{
    QString file = objectName + QStringLiteral(".ini");
    static const QString unsafe = QStringLiteral("/*?\\:<>\"|");
    // Characters in the unsafe set are removed, not replaced, so a/b gives ab.ini.
    file.removeIf([](QChar c) { return unsafe.contains(c); });
    return file;
}

QString WhereHistoryFileName(const QString &schema, const QString &name)
{
    return ObjectIniFileName(schema + QLatin1Char('.') + name);
}

bool SelectTargetTable(const QString &sql, QString &schema, QString &name)
{
    return SelectTargetTable(SqlStatement(sql), schema, name);
}

bool SelectTargetTable(const SqlStatement &sql, QString &schema, QString &name)
{
    const QStringList t = targetTokens(sql);
    // The first token (comments skipped) must be SELECT, so any other statement is refused.
    if (t.isEmpty() || t[0] != QStringLiteral("SELECT"))
        return false;
    static const QStringList refused = {QStringLiteral("DISTINCT"), QStringLiteral("GROUP"),
                                        QStringLiteral("UNION"),    QStringLiteral("INTERSECT"),
                                        QStringLiteral("EXCEPT"),   QStringLiteral("JOIN"),
                                        QStringLiteral("HAVING"),   QStringLiteral("SELECT")};
    // At bracket depth 0, any refused word fails the whole statement and the first FROM is
    // recorded. Words inside brackets are not checked, so a function call or sub-query in the
    // select list still passes.
    int depth = 0;
    qsizetype from = -1;
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i] == QStringLiteral("("))
            ++depth;
        else if (t[i] == QStringLiteral(")"))
            --depth;
        else if (depth == 0 && refused.contains(t[i]))
            return false;
        else if (depth == 0 && from < 0 && t[i] == QStringLiteral("FROM"))
            from = i;
    }
    if (from < 0 || from + 1 >= t.size() || !isNameToken(t[from + 1]))
        return false;
    // After FROM come one or two name parts. With a dot they are schema and table; a single part
    // is the table, with no schema.
    qsizetype i = from + 1;
    QString first = nameOf(t[i]);
    QString second;
    ++i;
    if (i + 1 < t.size() && t[i] == QStringLiteral(".")) {
        if (!isNameToken(t[i + 1]))
            return false;
        second = nameOf(t[i + 1]);
        i += 2;
    }
    static const QStringList ends = {QStringLiteral("WHERE"),   QStringLiteral("ORDER"),
                                     QStringLiteral("WITHOUT"), QStringLiteral("FOR"),
                                     QStringLiteral("LIMIT"),   QStringLiteral("WITH")};
    // An optional AS and one correlation name may follow. A word in ends is never taken as that
    // name, so in FROM T WHERE ..., WHERE stays the clause start.
    if (i < t.size() && t[i] == QStringLiteral("AS"))
        ++i;
    if (i < t.size() && !ends.contains(t[i]) && isNameToken(t[i]))
        ++i; // correlation name
    // Any other token after the table, such as a comma for a second table, refuses; a closing
    // semicolon is allowed. FROM S.T X WHERE ... gives schema S and name T. schema and name are
    // set only when true is returned.
    if (i < t.size() && !ends.contains(t[i]) && t[i] != QStringLiteral(";"))
        return false;
    if (second.isEmpty()) {
        schema.clear();
        name = first;
    } else {
        schema = first;
        name = second;
    }
    return true;
}

TluBoundSQL RowCondition(const TluWriteTarget &target, const QVariantList &original)
{
    // The condition alone, so its markers start at :P1.
    TluBoundSQL out;
    appendCondition(out, target, original);
    return out;
}

TluBoundSQL UpdateRowSQL(const TluWriteTarget &target, const QVariantList &original,
                         const QVariantList &current, const QList<bool> &changed)
{
    TluBoundSQL out;
    out.sql = QStringLiteral("UPDATE ") + tableText(target) + QStringLiteral(" SET ");
    QStringList sets;
    // SET values are bound first, so their markers start at :P1 and the WHERE markers continue the
    // count. One changed column and a two-field key give SET x = :P1 WHERE a = :P2 AND b = :P3.
    // changed.value(i) is false past the end of changed, so columns without an entry are not set.
    for (int i = 0; i < target.Columns.size(); ++i) {
        if (!changed.value(i))
            continue;
        sets << QuoteName(target.Columns[i]) + QStringLiteral(" = ") + marker(out);
        out.params << paramValue(current.value(i));
    }
    out.sql += sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ");
    appendCondition(out, target, original);
    return out;
}

TluBoundSQL InsertRowSQL(const TluWriteTarget &target, const QVariantList &current)
{
    TluBoundSQL out;
    // Columns whose current value is null are left out of the list. When every value is null, all
    // columns are listed with their null values, so the column list is never empty.
    QList<int> fields;
    for (int i = 0; i < target.Columns.size(); ++i)
        if (!current.value(i).isNull())
            fields << i;
    if (fields.isEmpty())
        for (int i = 0; i < target.Columns.size(); ++i)
            fields << i;
    QStringList names, markers;
    for (int f : fields) {
        names << QuoteName(target.Columns[f]);
        markers << marker(out);
        out.params << paramValue(current.value(f));
    }
    out.sql = QStringLiteral("INSERT INTO ") + tableText(target) + QStringLiteral(" (") +
              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
              markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    return out;
}

TluBoundSQL DeleteRowSQL(const TluWriteTarget &target, const QVariantList &original)
{
    TluBoundSQL out;
    out.sql = QStringLiteral("DELETE FROM ") + tableText(target) + QStringLiteral(" WHERE ");
    appendCondition(out, target, original);
    return out;
}

TluBoundSQL CountRowSQL(const TluWriteTarget &target, const QVariantList &original)
{
    TluBoundSQL out;
    out.sql =
        QStringLiteral("SELECT COUNT(*) FROM ") + tableText(target) + QStringLiteral(" WHERE ");
    appendCondition(out, target, original);
    out.sql += QStringLiteral(" WITHOUT LOCK");
    return out;
}

QString TableColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM MASTER.SQL_COLUMNS "
                          "WHERE TABLE_SCHEMA = :SCHEMA AND TABLE_NAME = :NAME "
                          "ORDER BY COLUMN_ID WITHOUT LOCK");
}

QString PrimaryKeySQL()
{
    return QStringLiteral(
        "SELECT C.COLUMN_NAME FROM MASTER.SQL_INDEXES X, MASTER.SQL_INDEX_COLINF C "
        "WHERE X.TABLE_SCHEMA = :SCHEMA AND X.TABLE_NAME = :NAME AND X.PRIMARY_KEY = 'Y' "
        "AND C.INDEX_SCHEMA = X.INDEX_SCHEMA AND C.INDEX_NAME = X.INDEX_NAME "
        "AND C.TABLE_SCHEMA = X.TABLE_SCHEMA AND C.TABLE_NAME = X.TABLE_NAME "
        "ORDER BY C.INDEX_ORDER WITHOUT LOCK");
}

QString TableListSQL(bool tables, bool views)
{
    const QString tableSql = QStringLiteral(
        "SELECT TABLE_NAME, 'TABLE' FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER   AND "
        "TABLE_TYPE NOT LIKE '%VIEW%' ");
    const QString viewSql =
        QStringLiteral("SELECT VIEW_NAME, 'VIEW' FROM MASTER.SQL_VIEWS WHERE VIEW_SCHEMA = :OWNER");
    QString sql;
    if (tables)
        sql = tableSql;
    // With both flags, the table query comes first and UNION joins the view query. WITHOUT LOCK is
    // appended once, after both; when neither flag is set, the result is empty.
    if (views)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ")) + viewSql;
    return sql.isEmpty() ? sql : sql + QStringLiteral(" WITHOUT LOCK ");
}
