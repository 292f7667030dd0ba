/*
 * Turns the table window's definitions into DDL text: CREATE, in-place ALTER, DROP, GRANT, the
 * backup copy and the row copy back from it. The modified checks compare the current grid with the
 * loaded snapshot row by row at the same index. NeedsRecreate uses those comparisons to choose
 * between MakeAlterDDL and re-creation through the backup statements. CheckStorage edits the
 * partition grids it validates, so a caller that runs it first gets grids without blank area rows.
 * MakeStorageClause skips blank rows on its own as well.
 */
#include "editors/tableddl.h"

#include "session/quoting.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A default-constructed row kept for the whole run. Any non-empty cell in a row past the snapshot
// therefore counts as modified.
const TableColumnRow &blankRow()
{
    static const TableColumnRow row;
    return row;
}

// row must be non-negative; only the upper end is checked.
const TableColumnRow &snapshotRow(const TableDefinition &loaded, int row)
{
    return row < loaded.Columns.size() ? loaded.Columns[row] : blankRow();
}

// A text of blanks only counts as empty.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Each comma-separated column name through QuoteName.
QString quoteColumnList(const QString &columns)
{
    // "A, ,B" gives the quoted A and B joined by ", "; empty and blank parts are dropped.
    QStringList parts;
    for (const QString &part : columns.split(u',', Qt::SkipEmptyParts)) {
        if (!isBlank(part))
            parts.append(QuoteName(part.trimmed()));
    }
    return parts.join(QStringLiteral(", "));
}

QString paddedName(const QString &name)
{
    // Pads to 31 characters so the type column lines up, e.g. a quoted name of 10 characters gets
    // 21 blanks.
    const QString quoted = QuoteName(name);
    // A name of 31 characters or more still needs a blank before the type.
    return quoted.size() >= 31 ? quoted + u' ' : quoted.leftJustified(31);
}

QString withoutParens(QString text)
{
    // Every parenthesis goes, wherever it stands: "(10,2)" becomes "10,2".
    text.remove(u'(');
    text.remove(u')');
    return text;
}

void addStatement(QStringList &lines, const QString &statement, const QString &separator)
{
    // Keeps the rule that each statement is followed by a line holding only the separator.
    lines.append(statement);
    lines.append(separator);
}

} // namespace

QString QualifiedTableName(const QString &schema, const QString &name)
{
    return QuoteName(schema) + u'.' + QuoteName(name);
}

bool ColumnNameModified(const TableDefinition &loaded, const TableDefinition &current, int row)
{
    // row must be a valid index into current.Columns.
    return current.Columns[row].Name != snapshotRow(loaded, row).Name;
}

bool ColumnDefaultModified(const TableDefinition &loaded, const TableDefinition &current, int row)
{
    return current.Columns[row].Default != snapshotRow(loaded, row).Default;
}

bool ColumnCommentModified(const TableDefinition &loaded, const TableDefinition &current, int row)
{
    return current.Columns[row].Comment != snapshotRow(loaded, row).Comment;
}

bool ColumnsModified(const TableDefinition &loaded, const TableDefinition &current)
{
    // A size difference alone counts as modified. Rows are compared by index, so moving a row also
    // counts, while Ordinal itself is never compared.
    if (loaded.Columns.size() != current.Columns.size())
        return true;
    for (int i = 0; i < current.Columns.size(); ++i) {
        const TableColumnRow &a = current.Columns[i];
        const TableColumnRow &b = loaded.Columns[i];
        if (a.PrimaryKey != b.PrimaryKey || a.Name != b.Name || a.DataType != b.DataType ||
            a.Length != b.Length || a.NotNull != b.NotNull || a.Default != b.Default ||
            a.Comment != b.Comment)
            return true;
    }
    return false;
}

QStringList MakeStorageClause(const TableStorage &s, const TableDdlOptions &opts)
{
    QStringList lines;
    if (!opts.StorageClauses)
        return lines;
    // The switch writes the partition part; the INSERT ONLY, PCTFREE, SEGMENT REUSE and lock lines
    // that follow are common to every kind.
    switch (s.Kind) {
    case skKeyRange: {
        // Each key-range row gives the quoted area in parentheses followed by its condition text
        // as typed, e.g. area A1 and "< 100" give (A1)< 100 with A1 quoted; the last comma is
        // removed.
        QString line = QStringLiteral(" IN (");
        for (const QStringList &row : s.KeyRanges) {
            if (!isBlank(row.value(0)))
                line += u'(' + QuoteName(row.value(0).trimmed()) + u')' + row.value(1) + u',';
        }
        if (line.endsWith(u','))
            line.chop(1);
        lines.append(line + QStringLiteral(" ) "));
        break;
    }
    case skBoundary: {
        QString line = QStringLiteral("PARTITIONED BY ") + quoteColumnList(s.PartitionColumn) +
                       QStringLiteral(" IN (");
        for (const QStringList &row : s.Partitions) {
            if (isBlank(row.value(0)))
                continue;
            const QString area =
                QStringLiteral(" (") + QuoteName(row.value(0).trimmed()) + QStringLiteral(") ");
            // A MAXVALUE row writes its area without a value and without a comma. The chop below
            // removes either the comma after the last value or the blank that ends that area.
            if (row.value(1).trimmed() != QLatin1StringView("MAXVALUE"))
                line += area + row.value(1) + QStringLiteral(" ,");
            else
                line += area;
        }
        line.chop(1);
        lines.append(line + u')');
        break;
    }
    case skHash: {
        // The hash function name is written unquoted, and the areas are joined with commas and no
        // blanks.
        QString line = s.FixHash ? QStringLiteral(" FIX") : QString();
        line += QStringLiteral(" HASH ") + s.HashFunction + QStringLiteral(" BY ") +
                quoteColumnList(s.PartitionColumn) + QStringLiteral(" IN (");
        QStringList areas;
        for (const QStringList &row : s.Partitions) {
            if (!isBlank(row.value(0)))
                areas.append(QuoteName(row.value(0).trimmed()));
        }
        lines.append(line + areas.join(u',') + u')');
        break;
    }
    case skMatrix:
    case skHashMatrix: {
        QStringList first;
        for (const QString &v : s.Matrix1Values) {
            if (!isBlank(v))
                first.append(u'(' + v + u')');
        }
        QString part2;
        QStringList second;
        for (const QString &v : s.Matrix2Values) {
            // For a hash matrix the second grid holds hash columns, which are quoted as names; for
            // a matrix it holds values written in parentheses.
            if (!isBlank(v))
                second.append(s.Kind == skMatrix ? u'(' + v + u')' : QuoteName(v.trimmed()));
        }
        // For a hash matrix Matrix2Column holds the hash function name, written unquoted after
        // HASH.
        if (s.Kind == skMatrix)
            part2 = QuoteName(s.Matrix2Column) + QStringLiteral(" (") + second.join(u',') +
                    QStringLiteral(") ");
        else
            part2 = (s.MatrixHashFix ? QStringLiteral("FIX ") : QString()) +
                    QStringLiteral("HASH ") + s.Matrix2Column + QStringLiteral(" BY ") +
                    second.join(u',');
        QStringList areas;
        for (const QString &a : s.MatrixRdAreas) {
            if (!isBlank(a))
                areas.append(QuoteName(a.trimmed()));
        }
        // One RD area per cell: every row of each dimension grid, the blank "rest of the
        // range" rows included.
        const int perRow = int(qMax<qsizetype>(1, s.Matrix2Values.size()));
        QString part3 = QStringLiteral(") IN ( ");
        int next = 0;
        for (int i = 0; i < s.Matrix1Values.size(); ++i) {
            QStringList cell;
            for (int j = 0; j < perRow && next < areas.size(); ++j)
                cell.append(areas[next++]);
            part3 += u'(' + cell.join(u',') + QStringLiteral("),");
        }
        if (part3.endsWith(u','))
            part3.chop(1);
        part3 += QStringLiteral(" ) ");
        // The matrix clause is four lines: the head, the first dimension, the second dimension and
        // the area list.
        lines.append(QStringLiteral(" PARTITIONED BY MULTIDIM( "));
        lines.append(u' ' + QuoteName(s.Matrix1Column) + QStringLiteral(" (") + first.join(u',') +
                     QStringLiteral("), "));
        lines.append(u' ' + part2);
        lines.append(u' ' + part3);
        break;
    }
    default:
        // The standard kind writes only its single RD area, and only when one is given.
        if (!isBlank(s.RdArea))
            lines.append(QStringLiteral(" IN ") + QuoteName(s.RdArea.trimmed()));
        break;
    }
    if (s.InsertOnly)
        lines.append(QStringLiteral(" INSERT ONLY"));
    // Example: free "20" and used "10" give " PCTFREE = 20"; free "30" and used "5" give " PCTFREE
    // = (,5)".
    const QString free =
        s.PctFree.trimmed() == QLatin1StringView("30") ? QString() : s.PctFree.trimmed();
    const QString used =
        s.PctUsed.trimmed() == QLatin1StringView("10") ? QString() : s.PctUsed.trimmed();
    if (!free.isEmpty() && !used.isEmpty())
        lines.append(QStringLiteral(" PCTFREE = (") + free + u',' + used + u')');
    else if (!free.isEmpty())
        lines.append(QStringLiteral(" PCTFREE = ") + free);
    else if (!used.isEmpty())
        lines.append(QStringLiteral(" PCTFREE = (,") + used + u')');
    if (s.SegmentReuse) {
        if (!isBlank(s.SegmentReuseSize))
            lines.append(QStringLiteral(" SEGMENT REUSE ") + s.SegmentReuseSize.trimmed());
        else
            lines.append(QStringLiteral(" SEGMENT REUSE"));
    }
    // luRow writes nothing.
    if (s.LockUnit == luNone)
        lines.append(QStringLiteral(" WITHOUT ROLLBACK"));
    else if (s.LockUnit == luPage)
        lines.append(QStringLiteral(" LOCK PAGE"));
    return lines;
}

std::optional<QString> CheckStorage(TableStorage &s)
{
    // Only the key-range, boundary and hash grids are edited; the matrix grids are checked but
    // left as they are.
    auto dropBlankAreas = [](QList<QStringList> &rows) {
        rows.removeIf([](const QStringList &row) { return isBlank(row.value(0)); });
    };
    switch (s.Kind) {
    case skKeyRange:
        dropBlankAreas(s.KeyRanges);
        if (s.KeyRanges.size() < 2)
            return QStringLiteral("分割用RDエリア名を２つ以上指定して下さい。");
        break;
    case skBoundary:
    case skHash:
        if (isBlank(s.PartitionColumn))
            return QStringLiteral("パーティション列名を指定して下さい。");
        dropBlankAreas(s.Partitions);
        if (s.Partitions.size() < 2)
            return QStringLiteral("RDエリアを２つ以上指定して下さい。");
        break;
    case skMatrix:
    case skHashMatrix: {
        const bool hash = s.Kind == skHashMatrix;
        if (isBlank(s.Matrix1Column))
            return QStringLiteral("第１次元分割列を指定して下さい。");
        if (isBlank(s.Matrix2Column))
            return hash ? QStringLiteral("ハッシュ関数を指定して下さい。")
                        : QStringLiteral("第２次元分割列を指定して下さい。");
        auto allBlank = [](const QStringList &values) {
            return std::all_of(values.begin(), values.end(), isBlank);
        };
        // Checks run in a fixed order and the first failure's message is returned.
        if (allBlank(s.Matrix1Values) || (!hash && allBlank(s.Matrix2Values)))
            return QStringLiteral("条件を指定して下さい。");
        if (hash && allBlank(s.Matrix2Values))
            return QStringLiteral("分割列を指定して下さい。");
        // Values are compared trimmed, and blank entries take part too, so two blank rows in one
        // grid fail as duplicates.
        for (const QStringList *values : {&s.Matrix1Values, &s.Matrix2Values}) {
            QStringList seen;
            for (const QString &v : *values) {
                if (seen.contains(v.trimmed()))
                    return QStringLiteral("条件が重複しています。\n別の条件を指定して下さい。");
                seen.append(v.trimmed());
            }
        }
        // Example: 3 first values and 2 second values need at least 6 areas. A blank entry
        // anywhere in the list fails, even past the needed count.
        const qsizetype cells = s.Matrix1Values.size() * qMax<qsizetype>(1, s.Matrix2Values.size());
        if (s.MatrixRdAreas.size() < cells ||
            std::any_of(s.MatrixRdAreas.begin(), s.MatrixRdAreas.end(), isBlank))
            return QStringLiteral("RDエリアを指定して下さい。");
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Rows with a blank name are skipped, both in the column list and in the comments.
QStringList MakeCreateDDL(const TableDefinition &loaded, const TableDefinition &current,
                          const TableDdlOptions &opts)
{
    QStringList lines;
    lines.append(
        (current.Fix ? QStringLiteral("CREATE FIX TABLE ") : QStringLiteral("CREATE TABLE ")) +
        opts.SchemaPrefix + QuoteName(current.Name));
    lines.append(QStringLiteral(" ("));
    QStringList keys;
    for (int i = 0; i < current.Columns.size(); ++i) {
        const TableColumnRow &c = current.Columns[i];
        if (isBlank(c.Name))
            continue;
        QString line = QStringLiteral("    ") + paddedName(c.Name) + c.DataType;
        if (!isBlank(c.Length))
            line += c.Length.contains(u'(') ? c.Length : u'(' + c.Length + u')';
        if (!isBlank(c.Default))
            line += QStringLiteral(" DEFAULT ") + c.Default;
        else if (ColumnDefaultModified(loaded, current, i))
            line += QStringLiteral(" DEFAULT NULL ");
        if (c.NotNull)
            line += QStringLiteral(" NOT NULL");
        lines.append(line + u',');
        // Key columns are collected in grid order into the single PRIMARY KEY line.
        if (c.PrimaryKey)
            keys.append(QuoteName(c.Name));
    }
    if (!keys.isEmpty()) {
        QString line = QStringLiteral("    PRIMARY KEY (") + keys.join(u',') + QStringLiteral(") ");
        // The primary key's RD area is written only when storage clauses are on.
        if (opts.StorageClauses && !isBlank(current.Storage.RdAreaPk))
            line += QStringLiteral("IN  (") + QuoteName(current.Storage.RdAreaPk.trimmed()) +
                    QStringLiteral(") ");
        lines.append(line);
    }
    // The constraint list always holds its three groups, so the list gets its comma here.
    if (!lines.last().endsWith(u','))
        lines.last() += u',';
    for (const TableNode &node : current.Constraints) {
        // Disabled constraint nodes are left out of the DDL.
        if (!node.Enabled)
            continue;
        lines.append(QStringLiteral("    CONSTRAINT ") + QuoteName(node.Name) + u' ' +
                     node.KindText + u' ' + node.Parameters + u',');
    }
    // lines always holds at least the two head lines, so this always runs. It removes the comma
    // from whichever line ends the list, or the comma added after " (" when there are no columns.
    if (lines.size() > 1) {
        lines.last().chop(1);
        lines.append(QStringLiteral(" )"));
    }
    lines.append(MakeStorageClause(current.Storage, opts));
    // The CREATE statement's separator comes after its storage lines, which carry no separators of
    // their own.
    lines.append(opts.Separator);
    const QString table = opts.SchemaPrefix + QuoteName(current.Name);
    if (!isBlank(current.Comment))
        addStatement(lines,
                     QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS ") +
                         QuoteStr(current.Comment),
                     opts.Separator);
    for (const TableColumnRow &c : current.Columns) {
        if (isBlank(c.Name) || isBlank(c.Comment))
            continue;
        addStatement(lines,
                     QStringLiteral("COMMENT ON COLUMN ") + table + u'.' + QuoteName(c.Name) +
                         QStringLiteral(" IS ") + QuoteStr(c.Comment),
                     opts.Separator);
    }
    // Texts with embedded line breaks become lines of their own.
    return lines.join(u'\n').split(u'\n');
}

// Rows are walked from last to first, so statements come out in reverse grid order. The rename of
// a row comes before its default change, which already uses the new name.
QStringList MakeAlterDDL(const TableDefinition &loaded, const TableDefinition &current,
                         const TableDdlOptions &opts)
{
    QStringList lines;
    // ALTER names the table through QualifiedTableName, while the comment statements use
    // opts.SchemaPrefix.
    const QString alter =
        QStringLiteral("ALTER TABLE ") + QualifiedTableName(current.Schema, current.Name);
    const QString table = opts.SchemaPrefix + QuoteName(current.Name);
    for (int i = int(current.Columns.size()) - 1; i >= 0; --i) {
        const TableColumnRow &c = current.Columns[i];
        const bool hasName = !isBlank(c.Name);
        // Ordinal above zero marks a column that came from the dictionary; other named rows are
        // added with ADD.
        if (c.Ordinal > 0) {
            if (hasName && ColumnNameModified(loaded, current, i))
                addStatement(lines,
                             alter + QStringLiteral(" RENAME COLUMN FROM ") +
                                 QuoteName(snapshotRow(loaded, i).Name) + QStringLiteral(" TO ") +
                                 QuoteName(c.Name),
                             opts.Separator);
            if (ColumnDefaultModified(loaded, current, i)) {
                const QString head = alter + QStringLiteral(" CHANGE ") + QuoteName(c.Name);
                // An emptied default gives DROP DEFAULT; any other change rewrites the default as
                // typed.
                addStatement(lines,
                             c.Default.isEmpty()
                                 ? head + QStringLiteral(" DROP DEFAULT ")
                                 : head + QStringLiteral(" SET DEFAULT ") + c.Default + u' ',
                             opts.Separator);
            }
        } else if (hasName) {
            QString add =
                alter + QStringLiteral(" ADD ") + paddedName(c.Name) + u' ' + c.DataType + u' ';
            // The length is always re-wrapped, so "(10)" and "10" both give "(10) ".
            if (!c.Length.isEmpty())
                add += u'(' + withoutParens(c.Length) + QStringLiteral(") ");
            if (c.NotNull)
                add += QStringLiteral("NOT NULL ");
            // An added column without a default gets an explicit DEFAULT NULL.
            add += c.Default.isEmpty() ? QStringLiteral("DEFAULT NULL ")
                                       : QStringLiteral("DEFAULT ") + c.Default + u' ';
            addStatement(lines, add, opts.Separator);
        }
        // An emptied comment is written as QuoteStr of the empty text rather than skipped.
        if (hasName && ColumnCommentModified(loaded, current, i))
            addStatement(lines,
                         QStringLiteral("COMMENT ON COLUMN ") + table + u'.' + QuoteName(c.Name) +
                             QStringLiteral(" IS ") + QuoteStr(c.Comment),
                         opts.Separator);
    }
    // Exact comparison, so a change in blanks alone also writes the table comment.
    if (current.Comment != loaded.Comment)
        addStatement(lines,
                     QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS ") +
                         QuoteStr(current.Comment),
                     opts.Separator);
    return lines;
}

QStringList MakeDropDDL(const QString &schema, const QString &name, const QString &separator)
{
    return {QStringLiteral("DROP TABLE ") + QualifiedTableName(schema, name), separator};
}

bool NeedsRecreate(const TableDefinition &loaded, const TableDefinition &current,
                   const RecreateFacts &facts)
{
    // Any of these facts forces a re-creation before the grid is looked at.
    if (facts.IsNew || facts.ScriptMode || facts.SourcePage || facts.StorageChanged)
        return true;
    if (!ColumnsModified(loaded, current))
        return false;
    // counted is the position of each row among dictionary rows. Example: ordinals 2,1 give 2 at
    // count 1, so moving a column forces re-creation.
    int counted = 0;
    const int rows = int(current.Columns.size());
    for (int i = 0; i < rows; ++i) {
        const TableColumnRow &c = current.Columns[i];
        const TableColumnRow &s = snapshotRow(loaded, i);
        if (c.Ordinal > 0) {
            ++counted;
            if (c.Ordinal != counted)
                return true;
            // The key flag is compared with the snapshot row at the same index before the name is
            // checked.
            if (c.PrimaryKey != s.PrimaryKey)
                return true;
            // A row whose name differs from the snapshot skips the type, length and NOT NULL
            // comparison.
            if (c.Name != s.Name)
                continue;
            if (c.DataType != s.DataType || c.Length != s.Length || c.NotNull != s.NotNull)
                return true;
        } else if (i != rows - 1) {
            return true;
        }
    }
    // Example: snapshot of 3 columns and rows with ordinals 1,2,0 give counted 2, so a column was
    // removed; ordinals 1,2,3,0 give 3 and allow ALTER with one ADD.
    return counted < loaded.Columns.size();
}

int NameByteLength(const QString &name)
{
    int bytes = 0;
    // Counts UTF-16 code units, so a character outside the basic plane counts as two units of two
    // bytes each, four in all.
    for (QChar c : name)
        bytes += (c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)) ? 1 : 2;
    return bytes;
}

QString BackupTableName(const QString &table, const QDateTime &now)
{
    QString head;
    int bytes = 0;
    // Example: 18 ASCII characters followed by a double-byte one reach 20 bytes, so the head keeps
    // the 18. The name is then at most 19 + 1 + 10 = 30 bytes.
    for (QChar c : table) {
        const int n = NameByteLength(QString(c));
        if (bytes + n > 19)
            break;
        head += c;
        bytes += n;
    }
    // "hh" has no AP marker, so the hour is written in 00–23 form.
    return head + u'_' + now.toString(QStringLiteral("MMddhhmmss"));
}

QString BackupColumnType(const DictionaryColumn &column)
{
    // BINARY takes its length from LobLength and the other types from DataLength; parentheses are
    // stripped so they can be written once.
    const QString type = column.DataType.trimmed();
    const QString length = withoutParens(
        (type == QLatin1StringView("BINARY") ? column.LobLength : column.DataLength).trimmed());
    // TIMESTAMP gets its fractional digits from ColumnLengthText, e.g. a data length of 9 gives
    // TIMESTAMP(4).
    if (type == QLatin1StringView("TIMESTAMP")) {
        const QString digits = ColumnLengthText(type, column.DataLength, column.LobLength);
        return digits.isEmpty() ? type : type + u'(' + digits + u')';
    }
    // Example: DECIMAL with length "10,2" gives DECIMAL(10,2); types outside these families are
    // written bare.
    if (!length.isEmpty() &&
        (type.contains(QLatin1StringView("CHAR")) || type.contains(QLatin1StringView("BINARY")) ||
         type == QLatin1StringView("DECIMAL")))
        return type + u'(' + length + u')';
    return type;
}

QString CopyTableCreateSQL(const QString &schema, const QString &target,
                           const std::vector<DictionaryColumn> &columns)
{
    QStringList parts;
    // Columns are written in the given order, each as name, type and either " " or " NOT NULL ",
    // joined by commas.
    for (const DictionaryColumn &c : columns)
        parts.append(QuoteName(c.Name) + u' ' + BackupColumnType(c) +
                     (c.Nullable ? QStringLiteral(" ") : QStringLiteral(" NOT NULL ")));
    return QStringLiteral("CREATE TABLE ") + QualifiedTableName(schema, target) + u'(' +
           parts.join(u',') + u')';
}

QString CopyTableInsertSQL(const QString &schema, const QString &source, const QString &target)
{
    // SELECT * pairs columns by position, so the copy table must list the source's columns in the
    // same order. LoadDictionaryColumns returns them in COLUMN_ID order.
    return QStringLiteral("INSERT INTO ") + QualifiedTableName(schema, target) +
           QStringLiteral(" ( SELECT * FROM ") + QualifiedTableName(schema, source) +
           QStringLiteral(" )");
}

QStringList MakeGrantDDL(const QString &schema, const QString &table,
                         const std::vector<TableGrantRow> &rows, const QString &separator)
{
    QStringList lines;
    for (const TableGrantRow &r : rows) {
        QStringList privileges;
        // Only a trimmed "Y" counts. Privileges are written in the fixed order SELECT, INSERT,
        // DELETE, UPDATE, and rows holding none give no statement.
        if (r.Select.trimmed() == QLatin1StringView("Y"))
            privileges.append(QStringLiteral("SELECT"));
        if (r.Insert.trimmed() == QLatin1StringView("Y"))
            privileges.append(QStringLiteral("INSERT"));
        if (r.Delete.trimmed() == QLatin1StringView("Y"))
            privileges.append(QStringLiteral("DELETE"));
        if (r.Update.trimmed() == QLatin1StringView("Y"))
            privileges.append(QStringLiteral("UPDATE"));
        if (privileges.isEmpty())
            continue;
        addStatement(lines,
                     QStringLiteral("GRANT ") + privileges.join(u',') + QStringLiteral(" ON ") +
                         QualifiedTableName(schema, table) + QStringLiteral(" TO ") +
                         QuoteGrantee(r.Grantee.trimmed()),
                     separator);
    }
    return lines;
}

QStringList MakeRowCopyDDL(const TableDefinition &current,
                           const std::vector<DictionaryColumn> &dictionary,
                           const QString &backupTable, const QString &separator)
{
    QStringList target, source;
    // Pairs by COLUMN_ID against Ordinal, so a renamed column is copied from its old name into its
    // new one. Rows that match no COLUMN_ID are left out of the column list, and the order follows
    // the dictionary.
    for (const DictionaryColumn &d : dictionary) {
        for (const TableColumnRow &c : current.Columns) {
            if (c.Ordinal == d.ColumnId && !isBlank(c.Name)) {
                target.append(QuoteName(c.Name));
                source.append(QuoteName(d.Name));
                break;
            }
        }
    }
    // With nothing paired, no INSERT is written at all.
    if (target.isEmpty())
        return {};
    return {QStringLiteral("INSERT INTO ") + QualifiedTableName(current.Schema, current.Name),
            QStringLiteral("  (") + target.join(QStringLiteral(", ")) + u')',
            QStringLiteral("  SELECT ") + source.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM ") + QualifiedTableName(current.Schema, backupTable),
            separator};
}
