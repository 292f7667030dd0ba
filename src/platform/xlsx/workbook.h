#pragma once

#include "platform/luerror.h"
#include "platform/xlsx/cellref.h"
#include "platform/xlsx/cellvalue.h"

#include <QList>
#include <QString>

#include <memory>

// Our own layer for Office Open XML workbooks (.xlsx): new workbooks and form workbooks,
// sheet copies, block copies that keep styles, merged cells and row heights, values written
// as text or numbers (never formulas), and rows streamed to disk for large sheets.
namespace platform::xlsx {

// A failure of the spreadsheet layer; message() names the file and what is wrong with it.
// An application error, so the standard error box shows its message.
class XlsxError : public ELuError
{
public:
    using ELuError::ELuError;
};

// A cell format added to the workbook's styles; fields left at their defaults keep the
// workbook's default font and the general alignment.
struct CellStyle
{
    enum class HAlign { General, Left, Center, Right };
    enum class VAlign { Bottom, Center, Top };

    bool bold = false;
    double fontSize = 0; // points; 0 keeps the default size
    QString fontColor;   // "RRGGBB"; empty keeps the default
    QString fillColor;   // "RRGGBB" solid fill; empty for none
    bool thinBorder = false;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    int textRotation = 0; // degrees 0..180 as the format counts them; 255 stacks vertically
    bool wrapText = false;
    QString numberFormat; // empty for General, "@" for text
};

class Workbook;
struct SheetPart;
struct WorkbookData;

// A handle on one sheet of a workbook. It stays valid while the workbook lives and the sheet
// is not deleted; moving sheets around does not invalidate it. Rows and columns are 1-based.
class Worksheet
{
public:
    Worksheet() = default;
    bool isNull() const { return m_sheet == nullptr; }

    QString name() const;
    // Zero-based position among the workbook's sheets.
    int index() const;

    // Writes one value; an empty value clears the cell and keeps its format.
    void writeCell(int row, int column, const CellValue &value);
    // Writes rows[i][j] to (top + i, left + j) in one call; rows may differ in length.
    void writeRange(int top, int left, const QList<CellRow> &rows);

    // Copies the values, formats and merged cells of source so that its top-left cell lands
    // on (destTop, destLeft); relative references of formulas move with it.
    enum CopyOption { CopyRowHeights = 1, CopyColumnWidths = 2 };
    void copyRange(const CellRange &source, int destTop, int destLeft, int options = 0);
    // Copies rows firstRow..lastRow, columns 1 to 255, directly below themselves `times`
    // times (block k starts at firstRow + k * height), with row heights.
    void copyRowsBelow(int firstRow, int lastRow, int times);

    // Streams one row to disk: memory does not grow with the number of rows streamed. Rows
    // must come in ascending order; a streamed row and every row above it are final, so
    // writes to them afterwards fail. Cells of a row already in the sheet keep their format.
    void streamRow(int row, const CellRow &values, int firstColumn = 1);
    // The highest row streamed so far, 0 for none.
    int lastStreamedRow() const;

    void setColumnWidth(int column, double width);
    void setRowHeight(int row, double points);
    // Merges a range; merged ranges that overlap it are dissolved first.
    void mergeCells(const CellRange &range);
    // Gives every cell of the range the style (from Workbook::addStyle).
    void setStyle(const CellRange &range, int style);
    // Rows and columns printed on every page; a range with top 0 or left 0 leaves that part out.
    void setPrintTitles(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void setLandscape(bool landscape);
    // A manual page break below row.
    void addRowBreak(int row);

private:
    friend class Workbook;
    Worksheet(WorkbookData *book, SheetPart *sheet)
        : m_book(book)
        , m_sheet(sheet)
    {}
    SheetPart &part() const;

    WorkbookData *m_book = nullptr;
    SheetPart *m_sheet = nullptr;
};

// A workbook in memory, except for streamed rows, which wait in temporary files until save.
class Workbook
{
public:
    // A new workbook with one empty sheet.
    explicit Workbook(const QString &firstSheetName = QStringLiteral("Sheet1"));
    // Form workbooks larger than this many bytes on disk are refused before any is read.
    static constexpr qint64 MaxFormFileBytes = qint64(100) << 20;
    // What all the parts of one form may unpack to: they are held in memory while it is open,
    // so a small file that unpacks to gigabytes (a zip bomb) is refused.
    static constexpr qint64 MaxUnpackedBytes = qint64(256) << 20;

    // Opens a form workbook. Throws XlsxError for a missing, unreadable, damaged or too
    // large file and for the older binary format (".xls").
    static Workbook open(const QString &path);

    Workbook(Workbook &&other) noexcept;
    Workbook &operator=(Workbook &&other) noexcept;
    ~Workbook();

    int sheetCount() const;
    Worksheet sheet(int index) const;
    // Case-insensitive, as sheet names are unique regardless of case; null when absent.
    Worksheet sheet(const QString &name) const;
    QList<QString> sheetNames() const;

    // A new empty sheet in front of `before` (at the end when before is null).
    Worksheet addSheet(const QString &name, const Worksheet &before = {});
    // Copies source, with its formats, merged cells, print settings and drawings, in front
    // of `before` (at the end when before is null).
    Worksheet copySheet(const Worksheet &source, const Worksheet &before, const QString &name);
    void renameSheet(const Worksheet &sheet, const QString &name);
    // Deletes the sheet; the last sheet cannot be deleted.
    void deleteSheet(const Worksheet &sheet);

    // Makes the sheet the active one and selects the cell on it.
    void activate(const Worksheet &sheet, int row = 1, int column = 1);
    Worksheet activeSheet() const;

    // Adds a cell format and returns its number for Worksheet::setStyle.
    int addStyle(const CellStyle &style);

    // Saves under path, which must end in ".xlsx", through a temporary file renamed over the
    // target, so a failed save leaves an existing file as it was. A new file gets the mode
    // the umask gives new files; a replaced one keeps its mode.
    void save(const QString &path);

    // Why a name cannot be a sheet name, empty when it can (uniqueness not checked).
    static QString sheetNameProblem(const QString &name);

private:
    Workbook(std::unique_ptr<WorkbookData> data);
    std::unique_ptr<WorkbookData> d;
};

} // namespace platform::xlsx
