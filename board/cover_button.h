#pragma once

#include <QAbstractButton>

// One of the nine covers: a flat face in its own colour with a darker border
// and its digit, painted here rather than by the style, so it looks the same
// everywhere and costs no style sheet at start-up. Pressed it darkens; focused
// and disabled it keeps its colour, so a child still knows which one is which.
//
// The focus ring shows only while the keyboard is in use, which the window
// marks with Qt::WA_KeyboardFocusChange as Qt's own styles expect: a child
// playing with the mouse never sees a ring jump to a cover they did not touch.
class CoverButton : public QAbstractButton
{
    Q_OBJECT

public:
    CoverButton(int number, QColor face, QWidget *parent);

    QColor Face() const { return m_face; }
    // Whether the ring is drawn now: focused, with the keyboard in use or
    // the ring bold.
    bool ShowsFocusRing() const;

    // While held, a focused cover keeps the focus when it is disabled or
    // hidden, instead of Qt handing it on along the row.
    void HoldFocus(bool hold) { m_holdFocus = hold; }

    // A ring twice as wide, to be seen across a classroom.
    void SetBoldRing(bool bold);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QColor m_face;
    bool m_holdFocus = false;
    bool m_boldRing = false;
};
