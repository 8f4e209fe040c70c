#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Where the board's widgets lie on screen. Every widget keeps its rectangle
// in twips, 15 to a pixel at 96 dots per inch; this turns twips into pixels
// for the current scale, and lays the board again when the scale changes.
//
// In the window the scale is 1: the board is 519 x 387 pixels, as designed.
// Given more room, as in full screen, the whole board grows by one factor, as
// large as fits, and is centred: nothing moves relative to anything else.
// Fonts and frames grow with it.
class TwipsLayout
{
public:
    static constexpr int TwipsPerPixel = 15;
    // The board, in twips.
    static constexpr QSize BoardTwips{7785, 5805};

    // The board's size in pixels at scale 1: the window's.
    static QSize NaturalSize();
    // The largest uniform scale at which the board fits `room` pixels.
    static qreal FitScale(QSize room);

    qreal Scale() const { return m_scale; }
    QPoint Origin() const { return m_origin; } // pixels: the board's top left corner
    QRect BoardPixels() const;                  // the whole board on screen

    // Twips to pixels at the current scale. Left, top, width and height are
    // each rounded on their own, as the window has always done, so at scale 1
    // a widget lands where it always has.
    int Pixels(int twips) const;
    QRect Pixels(const QRect &twips) const;

    // Places a widget at a rectangle given in twips, and keeps it there
    // through every later change of scale.
    void Place(QWidget *widget, const QRect &twips);
    // Moves a placed widget to a place given in twips, keeping its size.
    void Move(QWidget *widget, int left, int top);
    // The rectangle a placed widget was given, in twips.
    QRect Twips(const QWidget *widget) const;
    // Gives a placed widget another font at scale 1, grown as the board is.
    void SetFont(QWidget *widget, const QFont &font);

    // Lays the board out anew for a window of `size` pixels: the largest
    // scale that fits, centred. Returns whether anything moved.
    bool FitTo(QSize size);

private:
    struct Placed
    {
        QWidget *widget;
        QRect twips;
        QFont font;    // the font at scale 1
        int lineWidth; // a frame's line width at scale 1, pixels
    };

    static QSize boardSize(qreal scale);
    QFont scaled(const QFont &font) const;
    Placed *find(const QWidget *widget);
    void clip(QWidget *widget) const;

    qreal m_scale = 1;
    QPoint m_origin;
    std::vector<Placed> m_placed;
};
