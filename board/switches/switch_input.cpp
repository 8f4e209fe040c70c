#include "switch_input.h"

#include "joystick_buttons.h"
#include "plain_key.h"
#include "runtime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

SwitchInput::SwitchInput(QWidget *window, Runtime &runtime, const std::array<int, 2> &keys, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_runtime(runtime)
    , m_keys(keys)
{
    QCoreApplication::instance()->installEventFilter(this);
}

SwitchInput::~SwitchInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void SwitchInput::Hear(const JoystickButtons &buttons)
{
    connect(&buttons, &JoystickButtons::down, this, [this](int which) { buttonChanged(which, true); });
    connect(&buttons, &JoystickButtons::up, this, [this](int which) { buttonChanged(which, false); });
}

void SwitchInput::Forget()
{
    m_down = {};
    m_buttonDown = {};
    m_heldUnheard = {};
    for (Release &release : m_releases)
        release.waiting = false;
}

int SwitchInput::switchOfKey(int key) const
{
    key = SwitchSettings::SwitchKey(key);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != Qt::Key_unknown && m_keys[i] == key)
            return int(i);
    }
    return -1;
}

void SwitchInput::changed(int which, bool down)
{
    move(m_down, which, down);
}

void SwitchInput::buttonChanged(int which, bool down)
{
    move(m_buttonDown, which, down);
}

// Tells of a switch going down or coming up, once: a switch box may send
// a press again while its key is down, and a key and a button may hold
// one switch together.
void SwitchInput::move(std::array<bool, 2> &held, int which, bool down)
{
    // A release still waiting is told first, so the switch comes up before
    // it goes down again.
    if (down)
        finishRelease(which);
    const auto w = std::size_t(which);
    if (held[w] == down)
        return;
    const bool wasDown = isDown(which);
    held[w] = down;
    if (isDown(which) == wasDown)
        return;
    if (down)
        Q_EMIT this->down(SwitchSettings::Switch(which));
    else
        Q_EMIT up(SwitchSettings::Switch(which));
}

void SwitchInput::keyReleased(int which, quint64 timestamp)
{
    Release &release = m_releases[std::size_t(which)];
    release = {true, timestamp, release.number + 1};
    const int number = release.number;
    m_runtime.CallAt(m_runtime.ElapsedSeconds() + ReleaseWaitSeconds, this, [this, which, number] {
        if (m_releases[std::size_t(which)].number == number)
            finishRelease(which);
    });
}

void SwitchInput::finishRelease(int which)
{
    Release &release = m_releases[std::size_t(which)];
    if (!release.waiting)
        return;
    release.waiting = false;
    changed(which, false);
}

bool SwitchInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != m_window)
        return false;

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = IsPlainKey(*key);
        const int which = switchOfKey(key->key());
        if (!plain || which < 0)
            return false;
        // A key held down repeats: still one press. So is a press of the
        // same moment as the release before it, a repeat Qt did not see.
        Release &release = m_releases[std::size_t(which)];
        if (release.waiting && release.timestamp == key->timestamp()) {
            release.waiting = false;
            return true;
        }
        // A press marked as a repeat while its switch is up is a press all
        // the same: on X11 Qt marks a key's presses as repeats until it sees
        // the key come up, and that may have gone to another window. Only a
        // key that has repeated since before it was heard presses nothing.
        const auto w = std::size_t(which);
        if (!key->isAutoRepeat() || (!m_down[w] && !m_heldUnheard[w]))
            changed(which, true);
        return true;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int which = switchOfKey(key->key());
        if (which < 0)
            return false;
        const auto w = std::size_t(which);
        if (key->isAutoRepeat()) {
            // Repeating while its switch is up: held down since before this
            // window heard it, pressed while another had the keyboard.
            if (!m_down[w])
                m_heldUnheard[w] = true;
            return true;
        }
        m_heldUnheard[w] = false;
        // Only a switch whose press was heard here: a key pressed with
        // Control goes to the button whole, its release too.
        if (!m_down[w])
            return false;
        keyReleased(which, key->timestamp());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int which = mouse->button() == Qt::RightButton ? SwitchSettings::Switch2 : SwitchSettings::Switch1;
        changed(which, event->type() != QEvent::MouseButtonRelease);
        return true;
    }
    default:
        return false;
    }
}
