/*
 * Below the early return, the style draws the button at its natural size and the painter's
 * transform stretches that to the widget's real size.
 */
#include "scaled_push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ScaledPushButton::ScaledPushButton(const QString &text, QSize natural, QWidget *parent)
    : QPushButton(text, parent)
    , m_natural(natural)
{
}

void ScaledPushButton::paintEvent(QPaintEvent *event)
{
    // An empty natural size would mean dividing by zero below.
    if (size() == m_natural || m_natural.isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    const qreal scale = qreal(width()) / m_natural.width();
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(), m_natural);
    // The font it was given grew with the board; the painter grows it here.
    QFont natural = font();
    // Laid out at 150 pixels for a natural 100, scale is 1.5: an 18 point font becomes 12 here.
    if (natural.pointSizeF() > 0)
        natural.setPointSizeF(natural.pointSizeF() / scale);
    option.fontMetrics = QFontMetrics(natural);

    QStylePainter painter(this);
    painter.scale(scale, qreal(height()) / m_natural.height());
    painter.setFont(natural);
    painter.drawControl(QStyle::CE_PushButton, option);
}
