#include "text_box.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>

TextBox::TextBox(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    m_nominalFont = font();
}

void TextBox::SetText(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    fitText();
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
    QLabel::changeEvent(event);
    // A font set from outside is the new nominal one; the box's own shrinking
    // is not.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_nominalFont = font();
        fitText();
    }
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitText();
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
    const qreal room = contentsRect().width() - 2 * margin();
    if (!text().isEmpty() && room > 0) {
        while (fitted.pointSizeF() - ShrinkStepPoints >= SmallestPointSize
               && !inkFits(QFontMetricsF(fitted, this), text(), room)) {
            fitted.setPointSizeF(fitted.pointSizeF() - ShrinkStepPoints);
        }
    }
    if (fitted.pointSizeF() == font().pointSizeF())
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}
