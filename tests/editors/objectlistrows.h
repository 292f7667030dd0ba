#pragma once

#include "base/mainwindow.h"
#include "catalogue/fobject.h"

#include <QComboBox>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Lists the objects below the tree node at path (no search text) and selects those named.
inline void SelectListRows(TfrmObject *list, const QStringList &path, const QStringList &names)
{
    ASSERT_TRUE(list->SelectNode(path));
    list->cmbFind->setCurrentText(QString());
    list->ReloadList(false);
    list->lstObject->clearSelection();
    for (int i = 0; i < list->lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->lstObject->topLevelItem(i);
        row->setSelected(names.contains(row->text(0)));
    }
    ASSERT_EQ(list->lstObject->selectedItems().size(), names.size());
}

// The first open child window of class T, or null.
template <class T> T *FindChildWindow()
{
    for (QWidget *w : MainWindow()->ChildWindows())
        if (auto *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}
