#include "speaker_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The colours of the game's pictures.
const QColor outline(0x2b, 0x1b, 0x12);
const QColor goldFace(0xff, 0xd5, 0x4d);
const QColor goldPressed(0xf5, 0xb8, 0x2e);
const QColor paleFace(0xe4, 0xdc, 0xcc);
const QColor speakerBlue(0x3e, 0x9b, 0xe0);
const QColor speakerGrey(0x9a, 0x94, 0x8a);
const QColor crossRed(0xe3, 0x2b, 0x3b);

} // namespace

SpeakerButton::SpeakerButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(true);
    // Reached by Tab, but a click leaves the keyboard where it was, on the
    // covers: the switch is for parents, not part of the hunt.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Voce"));
    setAccessibleDescription(QStringLiteral("Dice ad alta voce i numeri e le parole (tasto M)"));
    setToolTip(QStringLiteral("Voce (tasto M)"));
}

QSize SpeakerButton::sizeHint() const
{
    return {36, 36};
}

// Drawn on a 36 x 36 grid and scaled to the button, so it stays sharp at
// any screen scale.
void SpeakerButton::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QString drawnFor = QStringLiteral("%1 %2 %3 %4x%5 %6")
                                 .arg(isChecked()).arg(isDown()).arg(hasFocus())
                                 .arg(width()).arg(height()).arg(ratio);
    if (drawnFor != m_faceFor) {
        m_face = QPixmap(size() * ratio);
        m_face.setDevicePixelRatio(ratio);
        m_face.fill(Qt::transparent);
        QPainter painter(&m_face);
        draw(painter);
        m_faceFor = drawnFor;
    }
    QPainter(this).drawPixmap(0, 0, m_face);
}

void SpeakerButton::draw(QPainter &painter) const
{
    const bool on = isChecked();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate((width() - side) / 2, (height() - side) / 2);
    painter.scale(side / 36.0, side / 36.0);

    const auto pen = [](const QColor &colour, qreal width) {
        return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };

    // The badge; a thicker ring while it has the keyboard.
    const qreal ring = hasFocus() ? 3.0 : 2.0;
    painter.setPen(pen(outline, ring));
    QColor face = on ? goldFace : paleFace;
    if (isDown())
        face = on ? goldPressed : paleFace.darker(110);
    painter.setBrush(face);
    painter.drawEllipse(QRectF(1.5, 1.5, 33, 33));

    // The loudspeaker: a box and its cone.
    QPainterPath speaker;
    speaker.moveTo(8, 14.5);
    speaker.lineTo(12.5, 14.5);
    speaker.lineTo(18, 9.5);
    speaker.lineTo(18, 26.5);
    speaker.lineTo(12.5, 21.5);
    speaker.lineTo(8, 21.5);
    speaker.closeSubpath();
    painter.setPen(pen(outline, 1.8));
    painter.setBrush(on ? speakerBlue : speakerGrey);
    painter.drawPath(speaker);

    painter.setBrush(Qt::NoBrush);
    if (on) {
        // Two sound waves.
        painter.setPen(pen(outline, 2.2));
        painter.drawArc(QRectF(15, 13, 8, 10), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(14, 9, 14, 18), -50 * 16, 100 * 16);
        return;
    }
    // A red cross where the waves were, outlined so it reads on any face.
    const QLineF strokes[] = {{21.5, 14, 28.5, 22}, {28.5, 14, 21.5, 22}};
    painter.setPen(pen(outline, 5.0));
    painter.drawLines(strokes, 2);
    painter.setPen(pen(crossRed, 2.6));
    painter.drawLines(strokes, 2);
}
