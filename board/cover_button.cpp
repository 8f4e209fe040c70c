#include "cover_button.h"

#include "focus_ring.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// In pixels of a cover at the window's size, and grown with the cover when
// the board is shown larger.
constexpr qreal DesignSide = 49;
constexpr qreal BorderWidth = 2;
constexpr qreal RingWidth = 3; // drawn inside the border
constexpr qreal CornerRadius = 6;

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
    // A bold ring is for play with one switch, where the focus is the game:
    // it shows whatever Qt says of the keyboard, which some releases forget
    // when the window comes back in front.
    return hasFocus() && (m_boldRing || window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

// Qt asks the widget losing its last chance at the focus to pass it on; a
// held cover says it has, and keeps it.
bool CoverButton::focusNextPrevChild(bool next)
{
    return m_holdFocus || QAbstractButton::focusNextPrevChild(next);
}

void CoverButton::SetBoldRing(bool bold)
{
    m_boldRing = bold;
    update();
}

void CoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal scale = width() / DesignSide;
    const qreal border = BorderWidth * scale;
    const qreal corner = CornerRadius * scale;
    const QRectF outer = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(m_face.darker(150), border));
    painter.setBrush(isDown() ? m_face.darker(115) : m_face);
    painter.drawRoundedRect(outer, corner, corner);

    if (ShowsFocusRing()) {
        const qreal ring = RingWidth * (m_boldRing ? 2 : 1) * scale;
        const qreal inset = border + ring / 2;
        painter.setPen(FocusRingPen(ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                corner - scale, corner - scale);
    }

    // A disabled cover keeps its face and greys only its digit.
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(0, 0, 0, 110));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
