#pragma once

#include "sqltext/sqlsplitter.h"
#include "sqltext/sqlstatement.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the SQL window cuts its text into statements and what it decides per statement.

// The window's separator lines: trimmed, letter case ignored.
constexpr SeparatorRule kSqlWindowSeparatorRule = SeparatorRule::TrimmedAnyCase;

// The lines of a text, split at CR LF, LF or lone CR.
QStringList TextLines(const QString &text);

// The run command is offered when the text is neither empty nor a single line break.
bool CanExecuteText(const QString &text);

// The statement after comment stripping, read once; empty when nothing is left.
SqlStatement StatementOf(const QStringList &lines);
QString StatementText(const QStringList &lines);
// The first word of the statement, upper-cased (SELECT, UPDATE, ...); none when the statement
// starts with the separator or with anything but a word.
QString StatementWord(const SqlStatement &statement, const QString &separator);
QString StatementWord(const QString &text, const QString &separator);
// Parameter markers are looked for except in CREATE statements (routine bodies hold colons).
bool WantsParamCheck(const QString &text);

// The bind-variable grid after scanning a statement: names of the statement's parameters and
// the values kept from the grid (a row whose name changed gets an empty value). prompt is true
// when the user must fill the grid first (it was hidden, resized or any name changed).
struct TluBindGrid
{
    QStringList names;
    QStringList values;
    bool prompt = false;
};
TluBindGrid UpdateBindGrid(const QStringList &gridNames, const QStringList &gridValues,
                           const QStringList &paramNames);
