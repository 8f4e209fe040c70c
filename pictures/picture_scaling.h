#pragma once

#include <QImage>

// Scales a picture smoothly to `target` pixels. An 8-bit indexed picture made
// smaller is averaged straight from its indices: each new pixel is the
// area-weighted mean of the pixels it covers, in premultiplied colour so the
// colour hidden behind transparent pixels never bleeds in. QImage::scaled
// would first expand the whole picture to 32 bits, four times its memory.
// Anything else goes to QImage::scaled.
QImage ScaleSmoothly(const QImage &picture, QSize target);
