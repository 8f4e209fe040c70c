#pragma once

#include <QPushButton>

// A push button ("Prova Ancora") that, laid out larger than its size in the
// window, is drawn by the style at that size and scaled up whole, as on a
// scaled screen: its frame and focus frame grow with the board instead of
// staying one pixel wide. At its window size it is a plain push button.
class ScaledPushButton : public QPushButton
{
    Q_OBJECT

public:
    // `natural`: the button's size in pixels in the window.
    ScaledPushButton(const QString &text, QSize natural, QWidget *parent);

    // A ring of its own while focused, wider than the style's and growing
    // with the button, to be seen across a classroom.
    void SetBoldRing(bool bold);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintScaled();

    QSize m_natural;
    bool m_boldRing = false;
};
