/*
 * Converts between a TluQueryDesign and SQL text in both directions. Building writes SELECT,
 * CREATE VIEW, INSERT, UPDATE or DELETE from the design's tables, joins and field rows. When every
 * join is inner, the tables are listed with commas and the join equalities go into WHERE;
 * otherwise JOIN ... ON chains are written. DesignReader tokenizes the text, records the bracket
 * depth of each token, cuts the text into clauses and fills a design, throwing ESQLParseError for
 * anything the design cannot hold. Both directions match expressions through DesignMatchKey.
 */
#include "sqlexec/querydesign.h"

#include "sqltext/reserved.h"
#include "sqltext/sqlscanner.h"

#include <algorithm>
#include <vector>

// Token by token, so blanks do not count but the places where tokens part do.
QString DesignMatchKey(const QString &s)
{
    // Each token's text, with words in upper case, is followed by a QChar(1) separator. So "a.b  =
    // c" and "A . B = C" give the same key, while "ab" and "a b" do not.
    QString key;
    for (const SqlToken &t : ScanSqlTokens(s)) {
        const QString piece = s.mid(t.start, t.length);
        key += (t.kind == SqlTokenKind::Word ? piece.toUpper() : piece) + QChar(1);
    }
    return key;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Building

QString matchKey(const QString &s)
{
    return DesignMatchKey(s);
}

bool validJoin(const TluQueryDesign &d, const TluDesignJoin &j)
{
    // buildFrom skips a join with a table index out of range instead of writing it.
    return j.Left >= 0 && j.Left < d.Tables.size() && j.Right >= 0 && j.Right < d.Tables.size();
}

QString tableText(const TluDesignTable &t)
{
    return t.Alias.isEmpty() ? t.Name : t.Name + u' ' + t.Alias;
}

QString columnRef(const TluQueryDesign &d, int table, const QString &column)
{
    return d.Tables[table].Ref() + u'.' + column;
}

QString joinEquality(const TluQueryDesign &d, const TluDesignJoin &j)
{
    return columnRef(d, j.Left, j.LeftColumn) + QStringLiteral(" = ") +
           columnRef(d, j.Right, j.RightColumn);
}

bool isWordToken(QStringView text, const SqlToken &t, QLatin1StringView word)
{
    return t.kind == SqlTokenKind::Word &&
           text.mid(t.start, t.length).compare(word, Qt::CaseInsensitive) == 0;
}

bool isOperatorToken(QStringView text, const SqlToken &t, QStringView op)
{
    return t.kind == SqlTokenKind::Operator && text.mid(t.start, t.length) == op;
}

// Whether an OR outside brackets would bind looser than the ANDs around it.
bool hasTopLevelOr(const QString &text)
{
    // Only operator tokens count as brackets. "a = 1 OR b = 2" gives true; "(a = 1 OR b = 2)"
    // gives false.
    int depth = 0;
    for (const SqlToken &t : ScanSqlTokens(text)) {
        if (isOperatorToken(text, t, u"("))
            ++depth;
        else if (isOperatorToken(text, t, u")"))
            --depth;
        else if (depth == 0 && isWordToken(text, t, QLatin1StringView("OR")))
            return true;
    }
    return false;
}

bool hasText(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// The FROM list; the joins it cannot hold go to whereJoins.
QString buildFrom(const TluQueryDesign &d, QStringList &whereJoins)
{
    QList<TluDesignJoin> joins;
    bool outer = false;
    // A join of a table with itself goes straight to WHERE. A single non-inner join switches the
    // whole FROM to JOIN syntax.
    for (const TluDesignJoin &j : d.Joins) {
        if (!validJoin(d, j))
            continue;
        if (j.Left == j.Right) { // a table compared with itself has no place in an ON
            whereJoins.append(joinEquality(d, j));
            continue;
        }
        joins.append(j);
        outer = outer || j.Kind != jkInner;
    }
    const qsizetype n = d.Tables.size();
    QStringList items;
    // When all joins are inner, the tables are listed with commas. Every join equality then leads
    // the WHERE, ahead of the self-comparisons already collected.
    if (!outer) {
        for (const TluDesignTable &t : d.Tables)
            items.append(tableText(t));
        QStringList eq;
        for (const TluDesignJoin &j : std::as_const(joins))
            eq.append(joinEquality(d, j));
        whereJoins = eq + whereJoins;
        return items.join(u", ");
    }
    std::vector<char> joined(size_t(n), 0);
    for (const TluDesignJoin &j : std::as_const(joins))
        joined[j.Left] = joined[j.Right] = true;
    // With outer joins, the tables that take part in no join come first, then one JOIN chain for
    // each group of joined tables.
    for (int i = 0; i < n; ++i)
        if (!joined[i])
            items.append(tableText(d.Tables[i]));
    std::vector<char> placed(size_t(n), 0);
    // Each chain starts at its lowest-numbered table. It grows by the lowest-numbered unplaced
    // table that some join links to a placed one. For example, joins 0-2 and 2-1 give the chain 0,
    // then 2, then 1.
    for (int start = 0; start < n; ++start) {
        if (!joined[start] || placed[start])
            continue;
        placed[start] = true;
        QString chain = tableText(d.Tables[start]);
        for (;;) {
            int next = -1;
            for (int t = 0; t < n && next < 0; ++t) {
                if (placed[t])
                    continue;
                for (const TluDesignJoin &j : std::as_const(joins)) {
                    if ((j.Left == t && placed[j.Right]) || (j.Right == t && placed[j.Left])) {
                        next = t;
                        break;
                    }
                }
            }
            if (next < 0)
                break;
            // Every join between the new table and tables already placed goes into this one ON,
            // joined by AND.
            QStringList on;
            // kind takes the first outer join met. When the new table is that join's Left side the
            // direction flips, because the new table is written after the chain. So a LEFT join
            // with new table 3 on its left and placed table 1 is written as RIGHT OUTER JOIN.
            TJoinKind kind = jkInner;
            for (const TluDesignJoin &j : std::as_const(joins)) {
                const bool leftNew = j.Left == next && placed[j.Right];
                const bool rightNew = j.Right == next && placed[j.Left];
                if (!leftNew && !rightNew)
                    continue;
                // An outer join in the ON decides, so that no outer join reads back as inner.
                if (kind == jkInner && j.Kind != jkInner)
                    kind = leftNew ? (j.Kind == jkLeft ? jkRight : jkLeft) : j.Kind;
                // The table already in the chain comes first, as the reader takes it.
                on.append(leftNew ? columnRef(d, j.Right, j.RightColumn) + QStringLiteral(" = ") +
                                        columnRef(d, j.Left, j.LeftColumn)
                                  : joinEquality(d, j));
            }
            placed[next] = true;
            chain += kind == jkInner  ? QStringLiteral(" INNER JOIN ")
                     : kind == jkLeft ? QStringLiteral(" LEFT OUTER JOIN ")
                                      : QStringLiteral(" RIGHT OUTER JOIN ");
            chain += tableText(d.Tables[next]) + QStringLiteral(" ON ") + on.join(u" AND ");
        }
        items.append(chain);
    }
    return items.join(u", ");
}

QString buildWhere(const TluQueryDesign &d, const QStringList &joins)
{
    // The join equalities come first. Then each row that has both an expression and a condition
    // adds "expression condition", and OtherWhere comes last. All are joined by AND.
    QStringList parts = joins;
    for (const TluDesignField &f : d.Fields)
        if (hasText(f.Expression) && hasText(f.Condition))
            parts.append(f.Expression + u' ' + f.Condition);
    // OtherWhere is bracketed only when something comes before it and it has an OR outside
    // brackets. After "x = y", "a = 1 OR b = 2" gives "x = y AND (a = 1 OR b = 2)".
    if (hasText(d.OtherWhere))
        parts.append(!parts.isEmpty() && hasTopLevelOr(d.OtherWhere) ? u'(' + d.OtherWhere + u')'
                                                                     : d.OtherWhere);
    return parts.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + parts.join(u" AND ");
}

QString buildSelect(const TluQueryDesign &d)
{
    QStringList items;
    // Only rows marked Output that have an expression are selected. With none, the list is "*".
    for (const TluDesignField &f : d.Fields)
        if (f.Output && hasText(f.Expression))
            items.append(f.Alias.isEmpty() ? f.Expression
                                           : f.Expression + QStringLiteral(" AS ") + f.Alias);
    QString sql = d.Distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    sql += items.isEmpty() ? QStringLiteral("*") : items.join(u", ");
    QStringList whereJoins;
    sql += QStringLiteral("\nFROM ") + buildFrom(d, whereJoins);
    sql += buildWhere(d, whereJoins);
    QStringList groups;
    for (const TluDesignField &f : d.Fields)
        if (f.GroupBy && hasText(f.Expression))
            groups.append(f.Expression);
    if (!groups.isEmpty())
        sql += QStringLiteral("\nGROUP BY ") + groups.join(u", ");
    if (hasText(d.Having))
        sql += QStringLiteral("\nHAVING ") + d.Having;
    QList<int> sorted;
    for (int i = 0; i < d.Fields.size(); ++i)
        if (d.Fields[i].Sort != sortNone && hasText(d.Fields[i].Expression))
            sorted.append(i);
    // stable_sort keeps rows with equal SortOrder in grid order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&d](int a, int b) { return d.Fields[a].SortOrder < d.Fields[b].SortOrder; });
    // Each term must read back as its own row. The reader takes the first row not yet sorted
    // whose alias, else whose expression, matches; where the alias would land on another row
    // (two rows share it), the expression is written.
    std::vector<char> taken(size_t(d.Fields.size()), 0);
    const auto landsOn = [&](const QString &key) {
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < d.Fields.size(); ++i) {
                const TluDesignField &f = d.Fields[i];
                const QString &text = pass == 0 ? f.Alias : f.Expression;
                if (!taken[i] && !text.isEmpty() && matchKey(text) == key)
                    return i;
            }
        return -1;
    };
    QStringList order;
    for (int i : std::as_const(sorted)) {
        const TluDesignField &f = d.Fields[i];
        // Example: rows 1 and 2 are both aliased X, and only row 2 is sorted. X would land on row
        // 1, not row 2, so row 2's expression is written instead.
        QString term = f.Output && !f.Alias.isEmpty() && landsOn(matchKey(f.Alias)) == i
                           ? f.Alias
                           : f.Expression;
        // The row that the written term will be read into is marked taken, so later terms skip it
        // just as the reader does.
        const int row = landsOn(matchKey(term));
        if (row >= 0)
            taken[row] = 1;
        if (f.Sort == sortDesc)
            term += QStringLiteral(" DESC");
        order.append(term);
    }
    if (!order.isEmpty())
        sql += QStringLiteral("\nORDER BY ") + order.join(u", ");
    return sql;
}

} // namespace

QString BuildDesignSQL(const TluQueryDesign &d)
{
    // Without tables, no statement is built and the result is empty.
    if (d.Tables.isEmpty())
        return QString();
    const TluDesignTable &first = d.Tables.first();
    switch (d.Kind) {
    case skSelect:
        return buildSelect(d);
    case skCreateView:
        return QStringLiteral("CREATE VIEW ") + d.ViewName + QStringLiteral(" AS\n") +
               buildSelect(d);
    case skInsert: {
        QStringList columns, values;
        for (const TluDesignField &f : d.Fields) {
            if (!hasText(f.Expression))
                continue;
            // INSERT ignores the Output flag. Each row with an expression becomes a column, with
            // the value NULL when the row's value is blank.
            columns.append(f.Expression);
            values.append(hasText(f.Value) ? f.Value : QStringLiteral("NULL"));
        }
        // INSERT uses the first table's name alone, without its alias.
        return QStringLiteral("INSERT INTO ") + first.Name + QStringLiteral(" (") +
               columns.join(u", ") + QStringLiteral(")\nVALUES (") + values.join(u", ") + u')';
    }
    case skUpdate: {
        QStringList sets;
        // UPDATE and DELETE build their WHERE from the field conditions and OtherWhere only; the
        // design's joins are not written for them.
        for (const TluDesignField &f : d.Fields)
            if (hasText(f.Expression) && hasText(f.Value))
                sets.append(f.Expression + QStringLiteral(" = ") + f.Value);
        return QStringLiteral("UPDATE ") + tableText(first) + QStringLiteral("\nSET ") +
               sets.join(u", ") + buildWhere(d, QStringList());
    }
    case skDelete:
        return QStringLiteral("DELETE FROM ") + tableText(first) + buildWhere(d, QStringList());
    case skNone:
        break;
    }
    return QString();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

struct Range
{
    int a = 0; // first token
    int b = 0; // one past the last token
    bool empty() const { return a >= b; }
};

// Whether a first name part can start a column reference in a WHERE conjunct.
bool isPredicateWord(QStringView w)
{
    for (const char *k : {"NOT", "EXISTS", "CASE", "NULL"})
        if (w.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Words that end a table name or alias in FROM.
bool isJoinWord(QStringView w)
{
    for (const char *k : {"JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "FULL", "CROSS", "NATURAL",
                          "ON", "USING", "AS", "SET", "WHERE", "VALUES"})
        if (w.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A dotted name, its parts.
struct NameRef
{
    QStringList parts;
    int end = 0; // token after the name
};

class DesignReader
{
public:
    explicit DesignReader(const QString &text)
        : t(text)
    {}

    TluQueryDesign read(TStatementKind kind);

private:
    // Every text the design cannot hold ends here, with kDesignRefused as the exception's message.
    [[noreturn]] static void refuse() { throw ESQLParseError(QString::fromUtf8(kDesignRefused)); }

    QStringView text(int i) const { return QStringView(t).mid(m_tok[i].start, m_tok[i].length); }
    SqlTokenKind kind(int i) const { return m_tok[i].kind; }
    bool word(int i, const char *w) const
    {
        // An out-of-range index compares false, so callers may look one or two tokens past the
        // end.
        return i >= 0 && i < m_n && m_tok[i].kind == SqlTokenKind::Word &&
               text(i).compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
    }
    bool op(int i, const char *o) const
    {
        return i >= 0 && i < m_n && m_tok[i].kind == SqlTokenKind::Operator &&
               text(i) == QLatin1StringView(o);
    }
    bool isNamePart(int i) const
    {
        return i < m_n && (kind(i) == SqlTokenKind::QuotedName || kind(i) == SqlTokenKind::Word);
    }
    // The text from the first to the last token of r, as written.
    QString span(Range r) const
    {
        if (r.empty())
            return QString();
        // The original text is copied from the start of the first token to the end of the last, so
        // blanks inside keep their written form.
        return t.mid(m_tok[r.a].start, m_tok[r.b - 1].end() - m_tok[r.a].start);
    }
    void expect(int &p, const char *w) const
    {
        if (!word(p, w))
            refuse();
        ++p;
    }

    QList<Range> split(Range r, int depth, bool (DesignReader::*isSeparator)(int) const) const;
    bool isComma(int i) const { return op(i, ","); }
    // A condition holds no list: a comma outside brackets is no condition the design can hold,
    // wherever the analysis stopped looking.
    void refuseListIn(Range r) const
    {
        for (int i = r.a; i < r.b; ++i)
            if (m_depth[i] == 0 && isComma(i))
                refuse();
    }
    NameRef nameAt(int p, int end) const;
    int readTable(int p, int end, bool withAlias);
    QList<Range> conjuncts(Range r) const;
    int resolve(const QStringList &qualifier, int first, int last) const;
    bool readEquality(Range r, int first, int last, TluDesignJoin &join) const;

    void readSelect(int p, int end);
    void readFrom(Range r);
    void readOn(Range r, int chainStart, TJoinKind joinKind);
    void readWhere(Range r, bool joins);
    void readGroup(Range r);
    void readOrder(Range r);
    void readInsert(int p);
    void readUpdate(int p);
    void readDelete(int p);
    int clauseEnd(int p, int end) const;

    const QString &t;
    QList<SqlToken> m_tok;
    QList<int> m_depth; // bracket depth at each token, its own bracket not counted for "("
    int m_n = 0;
    TluQueryDesign m_d;
    bool m_outer = false;
};

QList<Range> DesignReader::split(Range r, int depth,
                                 bool (DesignReader::*isSeparator)(int) const) const
{
    // Cuts r at the separators found at the given bracket depth. An empty piece refuses, as in
    // "a,,b", a leading or trailing comma, or an empty r. INSERT lists are split at depth 1
    // because they sit inside brackets.
    QList<Range> out;
    int start = r.a;
    for (int i = r.a; i < r.b; ++i) {
        if (m_depth[i] == depth && (this->*isSeparator)(i)) {
            if (i == start)
                refuse();
            out.append({start, i});
            start = i + 1;
        }
    }
    if (start >= r.b)
        refuse();
    out.append({start, r.b});
    return out;
}

NameRef DesignReader::nameAt(int p, int end) const
{
    // Takes name parts joined by single dots. A dot with no name part after it ends the name
    // before the dot. "s.t.c = 1" gives s, t, c, ending at "="; "t.*" gives only t, ending at the
    // dot.
    NameRef ref;
    while (p < end && isNamePart(p)) {
        ref.parts.append(text(p).toString());
        ++p;
        if (!(p + 1 < end && op(p, ".") && isNamePart(p + 1)))
            break;
        ++p;
    }
    ref.end = p;
    return ref;
}

// Reads `name [[AS] alias]` into a new table; returns the token after it.
int DesignReader::readTable(int p, int end, bool withAlias)
{
    const NameRef name = nameAt(p, end);
    // A table must start with a name part that is not a join word such as JOIN or ON.
    if (name.parts.isEmpty() || (kind(p) == SqlTokenKind::Word && isJoinWord(text(p))))
        refuse();
    TluDesignTable table;
    table.Name = span({p, name.end});
    p = name.end;
    if (withAlias && p < end) {
        const bool as = word(p, "AS");
        if (as)
            ++p;
        // The alias is a quoted name, or a word that is neither a join word nor reserved, so "t
        // WHERE" and "t LEFT JOIN" take no alias. An AS with no valid alias after it refuses.
        const bool alias = p < end && (kind(p) == SqlTokenKind::QuotedName ||
                                       (kind(p) == SqlTokenKind::Word && !isJoinWord(text(p)) &&
                                        !IsBuiltinReservedWord(text(p))));
        if (alias)
            table.Alias = text(p++).toString();
        else if (as)
            refuse();
    }
    m_d.Tables.append(table);
    return p;
}

// The table among first..last (inclusive) that a qualifier names: by alias, else by name, else
// by the last part of the name; -1 when none.
int DesignReader::resolve(const QStringList &qualifier, int first, int last) const
{
    const QString q = qualifier.join(u'.');
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = first; i <= last && i < m_d.Tables.size(); ++i) {
            const TluDesignTable &tb = m_d.Tables[i];
            QString key;
            if (pass == 0) {
                key = tb.Alias;
            } else {
                // The name is rescanned and its operator tokens, the dots, are dropped, so "s . t"
                // and "s.t" both give "s.t". For table s.t without an alias, the qualifier t
                // matches only in the last-part pass.
                const QList<SqlToken> toks = ScanSqlTokens(tb.Name);
                QStringList parts;
                for (const SqlToken &k : toks)
                    if (k.kind != SqlTokenKind::Operator)
                        parts.append(tb.Name.mid(k.start, k.length));
                key = pass == 1 ? parts.join(u'.') : parts.isEmpty() ? QString() : parts.last();
            }
            if (!key.isEmpty() && key.compare(q, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

// `a.x = b.y` over the whole of r, both sides qualified columns of different tables among
// first..last; the join has Left on the side written first.
bool DesignReader::readEquality(Range r, int first, int last, TluDesignJoin &join) const
{
    const NameRef left = nameAt(r.a, r.b);
    // The left side needs a qualifier plus a column, so "x = t.y" is no join. The right side must
    // reach the end of r, so "a.x = b.y + 1" is no join either.
    if (left.parts.size() < 2 || !op(left.end, "="))
        return false;
    const NameRef right = nameAt(left.end + 1, r.b);
    if (right.parts.size() < 2 || right.end != r.b)
        return false;
    QStringList lq = left.parts, rq = right.parts;
    join.LeftColumn = lq.takeLast();
    join.RightColumn = rq.takeLast();
    join.Left = resolve(lq, first, last);
    join.Right = resolve(rq, first, last);
    // A comparison between two columns of the same table is not taken as a join.
    return join.Left >= 0 && join.Right >= 0 && join.Left != join.Right;
}

// The conjuncts of r at its own depth: an AND that belongs to a BETWEEN does not split.
QList<Range> DesignReader::conjuncts(Range r) const
{
    QList<Range> out;
    if (r.empty())
        refuse();
    // The depth comes from the first token. Tokens at any other depth are skipped, so an AND
    // inside brackets never splits. "a BETWEEN 1 AND 2 AND b = 3" gives two conjuncts.
    const int depth = m_depth[r.a];
    int start = r.a;
    bool between = false;
    for (int i = r.a; i < r.b; ++i) {
        if (m_depth[i] != depth)
            continue;
        if (word(i, "BETWEEN")) {
            between = true;
        } else if (word(i, "AND")) {
            if (between) {
                between = false;
                continue;
            }
            if (i == start)
                refuse();
            out.append({start, i});
            start = i + 1;
        }
    }
    if (start >= r.b || between) // a BETWEEN without its AND
        refuse();
    out.append({start, r.b});
    return out;
}

// The first token at depth 0 from p that starts another clause, or end.
int DesignReader::clauseEnd(int p, int end) const
{
    // Only words at depth 0 count, so the FROM or WHERE of a subquery in brackets does not end the
    // clause. GROUP and ORDER count only when BY follows.
    for (int i = p; i < end; ++i) {
        if (m_depth[i] != 0 || kind(i) != SqlTokenKind::Word)
            continue;
        for (const char *k :
             {"FROM", "WHERE", "HAVING", "SET", "VALUES", "SELECT", "UNION", "INTERSECT", "EXCEPT",
              "FOR", "INTO", "INSERT", "UPDATE", "DELETE", "WITH", "LIMIT", "FETCH"})
            if (word(i, k))
                return i;
        if ((word(i, "GROUP") || word(i, "ORDER")) && word(i + 1, "BY"))
            return i;
    }
    return end;
}

TluQueryDesign DesignReader::read(TStatementKind gateKind)
{
    // With a blank added, a literal or quoted name left open takes it in: such a text ends
    // inside a name or literal, and any text built after it would change that token.
    for (const SqlToken &k : ScanSqlTokens(t + u' ')) {
        // Comments refuse. So does a token that runs past the original end, which means the text
        // ended inside an unclosed literal or quoted name.
        if (IsSqlComment(k.kind) || k.end() > t.size())
            refuse();
        m_tok.append(k);
    }
    if (!m_tok.isEmpty() && m_tok.last().kind == SqlTokenKind::Operator &&
        QStringView(t).mid(m_tok.last().start, m_tok.last().length) == u";")
        m_tok.removeLast();
    m_n = int(m_tok.size());
    int depth = 0;
    // The depth is recorded before a "(" counts and after a ")" counts: in "f(a)" both brackets
    // are at depth 0 and a is at 1. A stray ")", unbalanced brackets or no tokens at all refuse.
    for (int i = 0; i < m_n; ++i) {
        if (op(i, ";"))
            refuse();
        if (op(i, ")") && --depth < 0)
            refuse();
        m_depth.append(depth);
        if (op(i, "("))
            ++depth;
    }
    if (depth != 0 || m_n == 0)
        refuse();

    // The first one or two words decide the statement kind. CREATE VIEW requires "name AS SELECT",
    // and its select is read starting at the SELECT token.
    if (word(0, "SELECT")) {
        m_d.Kind = skSelect;
        readSelect(0, m_n);
    } else if (word(0, "CREATE") && word(1, "VIEW")) {
        m_d.Kind = skCreateView;
        const NameRef name = nameAt(2, m_n);
        if (name.parts.isEmpty() || !word(name.end, "AS") || !word(name.end + 1, "SELECT"))
            refuse();
        m_d.ViewName = span({2, name.end});
        readSelect(name.end + 1, m_n);
    } else if (word(0, "INSERT") && word(1, "INTO")) {
        m_d.Kind = skInsert;
        readInsert(2);
    } else if (word(0, "UPDATE")) {
        m_d.Kind = skUpdate;
        readUpdate(1);
    } else if (word(0, "DELETE") && word(1, "FROM")) {
        m_d.Kind = skDelete;
        readDelete(2);
    } else {
        refuse();
    }
    // The kind read here must equal the one AnalyzeStatement found.
    if (m_d.Kind != gateKind)
        refuse();
    return m_d;
}

void DesignReader::readSelect(int p, int end)
{
    // p starts on SELECT. DISTINCT sets the flag, and ALL is skipped with no effect.
    ++p; // SELECT
    if (word(p, "DISTINCT")) {
        m_d.Distinct = true;
        ++p;
    } else if (word(p, "ALL")) {
        ++p;
    }
    // The select list runs to the first clause word at depth 0, which must be FROM.
    int from = clauseEnd(p, end);
    if (!word(from, "FROM"))
        refuse();
    const Range list{p, from};
    // The clauses after FROM, each at most once and in their order.
    enum { cFrom, cWhere, cGroup, cHaving, cOrder };
    Range clauses[5];
    int current = cFrom;
    int start = from + 1;
    // Each clause runs from after its keyword to the next clause word. A clause that repeats or
    // comes out of order refuses. So does any other clause word such as UNION or LIMIT, where c
    // stays -1, and so does a keyword at the very end.
    for (;;) {
        const int next = clauseEnd(start, end);
        clauses[current] = {start, next};
        if (next >= end)
            break;
        int c = -1;
        if (word(next, "WHERE"))
            c = cWhere;
        else if (word(next, "GROUP"))
            c = cGroup;
        else if (word(next, "HAVING"))
            c = cHaving;
        else if (word(next, "ORDER"))
            c = cOrder;
        if (c <= current)
            refuse();
        current = c;
        start = next + (c == cGroup || c == cOrder ? 2 : 1);
        if (start >= end)
            refuse();
    }

    if (list.b - list.a == 1 && op(list.a, "*")) {
        // A bare "*" is the empty grid.
    } else {
        for (const Range item : split(list, 0, &DesignReader::isComma)) {
            TluDesignField f;
            Range expr = item;
            const int last = item.b - 1;
            // The last token is taken as an alias when it is a quoted name or a non-reserved word
            // and the token before it is AS, a name, a number, a literal or ")". "a.b c" gives
            // expression a.b with alias c; a lone "c" or "a + c" keeps c in the expression.
            const bool aliasToken =
                kind(last) == SqlTokenKind::QuotedName ||
                (kind(last) == SqlTokenKind::Word && !IsBuiltinReservedWord(text(last)));
            if (aliasToken && last > item.a) {
                const int before = last - 1;
                const SqlTokenKind k = kind(before);
                if (word(before, "AS")) {
                    if (before > item.a)
                        expr = {item.a, before};
                } else if (k == SqlTokenKind::Word || k == SqlTokenKind::QuotedName ||
                           k == SqlTokenKind::Number || k == SqlTokenKind::Literal ||
                           op(before, ")")) {
                    expr = {item.a, last};
                }
            }
            if (expr.b != item.b)
                f.Alias = text(last).toString();
            f.Expression = span(expr);
            m_d.Fields.append(f);
        }
    }
    // The order matters: readFrom fills the tables and m_outer that readWhere needs. GROUP BY and
    // ORDER BY match rows that the select list and WHERE created.
    readFrom(clauses[cFrom]);
    if (!clauses[cWhere].empty())
        readWhere(clauses[cWhere], true);
    if (!clauses[cGroup].empty())
        readGroup(clauses[cGroup]);
    if (!clauses[cHaving].empty()) {
        // HAVING is kept as written; it is only checked to hold no top-level comma.
        refuseListIn(clauses[cHaving]);
        m_d.Having = span(clauses[cHaving]);
    }
    if (!clauses[cOrder].empty())
        readOrder(clauses[cOrder]);
}

void DesignReader::readFrom(Range r)
{
    if (r.empty())
        refuse();
    // Each comma item is a chain: a table, then any number of [INNER | LEFT [OUTER] | RIGHT
    // [OUTER]] JOIN table ON condition. FULL, CROSS or NATURAL fail the expected JOIN and refuse.
    for (const Range item : split(r, 0, &DesignReader::isComma)) {
        const int chainStart = int(m_d.Tables.size());
        int p = readTable(item.a, item.b, true);
        while (p < item.b) {
            TJoinKind joinKind = jkInner;
            if (word(p, "INNER")) {
                ++p;
            } else if (word(p, "LEFT") || word(p, "RIGHT")) {
                joinKind = word(p, "LEFT") ? jkLeft : jkRight;
                ++p;
                if (word(p, "OUTER"))
                    ++p;
            }
            expect(p, "JOIN");
            p = readTable(p, item.b, true);
            expect(p, "ON");
            int e = p;
            // The ON condition runs to the next join word at depth 0, with ON and AS not counted.
            while (e < item.b && !(m_depth[e] == 0 && kind(e) == SqlTokenKind::Word &&
                                   isJoinWord(text(e)) && !word(e, "ON") && !word(e, "AS")))
                ++e;
            readOn({p, e}, chainStart, joinKind);
            p = e;
        }
    }
}

void DesignReader::readOn(Range r, int chainStart, TJoinKind joinKind)
{
    // added is the table this JOIN just appended. Every ON conjunct must equate a column of it
    // with a column of an earlier table in the same chain.
    const int added = int(m_d.Tables.size()) - 1;
    for (const Range c : conjuncts(r)) {
        TluDesignJoin j;
        if (!readEquality(c, chainStart, added, j))
            refuse();
        // The join is turned so that Right is the added table. For added b, "a.x = b.y" stays as
        // it is and "b.y = a.x" is swapped.
        if (j.Left == added) {
            std::swap(j.Left, j.Right);
            std::swap(j.LeftColumn, j.RightColumn);
        }
        if (j.Right != added)
            refuse();
        j.Kind = joinKind;
        if (joinKind != jkInner)
            m_outer = true;
        m_d.Joins.append(j);
    }
}

void DesignReader::readWhere(Range r, bool joins)
{
    refuseListIn(r);
    for (int i = r.a; i < r.b; ++i) {
        // An OR at the clause's own depth makes the whole clause free text in OtherWhere; no joins
        // or field conditions are taken from it.
        if (m_depth[i] == m_depth[r.a] && word(i, "OR")) {
            m_d.OtherWhere = span(r);
            return;
        }
    }
    QStringList other;
    for (const Range c : conjuncts(r)) {
        TluDesignJoin j;
        // Equalities become joins only in a SELECT's WHERE, and only when FROM had no outer join.
        // Otherwise they stay as conditions or free text.
        if (joins && !m_outer && readEquality(c, 0, int(m_d.Tables.size()) - 1, j)) {
            m_d.Joins.append(j);
            continue;
        }
        // A conjunct is a field condition when it starts with a name that is not NOT, EXISTS, CASE
        // or NULL, followed by a comparison operator, IS, LIKE, IN, BETWEEN or NOT. "t.a >= 5"
        // gives expression t.a and condition ">= 5".
        const NameRef col = nameAt(c.a, c.b);
        const int rest = col.end;
        const bool isCondition = !col.parts.isEmpty() && rest < c.b &&
                                 !isPredicateWord(text(c.a)) &&
                                 ((kind(rest) == SqlTokenKind::Operator &&
                                   QStringList({"=", "<>", "<", ">", "<=", ">=", "!=", "^="})
                                       .contains(text(rest).toString())) ||
                                  word(rest, "IS") || word(rest, "LIKE") || word(rest, "IN") ||
                                  word(rest, "BETWEEN") || word(rest, "NOT"));
        if (!isCondition) {
            other.append(span(c));
            continue;
        }
        const QString expression = span({c.a, rest});
        const QString key = matchKey(expression);
        TluDesignField *row = nullptr;
        for (TluDesignField &f : m_d.Fields) {
            if (matchKey(f.Expression) == key) {
                row = &f;
                break;
            }
        }
        // A row holds one condition. A second condition on the same expression goes to OtherWhere,
        // so "a > 1 AND a < 9" gives row a the condition "> 1" and OtherWhere "a < 9".
        if (row && !row->Condition.isEmpty()) {
            other.append(span(c));
            continue;
        }
        if (!row) {
            TluDesignField f;
            f.Expression = expression;
            f.Output = false;
            m_d.Fields.append(f);
            row = &m_d.Fields.last();
        }
        row->Condition = span({rest, c.b});
    }
    m_d.OtherWhere = other.join(QStringLiteral(" AND "));
}

void DesignReader::readGroup(Range r)
{
    for (const Range item : split(r, 0, &DesignReader::isComma)) {
        const QString expression = span(item);
        const QString key = matchKey(expression);
        // Each item marks the first row with the same key that is not grouped yet, else it adds a
        // hidden row. So "a, a" marks row a and adds a second, hidden row a.
        auto row = std::find_if(m_d.Fields.begin(), m_d.Fields.end(), [&](const TluDesignField &f) {
            return !f.GroupBy && matchKey(f.Expression) == key;
        });
        if (row != m_d.Fields.end()) {
            row->GroupBy = true;
        } else {
            TluDesignField f;
            f.Expression = expression;
            f.Output = false;
            f.GroupBy = true;
            m_d.Fields.append(f);
        }
    }
}

void DesignReader::readOrder(Range r)
{
    int position = 0;
    for (Range item : split(r, 0, &DesignReader::isComma)) {
        TSortKind sort = sortAsc;
        // A trailing ASC or DESC is taken off only when something comes before it, so a lone
        // "DESC" is read as an expression.
        if (item.b - item.a > 1 && (word(item.b - 1, "ASC") || word(item.b - 1, "DESC"))) {
            sort = word(item.b - 1, "DESC") ? sortDesc : sortAsc;
            --item.b;
        }
        const QString expression = span(item);
        const QString key = matchKey(expression);
        auto unsorted = [&](auto match) {
            return std::find_if(m_d.Fields.begin(), m_d.Fields.end(), [&](const TluDesignField &f) {
                return f.Sort == sortNone && match(f);
            });
        };
        // This mirrors landsOn in buildSelect: first an unsorted row matching by alias, then by
        // expression, else a new hidden row. SortOrder counts from 1 in written order.
        auto row = unsorted([&](const TluDesignField &f) {
            return !f.Alias.isEmpty() && matchKey(f.Alias) == key;
        });
        if (row == m_d.Fields.end())
            row = unsorted([&](const TluDesignField &f) { return matchKey(f.Expression) == key; });
        if (row == m_d.Fields.end()) {
            TluDesignField f;
            f.Expression = expression;
            f.Output = false;
            m_d.Fields.append(f);
            row = m_d.Fields.end() - 1;
        }
        row->Sort = sort;
        row->SortOrder = ++position;
    }
}

void DesignReader::readInsert(int p)
{
    // INSERT takes the table without an alias, then exactly "(columns) VALUES (values)" up to the
    // end of the statement.
    p = readTable(p, m_n, false);
    if (!op(p, "("))
        refuse();
    auto group = [&](int open) {
        int close = open + 1;
        // The matching ")" is the next one at depth 0, since the contents are at depth 1. Empty
        // brackets refuse.
        while (close < m_n && !(m_depth[close] == 0 && op(close, ")")))
            ++close;
        if (close >= m_n || close == open + 1)
            refuse();
        return Range{open + 1, close};
    };
    const Range columns = group(p);
    p = columns.b + 1;
    expect(p, "VALUES");
    if (!op(p, "("))
        refuse();
    const Range values = group(p);
    if (values.b + 1 != m_n)
        refuse();
    // Both lists are split inside their brackets and must have the same number of items; column i
    // is paired with value i.
    const QList<Range> c = split(columns, 1, &DesignReader::isComma);
    const QList<Range> v = split(values, 1, &DesignReader::isComma);
    if (c.size() != v.size())
        refuse();
    for (qsizetype i = 0; i < c.size(); ++i) {
        TluDesignField f;
        f.Expression = span(c[i]);
        f.Value = span(v[i]);
        m_d.Fields.append(f);
    }
}

void DesignReader::readUpdate(int p)
{
    p = readTable(p, m_n, true);
    expect(p, "SET");
    // SET runs to the next clause word, which may only be WHERE, and that WHERE must run to the
    // end.
    const int end = clauseEnd(p, m_n);
    if (end < m_n && !word(end, "WHERE"))
        refuse();
    if (clauseEnd(end + 1, m_n) != m_n)
        refuse();
    for (const Range item : split({p, end}, 0, &DesignReader::isComma)) {
        int eq = item.a;
        // Each assignment splits at its first "=" at depth 0, so "a = b = c" gives column a and
        // value "b = c". A missing column or value refuses.
        while (eq < item.b && !(m_depth[eq] == 0 && op(eq, "=")))
            ++eq;
        if (eq == item.a || eq + 1 >= item.b)
            refuse();
        TluDesignField f;
        f.Expression = span({item.a, eq});
        f.Value = span({eq + 1, item.b});
        m_d.Fields.append(f);
    }
    // In UPDATE and DELETE, no WHERE equality is turned into a join.
    if (end < m_n)
        readWhere({end + 1, m_n}, false);
}

void DesignReader::readDelete(int p)
{
    p = readTable(p, m_n, true);
    // DELETE may end right after its table; otherwise only a WHERE running to the end may follow.
    if (p == m_n)
        return;
    if (!word(p, "WHERE") || clauseEnd(p + 1, m_n) != m_n)
        refuse();
    readWhere({p + 1, m_n}, false);
}

} // namespace

TluQueryDesign ReadDesignSQL(const QString &text)
{
    // Only the statement kind that AnalyzeStatement returns is used here; the lists it fills are
    // not read again.
    TluParseList columns, tables, orderItems;
    QString viewName;
    QStringList having, groups, where;
    const TStatementKind kind =
        AnalyzeStatement(text, columns, tables, viewName, QString::fromUtf8(kDesignRefused), having,
                         groups, where, orderItems);
    if (kind == skNone)
        throw ESQLParseError(QString::fromUtf8(kDesignRefused));
    return DesignReader(text).read(kind);
}
