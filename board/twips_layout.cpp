/*
 * Turns the board's twips into widget geometry. Place records each widget with its rectangle, font
 * and line width at scale 1, and Move and SetFont edit that record before touching the widget.
 * FitTo picks a scale and an origin and lays every recorded widget out again. Pixels are worked
 * out from the stored values each time, never from earlier pixels, so rounding does not build up
 * over repeated resizes.
 */
#include "twips_layout.h"

#include <QFrame>
#include <QRegion>
#include <QWidget>

#include <algorithm>

QSize TwipsLayout::NaturalSize()
{
    return BoardTwips / TwipsPerPixel;
}

qreal TwipsLayout::FitScale(QSize room)
{
    const QSize natural = NaturalSize();
    // Exactly 1 for the window itself, whatever the floating point says.
    if (room == natural)
        return 1;
    // The tighter side decides: a room of 1920 x 1080 allows 3.70 across but 2.79 down, so the
    // scale is 2.79 and the board 1448 x 1080.
    return std::min(qreal(room.width()) / natural.width(), qreal(room.height()) / natural.height());
}

QSize TwipsLayout::boardSize(qreal scale)
{
    return {qRound(BoardTwips.width() * scale / TwipsPerPixel),
            qRound(BoardTwips.height() * scale / TwipsPerPixel)};
}

QRect TwipsLayout::BoardPixels() const
{
    return {m_origin, boardSize(m_scale)};
}

int TwipsLayout::Pixels(int twips) const
{
    // A bare length: the origin is left out here and added only to positions.
    return qRound(twips * m_scale / TwipsPerPixel);
}

QRect TwipsLayout::Pixels(const QRect &twips) const
{
    return {m_origin.x() + Pixels(twips.left()), m_origin.y() + Pixels(twips.top()),
            Pixels(twips.width()), Pixels(twips.height())};
}

void TwipsLayout::Place(QWidget *widget, const QRect &twips)
{
    // Placing a widget again changes only its rectangle. Its font may have grown by then, and
    // recording that as the font at scale 1 would make it grow twice.
    if (Placed *placed = find(widget)) {
        placed->twips = twips;
    } else {
        const auto *frame = qobject_cast<const QFrame *>(widget);
        // A line width of -1 marks a widget that is not a QFrame.
        m_placed.push_back({widget, twips, widget->font(), frame ? frame->lineWidth() : -1});
    }
    widget->setGeometry(Pixels(twips));
    clip(widget);
}

void TwipsLayout::Move(QWidget *widget, int left, int top)
{
    Placed *placed = find(widget);
    Q_ASSERT_X(placed, "TwipsLayout::Move", "the widget was never placed");
    placed->twips.moveTopLeft({left, top});
    widget->move(m_origin + QPoint(Pixels(left), Pixels(top)));
    clip(widget);
}

QRect TwipsLayout::Twips(const QWidget *widget) const
{
    for (const Placed &placed : m_placed) {
        if (placed.widget == widget)
            return placed.twips;
    }
    return {};
}

void TwipsLayout::SetFont(QWidget *widget, const QFont &font)
{
    Placed *placed = find(widget);
    Q_ASSERT_X(placed, "TwipsLayout::SetFont", "the widget was never placed");
    placed->font = font;
    widget->setFont(scaled(font));
}

QFont TwipsLayout::scaled(const QFont &font) const
{
    QFont grown = font;
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (grown.pointSizeF() > 0)
        grown.setPointSizeF(grown.pointSizeF() * m_scale);
    return grown;
}

bool TwipsLayout::FitTo(QSize size)
{
    const qreal scale = FitScale(size);
    const QSize board = boardSize(scale);
    const QPoint origin((size.width() - board.width()) / 2, (size.height() - board.height()) / 2);
    if (scale == m_scale && origin == m_origin)
        return false;
    m_scale = scale;
    m_origin = origin;
    for (const Placed &placed : m_placed) {
        placed.widget->setFont(scaled(placed.font));
        // Only a QFrame can have a width above 0 here, so the cast holds. A thin line stays at
        // least one pixel wide when the board shrinks.
        if (placed.lineWidth > 0)
            static_cast<QFrame *>(placed.widget)->setLineWidth(std::max(1, qRound(placed.lineWidth * scale)));
        placed.widget->setGeometry(Pixels(placed.twips));
        clip(placed.widget);
    }
    return true;
}

TwipsLayout::Placed *TwipsLayout::find(const QWidget *widget)
{
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [widget](const Placed &p) { return p.widget == widget; });
    // Points into the vector, so it holds only until Place adds another widget.
    return it == m_placed.end() ? nullptr : &*it;
}

// What reaches past the board's edge is cut off there, as the window's own
// edge cuts it off at scale 1: the searcher at the last cover must not stand
// in the margin of a full screen.
void TwipsLayout::clip(QWidget *widget) const
{
    // Reads the widget's real geometry, so it must run after each move or resize. A mask is in the
    // widget's own coordinates: at scale 1 with the origin at 0, a widget 40 wide at x 500 keeps
    // its first 19 columns.
    const QRect board = BoardPixels();
    const QRect geometry = widget->geometry();
    if (!board.contains(geometry))
        widget->setMask(QRegion(board.intersected(geometry).translated(-geometry.topLeft())));
    else if (!widget->mask().isEmpty())
        widget->clearMask();
}
