#pragma once

#include "components/luforms.h"

#include <QSize>
#include <QStringList>

class QToolBar;
class QToolButton;
class QTreeWidget;

class TluSQLConnection;

// What the session, lock and database information windows share: a tool bar with
// "最新(&R)" and "終了(&X)", the caption key word + " - " + the session, the window size kept
// under GUI\<key>, and the server listings run into stamped files of the temporary folder.
// One window of each kind per session.
class TfrmListingWindow : public TluForm
{
    Q_OBJECT
public:
    // defaultSize: the size before the user has left one in the settings.
    TfrmListingWindow(QWidget *owner, const QString &caption, const QString &settingsKey,
                      const QSize &defaultSize = QSize(640, 400));

    // "最新(&R)": reads the listings again.
    virtual void Refresh() = 0;
    void BeforeClose() override;

protected:
    void ObjectListChanged() override;
    QToolBar *toolBar() const { return m_bar; }
    QToolButton *addButton(const QString &name, const QString &text);
    // A report list with the columns, one row per item; not yet placed in a layout.
    QTreeWidget *newList(QWidget *parent, const QString &name, const QStringList &columns);
    // Runs command with arguments into "<command>_<subject>_<stamp>.txt" and returns its lines;
    // a failure shows the command failure message and returns false.
    bool runListing(const QString &command, const QString &subject, const QString &arguments,
                    QStringList &lines);
    // Runs a command without output; a failure shows the command failure message.
    bool runCommand(const QString &command, const QString &arguments);
    // Fills list with the columns and rows.
    static void fillList(QTreeWidget *list, const QStringList &columns,
                         const QList<QStringList> &rows);

private:
    const TluSQLConnection *connection() const;

    QString m_caption;
    QString m_settingsKey;
    QSize m_defaultSize;
    QToolBar *m_bar = nullptr;
};

// Shows the window of the class already open on the current session, or opens one made by
// create and fills it. Nothing without a session.
void OpenListingWindow(const QMetaObject &kind, TfrmListingWindow *(*create)(QWidget *session));

void SetListingAction(const QString &action, const QMetaObject &kind,
                      TfrmListingWindow *(*create)(QWidget *session));

// Makes the main window's action open the window of class T (a TfrmListingWindow) on the
// current session.
template <class T> void InstallListingWindow(const QString &action)
{
    SetListingAction(action, T::staticMetaObject, [](QWidget *session) -> TfrmListingWindow * {
        return TluForm::Create<T>(session);
    });
}
