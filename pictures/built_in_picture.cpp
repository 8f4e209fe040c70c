#include "built_in_picture.h"

#include "gif_picture.h"

#include <QFile>

// Alone in its file: the benchmark links a program whose pictures come from
// Qt's own GIF reader instead, by giving this function a body of its own.
QImage LoadBuiltInPicture(const QString &name)
{
    QFile file(QStringLiteral(":/pictures/") + name);
    const QImage picture = file.open(QIODevice::ReadOnly) ? DecodeGif(file.readAll()) : QImage();
    if (picture.isNull())
        qFatal("The built-in picture %s cannot be read", qPrintable(name));
    return picture;
}
