#include "switch_key_catch.h"

#include "joystick_buttons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

SwitchKeyCatch::SwitchKeyCatch(QPushButton *button, const QString &prompt, JoystickButtons *joysticks,
                               QObject *parent)
    : QObject(parent)
    , m_button(button)
    , m_prompt(prompt)
    , m_joysticks(joysticks)
{
    m_button->setText(m_prompt);
    connect(m_joysticks, &JoystickButtons::buttonPressed, this, [this](int pressed) {
        if (!m_catching)
            return;
        stop();
        Q_EMIT caughtButton(pressed);
    });
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_catching)
            Cancel();
        else
            Start();
    });
}

void SwitchKeyCatch::Start()
{
    if (m_catching)
        return;
    // Started once, by the first catch; a start that failed is tried again.
    // Before the catch is on: a button SDL tells of as it starts is no
    // press of the adult's.
    m_hearsJoysticks = m_joysticks->Start();
    m_catching = true;
    m_button->setText(QStringLiteral("Annulla"));
    m_button->setAccessibleName(QStringLiteral("Annulla: %1").arg(m_prompt));
    QCoreApplication::instance()->installEventFilter(this);
    Q_EMIT catchingChanged(true);
}

void SwitchKeyCatch::Cancel()
{
    stop();
}

void SwitchKeyCatch::stop()
{
    if (!m_catching)
        return;
    m_catching = false;
    QCoreApplication::instance()->removeEventFilter(this);
    m_button->setText(m_prompt);
    m_button->setAccessibleName(m_prompt);
    Q_EMIT catchingChanged(false);
}

bool SwitchKeyCatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept(); // every key is the catch's, not a shortcut's
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        if (key->isAutoRepeat())
            return true;
        // A modifier alone: the key that comes with it will tell.
        if (code == Qt::Key_Control || code == Qt::Key_Shift || code == Qt::Key_Alt || code == Qt::Key_Meta
            || code == Qt::Key_AltGr || code == Qt::Key_Super_L || code == Qt::Key_Super_R || code == 0
            || code == Qt::Key_unknown)
            return true;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) {
            Q_EMIT refused(QStringLiteral("Un sensore è un tasto solo, senza Ctrl, Alt, Maiusc o il tasto del "
                                          "logo: premi il tasto che manda il sensore."));
            return true;
        }
        stop();
        Q_EMIT caught(code);
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The button itself ends the catch. A click reaches the window
        // before its widget: the widget's copy tells where it landed.
        if (!watched->isWidgetType() || watched == m_button)
            return false;
        Q_EMIT refused(QStringLiteral("Un clic è già un sensore: il tasto sinistro del mouse è il sensore 1, "
                                      "il destro il sensore 2. Premi il tasto che manda il sensore, o Annulla."));
        return true;
    default:
        return false;
    }
}
