#pragma once

#include "components/luforms.h"
#include "editors/commentcheck.h"

class QAction;
class QTableWidget;
class QToolButton;
class SessionWindow;

// "コメントチェック": every source line of the selected procedures and functions that holds a
// comment, the comments drawn green, with output to the clipboard and a workbook and a jump
// to the line in the source window. It keeps the objects it was opened for.
class TfrmComment : public TluForm
{
    Q_OBJECT
public:
    // owner: the object list window; objects: the rows selected there, in list order.
    TfrmComment(QWidget *owner, const QList<CommentObject> &objects);

    // Reads the sources again and lists their comment lines.
    void Reload() override;
    // "ソースを表示(&V)" and a double click: the source window of the current row's object,
    // moved to its line.
    void actSourceExecute();
    void actCopyExecute();
    void actExcelExecute();
    // The grid's texts, header row first.
    QList<QStringList> GridTexts() const;
    const QList<CommentRow> &Rows() const { return m_rows; }

    void AfterCreate() override;
    void BeforeClose() override;

    QTableWidget *grdComment = nullptr;
    QAction *actReload = nullptr;
    QToolButton *btnOutput = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actSource = nullptr;
    QAction *actExit = nullptr;

protected:

private:
    SessionWindow *list() const;

    QList<CommentObject> m_objects;
    QList<CommentRow> m_rows;
};

// Opens the comment check for the procedures and functions selected in the list.
void OpenCommentCheck(SessionWindow *list);
