#pragma once

#include "switch_settings.h"

#include <QObject>

#include <array>

class JoystickButtons;
class QWidget;
class Runtime;

// The switches as the game hears them: a switch box's keys, clicks and
// taps anywhere on the window, and joystick buttons, each turned into one
// switch going down and coming up. A switch held by a key and a button at
// once comes up when both have. A key held down goes down once, however often it repeats. A
// key named a switch's is only that: the window never sees it, nor the
// button in focus. A click reaches nothing under it. Every other key works
// as before.
//
// A key's coming up is told a moment late (ReleaseWaitSeconds): on X11 a
// held key repeats as a release and a press of the same moment, which Qt
// marks as a repeat only if the press has reached it by the time it hands
// on the release. On a busy machine it may not have, and a child holding
// the switch would pick. A press of the same moment meanwhile shows the
// release was a repeat.
//
// A press marked as a repeat is a press all the same while its switch is
// up: on X11 Qt marks a key's presses as repeats until it sees the key come
// up, and that release may have gone to another window. Only a key that
// has repeated since before the window heard it go down, pressed while
// another window had the keyboard, presses nothing until it comes up.
//
// An application-wide event filter, so it must be made after the window's
// own: the last filter installed sees each event first.
class SwitchInput final : public QObject
{
    Q_OBJECT

public:
    // How long a key's release waits for the press that would make it a
    // repeat: far longer than the two take to arrive, far shorter than a
    // child's hand.
    static constexpr double ReleaseWaitSeconds = 0.05;

    SwitchInput(QWidget *window, Runtime &runtime, const std::array<int, 2> &keys, QObject *parent);
    ~SwitchInput() override;

    // Forgets the switches that are down: their coming up may never reach
    // this window, as when another window takes the keyboard.
    void Forget();

    // Hears the switches of joysticks' buttons too.
    void Hear(const JoystickButtons &buttons);

Q_SIGNALS:
    void down(SwitchSettings::Switch which);
    void up(SwitchSettings::Switch which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int switchOfKey(int key) const; // 0 or 1, or -1 for a key that is no switch's
    void changed(int which, bool down);       // by a key, a click or a tap
    void buttonChanged(int which, bool down); // by a joystick's button
    void move(std::array<bool, 2> &held, int which, bool down);
    bool isDown(int which) const { return m_down[std::size_t(which)] || m_buttonDown[std::size_t(which)]; }
    void keyReleased(int which, quint64 timestamp);
    void finishRelease(int which);

    QWidget *m_window;
    Runtime &m_runtime;
    std::array<int, 2> m_keys;
    std::array<bool, 2> m_down{}; // by a key, a click or a tap
    std::array<bool, 2> m_buttonDown{};
    // A switch key held down since before this window heard it go down:
    // its repeats press nothing until it comes up.
    std::array<bool, 2> m_heldUnheard{};

    // A switch key's release waiting to be told: its timestamp, and a count
    // so that only the latest wait is taken.
    struct Release
    {
        bool waiting = false;
        quint64 timestamp = 0;
        int number = 0;
    };
    std::array<Release, 2> m_releases{};
};
