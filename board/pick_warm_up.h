#pragma once

#include <QObject>
#include <QTimer>

class BoardWindow;

// Makes what a pick shows ready shortly after the board is shown, and again
// after it is laid out at another scale, not before: the window comes up
// sooner, and the next pick does not stall on work that every later pick is
// spared. That is scaling the big pictures for their places at the current
// size, and loading the faces of the hint, verdict and "Prova Ancora" texts.
// The delay lets the frame reach the screen first; a pick that comes sooner
// does the same work on the spot.
class PickWarmUp : public QObject
{
    Q_OBJECT

public:
    // How long after a frame at a new scale the pick is prepared.
    static constexpr int DelayMs = 250;

    explicit PickWarmUp(BoardWindow *window);

    // Prepares the pick once the delay has passed; calls in the meantime
    // count once.
    void Schedule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();

    BoardWindow *m_window;
    QTimer m_timer;
};
