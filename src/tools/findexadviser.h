#pragma once

#include "components/luforms.h"
#include "tools/indexadvice.h"

class HiRDBSession;
class QLabel;
class QToolButton;
class QTreeWidget;
class TfrmIndex;
class TluMemo;

// "インデックスアドバイザ": one statement, typed or handed over by SQL catch, analysed against
// the dictionary of the window's session into index proposals that can be copied or opened
// in a new index window.
class TfrmIndexAdviser : public TluForm
{
    Q_OBJECT
public:
    explicit TfrmIndexAdviser(QWidget *owner);

    TluMemo *Editor() const { return txtSQL; }
    QTreeWidget *List() const { return lstAdvice; }
    QLabel *ResultLabel() const { return lblResult; }

    // A statement handed over; scans: the tables SQL catch saw read by a table scan (used only
    // while the text stays as handed over).
    void SetStatement(const QString &sql, const QStringList &scans = {});
    // "解析(&A)": the proposals for the editor's statement. A statement that cannot be taken
    // apart is reported and leaves the list empty.
    void Analyze();
    const QList<IndexProposal> &Proposals() const { return m_proposals; }
    // The selected proposal rows' statements to the clipboard, one per line.
    void CopyProposals();
    // "インデックス作成(&C)": the selected proposal in a new index window, its name and
    // columns filled in; returns the window (null when no proposal is selected).
    TfrmIndex *CreateIndex();

    void DBChange() override;
    void BeforeClose() override;

protected:
    void ObjectListChanged() override;

private:
    HiRDBSession *session() const;
    void updateActions();

    TluMemo *txtSQL = nullptr;
    QTreeWidget *lstAdvice = nullptr;
    QLabel *lblResult = nullptr;
    QToolButton *btnAnalyze = nullptr;
    QToolButton *btnCopy = nullptr;
    QToolButton *btnCreate = nullptr;
    QList<IndexProposal> m_proposals;
    QString m_handedSql;
    QStringList m_scans;
};

// Registers "ToolIndexAdviser" with the main window.
void InstallIndexAdviser();

// The adviser of the session's window (brought forward, or opened) with the statement, analysed.
TfrmIndexAdviser *OpenIndexAdviser(QWidget *session, const QString &sql,
                                   const QStringList &scans = {});
