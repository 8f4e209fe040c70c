/*
 * Draws the button plainly at its natural size; at any other, the style draws it at the natural
 * size and the painter stretches the result, so frame and text grow together. The bold ring goes
 * on top in the widget's own pixels.
 */
#include "scaled_push_button.h"

#include "focus_ring.h"

#include <QStyleOptionButton>
#include <QPainter>
#include <QStylePainter>

ScaledPushButton::ScaledPushButton(const QString &text, QSize natural, QWidget *parent)
    : QPushButton(text, parent)
    , m_natural(natural)
{
}

namespace {

// In pixels of the button at its window size.
constexpr qreal BoldRingWidth = 4;

} // namespace

void ScaledPushButton::SetBoldRing(bool bold)
{
    m_boldRing = bold;
    update();
}

void ScaledPushButton::paintEvent(QPaintEvent *event)
{
    // An empty natural size counts as natural, which keeps it out of the divisions below and in
    // paintScaled().
    const bool natural = size() == m_natural || m_natural.isEmpty();
    if (natural)
        QPushButton::paintEvent(event);
    else
        paintScaled();
    if (m_boldRing && hasFocus()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ring = BoldRingWidth * (natural ? 1 : qreal(width()) / m_natural.width());
        painter.setPen(FocusRingPen(ring));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so at scale 2 the 8 pixel ring moves in by 4 to stay
        // whole.
        painter.drawRoundedRect(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2),
                                ring, ring);
    }
}

void ScaledPushButton::paintScaled()
{
    const qreal scale = qreal(width()) / m_natural.width();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(), m_natural);
    // The font it was given grew with the board; the painter grows it here.
    QFont natural = font();
    // At scale 2 a 24 point font is set to 12 and painted as 24. A font sized in pixels reports -1
    // and is left alone.
    if (natural.pointSizeF() > 0)
        natural.setPointSizeF(natural.pointSizeF() / scale);
    option.fontMetrics = QFontMetrics(natural);

    QStylePainter painter(this);
    painter.scale(scale, qreal(height()) / m_natural.height());
    painter.setFont(natural);
    painter.drawControl(QStyle::CE_PushButton, option);
}
