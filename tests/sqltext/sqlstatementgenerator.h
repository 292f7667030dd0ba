/*
 * Produces random SQL-like text from a std::mt19937 seeded in the constructor. The C++ standard
 * fixes that engine's output sequence, so a seed gives the same statements on any platform.
 * statement() draws an opening, then a count, then alternating gap and token pairs. Each draw
 * advances the one shared engine, so any change to the order or number of draws changes every
 * later statement for the same seed.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Seeded random SQL for property tests: a statement opening (so the formatter's clause and
// routine handling is reached) followed by random tokens of every kind, joined by random
// blanks, line breaks or nothing at all. The same seed gives the same statements everywhere.
class SqlStatementGenerator
{
public:
    // Only the seed decides the whole sequence of statements this object returns.
    explicit SqlStatementGenerator(unsigned seed)
        : m_rng(seed)
    {}

    QString statement()
    {
        // Some openings stop inside a construct, such as an open parenthesis or a BEGIN without
        // END, so the random tokens land in an unfinished clause or routine.
        static const char *const openings[] = {
            "SELECT", "UPDATE T SET", "INSERT INTO T (", "DELETE FROM T WHERE",
            "CREATE PROCEDURE P() BEGIN", "SELECT A FROM T WHERE", "CREATE TABLE T (",
            "DECLARE C CURSOR FOR SELECT", "BEGIN IF", "", "WITH"};
        QString out = QString::fromUtf8(pick(openings));
        // m_rng() % 40 gives 0 to 39, so each statement has 3 to 42 tokens after its opening.
        const int count = 3 + int(m_rng() % 40);
        for (int i = 0; i < count; ++i) {
            // A gap also comes before the first token, and gaps can be empty, so the opening and
            // tokens can run straight into each other.
            out += gap();
            out += token();
        }
        return out;
    }

private:
    // Indexes with the next draw modulo the array size. For the eight gaps, a draw of 13 gives
    // index 5, which is "  \t".
    template<std::size_t N>
    const char *pick(const char *const (&items)[N])
    {
        return items[m_rng() % N];
    }

    QString gap()
    {
        // The single blank is listed three times, so it is drawn for 3 of 8 gaps.
        static const char *const gaps[] = {"", " ", " ", " ", "\n", "  \t", "\r\n", "\n  "};
        return QString::fromUtf8(pick(gaps));
    }

    QString token()
    {
        // Mixes the case of keywords and includes non-ASCII, prefixed, dotted and digit-bearing
        // identifiers.
        static const char *const words[] = {
            "SELECT", "from", "Where", "AND", "or", "GROUP", "BY", "ORDER", "HAVING", "INSERT",
            "INTO", "VALUES", "UPDATE", "SET", "DELETE", "UNION", "ALL", "JOIN", "LEFT", "RIGHT",
            "INNER", "OUTER", "ON", "CREATE", "PROCEDURE", "FUNCTION", "BEGIN", "END", "IF",
            "THEN", "ELSE", "ELSIF", "LOOP", "WHILE", "FOR", "CASE", "WHEN", "DECLARE",
            "CURSOR", "IS", "BETWEEN", "EXCEPTION", "NOT", "NULL", "WITHOUT", "LOCK", "DESC",
            "t", "Col_1", "a1", "表名", "#tmp", "$v", "@x", "T.C", "S01.COL01", "x1e5"};
        static const char *const numbers[] = {"1", "42", "3.14", ".5", "1.5e-3", "2E+10",
                                              "0",  "7.", "1e5"};
        // "(", ")" and "," appear twice, so they are drawn twice as often. "- -" puts two minus
        // signs apart so they cannot form a line comment.
        static const char *const operators[] = {
            "=", "<>", "<", ">", "<=", ">=", "!=", "^=", "||", "+", "-", "*", "/", "%", "(", ")",
            "(", ")", ",", ",", ";", ".", ":", "::", "[", "]", "&", "|", "!", "?", "~", "{",
            "}", "\\", "`", "^", "- -", "-", "/", "*"};
        // Literals hold doubled quotes, comment markers, semicolons and line breaks, so text
        // inside quotes looks like other tokens.
        static const char *const literals[] = {
            "'abc'", "'it''s'", "''", "'a -- b'", "'x /* y */'", "'line1\nline2'", "'  padded  '",
            "X'0F1E'", "N'名前'", "'a\r\n  ;\r\nb'", "'unclosed-free ;'", "'日本語'"};
        static const char *const names[] = {"\"Col\"", "\"a\"\"b\"", "\"with space\"",
                                            "\"--not comment\"", "\"表\""};
        // Each line comment ends in "\n", so the next token is not swallowed by the comment.
        static const char *const comments[] = {"-- note\n", "--\n", "/* c */", "/* multi\n   line */",
                                               "/**/", "-- a 'quote\n", "/* ; */"};
        static const char *const separators[] = {";", "\n;\n", "\n/\n", ";\n"};
        static const char *const parameters[] = {":P1", ":name", ":表"};
        // The draw modulo 16 weights the kinds: words 5/16, operators 3/16, plain numbers 2/16,
        // and 1/16 each for negative numbers, literals, quoted names, comments, separators and
        // parameters. For example, a draw of 82 gives 2, which is a word.
        switch (m_rng() % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return QString::fromUtf8(pick(words));
        case 5:
        case 6:
            return QString::fromUtf8(pick(numbers));
        case 7:
            // The minus sign is joined directly to the number, with no gap between them.
            return QStringLiteral("-") + QString::fromUtf8(pick(numbers));
        case 8:
        case 9:
        case 10:
            return QString::fromUtf8(pick(operators));
        case 11:
            return QString::fromUtf8(pick(literals));
        case 12:
            return QString::fromUtf8(pick(names));
        case 13:
            return QString::fromUtf8(pick(comments));
        case 14:
            return QString::fromUtf8(pick(separators));
        default:
            return QString::fromUtf8(pick(parameters));
        }
    }

    std::mt19937 m_rng;
};
