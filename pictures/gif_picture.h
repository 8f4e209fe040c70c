#pragma once

#include <QByteArray>
#include <QImage>

// Decodes the first image of a GIF into an 8-bit indexed QImage whose
// transparent colour has alpha 0. Qt's own GIF reader gives 32 bits a pixel;
// indexed, the five built-in pictures take a quarter of the memory. Returns a
// null image for data it cannot read, and for the forms the built-in pictures
// never take: an interlaced image, or one that does not fill its canvas.
QImage DecodeGif(const QByteArray &data);
