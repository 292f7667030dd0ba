#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// The column chooser of the storage page's partition column: a check list of the table's
// columns in table order.
class TfrmColumnChooser : public QDialog
{
    Q_OBJECT
public:
    TfrmColumnChooser(const QStringList &columns, const QStringList &chosen,
                      QWidget *parent = nullptr);

    // The checked columns in table order.
    QStringList Chosen() const;

    QListWidget *lstColumn = nullptr;
};
