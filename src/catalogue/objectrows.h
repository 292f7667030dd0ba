#pragma once

#include <QList>
#include <QString>
#include <QTreeWidget>

// What the object list window's files share about its rows.

enum ObjectRowRole {
    KindRole = Qt::UserRole + 1,
    kOldNameRole = Qt::UserRole + 2,
    SpecificRole = Qt::UserRole + 3, // a routine's SPECIFIC_NAME (one row per overload)
};

inline const QString kNotAvailable = QStringLiteral("この画面はまだ利用できません。");

// Selected rows in list order (the view gives them in the order they were selected).
inline QList<QTreeWidgetItem *> SelectedInListOrder(QTreeWidget *list)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            rows << list->topLevelItem(i);
    }
    return rows;
}
