#include "platform/xlsx/shippedforms.h"

#include "platform/folders.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The forms are linked in from a static library: their resource must be registered by hand.
static void initShippedFormResources()
{
    Q_INIT_RESOURCE(xlsxforms);
}

namespace platform {

bool installShippedForms(const QString &commonDataDir, QString *error)
{
    initShippedFormResources();
    // The example report definitions come with their forms, so the report menu is useful on
    // a new installation.
    static const char *forms[] = {"lumatrix.xlsx",          "tabledef.xlsx",
                                  "viewdef.xlsx",           "objlist.xlsx",
                                  "テーブル定義書.def",     "ビュー定義書.def",
                                  "オブジェクト一覧.def"};
    const QString dir =
        withTrailingSeparator(resolveEntry(commonDataDir, QStringLiteral("xlsdef")));
    if (!ensureDir(dir)) {
        if (error)
            *error = QStringLiteral("フォルダー %1 を作成できません。")
                         .arg(QDir::toNativeSeparators(dir));
        return false;
    }
    for (const char *name : forms) {
        const QString target = resolveEntry(dir, QString::fromUtf8(name));
        if (QFileInfo::exists(target))
            continue;
        QFile resource(shippedFile(QStringLiteral("xlsdef/") + QString::fromUtf8(name)));
        if (!resource.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("プログラムに添付のフォーム %1 がありません。")
                             .arg(QString::fromUtf8(name));
            return false;
        }
        QString reason;
        if (!writeFileAtomic(target, resource.readAll(), &reason)) {
            if (error)
                *error = QStringLiteral("%1 を書き込めません。(%2)")
                             .arg(QDir::toNativeSeparators(target), reason);
            return false;
        }
    }
    return true;
}

} // namespace platform
