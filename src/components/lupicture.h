#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QGraphicsScene;
class QWidget;

// Saving a drawing as a picture file: the path the user picks (a test replaces the picker),
// and the PNG of a scene or the SVG text written atomically.

// suggested: the file name proposed; svg: an SVG file rather than a PNG one. Returns the
// path, "" when cancelled.
using PictureFileChooser = std::function<QString(const QString &suggested, bool svg)>;
void SetPictureFileChooser(PictureFileChooser chooser);

// Asks where to save (in the documents folder at first), with ".png" or ".svg" added when
// the name has no such end.
QString PictureSavePath(QWidget *parent, const QString &baseName, bool svg);

// The part rect of the scene drawn at full size on white, saved as PNG atomically; false with
// the reason in *error.
bool WriteScenePng(QGraphicsScene &scene, const QRectF &rect, const QString &path,
                   QString *error = nullptr);
// The SVG text saved atomically (UTF-8).
bool WriteSvgText(const QString &svg, const QString &path, QString *error = nullptr);

// The message after a picture could not be written: the program's line, then the reason.
QString PictureWriteFailedText(const QString &reason);
