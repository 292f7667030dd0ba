#pragma once

#include "editors/defwindow.h"
#include "editors/routineddl.h"

#include <QPointer>

class QAction;
class SessionWindow;
class TfrmSample;

// The stored routine window: the source of a procedure or function, or a type rebuilt from
// the dictionary, edited as text and compiled by dropping the object and running the text;
// a failed compile creates the old object again. One overload of a function per window.
class TfrmSource : public TfrmDefinition
{
    Q_OBJECT
public:
    // owner: the object list window. kind: okProcedure, okFunction or okType. An empty name
    // makes a new routine; specific names the overload (empty: the only one of its name).
    TfrmSource(QWidget *owner, int kind, const QString &schema, const QString &name,
               const QString &specific = QString());
    ~TfrmSource() override;

    // "FUNCTION - 新規", "FUNCTION - SCOTT.F @ DSN"; an overloaded function's caption names
    // its parameter types after the name, so that each overload has a window of its own.
    static QString CaptionFor(int kind, const QString &schema, const QString &shownName,
                              const QString &dataSource);

    bool LoadDefinition() override;
    void ChangedIsNew() override;
    void Compile() override;
    void AfterCreate() override;
    void BeforeClose() override;

    RoutineId Identity() const { return m_id; }
    // An existing procedure or function: its schema box and name field as they stand.
    std::optional<AssistRoutine> CodeAssistRoutine() const override;

    QAction *actExec = nullptr;
    QAction *actSample = nullptr;
    QPointer<TfrmSample> frmSample;

private:
    void buildUi();
    void updateActions() override;
    void showCaption();
    QString dropSql();
    // The overload created by the last compile, among those that did not exist before it.
    QString findSpecific(const std::vector<RoutineOverload> &before);

    RoutineId m_id;
    QString m_signature; // the overload's parameter types, as DROP writes them
    bool m_overloaded = false;
};

// Opens the routine windows from the object list and registers their script writers.
void InstallSourceWindows();

// The script of a procedure, function or type as script output, paste and full-text search
// write it: the stored source of the overload (of every overload when specific is empty).
QStringList WriteRoutineScript(SessionWindow *list, int kind, const QString &schema,
                               const QString &name, const QString &specific);
