#pragma once

#include "image_box.h"

#include <QObject>
#include <QTimer>

#include <vector>

// Makes what a pick shows ready shortly after the board is shown, and again
// after it is laid out at another scale, not before: the window comes up
// sooner, and the next pick does not stall on work that every later pick is
// spared. That is scaling the big pictures for the places they are shown in
// at the current size, and loading the faces of the texts a pick shows.
// The delay lets the frame reach the screen first; a pick that comes sooner
// does the same work on the spot.
class PickWarmUp : public QObject
{
    Q_OBJECT

public:
    // How long after a frame at a new scale the pick is prepared.
    static constexpr int DelayMs = 250;

    // Prepares each store's picture at the size of the image it feeds, and
    // the font of each text, first once `window` has drawn its first frame.
    PickWarmUp(QWidget *window, std::vector<PictureFeed> pictures, std::vector<const QWidget *> texts);

    // Prepares the pick once the delay has passed; calls in the meantime
    // count once.
    void Schedule();

private:
    void prepare();

    QWidget *m_window;
    std::vector<PictureFeed> m_pictures;
    std::vector<const QWidget *> m_texts;
    QTimer m_timer;
};
