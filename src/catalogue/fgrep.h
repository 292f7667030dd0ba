#pragma once

#include <QDialog>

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

// Keeps in the object list only the objects whose script contains the text; objects whose
// kind writes no script do not match. Escape stops, keeping the matches found so far.
// Returns the number of matches.
int GrepObjects(TfrmObject *list, const GrepRequest &request);

// "全文検索": asks with the dialog, searches and says when it is done.
void RunGrep(TfrmObject *list);
