#pragma once

#include <QObject>

class JoystickButtons;
class QPushButton;

// "Premi il sensore N": while catching, the next key pressed anywhere in the
// application, or the next button of any joystick or gamepad, is the
// switch's, offered by caught() or caughtButton(). A key with Ctrl, Alt,
// Shift or the logo key held, or a click, is not taken and the catch goes
// on, with a word on why (refused()). The button itself reads "Annulla"
// meanwhile and ends the catch: Esc cannot, since it may be the switch.
//
// The joysticks are the window's, shared by both switches' catches, and
// start with the first catch: a window that never catches never starts
// SDL. A button pressed while nothing catches does nothing.
class SwitchKeyCatch final : public QObject
{
    Q_OBJECT

public:
    SwitchKeyCatch(QPushButton *button, const QString &prompt, JoystickButtons *joysticks, QObject *parent);

    bool Catching() const { return m_catching; }
    // Whether this catch hears the joysticks too; false when SDL cannot
    // start, and keys still work.
    bool HearsJoysticks() const { return m_hearsJoysticks; }
    void Start();
    void Cancel();

Q_SIGNALS:
    void caught(int key);
    // A joystick's button, as SDL counts it, from 0.
    void caughtButton(int button);
    void refused(const QString &why);
    void catchingChanged(bool catching);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();

    QPushButton *m_button;
    QString m_prompt;
    JoystickButtons *m_joysticks;
    bool m_catching = false;
    bool m_hearsJoysticks = false;
};
