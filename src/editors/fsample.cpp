#include "editors/fsample.h"

#include "base/globals.h"
#include "base/luregistry.h"
#include "components/lumemo.h"
#include "components/lusub.h"
#include "editors/routineddl.h"
#include "platform/folders.h"
#include "platform/textfile.h"

#include <QCloseEvent>
#include <QCursor>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kRegistryKey = QStringLiteral("GUI\\SAMPLE");

} // namespace

TfrmSample::TfrmSample(QWidget *owner, int kind)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("frmSample"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(RoutineKindWord(kind) + QStringLiteral(" - サンプル"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    txtSample = new TluMemo(this);
    txtSample->setReadOnly(true);
    layout->addWidget(txtSample);
}

TfrmSample::~TfrmSample() = default;

QString TfrmSample::SampleFilePath(int kind)
{
    const QString dir = platform::resolveEntry(CommonDataDir, QStringLiteral("sample"));
    return platform::resolveEntry(dir, RoutineSampleFile(kind));
}

bool TfrmSample::ShowSample()
{
    QString text;
    if (!platform::readTextFile(SampleFilePath(m_kind), text)) {
        ShowMsg(QStringLiteral("ファイルが見つかりません。"), mfOk | mfIconWarning);
        close();
        return false;
    }
    txtSample->setText(text);
    if (!m_placed) {
        restoreLayout();
        m_placed = true;
    }
    show();
    raise();
    return true;
}

void TfrmSample::restoreLayout()
{
    int state = 0;
    QRect frame(QPoint(), QSize(480, 360));
    if (Registry && Registry->OpenKey(kRegistryKey, false)) {
        state = Registry->ReadIntegerDef(QStringLiteral("WindowState"), 0);
        frame = QRect(Registry->ReadIntegerDef(QStringLiteral("Left"), 0),
                      Registry->ReadIntegerDef(QStringLiteral("Top"), 0),
                      Registry->ReadIntegerDef(QStringLiteral("Width"), frame.width()),
                      Registry->ReadIntegerDef(QStringLiteral("Height"), frame.height()));
        Registry->CloseKey();
    }
    resize(frame.size());
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // A minimized window comes back as normal; a normal one opens under the mouse, its caption
    // above it.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    move(QCursor::pos() - QPoint(0, caption));
}

void TfrmSample::saveLayout()
{
    if (!Registry || !Registry->OpenKey(kRegistryKey, true))
        return;
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    Registry->WriteInteger(QStringLiteral("WindowState"), state);
    if (state == 0) {
        Registry->WriteInteger(QStringLiteral("Left"), x());
        Registry->WriteInteger(QStringLiteral("Top"), y());
        Registry->WriteInteger(QStringLiteral("Width"), width());
        Registry->WriteInteger(QStringLiteral("Height"), height());
    }
    Registry->CloseKey();
}

void TfrmSample::closeEvent(QCloseEvent *event)
{
    saveLayout();
    event->accept();
}
