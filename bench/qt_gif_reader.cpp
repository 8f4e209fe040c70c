// The game's built-in pictures decoded by Qt's own GIF reader, 32 bits a
// pixel, in place of the game's decoder: linked into trova-la-vilp-qt-gif,
// a copy of the game the benchmark weighs against the real one.

#include "built_in_picture.h"

#include <QImage>

QImage LoadBuiltInPicture(const QString &name)
{
    const QImage picture(QStringLiteral(":/pictures/") + name, "GIF");
    if (picture.isNull())
        qFatal("The built-in picture %s cannot be read", qPrintable(name));
    return picture;
}
