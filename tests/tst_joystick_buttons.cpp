// Joystick and gamepad buttons as two switches, played by SDL's virtual
// joysticks through SDL's own event path: which buttons are the switches,
// devices plugged in and pulled out, and two at once.

#include "joystick_buttons.h"
#include "virtual_pads.h"

#include <QtTest>

class TestJoystickButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsAreSwitches_data();
    void buttonsAreSwitches();
};

namespace {

// What the buttons tell, in order: "down 0", "up 1" for switch 1 and 2,
// "press 3" for any button going down.
struct Heard
{
    QStringList told;

    void listen(JoystickButtons &buttons)
    {
        QObject::connect(&buttons, &JoystickButtons::down, [this](int which) { told << QStringLiteral("down %1").arg(which); });
        QObject::connect(&buttons, &JoystickButtons::up, [this](int which) { told << QStringLiteral("up %1").arg(which); });
        QObject::connect(&buttons, &JoystickButtons::buttonPressed,
                         [this](int button) { told << QStringLiteral("press %1").arg(button); });
    }
};

} // namespace

// Each row's moments, "; " between: "plug NAME gamepad|joystick",
// "unplug NAME", "down NAME BUTTON", "up NAME BUTTON", and "start", where
// the game opens its joysticks (at the very first moment unless a row says).
void TestJoystickButtons::buttonsAreSwitches_data()
{
    QTest::addColumn<QString>("named"); // --switch-buttons, or "" for each device's own
    QTest::addColumn<QString>("moments");
    QTest::addColumn<QString>("told");

    QTest::newRow("a joystick's first two buttons")
        << "" << "plug j joystick; down j 0; up j 0; down j 1; up j 1; down j 2; up j 2"
        << "press 0|down 0|up 0|press 1|down 1|up 1|press 2";
    QTest::newRow("a gamepad's A and B, wherever its buttons are")
        << "" << "plug g gamepad; down g 0; up g 0; down g 3; up g 3; down g 2; up g 2"
        << "press 0|press 3|down 0|up 0|press 2|down 1|up 1";
    QTest::newRow("named buttons, and no others")
        << "5,0" << "plug j joystick; down j 1; up j 1; down j 5; down j 0; up j 5; up j 0"
        << "press 1|press 5|down 0|press 0|down 1|up 0|up 1";
    QTest::newRow("named buttons on a gamepad too")
        << "7" << "plug g gamepad; down g 3; up g 3; down g 7; up g 7"
        << "press 3|press 7|down 0|up 0";
    QTest::newRow("a hold is one press, and its release one release")
        << "" << "plug j joystick; down j 0; down j 0; up j 0; up j 0"
        << "press 0|down 0|up 0";
    QTest::newRow("plugged in before the game opens its joysticks")
        << "" << "plug j joystick; start; down j 0; up j 0" << "press 0|down 0|up 0";
    QTest::newRow("plugged in mid-game: at once")
        << "" << "start; plug j joystick; down j 1; up j 1" << "press 1|down 1|up 1";
    QTest::newRow("pulled out mid-hold: a release")
        << "" << "plug j joystick; down j 0; unplug j" << "press 0|down 0|up 0";
    QTest::newRow("pulled out, plugged in again: works again")
        << "" << "plug j joystick; unplug j; plug j joystick; down j 0; up j 0" << "press 0|down 0|up 0";
    QTest::newRow("two at once: a switch is down while either holds it")
        << "" << "plug a joystick; plug b gamepad; down a 0; down b 3; up a 0; up b 3; down b 2; up b 2"
        << "press 0|down 0|press 3|up 0|press 2|down 1|up 1";
    QTest::newRow("two at once, one pulled out holding: the other still holds")
        << "" << "plug a joystick; plug b joystick; down a 1; down b 1; unplug a; up b 1"
        << "press 1|down 1|press 1|up 1";
}

void TestJoystickButtons::buttonsAreSwitches()
{
    QFETCH(QString, named);
    QFETCH(QString, moments);
    QFETCH(QString, told);

    std::optional<std::array<int, 2>> buttons;
    if (!named.isEmpty()) {
        const QStringList numbers = named.split(',');
        buttons = {numbers[0].toInt(), numbers.size() > 1 ? numbers[1].toInt() : JoystickButtons::NoButton};
    }
    VirtualPads pads;
    JoystickButtons joysticks(buttons);
    Heard heard;
    heard.listen(joysticks);
    const QStringList steps = moments.split(QStringLiteral("; "));
    if (!steps.contains(QStringLiteral("start")))
        QVERIFY(joysticks.Start());
    for (const QString &step : steps) {
        const QStringList words = step.split(' ');
        if (words[0] == "start")
            QVERIFY(joysticks.Start());
        else if (words[0] == "plug")
            pads.Plug(words[1], words[2] == "gamepad" ? VirtualPads::Kind::Gamepad : VirtualPads::Kind::Joystick);
        else if (words[0] == "unplug")
            pads.Unplug(words[1]);
        else if (words[0] == "down" || words[0] == "up")
            pads.Button(words[1], words[2].toInt(), words[0] == "down");
        else
            QFAIL(qPrintable("unknown moment " + step));
        joysticks.Pump();
    }
    QCOMPARE(heard.told.join('|'), told);
}

QTEST_GUILESS_MAIN(TestJoystickButtons)
#include "tst_joystick_buttons.moc"
