#pragma once

#include "editors/compilehost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HiRDBSession;

// The index window's definition and DDL. An index is never altered: a compile drops it and
// creates it from the window's settings, and a failure after the drop brings the old one back.

struct IndexColumn
{
    QString Name;
    QString Order; // "", "ASC" or "DESC" (as the dictionary gives it; empty for added columns)
    bool operator==(const IndexColumn &) const = default;
};

struct IndexDefinition
{
    QString Schema;
    QString Name;
    QString TableOwner;
    QString TableName;
    bool Unique = false;
    QList<IndexColumn> Columns; // in key order
    QString RdArea;
    QString PctFree;
    // An index divided over several RD areas: one per division, in division order.
    bool Divided = false;
    QStringList DivRdAreas;
    bool operator==(const IndexDefinition &) const = default;
};

struct IndexDdlOptions
{
    QString SchemaPrefix;     // for the index name: "" or the quoted schema + "."
    QString TableOwnerPrefix; // for the table name
    QString Separator = QStringLiteral(";");
    bool StorageClauses = true; // IN and PCTFREE belong in CREATE
};

// Reads the index; nothing when the dictionary does not hold it.
std::optional<IndexDefinition> LoadIndexDefinition(HiRDBSession &session, const QString &schema,
                                                   const QString &name);

// Appends the selected table columns that are not index columns yet; true when any was added.
bool AddIndexColumns(QList<IndexColumn> &columns, const QStringList &selected);

// The check before a compile from the definition page: the message, or nothing.
std::optional<QString> CheckIndexDefinition(const IndexDefinition &index);

// CREATE [UNIQUE] INDEX, ON, the column list, then for an existing index its storage: every
// RD area of a divided index, else IN with the RD area, and PCTFREE unless the ratio is empty
// or "30". Each part is one line; the statement ends with a separator line. A divided index
// whose RD areas are not all known cannot be written: throws ELuError.
QStringList MakeIndexDDL(const IndexDefinition &index, bool existing, const IndexDdlOptions &opts);

// "DROP INDEX S.I".
QString IndexDropSQL(const QString &schema, const QString &name);

// The CREATE statement of the index as the dictionary holds it now, with its storage,
// on one line without the separator; empty when it does not exist. indexSchema names the index,
// tableSchema finds it.
QString IndexCreateScript(HiRDBSession &session, const QString &indexSchema, const QString &name,
                          const QString &tableSchema, bool storageClauses);

// The statement that re-creates an index of a table's list as it stands now, with its RD
// areas and free ratio as the index window writes them (without separator); empty when the
// dictionary does not hold it any more.
QString LoadIndexScript(HiRDBSession &session, const QString &indexSchema, const QString &index,
                        const QString &tableSchema, const QString &table);

bool IndexExists(HiRDBSession &session, const QString &schema, const QString &name);

enum class IndexPage { Definition, Storage, Source };

struct IndexCompileRequest
{
    IndexDefinition Current;
    bool IsNew = false;
    IndexPage Page = IndexPage::Definition;
    QStringList SourceLines;
    IndexDdlOptions Options;
    QString RescueDir; // where the old statement goes when it cannot be run again
    std::function<void(bool before)> Snapshot;
};

// Drops an existing index and creates it anew (or creates a new one). When the run fails
// after the drop, the old index is created again; when that fails too its statement is
// written to RescueDir and named in the message.
TableCompileResult CompileIndex(HiRDBSession &session, const IndexCompileRequest &request,
                                TableCompileHost &host);

extern const QString kIndexDivisionText;
