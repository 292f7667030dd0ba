#pragma once

#include "editors/defwindow.h"

class SessionWindow;

// The trigger window: the stored CREATE TRIGGER text on the source page, compiled by dropping
// the trigger and running the edited text; a failed compile creates the old trigger again.
class TfrmTrigger : public TfrmDefinition
{
    Q_OBJECT
public:
    // owner: the object list window. An empty name makes a new trigger (table: the table it
    // is for, when known). tab 3 opens the cross-reference page, any other the source page.
    TfrmTrigger(QWidget *owner, const QString &schema, const QString &name,
                const QString &table = QString(), int tab = 0);
    ~TfrmTrigger() override;

    static QString CaptionFor(const QString &schema, const QString &name,
                              const QString &dataSource);

    bool LoadDefinition() override;
    void ChangedIsNew() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;

    // The stored text as loaded.
    QString Body() const { return m_body; }

private:
    void buildUi();
    void updateActions() override;
    void pageChanged(int index);

    QString m_table;
    QString m_body;
};

// Opens the trigger window from the object list and registers its script writer.
void InstallTriggerWindow();

// The trigger's script as script output, paste and full-text search write it.
QStringList WriteTriggerScript(SessionWindow *list, const QString &schema, const QString &name);

// Opens a new trigger window for schema.table (the table window's "新規作成(&N)").
void OpenNewTriggerWindow(SessionWindow *list, const QString &schema, const QString &table);
