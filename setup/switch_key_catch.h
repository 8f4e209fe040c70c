#pragma once

#include <QObject>

class QPushButton;

// "Premi il sensore N": while catching, the next key pressed anywhere in the
// application is the switch's, offered by caught(). A key with Ctrl, Alt,
// Shift or the logo key held, or a click, is not taken and the catch goes
// on, with a word on why (refused()). The button itself reads "Annulla"
// meanwhile and ends the catch: Esc cannot, since it may be the switch.
class SwitchKeyCatch final : public QObject
{
    Q_OBJECT

public:
    SwitchKeyCatch(QPushButton *button, const QString &prompt, QObject *parent);

    bool Catching() const { return m_catching; }
    void Start();
    void Cancel();

Q_SIGNALS:
    void caught(int key);
    void refused(const QString &why);
    void catchingChanged(bool catching);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();

    QPushButton *m_button;
    QString m_prompt;
    bool m_catching = false;
};
