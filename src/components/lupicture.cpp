/*
 * Picks and writes picture files. A replaceable chooser, or else a save dialog opened in
 * DocumentDir, yields a path that is made to end in .png or .svg. Scene renders are encoded to PNG
 * in memory and SVG text is encoded as UTF-8; both are then written through QSaveFile, so a failed
 * write leaves no partial file. Failures are reported through the optional error string.
 */
#include "components/lupicture.h"

#include "base/globals.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace {

PictureFileChooser &chooser()
{
    // Function-local static: it is empty until SetPictureFileChooser is called, and while empty
    // PictureSavePath falls back to the dialog.
    static PictureFileChooser c;
    return c;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // A short write also counts as failure; only commit replaces the target file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void SetPictureFileChooser(PictureFileChooser c)
{
    chooser() = std::move(c);
}

QString PictureSavePath(QWidget *parent, const QString &baseName, bool svg)
{
    const QString ext = svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    const QString suggested = baseName + ext;
    QString path;
    if (chooser())
        path = chooser()(suggested, svg);
    else
        path = QFileDialog::getSaveFileName(
            parent, QString(), QDir(DocumentDir).filePath(suggested),
            svg ? QStringLiteral("SVGファイル (*.svg)") : QStringLiteral("PNGファイル (*.png)"));
    // Missing extension is appended, case-insensitively: "chart.PNG" stays, "chart" becomes
    // "chart.png". An empty, cancelled path stays empty.
    if (!path.isEmpty() && !path.endsWith(ext, Qt::CaseInsensitive))
        path += ext;
    return path;
}

bool WriteScenePng(QGraphicsScene &scene, const QRectF &rect, const QString &path, QString *error)
{
    // A 0.4×300 rect rounds to 0×300, widened to 1×300 so the image stays valid.
    QImage image(rect.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), rect);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            if (error)
                *error = QStringLiteral("PNG");
            return false;
        }
    }
    return writeBytes(path, bytes, error);
}

bool WriteSvgText(const QString &svg, const QString &path, QString *error)
{
    return writeBytes(path, svg.toUtf8(), error);
}

QString PictureWriteFailedText(const QString &reason)
{
    return QStringLiteral("ファイルに出力できませんでした。\r\n\r\n") + reason;
}
