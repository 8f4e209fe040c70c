#pragma once

#include <QColor>
#include <QPen>

// The pen of the bold focus ring the covers and "Prova Ancora" draw in
// switch play, `width` pixels wide: near black on any face.
inline QPen FocusRingPen(qreal width)
{
    return QPen(QColor(0x20, 0x20, 0x20), width);
}
