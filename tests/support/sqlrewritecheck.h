#pragma once

// Property tests of the rewriters of statement text (line breaking, row limits, the explain
// cut, the splitter): seeded random statements whose literals, quoted names and comments hold
// what a rewriter looks for (";", BEGIN, WITHOUT LOCK, ORDER BY, DELETE, separator lines,
// quotes), and the tokens a rewrite must never touch, read by the independent token reader.

#include "sqltokenoracle.h"

#include <QString>
#include <QStringList>

#include <random>

// The literals, quoted names and (with comments) comments of the text, in order, as the
// reference reader reads them.
inline QStringList protectedSqlTokens(const QString &sql, bool comments)
{
    QStringList out;
    for (const QString &t : sqlReferenceTokens(sql)) {
        const bool quoted = t.startsWith(u'\'') || t.startsWith(u'"') ||
                            ((t.startsWith(u'X') || t.startsWith(u'N')) && t.size() > 1 &&
                             t[1] == u'\'');
        const bool comment = t.startsWith(QLatin1StringView("--")) ||
                             t.startsWith(QLatin1StringView("/*"));
        if (quoted || (comments && comment))
            out << t;
    }
    return out;
}

class SqlRewriteGenerator
{
public:
    explicit SqlRewriteGenerator(unsigned seed)
        : m_rng(seed)
    {}

    // A literal, quoted name or comment whose text is made of what rewriters look for.
    // lineBreaks: its text may hold line breaks (a separator line among them).
    QString protectedToken(bool lineBreaks = true)
    {
        static const char *const inner[] = {";",      "BEGIN",  "begin;",    "WITHOUT LOCK",
                                            "ORDER BY 1", "DELETE FROM T", "*/", "--",
                                            "REM",    "it''s",  "CALL P()",  "without  lock",
                                            "END;",   "",       " a ;b ",    "INSERT INTO"};
        static const char *const breaks[] = {"\n;\n", "\r\n", "\n", "\nREM x\n"};
        QString text;
        const int parts = 1 + int(m_rng() % 3);
        for (int i = 0; i < parts; ++i) {
            text += QString::fromUtf8(pick(inner));
            if (lineBreaks && m_rng() % 4 == 0)
                text += QString::fromUtf8(pick(breaks));
        }
        switch (m_rng() % 5) {
        case 0:
        case 1:
            return u'\'' + text + u'\'';
        case 2: {
            QString name = text;
            name.remove(u'\'');
            return u'"' + name + u'"';
        }
        case 3: {
            QString comment = text;
            comment.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            return QStringLiteral("/* ") + comment + QStringLiteral(" */");
        }
        default: {
            QString comment = text;
            comment.replace(u'\r', u' ').replace(u'\n', u' ');
            return QStringLiteral("-- ") + comment + u'\n';
        }
        }
    }

    // Blanks between tokens; a line break only when allowed.
    QString gap(bool lineBreaks = true)
    {
        static const char *const gaps[] = {" ", " ", "  ", "\t", "\n", "\r\n "};
        const QString g = QString::fromUtf8(pick(gaps));
        return lineBreaks || !g.contains(u'\n') ? g : QStringLiteral(" ");
    }

    // A query over T: SELECT items, FROM, maybe a WHERE, maybe ORDER BY, maybe WITHOUT LOCK,
    // with protected tokens between the clauses. Without line breaks when asked.
    QString query(bool lineBreaks = true)
    {
        QString sql = QStringLiteral("SELECT") + gap(lineBreaks) + item(lineBreaks);
        if (m_rng() % 2)
            sql += QStringLiteral(",") + gap(lineBreaks) + item(lineBreaks);
        sql += gap(lineBreaks) + QStringLiteral("FROM T") + maybeProtected(lineBreaks);
        if (m_rng() % 2)
            sql += gap(lineBreaks) + QStringLiteral("WHERE A =") + gap(lineBreaks) +
                   literal(lineBreaks);
        if (m_rng() % 2)
            sql += gap(lineBreaks) + QStringLiteral("ORDER BY 1") + maybeProtected(lineBreaks);
        if (m_rng() % 2)
            sql += gap(lineBreaks) + QString::fromUtf8(m_rng() % 2 ? "WITHOUT LOCK" : "without\tlock");
        return sql;
    }

    // A statement that changes data, with protected tokens inside.
    QString dataChange(bool lineBreaks = true)
    {
        switch (m_rng() % 3) {
        case 0:
            return QStringLiteral("DELETE\tFROM T WHERE A =") + gap(lineBreaks) + literal(lineBreaks);
        case 1:
            return QStringLiteral("UPDATE T SET A =") + gap(lineBreaks) + literal(lineBreaks) +
                   maybeProtected(lineBreaks);
        default:
            return QStringLiteral("INSERT INTO T VALUES (") + literal(lineBreaks) + u')' +
                   maybeProtected(lineBreaks);
        }
    }

    // A statement that is neither: definitions and calls.
    QString other(bool lineBreaks = true)
    {
        switch (m_rng() % 3) {
        case 0:
            return QStringLiteral("CALL P(") + literal(lineBreaks) + u')';
        case 1:
            return QStringLiteral("CREATE VIEW V AS SELECT") + gap(lineBreaks) + item(lineBreaks) +
                   QStringLiteral(" FROM T");
        default:
            return QStringLiteral("DROP TABLE T") + maybeProtected(lineBreaks);
        }
    }

    unsigned next() { return unsigned(m_rng()); }

private:
    template<std::size_t N>
    const char *pick(const char *const (&items)[N])
    {
        return items[m_rng() % N];
    }

    QString literal(bool lineBreaks)
    {
        QString t;
        do
            t = protectedToken(lineBreaks);
        while (!t.startsWith(u'\''));
        return t;
    }

    QString item(bool lineBreaks)
    {
        switch (m_rng() % 3) {
        case 0:
            return literal(lineBreaks) + QStringLiteral(" AS X");
        case 1: {
            QString t;
            do
                t = protectedToken(lineBreaks);
            while (!t.startsWith(u'"'));
            return t;
        }
        default:
            return QStringLiteral("BEGIN_DATE");
        }
    }

    QString maybeProtected(bool lineBreaks)
    {
        if (m_rng() % 2)
            return QString();
        QString t = protectedToken(lineBreaks);
        // Without line breaks a line comment would swallow the rest of the statement.
        if (!lineBreaks && t.startsWith(QLatin1StringView("--")))
            t = QStringLiteral("/* ") + t.mid(3).trimmed() + QStringLiteral(" */");
        return gap(lineBreaks) + t;
    }

    std::mt19937 m_rng;
};
