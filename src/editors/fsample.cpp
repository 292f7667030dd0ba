/*
 * Shows the shipped sample file of a routine kind, read-only, in a tool window that stays on top.
 * ShowSample reads the file, places the window the first time it is shown, and raises it. Closing
 * hides the window and saves its placement, so the same object can be shown again.
 */
#include "editors/fsample.h"

#include "base/globals.h"
#include "components/lumemo.h"
#include "components/luplacement.h"
#include "components/lusub.h"
#include "editors/routineddl.h"
#include "platform/folders.h"
#include "platform/textfile.h"

#include <QCloseEvent>
#include <QCursor>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const TluPlacement kPlacement{.Key = QStringLiteral("GUI\\SAMPLE"),
                              .Size = {480, 360},
                              .Position = TluPlacement::Place::Written,
                              .State = true};

} // namespace

TfrmSample::TfrmSample(QWidget *owner, int kind)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("frmSample"));
    // Without delete-on-close, closing only hides the window, and the object survives for the next
    // ShowSample.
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
    // The stored placement is applied only on the first show; later shows keep the window where
    // the user left it.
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
    RestorePlacement(this, kPlacement);
    if (windowState() & Qt::WindowMaximized)
        return;
    // A minimized window comes back as normal; a normal one opens under the mouse, its caption
    // above it.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Puts the window's top-left corner at the mouse, raised by the height of a title bar.
    move(QCursor::pos() - QPoint(0, caption));
}

void TfrmSample::saveLayout()
{
    SavePlacement(this, kPlacement);
}

void TfrmSample::closeEvent(QCloseEvent *event)
{
    saveLayout();
    event->accept();
}
