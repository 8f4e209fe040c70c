#include "text_box.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

// Centred, as plain text always reads left to right.
constexpr int TextFlags = Qt::AlignCenter | Qt::TextForceLeftToRight;

} // namespace

TextBox::TextBox(QWidget *parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_nominalFont = font();
}

void TextBox::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    fitText();
    m_face = QPixmap();
    update();
    // A box that shows is announced by its showing; one already on screen
    // that changes its words is announced by its new name. A hidden one tells
    // its new name too, unannounced: screen readers that keep names they have
    // read would otherwise say a box's old words when it shows again.
    if (!text.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TextBox::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    m_face = QPixmap();
    // A font set from outside is the new nominal one; the box's own shrinking
    // is not.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_nominalFont = font();
        fitText();
    }
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_face = QPixmap();
    fitText();
}

void TextBox::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_face.isNull() || m_face.devicePixelRatio() != ratio) {
        m_face = QPixmap(size() * ratio);
        m_face.setDevicePixelRatio(ratio);
        m_face.fill(palette().color(backgroundRole()));
        QPainter painter(&m_face);
        // A painter on a picture starts with the application's font.
        painter.setFont(font());
        drawFrame(&painter);
        style()->drawItemText(&painter, contentsRect(), TextFlags, palette(), isEnabled(), m_text,
                              foregroundRole());
    }
    QPainter(this).drawPixmap(0, 0, m_face);
}

namespace {

// Whether the text's ink, centred the way the label lays it out by its
// advance, keeps the clearance from both sides of a room of the given width.
// Ink can reach beyond the advance on either side, as a serif does.
bool inkFits(const QFontMetricsF &metrics, const QString &text, qreal room)
{
    const qreal advance = metrics.horizontalAdvance(text);
    const QRectF ink = metrics.boundingRect(text);
    const qreal start = (room - advance) / 2;
    return start + ink.left() >= TextBox::InkClearancePx
        && start + ink.right() <= room - TextBox::InkClearancePx;
}

} // namespace

// The boxes are sized for the face the texts were designed in; where that
// face is missing, the one standing in for it can be wider, and a word would
// run over the frame. The size shrinks in small steps only as far as needed.
void TextBox::fitText()
{
    QFont fitted = m_nominalFont;
    const qreal room = contentsRect().width();
    if (!m_text.isEmpty() && room > 0) {
        while (fitted.pointSizeF() - ShrinkStepPoints >= SmallestPointSize
               && !inkFits(QFontMetricsF(fitted, this), m_text, room)) {
            fitted.setPointSizeF(fitted.pointSizeF() - ShrinkStepPoints);
        }
    }
    if (fitted.pointSizeF() == font().pointSizeF())
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}
