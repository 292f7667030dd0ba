#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The kind of editor button a field gets in the result grids.
enum class TluEditButton { None, Text, Date, DateTime };

// The editor button of a field by its driver SQL type code: character and long character types
// (wide ones too) a text button, date and timestamp types a date button; others none.
TluEditButton EditButtonOf(int sqlType);

// Item delegate of the result grids that gives cells an ellipsis button: drawn at the right of
// the current cell and inside its in-place editor, for cells whose kind (asked of kindOf with
// the view's index) is not None. A click on the button, or a double click on such a cell,
// emits ButtonClicked; the owner then opens the cell's dialog or picker.
class TluEditButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TluEditButtonDelegate(std::function<TluEditButton(const QModelIndex &)> kindOf,
                          QObject *parent = nullptr);

    // Where the button of a cell is, in the coordinates of the cell's rectangle.
    static QRect ButtonRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // An in-place editor that was not typed in commits nothing: a NULL stays NULL.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    void ButtonClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool hasButton(const QModelIndex &index) const;
    bool isCurrent(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void emitClicked(const QPersistentModelIndex &index);

    std::function<TluEditButton(const QModelIndex &)> m_kindOf;
    mutable QPersistentModelIndex m_shown; // the current cell as last drawn
    QPersistentModelIndex m_pressed;
};
