#pragma once

#include <QObject>

class BoardWindow;
class GameVoice;
class QWidget;
class Runtime;

// Play with one switch, for a child who can press a single button: the
// focus steps by itself from one cover that can be picked to the next, 1 to
// 9 and round again, and the switch presses what is in focus.
//
// The scan follows the focus, not the game. While a pick is shown the board
// holds the focus on the picked cover, which cannot be pressed, and the scan
// waits; once the board places the focus again (beside the pick, on the side
// the hint points to, or on "Prova Ancora" after a find) it goes on from
// there, with a whole step. On "Prova Ancora" it rests. It also waits while
// the window is not the active one, where the switch cannot reach it.
//
// Each step is said by the game's voice unless a screen reader listens,
// which says the focus move itself; the next step cuts it short.
//
// The switch is Space, Enter, or a click or tap anywhere on the board: each
// presses BoardWindow::ButtonToPress() once. A key held down acts once, and
// a press that comes within BounceSeconds of one that acted is taken for a
// trembling hand and ignored. Every other key works as before.
class SwitchScan final : public QObject
{
    Q_OBJECT

public:
    static constexpr double DefaultStepSeconds = 2;
    static constexpr double MinStepSeconds = 0.5;
    static constexpr double MaxStepSeconds = 10;
    static constexpr double BounceSeconds = 0.4;

    // Starts scanning `window` at once, or as soon as it is the active one.
    SwitchScan(BoardWindow &window, Runtime &runtime, GameVoice &voice,
               double stepSeconds = DefaultStepSeconds);
    ~SwitchScan() override;

    double StepSeconds() const { return m_stepSeconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resume();
    void pause();
    void show(QWidget *button);
    void step();
    void scheduleStep();
    void press();

    BoardWindow &m_window;
    Runtime &m_runtime;
    GameVoice &m_voice;
    const double m_stepSeconds;
    bool m_active = false;
    int m_steps = 0;                 // counts scheduled steps; only the latest is taken
    double m_lastPress = -1e9;       // seconds on the runtime's clock
};
