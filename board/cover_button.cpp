#include "cover_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal BorderWidth = 2;  // pixels
constexpr qreal RingWidth = 3;    // pixels, drawn inside the border
constexpr qreal CornerRadius = 6; // pixels

} // namespace

CoverButton::CoverButton(int number, QColor face, QWidget *parent)
    : QAbstractButton(parent)
    , m_face(face)
{
    setText(QString::number(number));
    setFocusPolicy(Qt::StrongFocus);
    // The face is painted whole, opaque but for its rounded corners.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool CoverButton::ShowsFocusRing() const
{
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Qt asks the widget losing its last chance at the focus to pass it on; a
// held cover says it has, and keeps it.
bool CoverButton::focusNextPrevChild(bool next)
{
    return m_holdFocus || QAbstractButton::focusNextPrevChild(next);
}

void CoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF outer = QRectF(rect()).adjusted(BorderWidth / 2, BorderWidth / 2,
                                                 -BorderWidth / 2, -BorderWidth / 2);
    painter.setPen(QPen(m_face.darker(150), BorderWidth));
    painter.setBrush(isDown() ? m_face.darker(115) : m_face);
    painter.drawRoundedRect(outer, CornerRadius, CornerRadius);

    if (ShowsFocusRing()) {
        const qreal inset = BorderWidth + RingWidth / 2;
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), RingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                CornerRadius - 1, CornerRadius - 1);
    }

    // A disabled cover keeps its face and greys only its digit.
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(0, 0, 0, 110));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
