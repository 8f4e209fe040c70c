#pragma once

#include "screen_reader_watch.h"

#include <QObject>
#include <QString>

class QAbstractButton;
class Voice;

// When the game speaks, decided in one place. The voice says the number and
// the word of each pick as it shows, for children who cannot read yet, and
// nothing else:
// - only while it is switched on: by the speaker button, the M key, or at
//   start (--no-voice starts it off). Switched off, it falls silent at once;
// - never while a screen reader listens, as the desktop says it: the screen
//   reader reads every word itself, and two voices would drown each other.
//   Until the desktop has answered, a few milliseconds after start, a pick
//   is said.
// It starts connecting to the speech service once the window has drawn its
// first frame, while it is switched on and the desktop is known to run no
// screen reader, so even a pick made at once is said; until then nothing
// is started. One line on standard error says when it keeps quiet for a
// screen reader, and one when it may speak again: the desktop's switch can
// outlive its screen reader.
class GameVoice final : public QObject
{
    Q_OBJECT

public:
    explicit GameVoice(Voice &voice, bool on = true, QObject *parent = nullptr);

    bool IsOn() const { return m_on; }
    // The switch. Off, the voice stops mid-word: a parent who switches it
    // off wants quiet now.
    void SetOn(bool on);

    // Shows the switch on a checkable button, which switches it in turn.
    void ShowOn(QAbstractButton *voiceSwitch);
    // Follows what the desktop says of its screen reader, from now on.
    void Follow(const ScreenReaderWatch &screenReader);
    // What the desktop says of its screen reader now.
    void SetScreenReader(ScreenReaderWatch::Status status);
    // The window has drawn its first frame.
    void WindowShown();

    // What a pick's result says aloud, said unless the voice must keep quiet.
    void SayPick(const QString &words);
    // Where a scan's focus has come, said the same way but in passing:
    // after a pick's words, never over them, and cut short by the next
    // words. A screen reader says a focus move itself, so a step taken
    // before the desktop has said whether one listens is kept, and said
    // only once it is known that none does.
    void SayStep(const QString &words);

Q_SIGNALS:
    void switched(bool on);

private:
    bool screenReaderListens() const { return m_screenReader == ScreenReaderWatch::Status::Listening; }
    void startIfWanted();
    void tellWhyQuiet();

    Voice &m_voice;
    bool m_on;
    bool m_shown = false;
    ScreenReaderWatch::Status m_screenReader = ScreenReaderWatch::Status::Unknown;
    bool m_toldQuiet = false;
    QString m_heldStep; // a step said before the desktop answered
};
