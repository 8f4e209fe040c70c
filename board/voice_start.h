#pragma once

#include <functional>

class QAbstractButton;
class QWidget;
class ScreenReaderWatch;

// Starts the game's voice as soon as it is wanted, so that even a pick made
// at once is said: after the window's first frame, while the voice is
// switched on and the desktop is known to run no screen reader. Until then
// nothing is started, not even a connection to the speech service; should
// the voice be switched on later, or the screen reader go, it starts then.
// A pick said before that starts it on its own. While the voice keeps quiet
// for a screen reader, one line on standard error says so, and one more
// when it may speak again.
void StartVoiceWhenWanted(QWidget *window, QAbstractButton *voiceSwitch,
                          const ScreenReaderWatch &screenReader, std::function<void()> start);
