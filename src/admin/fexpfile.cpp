/*
 * Builds the dialog that creates a differential management file with pdfmkfs for one fixed
 * session. The database drop-down holds only that session's caption and is disabled. The three
 * area fields start from the ManagementFileSettings defaults and take only whole numbers. Execute
 * checks the fields, asks for confirmation, then runs the command under a wait cursor and reports
 * success.
 */
#include "admin/fexpfile.h"

#include "admin/backupcommands.h"
#include "admin/backupwindow.h"
#include "components/lusub.h"
#include "session/dhirdb.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAsk = QStringLiteral("差分グループを作成します。よろしいですか？");
const QString kDone = QStringLiteral("差分管理ファイル作成が完了しました。");
} // namespace

TfrmExpFile::TfrmExpFile(HiRDBSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("frmExpFile"));
    setWindowTitle(QStringLiteral("差分管理ファイル作成 - ") + session.Caption());
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    btnExec = new QPushButton(QStringLiteral("実行(&E)"), this);
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnExit = new QPushButton(QStringLiteral("終了(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    top->addWidget(btnExec);
    top->addWidget(btnExit);
    top->addWidget(new QLabel(QStringLiteral(" データベース "), this));
    cmbDBName = new QComboBox(this);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->addItem(session.Caption());
    cmbDBName->setEnabled(false);
    top->addWidget(cmbDBName, 1);
    layout->addLayout(top);

    const ManagementFileSettings defaults;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("差分管理ファイル名"), this));
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    nameRow->addWidget(txtFileName, 1);
    auto *btnFileName = new QPushButton(QStringLiteral("..."), this);
    btnFileName->setObjectName(QStringLiteral("btnFileName"));
    btnFileName->setFixedWidth(28);
    nameRow->addWidget(btnFileName);
    layout->addLayout(nameRow);

    auto *area = new QGroupBox(QStringLiteral("ファイル領域指定"), this);
    auto *form = new QFormLayout(area);
    const auto number = [area](const QString &name, const QString &value) {
        auto *e = new QLineEdit(value, area);
        e->setObjectName(name);
        // The validator limits typing to whole numbers from 0 to 999999999, but a field can still
        // be left blank, so Execute checks for blank fields itself.
        e->setValidator(new QIntValidator(0, 999999999, e));
        return e;
    };
    txtLength = number(QStringLiteral("txtLength"), defaults.AreaLength);
    txtMaxFiles = number(QStringLiteral("txtMaxFiles"), defaults.MaxFiles);
    txtExtensions = number(QStringLiteral("txtExtensions"), defaults.Extensions);
    form->addRow(QStringLiteral("HiRDBファイルシステム領域長"), txtLength);
    form->addRow(QStringLiteral("最大ファイル数"), txtMaxFiles);
    form->addRow(QStringLiteral("増分回数"), txtExtensions);
    layout->addWidget(area);

    connect(btnFileName, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an empty path, which leaves the field as it was.
        const QString path = QFileDialog::getSaveFileName(this, QString(), txtFileName->text(),
                                                          QStringLiteral("*.*"));
        if (!path.isEmpty())
            txtFileName->setText(path);
    });
    connect(btnExec, &QPushButton::clicked, this, [this] { RunGuarded([this] { Execute(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is fixed at its natural size, with a width of at least 460.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

bool TfrmExpFile::Execute()
{
    ManagementFileSettings s;
    s.FileName = txtFileName->text();
    s.AreaLength = txtLength->text();
    s.MaxFiles = txtMaxFiles->text();
    s.Extensions = txtExtensions->text();
    const QString error = ManagementFileInputError(s);
    if (!error.isEmpty()) {
        ShowMsg(error, mfOk | mfIconWarning);
        // Focus goes to the first blank field in page order, and to the extension count when none
        // is blank; for example, a blank txtLength with a filled file name focuses txtLength.
        QLineEdit *focus = s.FileName.trimmed().isEmpty()     ? txtFileName
                           : s.AreaLength.trimmed().isEmpty() ? txtLength
                           : s.MaxFiles.trimmed().isEmpty()   ? txtMaxFiles
                                                              : txtExtensions;
        focus->setFocus();
        return false;
    }
    // Built before the question, so the confirmation is asked only once the arguments exist.
    const QString arguments = ManagementFileArguments(s);
    if (ShowMsg(kAsk, mfYesNo | mfIconQuestion | mfDefButton2) != mrYes)
        return false;
    // RunAdminCommand reports failure by its result and its own message, so the cursor is restored
    // on both paths before the success message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool made =
        RunAdminCommand(m_session.dmHiRDB->Connection, QStringLiteral("pdfmkfs"), arguments);
    QApplication::restoreOverrideCursor();
    if (made)
        ShowMsg(kDone, mfOk | mfIconInformation);
    // The clicked handler ignores this result and the dialog stays open after success; only
    // "終了(&X)" closes it.
    return made;
}
