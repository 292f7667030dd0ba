#pragma once

#include "base/workspace.h"

#include <QListWidget>

class QMenu;

// The work-space list: the favourite objects of the open sessions.
class TluWorkSpaceView : public QListWidget
{
    Q_OBJECT
public:
    explicit TluWorkSpaceView(QWidget *parent = nullptr);

    // Reads the stored entries and lists those of the open sessions, by title.
    void Rebuild(const QStringList &openConnects);
    // Adds entries not yet stored, saves, and lists again.
    int Add(const QList<TluWorkSpace> &entries, const QStringList &openConnects);
    // The entry behind a list row.
    TluWorkSpace Entry(int row) const;
    // 0 icons, 1 report (one row per entry).
    void SetViewStyle(int style);
    int ViewStyle() const { return m_style; }
    // Gives a row a new title; the same title writes nothing. Returns whether it was stored.
    bool Rename(int row, const QString &title);
    // Removes the entry of a row from the store.
    void Remove(int row);

signals:
    // Open an entry's object on a tab (0 definition, 1 source, 2 data); rowCount limits data.
    void openRequested(const TluWorkSpace &entry, int tab, int rowCount);
    void execRequested(const TluWorkSpace &entry);
    // "表示位置(&A)": 1 top, 2 bottom, 3 left, 4 right.
    void alignRequested(int align);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Object-list rows dropped here are added as by "ワークスペースに追加(&W)".
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int storedIndex(int row) const;
    void save();
    void openCurrent(int tab);
    void openCurrentWithCount();

    QList<TluWorkSpace> m_entries; // as stored, in position order
    QStringList m_openConnects;
    int m_style = 0;
    bool m_filling = false;
};
