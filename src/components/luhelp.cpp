/*
 * Finds the help page that ships with the program and opens it in the system browser at a topic
 * anchor. A page found only among the program's resources is first written out as a file.
 * ShowHelpTopic builds the address through HelpTopicUrl and warns the user on any failure, and
 * AddHelpKey ties F1 in a dialog to ShowHelpTopic.
 */
#include "components/luhelp.h"

#include "components/lusub.h"
#include "platform/folders.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QShortcut>

namespace {
const QString kHelpFile = QStringLiteral("help/lumara.html");
const QString kCannotShow = QStringLiteral("ヘルプを表示できませんでした。");
} // namespace

QUrl HelpTopicUrl(const QString &topic)
{
    QString path = platform::shippedFile(kHelpFile);
    // A path starting with ':' is a Qt resource path, which only this process can read.
    if (path.startsWith(u':')) {
        QFile built(path);
        if (!built.open(QIODevice::ReadOnly))
            return {};
        const QString copy =
            QDir(platform::privateTempDir()).filePath(QStringLiteral("lumara-help.html"));
        // QSaveFile replaces the copy only on commit, so a failed write leaves no half-written
        // page behind.
        QSaveFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(built.readAll()) < 0 || !out.commit())
            return {};
        path = copy;
    }
    QUrl url = QUrl::fromLocalFile(path);
    // An empty topic opens the page at its top.
    if (!topic.isEmpty())
        url.setFragment(topic);
    return url;
}

bool ShowHelpTopic(const QString &topic)
{
    const QUrl url = HelpTopicUrl(topic);
    if (url.isEmpty() || !QDesktopServices::openUrl(url)) {
        ShowMsg(kCannotShow, mfOk | mfIconWarning);
        return false;
    }
    return true;
}

void AddHelpKey(QDialog *dialog, const QString &topic)
{
    auto *key = new QShortcut(QKeySequence::HelpContents, dialog);
    // The shortcut fires while any widget of the dialog's window has focus.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [topic] { ShowHelpTopic(topic); });
}
