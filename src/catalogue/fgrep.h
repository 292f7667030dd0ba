#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TfrmObject;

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

// Keeps in the object list only the objects whose script contains the text. Objects of a
// kind that writes no script cannot be searched: they stay in the list, and the names of
// their kinds go to kindsNotSearched (each once, in list order). Escape stops, keeping the
// matches found so far. Returns the number of matches.
int GrepObjects(TfrmObject *list, const GrepRequest &request,
                QStringList *kindsNotSearched = nullptr);

// The message at the end of a search: done, and which kinds were not searched.
QString GrepDoneText(const QStringList &kindsNotSearched);

// "全文検索": asks with the dialog, searches and says when it is done.
void RunGrep(TfrmObject *list);
