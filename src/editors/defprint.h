#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TableDefinition;

// A definition laid out for printing: a title, then sections that are either a table of rows
// under column headings or a block of source text. Built without widgets, so what a printout
// shows can be checked as values; the preview renders it through PrintDocumentHtml.
struct PrintSection
{
    QString Heading;
    QStringList Columns;     // headings of a table section; empty for a text section
    QList<QStringList> Rows; // one cell per heading
    QString Text;            // a text section's source, printed as it stands
    bool operator==(const PrintSection &) const = default;
};

struct PrintDocument
{
    QString Title;    // "TABLE SCOTT.EMP"
    QString Subtitle; // the object's comment, when it has one
    QList<PrintSection> Sections;
    bool operator==(const PrintDocument &) const = default;
};

// A table: its columns (key mark, name, type with length, NOT NULL, default, comment), its
// constraints, indexes and triggers (a group without nodes is left out), then its statements.
PrintDocument TablePrintDocument(const TableDefinition &def, const QStringList &ddl);

// Any other object: the title and its statements.
PrintDocument SourcePrintDocument(const QString &kindWord, const QString &schema,
                                  const QString &name, const QStringList &source);

// The document as HTML for a text document: every database text escaped, source in a
// fixed-pitch block with its blanks and line breaks kept.
QString PrintDocumentHtml(const PrintDocument &doc, const QString &fixedFont);
