#include "switch_scan.h"

#include "board_window.h"
#include "cover_button.h"
#include "game_voice.h"
#include "joystick_buttons.h"
#include "runtime.h"
#include "spoken_words.h"
#include "switch_input.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPushButton>

namespace {

using Scanning = SwitchSettings::Scanning;

// The number of the cover `widget` is, or 0.
int coverNumber(const BoardWindow &window, const QWidget *widget)
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
        if (window.Cover(n) == widget)
            return n;
    }
    return 0;
}

int coversToPick(const BoardWindow &window)
{
    int count = 0;
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        count += BoardWindow::CanPress(window.Cover(n));
    return count;
}

} // namespace

SwitchScan::SwitchScan(BoardWindow &window, Runtime &runtime, GameVoice &voice, const SwitchSettings &settings)
    : QObject(&window)
    , m_window(window)
    , m_runtime(runtime)
    , m_voice(voice)
    , m_settings(settings)
{
    m_window.SetSwitchPlay(true);
    // Made after the window's own filters, so it hears the switch first and
    // a click never reaches what lies under it.
    m_input = new SwitchInput(&m_window, m_runtime, m_settings.keys, this);
    connect(m_input, &SwitchInput::down, this, &SwitchScan::switchDown);
    connect(m_input, &SwitchInput::up, this, &SwitchScan::switchUp);
    m_window.installEventFilter(this);
    connect(&m_window, &BoardWindow::focusPlaced, this, [this](QWidget *button) {
        if (m_active)
            start(button);
    });
    if (m_window.isActiveWindow())
        resume();
}

SwitchScan::~SwitchScan() = default;

void SwitchScan::HearJoysticks()
{
    auto *buttons = new JoystickButtons(m_settings.buttons, this);
    m_input->Hear(*buttons);
    buttons->Start();
}

bool SwitchScan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::WindowActivate)
            resume();
        else if (event->type() == QEvent::WindowDeactivate)
            pause();
    }
    return false;
}

void SwitchScan::switchDown(SwitchSettings::Switch which)
{
    // One switch at a time: another one pressed meanwhile is not heard.
    if (m_press.which)
        return;
    m_press = {m_press.number + 1, which, false, false, 0};
    const double now = m_runtime.ElapsedSeconds();
    if (now - m_lastActed < m_settings.ignoreRepeatSeconds) {
        m_press.ignored = true;
        return;
    }
    // A press begun while a pick is shown does nothing however long it
    // lasts (the child lets go and presses again), but for a find's "Prova
    // Ancora", which a press takes at once; a hold has nothing to step
    // through then. A stopped scan is woken by any press.
    const bool hold = m_settings.scanning == Scanning::Hold;
    const bool nothingToPress = hold ? !BoardWindow::CanPress(m_window.focusWidget()) : !m_window.ButtonToPress();
    if (nothingToPress && !m_stopped) {
        m_press.ignored = true;
        return;
    }
    const int number = m_press.number;
    if (hold) {
        if (m_settings.holdSeconds <= 0)
            return holdStep(number);
        return m_runtime.CallAt(now + m_settings.holdSeconds, this, [this, number] { holdStep(number); });
    }
    if (m_settings.holdSeconds <= 0)
        return pressCounts();
    // Nothing moves while the switch is held, so the press takes what the
    // child pressed it for.
    dropTimedStep();
    m_runtime.CallAt(now + m_settings.holdSeconds, this, [this, number] {
        if (m_press.number == number && pending())
            pressCounts();
    });
}

void SwitchScan::switchUp(SwitchSettings::Switch which)
{
    if (m_press.which != which)
        return;
    const Press done = m_press;
    m_press.which.reset();
    if (done.ignored)
        return;
    switch (m_settings.scanning) {
    case Scanning::Automatic:
        // Let go before it counted: the scan goes on, a whole step from now.
        if (!done.taken && !m_stopped && m_active)
            scheduleStep(m_settings.stepSeconds);
        break;
    case Scanning::Step:
        break;
    case Scanning::Hold:
        if (done.steps > 0)
            press();
        break;
    }
}

void SwitchScan::pressCounts()
{
    m_press.taken = true;
    if (m_settings.scanning == Scanning::Step && m_press.which == SwitchSettings::Switch1) {
        if (step())
            m_lastActed = m_runtime.ElapsedSeconds();
        return;
    }
    if (m_settings.scanning == Scanning::Automatic && m_stopped) {
        if (QWidget *cover = firstCover()) {
            m_lastActed = m_runtime.ElapsedSeconds();
            start(cover);
        }
        return;
    }
    press();
}

void SwitchScan::holdStep(int press)
{
    if (m_press.number != press || !m_press.which || m_press.ignored || !m_active)
        return;
    m_press.taken = true;
    // A number key may have picked meanwhile: this hold is over.
    if (!step()) {
        m_press.ignored = true;
        return;
    }
    ++m_press.steps;
    m_runtime.CallAt(m_runtime.ElapsedSeconds() + m_settings.stepSeconds, this, [this, press] { holdStep(press); });
}

// Presses what is in focus, or a find's "Prova Ancora".
void SwitchScan::press()
{
    QAbstractButton *button = m_window.ButtonToPress();
    if (!button)
        return;
    m_lastActed = m_runtime.ElapsedSeconds();
    dropTimedStep();
    // A pick is shown inside this call, its pauses and all, and the switch
    // is heard meanwhile.
    button->click();
}

// Moves the focus to the next cover that can be picked, round the end, or
// after a find to "Prova Ancora"; whether the focus stood where it could.
bool SwitchScan::step()
{
    QWidget *focus = m_window.focusWidget();
    if (!BoardWindow::CanPress(focus))
        return false;
    if (BoardWindow::CanPress(m_window.Command10())) {
        focusSayAndTime(m_window.Command10(), Rest::Step);
        return true;
    }
    const int from = coverNumber(m_window, focus);
    for (int i = 1; i <= BoardWindow::CoverCount; ++i) {
        CoverButton *next = m_window.Cover((from + i - 1) % BoardWindow::CoverCount + 1);
        if (BoardWindow::CanPress(next)) {
            focusSayAndTime(next, Rest::Step);
            return true;
        }
    }
    return false;
}

void SwitchScan::automaticStep()
{
    // While a pick is shown the scan waits for the board to place the focus.
    if (!BoardWindow::CanPress(m_window.focusWidget()))
        return;
    // Each round shows every cover that can be picked once.
    if (m_settings.scanLoops > 0 && m_shown >= m_settings.scanLoops * coversToPick(m_window))
        return stop();
    step();
}

QWidget *SwitchScan::firstCover() const
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
        if (BoardWindow::CanPress(m_window.Cover(n)))
            return m_window.Cover(n);
    }
    return nullptr;
}

// The scan starts on `button`: as the window comes to the front, as the
// board places the focus after a pick, or as a press wakes a stopped scan.
void SwitchScan::start(QWidget *button)
{
    m_stopped = false;
    m_shown = 0;
    focusSayAndTime(button, Rest::First);
}

void SwitchScan::resume()
{
    if (!m_window.isActiveWindow())
        return;
    m_active = true;
    QWidget *focus = m_window.focusWidget();
    // The first time, the window is active before Qt gives any button the
    // focus; a stopped scan has left none.
    start(focus ? focus : firstCover());
}

void SwitchScan::pause()
{
    m_active = false;
    dropTimedStep();
    // Its release would go to the window in front.
    m_press.which.reset();
    m_input->Forget();
}

// No press for the scan's rounds: it stops, and its ring goes with the focus.
void SwitchScan::stop()
{
    m_stopped = true;
    dropTimedStep();
    if (QWidget *focus = m_window.focusWidget())
        focus->clearFocus();
}

// The focus is on `button`, put there by the scan or the board: said, and
// in an automatic scan the next step a rest from now. On something that
// cannot be pressed a pick is being shown: the board places the focus next.
void SwitchScan::focusSayAndTime(QWidget *button, Rest rest)
{
    dropTimedStep();
    if (!BoardWindow::CanPress(button))
        return;
    if (button->hasFocus())
        button->update();
    else
        button->setFocus(Qt::OtherFocusReason);
    if (const int n = coverNumber(m_window, button)) {
        ++m_shown;
        m_voice.SayStep(QString::fromStdString(SpokenNumber(n)));
    } else if (button == m_window.Command10()) {
        m_voice.SayStep(m_window.Command10()->text().toLower());
    }
    if (m_settings.scanning == Scanning::Automatic && button != m_window.Command10())
        scheduleStep(rest == Rest::First ? m_settings.FirstStepSeconds() : m_settings.stepSeconds);
}

void SwitchScan::scheduleStep(double seconds)
{
    const int generation = ++m_stepGeneration;
    m_runtime.CallAt(m_runtime.ElapsedSeconds() + seconds, this, [this, generation] {
        if (generation == m_stepGeneration && m_active && !pending())
            automaticStep();
    });
}
