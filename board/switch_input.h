#pragma once

#include "switch_settings.h"

#include <QObject>

#include <array>

class QWidget;

// The switches as the game hears them: a switch box's keys, and clicks and
// taps anywhere on the window, each turned into one switch going down and
// coming up. A key held down goes down once, however often it repeats. A
// key named a switch's is only that: the window never sees it, nor the
// button in focus. A click reaches nothing under it. Every other key works
// as before.
//
// An application-wide event filter, so it must be made after the window's
// own: the last filter installed sees each event first.
class SwitchInput final : public QObject
{
    Q_OBJECT

public:
    SwitchInput(QWidget *window, const std::array<int, 2> &keys, QObject *parent);
    ~SwitchInput() override;

    // Forgets the switches that are down: their coming up may never reach
    // this window, as when another window takes the keyboard.
    void Forget();

Q_SIGNALS:
    void down(SwitchSettings::Switch which);
    void up(SwitchSettings::Switch which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int switchOfKey(int key) const; // 0 or 1, or -1 for a key that is no switch's
    void changed(int which, bool down);

    QWidget *m_window;
    std::array<int, 2> m_keys;
    std::array<bool, 2> m_down{};
};
