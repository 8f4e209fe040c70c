#include "switch_scan.h"

#include "board_window.h"
#include "cover_button.h"
#include "game_voice.h"
#include "runtime.h"
#include "spoken_words.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The number of the cover `widget` is, or 0.
int coverNumber(const BoardWindow &window, const QWidget *widget)
{
    for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
        if (window.Cover(n) == widget)
            return n;
    }
    return 0;
}

// Whether `key` is one of the switch's keys.
bool isSwitchKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

SwitchScan::SwitchScan(BoardWindow &window, Runtime &runtime, GameVoice &voice, double stepSeconds)
    : QObject(&window)
    , m_window(window)
    , m_runtime(runtime)
    , m_voice(voice)
    , m_stepSeconds(stepSeconds)
{
    m_window.SetOneSwitch(true);
    // Installed after the window's own filters, so this one sees the
    // switch first and a click never reaches what lies under it.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_window, &BoardWindow::focusPlaced, this, [this](QWidget *button) {
        if (m_active)
            show(button);
    });
    if (m_window.isActiveWindow())
        resume();
}

SwitchScan::~SwitchScan()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool SwitchScan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::WindowActivate)
            resume();
        else if (event->type() == QEvent::WindowDeactivate)
            pause();
    }
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_window)
        return false;

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!plain || !isSwitchKey(key->key()))
            return false;
        if (!key->isAutoRepeat())
            press();
        return true;
    }
    case QEvent::KeyRelease: {
        // The press was taken here: the button must not see its release either.
        return isSwitchKey(static_cast<QKeyEvent *>(event)->key());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        press();
        return true;
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

void SwitchScan::press()
{
    const double now = m_runtime.ElapsedSeconds();
    if (now - m_lastPress < BounceSeconds)
        return;
    QAbstractButton *button = m_window.ButtonToPress();
    if (!button)
        return;
    m_lastPress = now;
    // A pick is shown inside this call, its pauses and all.
    button->click();
}

void SwitchScan::resume()
{
    if (!m_window.isActiveWindow())
        return;
    m_active = true;
    QWidget *focus = m_window.focusWidget();
    // The first time, the window is active before Qt gives any button the
    // focus: the scan starts on the first cover that can be picked.
    for (int n = 1; !focus && n <= BoardWindow::CoverCount; ++n) {
        if (BoardWindow::CanPress(m_window.Cover(n)))
            focus = m_window.Cover(n);
    }
    show(focus);
}

void SwitchScan::pause()
{
    m_active = false;
    ++m_steps;
}

// The focus is on `button`, put there by the scan or the board: said, and
// the next step a whole step from now. On something that cannot be
// pressed, a pick is being shown: wait for the board to place the focus.
void SwitchScan::show(QWidget *button)
{
    ++m_steps;
    if (!BoardWindow::CanPress(button))
        return;
    if (button->hasFocus())
        button->update();
    else
        button->setFocus(Qt::OtherFocusReason);
    if (const int n = coverNumber(m_window, button))
        m_voice.SayStep(QString::fromStdString(SpokenNumber(n)));
    else if (button == m_window.Command10())
        m_voice.SayStep(m_window.Command10()->text().toLower());
    if (button != m_window.Command10())
        scheduleStep();
}

void SwitchScan::scheduleStep()
{
    const int steps = m_steps;
    m_runtime.CallAt(m_runtime.ElapsedSeconds() + m_stepSeconds, this, [this, steps] {
        if (steps == m_steps && m_active)
            step();
    });
}

void SwitchScan::step()
{
    QWidget *focus = m_window.focusWidget();
    if (!BoardWindow::CanPress(focus))
        return;
    // After a find there is nothing to pick: the scan comes to rest on
    // "Prova Ancora".
    if (BoardWindow::CanPress(m_window.Command10()))
        return show(m_window.Command10());
    const int from = coverNumber(m_window, focus);
    for (int i = 1; i <= BoardWindow::CoverCount; ++i) {
        CoverButton *next = m_window.Cover((from + i - 1) % BoardWindow::CoverCount + 1);
        if (BoardWindow::CanPress(next))
            return show(next);
    }
}
