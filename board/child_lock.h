#pragma once

#include <QObject>

#include <array>

class QLabel;
class QWidget;
class Runtime;

// --child-lock: nothing a child presses by accident ends the game or leaves
// its screen. Esc and F11 do nothing, Ctrl+Q and the window manager's close
// (its close button, Alt+F4) do not close the window. An adult closes it by
// holding Ctrl+Shift+Q for ChordSeconds; while the chord is held a word on
// the board says the game is about to close.
//
// The lock never holds up the end of the desktop session: a close asked for
// while the session saves itself, or after it has asked to, goes through. It
// sets no signal handler, so SIGTERM ends the game at once, as before.
//
// An application-wide event filter, made before switch play's: the last
// filter installed sees each event first, and a switch's key (Esc may be
// one) must reach the switches.
class ChildLock final : public QObject
{
    Q_OBJECT

public:
    // How long the adult's chord is held before the game closes.
    static constexpr double ChordSeconds = 2;
    // How long a key's release waits for the press that would make it a
    // repeat of a held key (as in switch_input.h).
    static constexpr double ReleaseWaitSeconds = 0.05;
    static inline const QString ClosingWord = QStringLiteral("Il gioco si chiude...");

    ChildLock(QWidget *window, Runtime &runtime);
    ~ChildLock() override;

    // The word shown while the chord is held.
    QLabel *Notice() const { return m_notice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool chordKey(int key) const;
    void chordPressed();
    void chordLetGo();
    void close();
    void placeNotice();

    QWidget *m_window;
    Runtime &m_runtime;
    QLabel *m_notice;
    bool m_held = false;
    int m_hold = 0;       // counts the holds, so a finished one's call does nothing
    int m_release = 0;    // counts the releases waiting to be told
    quint64 m_releaseTimestamp = 0;
    bool m_releaseWaiting = false;
    bool m_due = false;   // held its time, but for a release not yet told
    bool m_open = false;  // the chord was held, or the session is ending
};
