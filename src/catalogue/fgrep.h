#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class SessionWindow;
struct SessionObject;

// What the full-text search looks through.
enum class GrepScope { Selected, Listed, Reloaded, All };

struct GrepRequest
{
    QString Text;
    GrepScope Scope = GrepScope::Listed;
    bool CaseSensitive = false;
};

// The full-text search dialog ("GREP"): the text, the objects to look through and the case.
class TfrmGrep : public QDialog
{
    Q_OBJECT
public:
    TfrmGrep(QWidget *owner, const QString &text, bool rowsSelected);
    GrepRequest Request() const;
    void accept() override;

    QLineEdit *txtFind = nullptr;
    QRadioButton *rdoSelected = nullptr;
    QRadioButton *rdoListed = nullptr;
    QRadioButton *rdoReloaded = nullptr;
    QRadioButton *rdoAll = nullptr;
    QCheckBox *chkCase = nullptr;
};

// What the search needs of the object list it looks through: its session, its rows, the
// move to the root node, and the filter that keeps the rows that match.
struct GrepList
{
    SessionWindow *Session = nullptr;
    QTreeWidget *Rows = nullptr;
    std::function<void()> SelectRoot;
    std::function<int(const QList<QTreeWidgetItem *> &candidates,
                      const std::function<bool(const SessionObject &)> &keep)>
        Filter;
};

// Keeps in the object list only the objects whose script contains the text. Objects of a
// kind that writes no script cannot be searched: they stay in the list, and the names of
// their kinds go to kindsNotSearched (each once, in list order). Escape stops, keeping the
// matches found so far. Returns the number of matches.
int GrepObjects(const GrepList &list, const GrepRequest &request,
                QStringList *kindsNotSearched = nullptr);

// The message at the end of a search: done, and which kinds were not searched.
QString GrepDoneText(const QStringList &kindsNotSearched);

// "全文検索": asks with the dialog (text: the list's search text), searches and says when it
// is done.
void RunGrep(QWidget *parent, const QString &text, const GrepList &list);
