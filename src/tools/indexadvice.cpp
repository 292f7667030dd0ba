/*
 * Turns one SQL statement into index proposals. AnalyzeAdviceStatement strips comments and uses
 * AnalyzeStatement to get the select, group and order items, the WHERE tokens and the plain table
 * references. AdviseIndexes matches each reference to a dictionary table from LoadAdviceTable,
 * then reads the WHERE tokens with ConditionReader into an AND/OR/NOT tree. From the atoms it
 * gathers equality, join and range columns per table, and adds a usable ORDER BY or GROUP BY. Each
 * table's key is its equality and join columns, then one range column, then any sort columns. A
 * key already served by an existing index yields a proposal without a statement; otherwise the
 * proposal gets a name that is not yet taken.
 */
#include "tools/indexadvice.h"

#include "session/dhirdb.h"
#include "session/quoting.h"
#include "sqltext/sqlscanner.h"
#include "sqltext/sqltokens.h"

#include <QScopeGuard>
#include <QSet>

#include <functional>

#include <memory>
#include <optional>

namespace {

// Longest generated index name; uniqueIndexName shortens the table part so that the table part
// plus the suffix fit within it.
constexpr int kMaxNameLength = 30;

// A name as the dictionary holds it: a quoted name without its quotes, a bare one upper case.
QString dictionaryName(QStringView text, SqlTokenKind kind)
{
    // For example, a quoted name written "My""T" becomes My"T, and the bare name abc becomes ABC.
    if (kind == SqlTokenKind::QuotedName) {
        QString inner = text.mid(1, text.size() - 2).toString();
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return text.toString().toUpper();
}

// A scanner token with its text, an upper-case copy used for keyword tests, and its start and end
// offsets in the scanned text.
struct Tok
{
    SqlTokenKind kind;
    QString text;
    QString upper;
    qsizetype start;
    qsizetype end;
};

QList<Tok> tokensOf(const QString &text)
{
    QList<Tok> out;
    // Comments are dropped so the readers never see them; the offsets still refer to the original
    // text, so atom text can be cut from it.
    for (const SqlToken &t : ScanSqlTokens(text)) {
        if (IsSqlComment(t.kind))
            continue;
        const QString s = text.mid(t.start, t.length);
        out.append({t.kind, s, s.toUpper(), t.start, t.end()});
    }
    return out;
}

bool isName(const Tok &t)
{
    return t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName;
}

bool isOp(const Tok &t, const char *op)
{
    return t.kind == SqlTokenKind::Operator && t.text == QLatin1String(op);
}

// Reads NAME(.NAME)* from tokens at pos; the parts in dictionary form.
QStringList readChain(const QList<Tok> &tokens, int &pos)
{
    QStringList parts;
    while (pos < tokens.size() && isName(tokens[pos])) {
        parts << dictionaryName(tokens[pos].text, tokens[pos].kind);
        ++pos;
        if (pos + 1 < tokens.size() && isOp(tokens[pos], ".") && isName(tokens[pos + 1]))
            ++pos;
        else
            break;
    }
    return parts;
}

// A predicate as the reason shows it: its tokens one blank apart, except around "." and inside
// parentheses and before commas (the analysis hands "E." and "\"Name\"" over as two pieces).
QString compactText(const QString &text)
{
    QString out;
    const Tok *previous = nullptr;
    const QList<Tok> tokens = tokensOf(text);
    for (const Tok &t : tokens) {
        const bool tight = previous && (isOp(*previous, ".") || isOp(*previous, "(") ||
                                        isOp(t, ".") || isOp(t, ")") || isOp(t, ","));
        if (previous && !tight)
            out += u' ';
        out += t.text;
        previous = &t;
    }
    return out;
}

// The name chain that is the whole text, or nothing.
QStringList wholeChain(const QString &text)
{
    // For example, "T.C" gives [T, C], while "T.C + 1" gives an empty list because tokens remain
    // after the chain.
    const QList<Tok> tokens = tokensOf(text);
    int pos = 0;
    const QStringList chain = readChain(tokens, pos);
    return pos == tokens.size() ? chain : QStringList();
}

// ---- conditions -------------------------------------------------------------------------

// One side of a predicate.
struct Operand
{
    QList<QStringList> names; // name chains it refers to (not inside sub-queries)
    bool plain = false;       // exactly one name chain and nothing else
    bool literal = false;     // exactly one character literal
    QString literalText;
    // Offsets in the condition text covering the tokens the operand took.
    qsizetype start = 0, end = 0;
};

// Other covers EXISTS, IS [NOT] NULL, comparisons with ANY, ALL or SOME, and anything not
// recognised.
enum class AtomKind { Compare, Between, Like, In, Other };

struct Atom
{
    AtomKind kind = AtomKind::Other;
    QString op; // comparison operator
    bool negated = false;
    // third is the upper bound of BETWEEN and stays empty for the other kinds.
    Operand left, right, third;
    qsizetype start = 0, end = 0;
};

struct CondNode
{
    // A Leaf uses only atom; And and Or hold two or more children after unwrapping, and Not holds
    // exactly one.
    enum Type { And, Or, Not, Leaf } type = Leaf;
    std::vector<std::unique_ptr<CondNode>> children;
    Atom atom;
};

const QSet<QString> &conditionWords()
{
    // Words that look like names but are never column references; readGroup and readOperand do not
    // collect them.
    static const QSet<QString> words{
        QStringLiteral("AND"),  QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("LIKE"), QStringLiteral("BETWEEN"), QStringLiteral("IN"),
        QStringLiteral("IS"),   QStringLiteral("ESCAPE"),  QStringLiteral("EXISTS")};
    return words;
}

bool isComparison(const Tok &t)
{
    if (t.kind != SqlTokenKind::Operator)
        return false;
    static const QSet<QString> ops{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                   QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                   QStringLiteral("!="), QStringLiteral("^=")};
    return ops.contains(t.text);
}

// A recursive reader of a condition's tokens. It never fails: what it does not understand
// becomes an atom of kind Other.
class ConditionReader
{
public:
    // Holds a reference, so the token list must outlive the reader.
    explicit ConditionReader(const QList<Tok> &tokens)
        : m_t(tokens)
    {}

    std::unique_ptr<CondNode> read()
    {
        auto root = readOr();
        // For example, "A = 1 ) B = 2" stops readOr at the ")", then the stray token is skipped
        // and the result is And(A = 1, B = 2).
        while (m_pos < m_t.size()) { // stray ")" or the like: keep reading what follows
            ++m_pos;
            auto more = readOr();
            auto both = std::make_unique<CondNode>();
            both->type = CondNode::And;
            both->children.push_back(std::move(root));
            both->children.push_back(std::move(more));
            root = std::move(both);
        }
        return root;
    }

private:
    bool atEnd() const { return m_pos >= m_t.size(); }
    bool word(const char *w) const
    {
        return !atEnd() && m_t[m_pos].kind == SqlTokenKind::Word &&
               m_t[m_pos].upper == QLatin1String(w);
    }
    bool op(const char *o) const { return !atEnd() && isOp(m_t[m_pos], o); }

    std::unique_ptr<CondNode> readOr()
    {
        auto node = std::make_unique<CondNode>();
        node->type = CondNode::Or;
        node->children.push_back(readAnd());
        while (word("OR")) {
            ++m_pos;
            node->children.push_back(readAnd());
        }
        // A single child is returned as it is, so a plain condition stays a leaf.
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    // AND, also implied between conditions that follow each other (an ON condition and the
    // WHERE condition reach the adviser as one token list).
    std::unique_ptr<CondNode> readAnd()
    {
        auto node = std::make_unique<CondNode>();
        node->type = CondNode::And;
        node->children.push_back(readNot());
        for (;;) {
            if (word("AND"))
                ++m_pos;
            else if (atEnd() || word("OR") || op(")"))
                break;
            node->children.push_back(readNot());
        }
        return node->children.size() == 1 ? std::move(node->children.front()) : std::move(node);
    }

    std::unique_ptr<CondNode> readNot()
    {
        if (word("NOT")) {
            ++m_pos;
            auto node = std::make_unique<CondNode>();
            node->type = CondNode::Not;
            node->children.push_back(readNot());
            return node;
        }
        // A "(" is first read as an operand. If no predicate operator follows, reading restarts
        // after the "(" as a grouped condition, and the closing ")" is consumed when present.
        if (op("(") && !subqueryAt(m_pos)) {
            // "(A = 1 OR B = 2)" is a condition, "(A + 1) = 2" an operand.
            const int save = m_pos;
            readOperand();
            if (!predicateFollows()) {
                m_pos = save + 1;
                auto inner = readOr();
                if (op(")"))
                    ++m_pos;
                return inner;
            }
            m_pos = save;
        }
        auto leaf = std::make_unique<CondNode>();
        leaf->atom = readPredicate();
        return leaf;
    }

    bool predicateFollows() const
    {
        if (atEnd())
            return false;
        if (isComparison(m_t[m_pos]))
            return true;
        // NOT is included for forms such as "X NOT LIKE ...", where NOT comes after the operand.
        return word("BETWEEN") || word("LIKE") || word("IN") || word("IS") || word("NOT");
    }

    bool subqueryAt(int pos) const
    {
        // A "(" directly followed by SELECT opens a sub-query.
        return pos + 1 < m_t.size() && m_t[pos + 1].kind == SqlTokenKind::Word &&
               m_t[pos + 1].upper == QLatin1String("SELECT");
    }

    // Past the ")" that closes the "(" at m_pos.
    void skipGroup()
    {
        int depth = 0;
        // Nested parentheses are counted; if the list runs out, m_pos ends at its size.
        for (; m_pos < m_t.size(); ++m_pos) {
            if (isOp(m_t[m_pos], "("))
                ++depth;
            else if (isOp(m_t[m_pos], ")") && --depth == 0) {
                ++m_pos;
                return;
            }
        }
    }

    // Collects the name chains of a parenthesised group (the "(" at m_pos) and skips it.
    void readGroup(Operand &o)
    {
        // Names inside a sub-query are not collected, so such an operand has no names and counts
        // as a value.
        if (subqueryAt(m_pos)) {
            skipGroup();
            return;
        }
        const int close = [this] {
            int depth = 0;
            for (int i = m_pos; i < m_t.size(); ++i) {
                if (isOp(m_t[i], "("))
                    ++depth;
                else if (isOp(m_t[i], ")") && --depth == 0)
                    return i;
            }
            return int(m_t.size());
        }();
        ++m_pos;
        while (m_pos < close) {
            if (op("(")) {
                readGroup(o);
            } else if (isName(m_t[m_pos])) {
                const QStringList chain = readChain(m_t, m_pos);
                // A chain that is a condition word alone, such as AND inside the group, is not
                // taken as a column.
                if (!conditionWords().contains(chain.join(u'.')))
                    o.names << chain;
            } else {
                ++m_pos;
            }
        }
        // Steps past the closing ")" when there is one.
        if (m_pos < m_t.size())
            ++m_pos;
    }

    // Reads one primary, or several joined by + - * / or ||. plain requires one primary that is a
    // single name chain with nothing else, so "T.C" is plain while "T.C + 1" and "UPPER(C)" are
    // not. literal holds only for a lone character literal, so "'AB%'" is one and "'A' || 'B'" is
    // not.
    Operand readOperand()
    {
        Operand o;
        o.start = atEnd() ? 0 : m_t[m_pos].start;
        int primaries = 0;
        bool other = false;
        for (;;) {
            if (atEnd())
                break;
            const Tok &t = m_t[m_pos];
            // A leading sign before the first primary makes the operand non-plain.
            if (t.kind == SqlTokenKind::Operator && (t.text == u'+' || t.text == u'-') &&
                primaries == 0) {
                other = true; // a sign
                ++m_pos;
                continue;
            }
            // One primary.
            if (isOp(t, "(")) {
                readGroup(o);
                other = true;
            } else if (t.kind == SqlTokenKind::Word && t.upper == QLatin1String("CASE")) {
                // The depth counts nested CASE words, and scanning ends just past the END that
                // matches the first CASE.
                int depth = 0;
                for (; m_pos < m_t.size(); ++m_pos) {
                    if (m_t[m_pos].kind == SqlTokenKind::Word && m_t[m_pos].upper == "CASE")
                        ++depth;
                    else if (m_t[m_pos].kind == SqlTokenKind::Word && m_t[m_pos].upper == "END" &&
                             --depth == 0) {
                        ++m_pos;
                        break;
                    }
                }
                other = true;
            } else if (isName(t) &&
                       !(t.kind == SqlTokenKind::Word && conditionWords().contains(t.upper))) {
                // DATE '2020-01-01' and the like are values.
                if (t.kind == SqlTokenKind::Word && m_pos + 1 < m_t.size() &&
                    m_t[m_pos + 1].kind == SqlTokenKind::Literal) {
                    // A word directly followed by a literal, such as DATE '...', is read as one
                    // typed value of two tokens.
                    m_pos += 2;
                    other = true;
                } else {
                    const QStringList chain = readChain(m_t, m_pos);
                    if (op("(")) {
                        readGroup(o); // a function's arguments
                        other = true;
                    } else {
                        o.names << chain;
                    }
                }
            } else if (t.kind == SqlTokenKind::Literal || t.kind == SqlTokenKind::Number ||
                       t.kind == SqlTokenKind::Parameter || isOp(t, "?")) {
                if (t.kind == SqlTokenKind::Literal) {
                    o.literal = true;
                    o.literalText = t.text;
                }
                ++m_pos;
            } else {
                break;
            }
            ++primaries;
            // An arithmetic or concatenation operator joins the next primary.
            if (!atEnd() && m_t[m_pos].kind == SqlTokenKind::Operator &&
                (m_t[m_pos].text == u'+' || m_t[m_pos].text == u'-' || m_t[m_pos].text == u'*' ||
                 m_t[m_pos].text == u'/' || m_t[m_pos].text == QLatin1String("||"))) {
                other = true;
                ++m_pos;
                continue;
            }
            break;
        }
        // The end offset is that of the last token read; when nothing was read it equals the
        // start.
        o.end = m_pos > 0 && m_pos <= m_t.size() ? m_t[m_pos - 1].end : o.start;
        o.plain = primaries == 1 && !other && o.names.size() == 1;
        if (primaries != 1 || other)
            o.literal = false;
        // Consuming such a token makes sure readAnd's loop moves forward and cannot call readNot
        // again at the same position.
        if (primaries == 0 && !atEnd() && !word("AND") && !word("OR") && !op(")"))
            ++m_pos; // a token no operand starts with: step over it
        return o;
    }

    Atom readPredicate()
    {
        Atom a;
        a.start = atEnd() ? 0 : m_t[m_pos].start;
        // EXISTS with its sub-query becomes an atom of kind Other.
        if (word("EXISTS")) {
            ++m_pos;
            if (op("("))
                skipGroup();
            a.end = m_t[m_pos - 1].end;
            return a;
        }
        a.left = readOperand();
        // NOT after the first operand, as in NOT BETWEEN, NOT LIKE or NOT IN, marks the atom as
        // negated.
        if (word("NOT")) {
            a.negated = true;
            ++m_pos;
        }
        if (!atEnd() && isComparison(m_t[m_pos])) {
            a.kind = AtomKind::Compare;
            a.op = m_t[m_pos].text;
            ++m_pos;
            // "= ANY (...)" and the like compare with a set.
            if (word("ANY") || word("ALL") || word("SOME")) {
                ++m_pos;
                a.kind = AtomKind::Other;
            }
            a.right = readOperand();
        } else if (word("BETWEEN")) {
            a.kind = AtomKind::Between;
            ++m_pos;
            a.right = readOperand();
            // The AND of BETWEEN is consumed here so that readAnd does not split the predicate at
            // it.
            if (word("AND"))
                ++m_pos;
            a.third = readOperand();
        } else if (word("LIKE")) {
            a.kind = AtomKind::Like;
            ++m_pos;
            a.right = readOperand();
            if (word("ESCAPE")) {
                ++m_pos;
                // The ESCAPE character is read and not kept.
                readOperand();
            }
        } else if (word("IN")) {
            a.kind = AtomKind::In;
            ++m_pos;
            // A parenthesised IN list is gathered into right's names, while a sub-query
            // contributes no names.
            if (op("("))
                readGroup(a.right);
            else
                a.right = readOperand();
        } else if (word("IS")) {
            // IS [NOT] NULL is consumed and stays kind Other.
            ++m_pos;
            if (word("NOT"))
                ++m_pos;
            if (word("NULL"))
                ++m_pos;
        }
        // The end offset comes from the last consumed token, clamped to the list when reading
        // stopped at its end.
        a.end = m_pos > 0 ? m_t[qMin(m_pos, int(m_t.size())) - 1].end : a.start;
        return a;
    }

    const QList<Tok> &m_t;
    int m_pos = 0;
};

// Atoms with whether they hold for every row the statement reads (only AND above them).
void collectAtoms(const CondNode &node, bool necessary, QList<std::pair<Atom, bool>> &out)
{
    // For example, "A = 1 AND (B = 2 OR C = 3)" gives A = 1 as necessary and B = 2 and C = 3 as
    // not; everything below a NOT is also not necessary.
    switch (node.type) {
    case CondNode::Leaf:
        out.append({node.atom, necessary});
        break;
    case CondNode::And:
        for (const auto &c : node.children)
            collectAtoms(*c, necessary, out);
        break;
    case CondNode::Or:
    case CondNode::Not:
        for (const auto &c : node.children)
            collectAtoms(*c, false, out);
        break;
    }
}

// ---- advice -----------------------------------------------------------------------------

struct ColumnRef
{
    // Index into statement.Tables, or -1 when the chain names no single known column.
    int table = -1;
    QString column;
};

struct TableWork
{
    // Each list stays free of duplicates through addOnce.
    QStringList equal;  // against values and IN lists, in order met
    QStringList joined; // join columns
    QStringList range;  // range columns in order met
    QStringList equalReasons, joinReasons;
    // Each reason is paired with its column, so only the reasons of the chosen range column are
    // shown.
    QList<std::pair<QString, QString>> rangeReasons; // column, text
};

class Resolver
{
public:
    // Both references are held; tables must run parallel to s.Tables, as AdviseIndexes builds it.
    Resolver(const AdviceStatement &s, const QList<const AdviceTable *> &tables)
        : m_s(s)
        , m_tables(tables)
    {}

    ColumnRef resolve(const QStringList &chain) const
    {
        // One part must name a column of exactly one known table. Two parts match the qualifier
        // first against aliases, then against the names of tables that have no alias. Three parts
        // must match the schema and the table. For example, in FROM EMP E, DEPT D the chain
        // E.DEPTNO resolves to table 0 when EMP has DEPTNO.
        if (chain.isEmpty() || chain.size() > 3)
            return {};
        const QString &column = chain.last();
        const auto has = [&](int i) {
            // Null entries, such as views or tables that are not found, never match.
            return m_tables[i] && m_tables[i]->Columns.contains(column);
        };
        if (chain.size() == 1) {
            int found = -1;
            for (int i = 0; i < m_tables.size(); ++i) {
                if (!has(i))
                    continue;
                if (found >= 0)
                    return {}; // ambiguous
                found = i;
            }
            return found < 0 ? ColumnRef{} : ColumnRef{found, column};
        }
        const QString qualifier = chain[chain.size() - 2];
        if (chain.size() == 2) {
            for (int i = 0; i < m_tables.size(); ++i) {
                // The first table whose qualifier matches decides; if it lacks the column, the
                // result is unresolved and no later table is tried.
                if (m_s.Tables[i].Alias.compare(qualifier, Qt::CaseInsensitive) == 0 ||
                    dictionaryAlias(i) == qualifier)
                    return has(i) ? ColumnRef{i, column} : ColumnRef{};
            }
            for (int i = 0; i < m_tables.size(); ++i) {
                if (m_s.Tables[i].Alias.isEmpty() && m_s.Tables[i].Name == qualifier)
                    return has(i) ? ColumnRef{i, column} : ColumnRef{};
            }
            return {};
        }
        for (int i = 0; i < m_tables.size(); ++i) {
            if (m_s.Tables[i].Schema == chain[0] && m_s.Tables[i].Name == qualifier)
                return has(i) ? ColumnRef{i, column} : ColumnRef{};
        }
        return {};
    }

    // True when the operand refers to no column of the statement's tables.
    bool isValue(const Operand &o) const
    {
        // For example, ":P", "5" and a name that resolves to no table column count as values,
        // while "E.SAL * 2" does not when E.SAL resolves.
        for (const QStringList &chain : o.names) {
            if (resolve(chain).table >= 0)
                return false;
        }
        return true;
    }

private:
    QString dictionaryAlias(int i) const
    {
        // Puts the alias into dictionary form, so a quoted alias "e" matches the qualifier e read
        // from a quoted chain.
        const QStringList chain = wholeChain(m_s.Tables[i].Alias);
        return chain.size() == 1 ? chain.first() : QString();
    }

    const AdviceStatement &m_s;
    const QList<const AdviceTable *> &m_tables;
};

void addOnce(QStringList &list, const QString &value)
{
    // Keeps the first-met order, which decides the order of the key columns.
    if (!list.contains(value))
        list << value;
}

// True when an index on these columns serves the equality set first, then the rest in order.
bool covers(const QStringList &index, const QStringList &equal, const QStringList &rest)
{
    // The equality columns may lead in any order, and the rest must follow exactly. For example,
    // index (B, A, C) covers equal {A, B} with rest [C], while (A, C, B) does not; longer indexes
    // still cover.
    const qsizetype e = equal.size();
    if (index.size() < e + rest.size())
        return false;
    const QStringList lead = index.mid(0, e);
    if (QSet<QString>(lead.begin(), lead.end()) != QSet<QString>(equal.begin(), equal.end()))
        return false;
    return index.mid(e, rest.size()) == rest;
}

QString uniqueIndexName(const QString &table, QSet<QString> &taken)
{
    // For example, with ORDERS_IX1 taken, the table ORDERS gets ORDERS_IX2. The chosen name is
    // added to taken, so later tables in the same run get other names. A 40-character table name
    // keeps 26 characters before "_IX1", giving 30.
    for (int n = 1;; ++n) {
        const QString suffix = QStringLiteral("_IX%1").arg(n);
        qsizetype keep = std::min<qsizetype>(table.size(), kMaxNameLength - suffix.size());
        // Never cuts a surrogate pair in half.
        if (keep > 0 && keep < table.size() && table[keep - 1].isHighSurrogate())
            --keep; // never half a character
        const QString name = table.left(keep) + suffix;
        if (!taken.contains(name)) {
            taken.insert(name);
            return name;
        }
    }
}

} // namespace

QString IndexAdviceParseMessage()
{
    // Passed to AnalyzeStatement and also thrown when the statement cannot be used.
    return QStringLiteral("この SQL を解析することは出来ません。");
}

AdviceStatement AnalyzeAdviceStatement(const QString &sql, const QString &defaultSchema)
{
    // A trailing CR is removed from each line before the comments are stripped.
    QStringList lines = sql.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    StripSQLComments(lines, true);
    const QString text = lines.join(u'\n');

    AdviceStatement s;
    TluParseList columns, tables, order;
    QString viewName;
    QStringList having;
    s.Kind = AnalyzeStatement(text, columns, tables, viewName, IndexAdviceParseMessage(), having,
                              s.GroupItems, s.WhereTokens, order);
    // Throws when AnalyzeStatement reports no statement kind.
    if (s.Kind == skNone)
        throw ESQLParseError(IndexAdviceParseMessage());
    for (int i = 0; i < columns.Count(); ++i)
        s.SelectItems << columns.GetName(i);
    for (int i = 0; i < order.Count(); ++i)
        s.OrderItems.append({order.GetName(i), order.GetValue(i).toUpper()});
    for (int i = 0; i < tables.Count(); ++i) {
        const QList<Tok> tokens = tokensOf(tables.GetName(i));
        int pos = 0;
        const QStringList chain = readChain(tokens, pos);
        // "T AS X" reaches here as the name "T AS" and the alias X.
        const bool rest = pos == tokens.size() ||
                          (pos + 1 == tokens.size() && tokens[pos].upper == QLatin1String("AS"));
        if (chain.isEmpty() || chain.size() > 2 || !rest)
            continue; // a derived table or something else that has no index
        AdviceTableRef ref;
        // An unqualified table is given defaultSchema.
        ref.Schema = chain.size() == 2 ? chain[0] : defaultSchema;
        ref.Name = chain.last();
        ref.Alias = tables.GetValue(i).trimmed();
        s.Tables.append(ref);
    }
    // Throws when no plain table reference remains, since there would be nothing to index.
    if (s.Tables.isEmpty())
        throw ESQLParseError(IndexAdviceParseMessage());
    return s;
}

QString IndexProposalSQL(const QString &schema, const QString &index, const QString &table,
                         const QStringList &columns)
{
    // Each name is quoted with QuoteName, and the index is created in the table's schema.
    QStringList quoted;
    for (const QString &c : columns)
        quoted << QuoteName(c);
    return QStringLiteral("CREATE INDEX %1.%2 ON %1.%3 (%4)")
        .arg(QuoteName(schema), QuoteName(index), QuoteName(table),
             quoted.join(QStringLiteral(", ")));
}

QList<IndexProposal> AdviseIndexes(const AdviceStatement &statement,
                                   const QList<AdviceTable> &tables, const QStringList &takenNames,
                                   const QStringList &scannedTables)
{
    // The dictionary table of each reference (null when unknown).
    QList<const AdviceTable *> known;
    // When several loaded tables match, the last one with columns wins. A table without columns,
    // such as a view or one that was not found, stays null and gets no proposal.
    for (const AdviceTableRef &ref : statement.Tables) {
        const AdviceTable *match = nullptr;
        for (const AdviceTable &t : tables) {
            if (t.Schema == ref.Schema && t.Name == ref.Name && !t.Columns.isEmpty())
                match = &t;
        }
        known.append(match);
    }
    const Resolver resolver(statement, known);
    QList<TableWork> work(statement.Tables.size());

    // The WHERE tokens are joined with blanks and scanned again, so that atom offsets refer to
    // whereText, from which each reason's text is cut.
    const QString whereText = statement.WhereTokens.join(u' ');
    const QList<Tok> tokens = tokensOf(whereText);
    QList<std::pair<Atom, bool>> atoms;
    if (!tokens.isEmpty())
        collectAtoms(*ConditionReader(tokens).read(), true, atoms);
    for (const auto &[atom, necessary] : atoms) {
        const QString text = compactText(whereText.mid(atom.start, atom.end - atom.start));
        // Only plain operands resolve, so "UPPER(E.NAME) = 'X'" yields no column on the left.
        const ColumnRef left =
            atom.left.plain ? resolver.resolve(atom.left.names.first()) : ColumnRef{};
        const ColumnRef right =
            atom.right.plain ? resolver.resolve(atom.right.names.first()) : ColumnRef{};
        // An equality between columns of two different tables is recorded as a join for both
        // tables even when it is not necessary for every row, and it is not counted as an
        // equality. An equality between two columns of the same table is dropped.
        if (atom.kind == AtomKind::Compare && atom.op == u'=' && !atom.negated && left.table >= 0 &&
            right.table >= 0) {
            if (left.table != right.table) {
                for (const ColumnRef &side : {left, right}) {
                    addOnce(work[side.table].joined, side.column);
                    addOnce(work[side.table].joinReasons, text);
                }
            }
            continue;
        }
        // All other atoms count only when they hold for every row and carry no NOT.
        if (!necessary || atom.negated)
            continue;
        switch (atom.kind) {
        case AtomKind::Compare: {
            // The column may stand on either side of the operator.
            ColumnRef column = left;
            QString op = atom.op;
            // The column may be on the right, in which case the operator is mirrored. For example,
            // "5 < E.SAL" is taken as SAL with ">".
            if (left.table < 0 || !resolver.isValue(atom.right)) {
                if (right.table < 0 || !resolver.isValue(atom.left))
                    break;
                column = right;
                if (op.startsWith(u'<'))
                    op.replace(0, 1, u'>');
                else if (op.startsWith(u'>'))
                    op.replace(0, 1, u'<');
            }
            TableWork &w = work[column.table];
            // Operators other than =, <, >, <= and >= add nothing.
            if (op == u'=') {
                addOnce(w.equal, column.column);
                addOnce(w.equalReasons, text);
            } else if (op == u'<' || op == u'>' || op == QLatin1String("<=") ||
                       op == QLatin1String(">=")) {
                addOnce(w.range, column.column);
                w.rangeReasons.append({column.column, text});
            }
            break;
        }
        case AtomKind::Between:
            // BETWEEN counts as a range only when both bounds are values.
            if (left.table >= 0 && resolver.isValue(atom.right) && resolver.isValue(atom.third)) {
                addOnce(work[left.table].range, left.column);
                work[left.table].rangeReasons.append({left.column, text});
            }
            break;
        case AtomKind::Like: {
            // Only a fixed prefix narrows the index range: 'AB%' does, '%AB' does not.
            const QString pattern = atom.right.literal ? atom.right.literalText : QString();
            // literalText still holds its quotes, so "'AB%'" has its quote at 0 and first
            // character A, and counts as a range, while "''" does not.
            const qsizetype quote = pattern.indexOf(u'\'');
            const QChar first =
                quote >= 0 && quote + 1 < pattern.size() ? pattern[quote + 1] : QChar();
            if (left.table >= 0 && !first.isNull() && first != u'%' && first != u'_' &&
                first != u'\'') {
                addOnce(work[left.table].range, left.column);
                work[left.table].rangeReasons.append({left.column, text});
            }
            break;
        }
        case AtomKind::In:
            // IN counts as an equality, so "E.JOB IN ('A', 'B')" adds JOB to the equality columns.
            if (left.table >= 0 && resolver.isValue(atom.right)) {
                addOnce(work[left.table].equal, left.column);
                addOnce(work[left.table].equalReasons, text);
            }
            break;
        case AtomKind::Other:
            break;
        }
    }

    // The sort: ORDER BY when given, else GROUP BY; usable only when every item is a column of
    // one table and the directions agree.
    int sortTable = -1;
    QStringList sortColumns;
    QString sortLabel;
    {
        QStringList items, directions;
        if (!statement.OrderItems.isEmpty()) {
            sortLabel = QStringLiteral("ORDER BY");
            for (const AdviceOrderItem &item : statement.OrderItems) {
                QString expression = item.Expression;
                bool isNumber = false;
                const int position = expression.toInt(&isNumber);
                // A number is a position in the select list. For example, "ORDER BY 2" takes the
                // second select item, and an out-of-range position gives an empty item that cannot
                // resolve.
                if (isNumber)
                    expression = statement.SelectItems.value(position - 1);
                items << expression;
                // Only DESC is recorded, so ASC and an omitted direction agree.
                directions << (item.Direction == QLatin1String("DESC") ? item.Direction
                                                                       : QString());
                // Any other direction text clears the item, which then makes the whole sort
                // unusable.
                if (!item.Direction.isEmpty() && item.Direction != QLatin1String("ASC") &&
                    item.Direction != QLatin1String("DESC"))
                    items.last().clear();
            }
        } else {
            sortLabel = QStringLiteral("GROUP BY");
            items = statement.GroupItems;
        }
        // An index read in one direction cannot give ASC and DESC mixed.
        directions.removeDuplicates();
        bool usable = !items.isEmpty() && directions.size() <= 1;
        // Every item must resolve to a column of one and the same table.
        for (const QString &item : items) {
            const ColumnRef ref = resolver.resolve(wholeChain(item));
            if (ref.table < 0 || (sortTable >= 0 && ref.table != sortTable)) {
                usable = false;
                break;
            }
            sortTable = ref.table;
            addOnce(sortColumns, ref.column);
        }
        if (!usable) {
            sortTable = -1;
            sortColumns.clear();
        }
    }

    // Starts from the schemas' existing index names and grows as names are generated.
    QSet<QString> taken(takenNames.begin(), takenNames.end());
    QList<IndexProposal> result;
    for (int i = 0; i < statement.Tables.size(); ++i) {
        const AdviceTable *table = known[i];
        if (!table)
            continue;
        const TableWork &w = work[i];
        // The key starts with the equality columns, then the join columns, with no duplicates.
        QStringList equal = w.equal;
        for (const QString &c : w.joined)
            addOnce(equal, c);
        QStringList rest;
        QStringList reasons;
        for (const QString &r : w.equalReasons)
            reasons << QStringLiteral("等価: ") + r;
        for (const QString &r : w.joinReasons)
            reasons << QStringLiteral("結合: ") + r;
        QString range;
        // Only the first range column not already fixed by equality is used, so its reasons are
        // the only range reasons kept.
        for (const QString &c : w.range) {
            if (!equal.contains(c)) {
                range = c;
                break;
            }
        }
        if (!range.isEmpty()) {
            rest << range;
            for (const auto &[column, text] : w.rangeReasons) {
                if (column == range)
                    reasons << QStringLiteral("範囲: ") + text;
            }
        }
        if (sortTable == i) {
            // Columns fixed by equality do not change the order; after a range column the
            // index keeps the order only when the sort starts with that column.
            QStringList sort;
            // For example, equal [A], range B and sort [B, C] give the key A, B, C; with sort [C]
            // and range B, the sort is not added.
            for (const QString &c : sortColumns) {
                if (!equal.contains(c))
                    sort << c;
            }
            if (!sort.isEmpty() && (range.isEmpty() || sort.first() == range)) {
                for (const QString &c : sort)
                    addOnce(rest, c);
                reasons << sortLabel + QStringLiteral(": ") +
                               sortColumns.join(QStringLiteral(", "));
            }
        }
        // A table with nothing to propose gets no row.
        if (equal.isEmpty() && rest.isEmpty())
            continue;
        IndexProposal p;
        p.Schema = table->Schema;
        p.Table = table->Name;
        p.Columns = equal + rest;
        const QString qualified = table->Schema + u'.' + table->Name;
        // Trace scans match the table case-insensitively, whether recorded as schema.table or as
        // the bare name.
        if (scannedTables.contains(qualified, Qt::CaseInsensitive) ||
            scannedTables.contains(table->Name, Qt::CaseInsensitive))
            reasons << QStringLiteral("トレースで表スキャン");
        // The first covering index is taken; the proposal then keeps CoveredBy and has no
        // statement, so it is listed but cannot be created or copied.
        for (const AdviceIndex &index : table->Indexes) {
            if (covers(index.Columns, equal, rest)) {
                p.CoveredBy = index.Name;
                break;
            }
        }
        if (p.CoveredBy.isEmpty()) {
            p.IndexName = uniqueIndexName(table->Name, taken);
            p.Statement = IndexProposalSQL(table->Schema, p.IndexName, table->Name, p.Columns);
        } else {
            reasons << QStringLiteral("既存のインデックス %1 で対応済み").arg(p.CoveredBy);
        }
        p.Reason = reasons.join(QStringLiteral("; "));
        result.append(p);
    }
    return result;
}

AdviceTable LoadAdviceTable(HiRDBSession &session, const QString &schema, const QString &name)
{
    AdviceTable table;
    table.Schema = schema;
    table.Name = name;
    // Runs a parameterised query, passes each row to reader, and closes the query through the
    // guard, also when reader throws.
    const auto rows = [&session](const QString &sql, const QStringList &values,
                                 const std::function<void(TluSQLQuery &)> &reader) {
        TluSQLQuery &q = session.OpenSQLParams(sql, values);
        const auto close = qScopeGuard([&q] { q.Close(); });
        for (; !q.Eof(); q.Next())
            reader(q);
    };
    QString type;
    rows(QStringLiteral("SELECT TABLE_TYPE FROM MASTER.SQL_TABLES WHERE TABLE_SCHEMA = :OWNER "
                        "AND TABLE_NAME = :NAME WITHOUT LOCK"),
         {schema, name}, [&](TluSQLQuery &q) { type = q.AsString(0).trimmed(); });
    // A table that is not found leaves type empty and Columns empty, and AdviseIndexes then treats
    // it as unknown.
    if (type.isEmpty() || type.contains(QLatin1String("VIEW"), Qt::CaseInsensitive))
        return table; // indexes are made on base tables only
    rows(QStringLiteral("SELECT COLUMN_NAME FROM MASTER.SQL_COLUMNS WHERE TABLE_SCHEMA = :OWNER "
                        "AND TABLE_NAME = :NAME ORDER BY COLUMN_ID WITHOUT LOCK"),
         {schema, name}, [&](TluSQLQuery &q) { table.Columns << q.AsString(0).trimmed(); });
    // Rows come ordered by index name and then column position, so consecutive rows with the same
    // name add to the same entry and key order is kept.
    rows(QStringLiteral(
             "SELECT X.INDEX_NAME, C.COLUMN_NAME FROM MASTER.SQL_INDEXES X, "
             "MASTER.SQL_INDEX_COLINF C WHERE X.TABLE_SCHEMA = :OWNER AND X.TABLE_NAME = :NAME "
             "AND C.INDEX_SCHEMA = X.INDEX_SCHEMA AND C.INDEX_NAME = X.INDEX_NAME "
             "AND C.TABLE_SCHEMA = X.TABLE_SCHEMA AND C.TABLE_NAME = X.TABLE_NAME "
             "ORDER BY X.INDEX_NAME, C.INDEX_ORDER WITHOUT LOCK"),
         {schema, name}, [&](TluSQLQuery &q) {
             const QString index = q.AsString(0).trimmed();
             if (table.Indexes.isEmpty() || table.Indexes.last().Name != index)
                 table.Indexes.append({index, {}});
             table.Indexes.last().Columns << q.AsString(1).trimmed();
         });
    return table;
}

QStringList LoadSchemaIndexNames(HiRDBSession &session, const QString &schema)
{
    QStringList names;
    // Every index name in the schema, used as taken names so generated names do not clash with
    // them.
    TluSQLQuery &q = session.OpenSQLParams(
        QStringLiteral("SELECT INDEX_NAME FROM MASTER.SQL_INDEXES WHERE INDEX_SCHEMA = :OWNER "
                       "WITHOUT LOCK"),
        {schema});
    const auto close = qScopeGuard([&q] { q.Close(); });
    for (; !q.Eof(); q.Next())
        names << q.AsString(0).trimmed();
    return names;
}
