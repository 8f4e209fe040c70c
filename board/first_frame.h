#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs `then` once, right after `window` has drawn its first frame and the
// window system has taken that frame, on the event loop of `context`; not
// at all if `context` is gone by then. Work that a pick needs soon but the
// first frame does not, such as the voice's connection or the pictures
// scaled for their places, waits for it: the window comes up sooner.
void AfterFirstFrame(QWidget *window, QObject *context, std::function<void()> then);
