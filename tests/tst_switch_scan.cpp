#include "board_fixture.h"
#include "command_line.h"
#include "joystick_buttons.h"
#include "pick_timing.h"
#include "spoken_words.h"
#include "switch_scan.h"
#include "virtual_pads.h"

#include <QKeyEvent>
#include <QLabel>

// Play with switches on virtual time: where the scan's focus is at each
// moment of a hunt, what each switch does, and what the voice says of it.
class TestSwitchScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void huntBySwitches_data();
    void huntBySwitches();
    void stopsAfterItsRoundsWithNoPress_data();
    void stopsAfterItsRoundsWithNoPress();
    void scansForEverWithNoRounds();
    void stepsAreSaidOnlyWhereNoScreenReaderListens_data();
    void stepsAreSaidOnlyWhereNoScreenReaderListens();
    void waitsWhileTheWindowIsBehindAnother();
    void scansUnderLessMotionToo();
    void ringIsBoldAndGrowsWithTheBoard();
};

namespace {

// The settings a command line gives, as an adult would type it.
SwitchSettings settingsOf(const QString &options)
{
    const CommandLine line = ReadCommandLine(QStringList{QStringLiteral("trova-la-vilp")} + options.split(' '));
    if (line.action != CommandLine::Action::Play || !line.switchPlay)
        qFatal("not a way of scanning: %s (%s)", qPrintable(options), qPrintable(line.text));
    return *line.switchPlay;
}

// A key by the name a command line gives it: "space", "F11", "1".
Qt::Key keyNamed(const QString &name)
{
    return QKeySequence::fromString(name, QKeySequence::PortableText)[0].key();
}

// A moment of a row: seconds, or a sum such as "2.5+pick+0.1", where each
// "pick" is a pick's whole length, from the press to the covers taking
// presses again (0.1 s after the covers came back from a pick at 2.5).
double secondsAt(const QString &at)
{
    double seconds = 0;
    static const QRegularExpression term(QStringLiteral("([+-]?)([^+-]+)"));
    for (const QRegularExpressionMatch &m : term.globalMatch(at)) {
        const double value = m.captured(2) == "pick" ? PickTiming::PickSeconds : m.captured(2).toDouble();
        seconds += m.captured(1) == "-" ? -value : value;
    }
    return seconds;
}

// The board with a scan, its window active as a child's would be.
struct ScanBoard
{
    Board board;
    std::unique_ptr<SwitchScan> scan;
    QWidget other; // another program's window, for "away"
    std::unique_ptr<VirtualPads> pads; // once a row plugs one in

    ScanBoard(int prize, const QString &options, bool voiceOn = true)
        : board(prize, voiceOn)
    {
        board.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&board.window))
            qFatal("the board window never became active");
        scan = std::make_unique<SwitchScan>(board.window, board.runtime, board.gameVoice, settingsOf(options));
    }

    // What has the focus: "3" for cover 3, "3~" for cover 3 held while its
    // pick is shown, "P" for "Prova Ancora", "-" for nothing else.
    QString focus() const
    {
        QWidget *focus = board.window.focusWidget();
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            if (focus == board.window.Cover(n)) {
                const bool pressable = focus->isVisible() && focus->isEnabled();
                return QString::number(n) + (pressable ? "" : "~");
            }
        }
        return focus == board.window.Command10() ? QStringLiteral("P") : QStringLiteral("-");
    }

    // What a check looks at: "full" or "window" for full screen, "voice"
    // or "quiet" for the voice's switch, else the focus.
    QString observe(const QString &what) const
    {
        if (what == "full" || what == "window")
            return board.window.isFullScreen() ? QStringLiteral("full") : QStringLiteral("window");
        if (what == "voice" || what == "quiet")
            return board.gameVoice.IsOn() ? QStringLiteral("voice") : QStringLiteral("quiet");
        return focus();
    }

    // A key event stamped, as the window system stamps it, with the
    // millisecond it was made in, or with `timestamp`.
    void send(QEvent::Type type, Qt::Key key, bool autoRepeat = false, quint64 timestamp = 0)
    {
        QWidget *to = board.window.focusWidget() ? board.window.focusWidget() : &board.window;
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(timestamp ? timestamp : milliseconds());
        QCoreApplication::sendEvent(to, &event);
    }

    quint64 milliseconds() const { return quint64(std::llround(board.runtime.now * 1000)) + 1; }

    static void activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("%s never became active", qPrintable(window.windowTitle()));
    }

    // A key pressed and let go at once. The press may show a whole pick,
    // pauses and all, before it returns; the release comes meanwhile, on
    // the pick's first pass through the event loop, as the window system
    // sends it.
    void key(Qt::Key key)
    {
        board.runtime.At(board.runtime.now, [this, key] { send(QEvent::KeyRelease, key); });
        send(QEvent::KeyPress, key);
    }

    // A mouse button pressed or let go at `at` (where no button lies, by
    // default), or both, the release as a key's.
    void mouse(bool press, Qt::MouseButton button, QPoint at = QPoint(5, 5), bool release = false)
    {
        QWindow *window = board.window.windowHandle();
        if (release || !press) {
            board.runtime.At(board.runtime.now,
                             [window, button, at] { QTest::mouseRelease(window, button, {}, at); });
        }
        if (press)
            QTest::mousePress(window, button, {}, at);
    }

    // The game's joysticks, opened as the game opens them, and SDL's
    // virtual ones to play them.
    JoystickButtons &joysticks()
    {
        if (!pads) {
            pads = std::make_unique<VirtualPads>();
            scan->HearJoysticks();
        }
        return *scan->findChild<JoystickButtons *>();
    }

    // A virtual pad's button moved, and told as its device would ring.
    void button(const QString &pad, int button, bool down)
    {
        pads->Button(pad, button, down);
        joysticks().Pump();
    }

    // Does what a moment of a row says; a check records what it saw.
    void act(const QString &at, const QString &action, QStringList &seen)
    {
        const QStringList words = action.split(' ');
        const QString &verb = words[0];
        const QString what = words.value(1);
        if (verb.startsWith('='))
            seen << at + ' ' + observe(verb.mid(1));
        else if (verb == "space")
            key(Qt::Key_Space);
        else if (verb == "enter")
            key(Qt::Key_Return);
        else if (verb == "key") // by its name: "key 5", "key F11"
            key(keyNamed(what));
        else if ((verb == "down" || verb == "up") && (what == "left" || what == "right"))
            mouse(verb == "down", what == "left" ? Qt::LeftButton : Qt::RightButton);
        else if (verb == "down") // a key held down: "down space"
            send(QEvent::KeyPress, keyNamed(what));
        else if (verb == "repeat") // still held: the key repeats, as X sends it
            send(QEvent::KeyRelease, keyNamed(what), true), send(QEvent::KeyPress, keyNamed(what), true);
        else if (verb == "up")
            send(QEvent::KeyRelease, keyNamed(what));
        else if (verb == "again") {
            // Pressed again after its release went to another window: X had
            // begun repeating it, and Qt marks its presses as repeats until
            // it sees it come up.
            send(QEvent::KeyPress, keyNamed(what), true);
        } else if (verb == "away") // another window comes to the front
            activate(other);
        else if (verb == "back")
            activate(board.window);
        else if (verb == "split") {
            // Still held: a repeat that X sends as a release and a press of
            // one moment, the press reaching the game a little after the
            // release and neither marked as a repeat, as on a busy machine.
            const Qt::Key key = keyNamed(what);
            const quint64 moment = milliseconds();
            send(QEvent::KeyRelease, key, false, moment);
            board.runtime.At(board.runtime.now + 0.02, [this, key, moment] { send(QEvent::KeyPress, key, false, moment); });
        }
        else if (verb == "click") {
            QWidget *cover = board.window.Cover(what.toInt());
            mouse(true, Qt::LeftButton, cover->mapTo(&board.window, cover->rect().center()), true);
        } else if (verb == "tap") // on the board where no button lies
            mouse(true, Qt::LeftButton, QPoint(5, 5), true);
        else if (verb == "right") // a right click where no button lies
            mouse(true, Qt::RightButton, QPoint(5, 5), true);
        else if (verb == "tab")
            key(Qt::Key_Tab);
        else if (verb == "plug") { // "plug j joystick", "plug g gamepad"
            joysticks();
            pads->Plug(what, words[2] == "gamepad" ? VirtualPads::Kind::Gamepad : VirtualPads::Kind::Joystick);
            joysticks().Pump();
        } else if (verb == "unplug") {
            pads->Unplug(what);
            joysticks().Pump();
        } else if (verb == "pad") { // "pad j down 0", "pad j up 0", "pad j press 0"
            const int number = words[3].toInt();
            if (words[2] == "press") // let go at once, as key() does
                board.runtime.At(board.runtime.now, [this, what, number] { button(what, number, false); });
            button(what, number, words[2] != "up");
        }
        else
            qFatal("unknown action %s", qPrintable(action));
    }

    // Plays a row's moments, "SECONDS ACTION; ...", to the last; returns
    // what each check saw, "SECONDS X", and sets `expected` to what it
    // should have seen.
    QStringList play(const QString &moments, QStringList &expected)
    {
        QStringList seen;
        double end = 0;
        for (const QString &moment : moments.split(QStringLiteral("; "))) {
            const QString at = moment.section(' ', 0, 0);
            const QString action = moment.section(' ', 1);
            if (action.startsWith('='))
                expected << at + ' ' + action.mid(1);
            board.runtime.At(secondsAt(at), [this, &seen, action, at] { act(at, action, seen); });
            end = std::max(end, secondsAt(at));
        }
        board.runtime.RunUntil(end);
        return seen;
    }
};

} // namespace

// Each moment is "SECONDS ACTION", its seconds counted from a pick's end
// where they follow one ("2.5+pick+0.1", see secondsAt). An action "=X"
// checks that X has the focus then (see ScanBoard::focus), or that the
// window is in full screen or not ("=full", "=window"). Hint draws take the
// first word of each side ("a destra", "a sinistra").
void TestSwitchScan::huntBySwitches_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("moments");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("hidden"); // the covers picked by the end
    QTest::addColumn<QString>("said");   // each of the voice's words, "|" between

    // The scan with a first step as long as the others: where each step
    // falls, a step from the last.
    const QString even = QStringLiteral("--one-switch --first-step-seconds 2");
    QTest::newRow("steps 1 to 9, then round again")
        << 5 << even
        << "0.1 =1; 1.9 =1; 2.1 =2; 4.1 =3; 8.1 =5; 16.1 =9; 18.1 =1; 20.1 =2"
        << 0 << ""
        << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|uno|due";
    QTest::newRow("a shorter step")
        << 5 << "--one-switch --scan-seconds 0.5 --first-step-seconds 0.5" << "0.4 =1; 0.6 =2; 1.1 =3; 4.1 =9; 4.6 =1"
        << 0 << "" << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|uno";
    QTest::newRow("a miss: waits through its pause, then on the hint's side")
        << 7 << even
        << "2.1 =2; 2.5 space; 3.0 =2~; 4.1 =2~; 2.5+pick-0.1 =2~; 2.5+pick+0.1 =3; 2.5+pick+1.9 =3; "
           "2.5+pick+2.1 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a picked cover is skipped")
        << 1 << even << "4.1 =3; 4.5 space; 4.5+pick+0.1 =2; 4.5+pick+1.9 =2; 4.5+pick+2.1 =4; 4.5+pick+4.1 =5"
        << 1 << "3" << "uno|due|tre|tre... a sinistra|due|quattro|cinque";
    QTest::newRow("round again past picked covers")
        << 1 << even << "16.1 =9; 16.5 space; 16.5+pick+0.1 =8; 16.5+pick+2.1 =1; 16.5+pick+4.1 =2"
        << 1 << "9"
        << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|nove... a sinistra|otto|uno|due";
    QTest::newRow("a find: the scan rests on Prova Ancora")
        << 2 << even
        << "2.1 =2; 2.5 space; 2.6 =2~; 2.5+pick-0.1 =2~; 2.5+pick+0.1 =P; 2.5+pick+2.3 =P; 2.5+pick+25.3 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("Prova Ancora pressed: a new hunt, scanned from beside the find")
        << 2 << even << "2.5 space; 2.5+pick+0.3 space; 2.5+pick+0.4 =2; 2.5+pick+2.2 =2; 2.5+pick+2.4 =3"
        << 0 << "" << "uno|due|due! che fortuna!|prova ancora|due|tre";
    QTest::newRow("a press while a find shows takes Prova Ancora at once")
        << 2 << even << "2.5 space; 3.5 enter; 3.6 =2; 2.5+pick+0.1 =2; 2.5+pick+1.9 =2; 2.5+pick+2.1 =3"
        << 0 << "" << "uno|due|due! che fortuna!|due|due|tre";
    QTest::newRow("a bounce after a find does not take Prova Ancora")
        << 2 << even << "2.5 space; 2.7 space; 2.8 =2~; 2.5+pick+0.1 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("a bounce on Prova Ancora does not pick a cover")
        << 2 << even << "2.5 space; 2.5+pick+0.3 space; 2.5+pick+0.6 space; 2.5+pick+0.7 =2"
        << 0 << "" << "uno|due|due! che fortuna!|prova ancora|due";
    QTest::newRow("a press as soon as the covers are back acts")
        << 7 << even << "2.5 space; 2.5+pick+0.1 space; 2.5+pick+0.2 =3~; 2.5+pick+0.1+pick+0.1 =4"
        << 2 << "23" << "uno|due|due... a destra|tre|tre... a destra|quattro";
    QTest::newRow("presses during a miss's pause do nothing")
        << 7 << even << "2.5 space; 3.0 space; 3.5 enter; 4.0 tap; 2.5+pick-0.1 space; 2.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    // Pressed in the pause, the last of them just before the covers come
    // back: none arms the ignore time, so a press right after them acts.
    QTest::newRow("a press in a pause does not hold back the next one")
        << 7 << even << "2.5 space; 2.5+pick-0.1 space; 2.5+pick+0.1 space; 2.5+pick+0.2 =3~"
        << 2 << "23" << "uno|due|due... a destra|tre|tre... a destra|quattro";
    QTest::newRow("a held switch acts once")
        << 7 << even
        << "2.5 down space; 3.0 repeat space; 3.5 repeat space; 2.5+pick+0.3 repeat space; "
           "2.5+pick+2.3 up space; 2.5+pick+2.4 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a repeat handed on as a release and a press acts once")
        << 7 << even
        << "2.5 down space; 3.0 split space; 2.5+pick+0.3 split space; 2.5+pick+2.3 up space; 2.5+pick+2.4 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a click on another cover picks the one in focus")
        << 7 << even << "2.5 click 6; 2.6 =2~; 2.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a tap where nothing lies picks the one in focus")
        << 7 << even << "4.5 tap; 4.6 =3~; 4.5+pick+0.1 =4"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("a right click picks the one in focus too")
        << 7 << even << "4.5 right; 4.6 =3~; 4.5+pick+0.1 =4"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("a number key picks its own cover")
        << 7 << even << "2.5 key 5; 2.6 =2~; 2.5+pick+0.1 =6; 2.5+pick+2.1 =7"
        << 1 << "5" << "uno|due|cinque... a destra|sei|sette";
    // The board puts the focus back where it was: the scan starts again
    // there all the same, with a whole step, and says where it is.
    QTest::newRow("a number key beside the focus")
        << 7 << even << "2.5 key 1; 2.5+pick+0.1 =2; 2.5+pick+1.9 =2; 2.5+pick+2.1 =3"
        << 1 << "1" << "uno|due|uno... a destra|due|tre";
    QTest::newRow("Tab moves the focus, and the scan goes on from there")
        << 5 << even << "0.5 tab; 1.0 =2; 2.1 =3; 4.1 =4"
        << 0 << "" << "uno|tre|quattro";

    // The first cover's rest: as the scan starts, and after each pick.
    QTest::newRow("the first cover rests twice the step")
        << 5 << "--one-switch" << "0.1 =1; 3.9 =1; 4.1 =2; 5.9 =2; 6.1 =3"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("twice a shorter step")
        << 5 << "--one-switch --scan-seconds 1,5" << "2.9 =1; 3.1 =2; 4.4 =2; 4.6 =3"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("the first cover's rest after a miss")
        << 7 << "--one-switch --first-step-seconds 3"
        << "3.5 space; 3.5+pick-0.1 =2~; 3.5+pick+0.1 =3; 3.5+pick+2.9 =3; 3.5+pick+3.1 =4; 3.5+pick+5.1 =5"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro|cinque";
    QTest::newRow("the first cover's rest after Prova Ancora")
        << 1 << "--one-switch --first-step-seconds 5"
        << "0.5 space; 0.5+pick+0.3 space; 0.5+pick+0.4 =1; 0.5+pick+5.2 =1; 0.5+pick+5.4 =2; 0.5+pick+7.4 =3"
        << 0 << "" << "uno|uno! che fortuna!|prova ancora|uno|due|tre";

    // A press counts once held for the hold time; meanwhile nothing moves.
    const QString held = QStringLiteral("--one-switch --first-step-seconds 2 --hold-seconds 1");
    QTest::newRow("held long enough, the press picks what was pressed")
        << 7 << held
        << "3.5 down space; 4.4 =2; 4.6 =2~; 5.0 up space; 4.5+pick+0.1 =3; 4.5+pick+1.9 =3; 4.5+pick+2.1 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("let go too soon, a whole step follows")
        << 7 << held << "2.5 down space; 3.0 up space; 4.9 =2; 5.1 =3"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("a held click counts as a held key")
        << 7 << held << "3.5 down left; 4.4 =2; 4.6 =2~; 5.0 up left; 4.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a press held from a pick's pause past its end picks nothing")
        << 7 << held << "2.5 down space; 3.6 up space; 5.0 down space; 3.5+pick+0.5 =3; 3.5+pick+0.8 up space; "
           "3.5+pick+0.9 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a click let go too soon does nothing")
        << 7 << held << "3.5 down left; 3.6 up left; 4.0 =2; 5.7 =3"
        << 0 << "" << "uno|due|tre";

    // A press within the ignore time of one that acted is a trembling hand.
    QTest::newRow("a press 0.45 s after one that acted is ignored")
        << 2 << even << "2.5 space; 2.95 space; 2.5+pick+0.1 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("a press 0.55 s after one that acted acts")
        << 2 << even << "2.5 space; 3.05 space; 3.1 =2; 2.5+pick+0.1 =2"
        << 0 << "" << "uno|due|due! che fortuna!|due|due";
    QTest::newRow("no ignore time: a second press at once acts")
        << 2 << even + " --ignore-repeat-seconds 0" << "2.5 space; 2.6 space; 2.7 =2"
        << 0 << "" << "uno|due|due! che fortuna!|due|tre|due";
    QTest::newRow("a long ignore time")
        << 2 << even + " --ignore-repeat-seconds 3" << "2.5 space; 5.4 space; 5.45 =P; 5.6 space; 5.7 =2"
        << 0 << "" << "uno|due|due! che fortuna!|prova ancora|due";

    // Switch keys: the keys named are switches and nothing else.
    QTest::newRow("a digit as the switch presses what is in focus")
        << 7 << even + " --switch-keys 5" << "2.5 key 5; 2.6 =2~; 2.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("F11 as the switch picks, and full screen stays off")
        << 7 << even + " --switch-keys F11" << "2.5 key F11; 2.6 =2~; 2.7 =window; 2.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("M as the switch leaves the voice on")
        << 7 << even + " --switch-keys m" << "2.5 key m; 2.6 =2~; 2.7 =voice"
        << 1 << "2" << "uno|due|due... a destra|tre";
    // Space is no switch now: it presses the focused button as on any board.
    QTest::newRow("with keys of its own, Space and the digits work as before")
        << 7 << even + " --switch-keys F1"
        << "2.5 space; 2.6 =2~; 2.5+pick+0.2 key 6; 2.5+pick+0.3 =3~; 2.5+pick+0.2+pick+0.2 =7"
        << 2 << "26" << "uno|due|due... a destra|tre|sei... a destra|sette";
    QTest::newRow("a switch key held acts once")
        << 7 << even + " --switch-keys 1,2"
        << "2.5 down 1; 3.0 repeat 1; 2.5+pick+0.3 repeat 1; 2.5+pick+2.3 up 1; 2.5+pick+2.4 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";

    // Two switches: switch 1 steps, switch 2 picks, nothing moves by itself.
    QTest::newRow("two switches: Space steps, Enter picks")
        << 3 << "--two-switch"
        << "0.1 =1; 9.0 =1; 9.5 space; 9.6 =2; 10.5 space; 10.6 =3; 11.5 enter; 11.6 =3~; 11.5+pick+0.1 =P; "
           "11.5+pick+6.3 =P; 11.5+pick+6.8 enter; 11.5+pick+6.9 =3; 11.5+pick+16.3 =3"
        << 0 << "" << "uno|due|tre|tre! che fortuna!|prova ancora|tre";
    QTest::newRow("two switches: a miss, then on the hint's side")
        << 1 << "--two-switch"
        << "1.0 space; 2.0 space; 3.0 enter; 3+pick+0.1 =2; 3+pick+0.8 space; 3+pick+0.9 =4; 3+pick+1.8 space; "
           "3+pick+2.8 space; 3+pick+3.8 space; 3+pick+4.8 space; 3+pick+5.8 space; 3+pick+6.8 space; "
           "3+pick+6.9 =1; 3+pick+7.8 space; 3+pick+7.9 =2"
        << 1 << "3"
        << "uno|due|tre|tre... a sinistra|due|quattro|cinque|sei|sette|otto|nove|uno|due";
    QTest::newRow("two switches: presses in a miss's pause do nothing")
        << 7 << "--two-switch"
        << "1.0 space; 1.5 enter; 2.5 space; 3.0 enter; 1.5+pick-0.2 space; 1.5+pick-0.1 =2~; 1.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("two switches: switch 2 in a find's pause takes Prova Ancora")
        << 2 << "--two-switch" << "1.0 space; 1.5 enter; 2.5 space; 2.6 =2~; 3.0 enter; 3.1 =2; 1.5+pick+2.3 =2"
        << 0 << "" << "uno|due|due! che fortuna!|due|due";
    QTest::newRow("two switches: a click steps, a right click picks")
        << 7 << "--two-switch" << "1.0 click 6; 1.1 =2; 2.0 right; 2.1 =2~; 2+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("two switches: a trembling second press is ignored")
        << 7 << "--two-switch" << "1.0 space; 1.3 space; 1.4 =2; 1.6 space; 1.7 =3; 1.9 enter; 2.0 =3"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("two switches: held for the hold time")
        << 7 << "--two-switch --hold-seconds 0,5"
        << "1.0 down space; 1.3 up space; 1.4 =1; 2.0 down space; 2.4 =1; 2.6 =2; 2.7 up space; "
           "3.5 down enter; 4.1 =2~; 4.2 up enter"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("two switches: a repeat handed on as a release and a press steps once")
        << 7 << "--two-switch" << "1.0 down space; 1.1 =2; 1.8 split space; 2.5 split space; 3.0 up space; 3.1 =2"
        << 0 << "" << "uno|due";
    // Let go and pressed again, each at its own moment: two presses however
    // close, the release told before the press.
    QTest::newRow("two switches: let go and pressed again at once")
        << 7 << "--two-switch" << "1.0 down space; 1.1 =2; 1.6 up space; 1.62 down space; 1.7 =3; 2.0 up space"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("two switches on keys of their own")
        << 3 << "--two-switch --switch-keys 1,2"
        << "1.0 key 1; 1.1 =2; 2.0 key 1; 2.1 =3; 3.0 key 2; 3.1 =3~; 3+pick+0.1 =P; 3+pick+0.8 key 2; "
           "3+pick+0.9 =3"
        << 0 << "" << "uno|due|tre|tre! che fortuna!|prova ancora|tre";
    QTest::newRow("two switches on F-keys: F2 picks, F11 still switches full screen")
        << 3 << "--two-switch --switch-keys F1,F2" << "1.0 key F1; 1.1 =2; 1.5 key F2; 1.6 =2~; 1.7 =window"
        << 1 << "2" << "uno|due|due... a destra|tre";

    // Held to scan: the focus steps while the switch is held, letting go picks.
    QTest::newRow("held to scan: steps while held, a find, Prova Ancora")
        << 3 << "--hold-to-scan"
        << "1.0 down space; 1.1 =2; 2.9 =2; 3.1 =3; 3.5 up space; 3.6 =3~; 3.5+pick+0.1 =P; 3.5+pick+2.3 =P; "
           "3.5+pick+3.3 down space; 3.5+pick+3.8 up space; 3.5+pick+3.9 =3; 3.5+pick+14.3 =3"
        << 0 << "" << "uno|due|tre|tre! che fortuna!|prova ancora|prova ancora|tre";
    QTest::newRow("held to scan at a slower rate")
        << 7 << "--hold-to-scan --scan-seconds 4" << "1.0 down space; 1.1 =2; 4.9 =2; 5.1 =3; 6.0 up space; 6.1 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: let go before the first step, nothing")
        << 7 << "--hold-to-scan --hold-seconds 1"
        << "1.0 down space; 1.5 up space; 1.6 =1; 3.0 down space; 3.9 =1; 4.1 =2; 5.9 =2; 6.1 =3; "
           "6.5 up space; 6.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: a key's repeats are one hold")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.3 repeat space; 1.6 repeat space; 2.9 repeat space; 2.95 =2; 3.1 =3; 3.5 up space; "
           "3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: a repeat handed on as a release and a press is one hold")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.1 =2; 1.5 split space; 2.5 split space; 2.9 =2; 3.1 =3; 3.5 up space; 3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: held and let go in a pick's pause, nothing")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.5 up space; 2.0 down space; 3.0 up space; 1.5+pick-0.2 down space; "
           "1.5+pick-0.1 =2~; 1.5+pick+0.8 up space; 1.5+pick+1.1 =3; 1.5+pick+5.3 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan: a hold begun in the pause does nothing after it")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.5 up space; 3.0 down space; 1.5+pick+2.3 up space; 1.5+pick+2.4 =3; "
           "1.5+pick+5.3 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan: a hold begun in the pause waits out its hold for nothing")
        << 7 << "--hold-to-scan --hold-seconds 1"
        << "1.0 down space; 2.1 =2; 2.5 up space; 2.5+pick-0.2 down space; 2.5+pick+0.9 =3; "
           "2.5+pick+1.3 up space; 2.5+pick+1.4 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan: a click held")
        << 7 << "--hold-to-scan" << "1.0 down left; 3.1 =3; 3.5 up left; 3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: a second switch meanwhile is not heard")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.5 down enter; 2.0 up enter; 2.1 =2; 3.1 =3; 3.5 up space; 3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: a trembling second hold is ignored")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.5 up space; 1.5+pick down space; 1.5+pick+0.1 up space; 1.5+pick+0.2 =3; "
           "1.5+pick+0.8 down space; 1.5+pick+0.9 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";

    // A switch let go behind another window: that press is forgotten, and
    // the next one, back in front, acts, however Qt marks its key.
    QTest::newRow("one switch: let go behind another window, the next press picks")
        << 7 << held
        << "2.5 down space; 3.0 repeat space; 3.2 away; 4.0 =2; 4.5 back; 5.0 again space; 5.9 =2; 6.1 =2~; "
           "6.5 up space"
        << 1 << "2" << "uno|due|due|due... a destra|tre";
    QTest::newRow("two switches: let go behind another window, the next press steps")
        << 7 << "--two-switch"
        << "1.0 down space; 1.1 =2; 1.5 repeat space; 1.6 away; 2.0 back; 2.5 again space; 2.6 =3; 2.7 up space; "
           "3.5 enter; 3.6 =3~"
        << 1 << "3" << "uno|due|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: let go behind another window, the next hold steps and picks")
        << 7 << "--hold-to-scan"
        << "1.0 down space; 1.1 =2; 1.5 repeat space; 2.0 away; 2.4 =2; 2.5 back; 3.0 again space; 3.1 =3; "
           "3.5 up space; 3.6 =3~"
        << 1 << "3" << "uno|due|due|tre|tre... a destra|quattro";
    QTest::newRow("held to scan: a click let go behind another window, the next hold steps and picks")
        << 7 << "--hold-to-scan"
        << "1.0 down left; 1.1 =2; 1.5 away; 1.8 up left; 2.0 back; 2.5 down left; 2.6 =3; 3.0 up left; 3.1 =3~"
        << 1 << "3" << "uno|due|due|tre|tre... a destra|quattro";
    // Joystick and gamepad buttons: the same moments as by keys, the same
    // results.
    QTest::newRow("a joystick's button: a miss, then on the hint's side")
        << 7 << even
        << "0.0 plug j joystick; 2.1 =2; 2.5 pad j press 0; 3.0 =2~; 2.5+pick+0.1 =3; 2.5+pick+2.1 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a joystick's button held long enough picks what was pressed")
        << 7 << held
        << "0.0 plug j joystick; 3.5 pad j down 1; 4.4 =2; 4.6 =2~; 5.0 pad j up 1; 4.5+pick+0.1 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a joystick's button let go too soon, a whole step follows")
        << 7 << held << "0.0 plug j joystick; 2.5 pad j down 0; 3.0 pad j up 0; 4.9 =2; 5.1 =3"
        << 0 << "" << "uno|due|tre";
    QTest::newRow("a joystick's bounce 0.45 s after a press that acted is ignored")
        << 2 << even << "0.0 plug j joystick; 2.5 pad j press 0; 2.95 pad j press 0; 2.5+pick+0.1 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("a gamepad's A steps and B picks, with two switches")
        << 3 << "--two-switch"
        << "0.0 plug g gamepad; 1.0 pad g press 3; 1.1 =2; 2.0 pad g press 0; 2.1 =2; 2.5 pad g press 3; "
           "2.6 =3; 3.0 pad g press 2; 3.1 =3~; 3+pick+0.1 =P; 3+pick+0.8 pad g press 2; 3+pick+0.9 =3"
        << 0 << "" << "uno|due|tre|tre! che fortuna!|prova ancora|tre";
    QTest::newRow("buttons named: those step and pick, and the first two do nothing")
        << 7 << "--two-switch --switch-buttons 4,5"
        << "0.0 plug j joystick; 1.0 pad j press 0; 1.1 =1; 1.5 pad j press 4; 1.6 =2; 2.0 pad j press 1; "
           "2.1 =2; 2.5 pad j press 5; 2.6 =2~"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan by a joystick's button: steps while held, a find")
        << 3 << "--hold-to-scan"
        << "0.0 plug j joystick; 1.0 pad j down 0; 1.1 =2; 2.9 =2; 3.1 =3; 3.5 pad j up 0; 3.6 =3~; "
           "3.5+pick+0.1 =P"
        << 1 << "3" << "uno|due|tre|tre! che fortuna!|prova ancora";
    // Pulled out mid-hold is a release: in hold-to-scan a release after a
    // step picks, before one it does nothing.
    QTest::newRow("held to scan: a joystick pulled out before the first step, nothing")
        << 7 << "--hold-to-scan --hold-seconds 1"
        << "0.0 plug j joystick; 1.0 pad j down 0; 1.5 unplug j; 1.6 =1; 3.0 =1; 3.5 plug k joystick; "
           "4.0 pad k down 0; 5.1 =2; 5.5 pad k up 0; 5.6 =2~"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan: a joystick pulled out after a step lets go there")
        << 7 << "--hold-to-scan"
        << "0.0 plug j joystick; 1.0 pad j down 0; 3.1 =3; 3.5 unplug j; 3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("a joystick plugged in mid-game works at once")
        << 7 << even << "2.1 =2; 2.3 plug j joystick; 2.5 pad j press 0; 2.6 =2~"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("held to scan: a key and a button at once come up when both have")
        << 7 << "--hold-to-scan"
        << "0.0 plug j joystick; 1.0 down space; 1.5 pad j down 0; 2.0 up space; 2.1 =2; 3.1 =3; "
           "3.5 pad j up 0; 3.6 =3~"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";

    QTest::newRow("held to scan: a hold begun behind another window does nothing")
        << 7 << "--hold-to-scan"
        << "1.0 away; 1.5 back; 1.6 repeat space; 2.0 repeat space; 3.5 repeat space; 3.6 =1; 4.0 up space; "
           "4.1 =1; 5.0 down space; 5.1 =2; 5.5 up space; 5.6 =2~"
        << 1 << "2" << "uno|uno|due|due... a destra|tre";
}

void TestSwitchScan::huntBySwitches()
{
    QFETCH(int, prize);
    QFETCH(QString, options);
    QFETCH(QString, moments);
    QFETCH(int, attempts);
    QFETCH(QString, hidden);
    QFETCH(QString, said);

    ScanBoard scan(prize, options);
    QStringList expected;
    const QStringList seen = scan.play(moments, expected);

    QCOMPARE(seen, expected);
    QCOMPARE(scan.board.hunt().Attempts(), attempts);
    QCOMPARE(scan.board.hiddenCovers(), hidden);
    QCOMPARE(scan.board.voice.said.join('|'), said);
    // Each step in passing, so it never cuts a pick's words short: only a
    // pick says more than a bare number or "prova ancora".
    const QStringList steps = scan.board.voice.said.filter(QRegularExpression(QStringLiteral("^[a-z ]+$")));
    QCOMPARE(scan.board.voice.inPassing, steps);
}

// A child who has stopped playing is not chased round the board for ever:
// after its rounds with no press the scan stops and its ring goes; the next
// press starts it again on the first cover that can be picked, and picks
// nothing.
void TestSwitchScan::stopsAfterItsRoundsWithNoPress_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("before"); // moments played first
    QTest::addColumn<double>("stops");   // when the ring goes
    QTest::addColumn<int>("steps");      // the steps said by then
    QTest::addColumn<int>("wakesOn");    // the cover a press starts it on

    // The first cover rests 4 s, each other 2 s: the 27th step at 54 s.
    QTest::newRow("three rounds of nine by default") << 5 << "--one-switch" << "" << 56.0 << 27 << 1;
    QTest::newRow("one round") << 5 << "--one-switch --first-step-seconds 2 --scan-loops 1" << "" << 18.0 << 9 << 1;
    QTest::newRow("two quick rounds") << 5 << "--one-switch --scan-seconds 0,5 --scan-loops 2" << "" << 9.5 << 18
                                      << 1;
    // Cover 1 picked at 0.5 s: the scan comes back on 2 as the pick ends,
    // and a round is the eight covers left, 2 s each.
    QTest::newRow("a round is the covers left, counted from the pick")
        << 9 << "--one-switch --first-step-seconds 2 --scan-loops 1" << "0.5 space"
        << 0.5 + PickTiming::PickSeconds + 8 * 2.0 << 9 << 2;
}

void TestSwitchScan::stopsAfterItsRoundsWithNoPress()
{
    QFETCH(int, prize);
    QFETCH(QString, options);
    QFETCH(QString, before);
    QFETCH(double, stops);
    QFETCH(int, steps);
    QFETCH(int, wakesOn);

    ScanBoard scan(prize, options);
    if (!before.isEmpty()) {
        QStringList none;
        scan.play(before, none);
    }
    const int attempts = scan.board.hunt().Attempts();
    const QString hidden = scan.board.hiddenCovers();
    const auto stepsSaid = [&scan] {
        return scan.board.voice.said.filter(QRegularExpression(QStringLiteral("^[a-z ]+$"))).size();
    };
    FakeRuntime &runtime = scan.board.runtime;

    runtime.RunUntil(stops - 0.1);
    QVERIFY(scan.focus() != QStringLiteral("-"));
    QCOMPARE(stepsSaid(), steps);
    runtime.RunUntil(stops + 0.1);
    QCOMPARE(scan.focus(), QStringLiteral("-"));
    QVERIFY(scan.scan->Stopped());
    for (int n = 1; n <= BoardWindow::CoverCount; ++n)
        QVERIFY2(!scan.board.window.Cover(n)->ShowsFocusRing(), qPrintable(QString::number(n)));
    runtime.RunUntil(stops + 60);
    QCOMPARE(stepsSaid(), steps);
    QCOMPARE(scan.focus(), QStringLiteral("-"));

    scan.key(Qt::Key_Space);
    runtime.RunUntil(runtime.now + 0.1);
    QCOMPARE(scan.focus(), QString::number(wakesOn));
    QVERIFY(!scan.scan->Stopped());
    QCOMPARE(scan.board.hunt().Attempts(), attempts);
    QCOMPARE(scan.board.hiddenCovers(), hidden);
    QCOMPARE(stepsSaid(), steps + 1);
    QCOMPARE(scan.board.voice.said.last(), QString::fromStdString(SpokenNumber(wakesOn)));
    // It scans again from the first cover's rest, and another press picks.
    runtime.RunUntil(runtime.now + scan.scan->Settings().FirstStepSeconds());
    QCOMPARE(scan.focus(), QString::number(wakesOn + 1));
    runtime.RunUntil(runtime.now + 0.6);
    scan.key(Qt::Key_Space);
    QCOMPARE(scan.board.hunt().Attempts(), attempts + 1);
}

// With no rounds set, it never stops.
void TestSwitchScan::scansForEverWithNoRounds()
{
    ScanBoard scan(5, QStringLiteral("--one-switch --scan-seconds 0.5 --first-step-seconds 0.5 --scan-loops 0"));
    scan.board.runtime.RunUntil(300.2);
    // 600 steps from cover 1: 600 = 66 rounds of nine and 6 more.
    QCOMPARE(scan.focus(), QStringLiteral("7"));
    QVERIFY(!scan.scan->Stopped());
}

void TestSwitchScan::stepsAreSaidOnlyWhereNoScreenReaderListens_data()
{
    using Status = ScreenReaderWatch::Status;
    QTest::addColumn<bool>("voiceOn");
    QTest::addColumn<QList<int>>("statuses"); // what the desktop says, one a step from the start
    QTest::addColumn<QString>("said");

    const auto from = [](std::initializer_list<Status> list) {
        QList<int> values;
        for (Status status : list)
            values << int(status);
        return values;
    };
    QTest::newRow("no screen reader") << true << from({Status::Absent, Status::Absent}) << "uno|due|tre";
    QTest::newRow("the voice switched off") << false << from({Status::Absent, Status::Absent}) << "";
    QTest::newRow("a screen reader says the focus moves") << true
        << from({Status::Listening, Status::Listening}) << "";
    QTest::newRow("a screen reader starts mid-scan") << true << from({Status::Absent, Status::Listening})
        << "uno";
    QTest::newRow("a screen reader ends mid-scan") << true << from({Status::Listening, Status::Absent})
        << "due|tre";
    // The first step comes as the window shows, often before the desktop
    // has answered: it is kept, and said as soon as it is known that no
    // screen reader listens, and never where one does.
    QTest::newRow("the desktop answers late: none") << true << from({Status::Unknown, Status::Absent})
        << "uno|due|tre";
    QTest::newRow("the desktop answers late: one listens") << true
        << from({Status::Unknown, Status::Listening}) << "";
    QTest::newRow("the desktop never answers") << true << from({Status::Unknown, Status::Unknown}) << "";
}

void TestSwitchScan::stepsAreSaidOnlyWhereNoScreenReaderListens()
{
    QFETCH(bool, voiceOn);
    QFETCH(QList<int>, statuses);
    QFETCH(QString, said);

    using Status = ScreenReaderWatch::Status;
    Board board(5, voiceOn);
    board.gameVoice.SetScreenReader(Status(statuses[0]));
    board.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&board.window));
    SwitchScan scan(board.window, board.runtime, board.gameVoice,
                    settingsOf(QStringLiteral("--one-switch --first-step-seconds 2")));
    // Said between the first step and the second; a third follows.
    board.runtime.At(1.5, [&] { board.gameVoice.SetScreenReader(Status(statuses[1])); });
    board.runtime.RunUntil(4.5);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(3));
    QCOMPARE(board.voice.said.join('|'), said);
}

// Behind another program's window the switch cannot reach the game: the
// scan waits, and starts again on the same cover when the game is in front
// once more, with the first cover's rest.
void TestSwitchScan::waitsWhileTheWindowIsBehindAnother()
{
    ScanBoard scan(5, QStringLiteral("--one-switch --first-step-seconds 3"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    scan.board.runtime.RunUntil(3.5);
    QCOMPARE(scan.focus(), QStringLiteral("2"));

    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    scan.board.runtime.RunUntil(13.5);
    QCOMPARE(scan.board.window.focusWidget(), scan.board.window.Cover(2));
    QCOMPARE(scan.board.voice.said.join('|'), QStringLiteral("uno|due"));

    scan.board.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scan.board.window));
    const double back = scan.board.runtime.now;
    scan.board.runtime.RunUntil(back + 2.9);
    QCOMPARE(scan.focus(), QStringLiteral("2"));
    scan.board.runtime.RunUntil(back + 3.1);
    QCOMPARE(scan.focus(), QStringLiteral("3"));
    QCOMPARE(scan.board.voice.said.join('|'), QStringLiteral("uno|due|due|tre"));
    QVERIFY(scan.board.window.Cover(3)->ShowsFocusRing());
}

// Scanning is not an animation: it goes on where the desktop asks for less
// motion, and the bird still keeps to its place.
void TestSwitchScan::scansUnderLessMotionToo()
{
    ScanBoard scan(7, QStringLiteral("--one-switch --first-step-seconds 2"));
    scan.board.motion.reduced = true;
    const QPoint birdAt = scan.board.window.Image17()->pos();
    scan.board.runtime.At(2.5, [&] { scan.key(Qt::Key_Space); });
    scan.board.runtime.At(3.5, [&] { QCOMPARE(scan.board.window.Image17()->pos(), birdAt); });
    scan.board.runtime.RunUntil(2.5 + PickTiming::PickSeconds + 2.1);
    QCOMPARE(scan.board.hunt().Attempts(), 1);
    QCOMPARE(scan.focus(), QStringLiteral("4"));
}

// The ring, counted in dark pixels across the middle of the cover in focus
// from its left edge: twice its usual width, grown with the board in full
// screen, and on "Prova Ancora" too.
void TestSwitchScan::ringIsBoldAndGrowsWithTheBoard()
{
    const auto ringWidth = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        const int y = image.height() / 2;
        int dark = 0;
        for (int x = 0; x < image.width() / 3; ++x) {
            if (qGray(image.pixel(x, y)) < 0x40)
                ++dark;
        }
        return dark;
    };

    ScanBoard scan(5, QStringLiteral("--one-switch"));
    CoverButton *cover = scan.board.window.Cover(1);
    QVERIFY(cover->ShowsFocusRing());
    const int windowRing = ringWidth(cover);
    QVERIFY2(windowRing >= 6, qPrintable(QString::number(windowRing)));
    QCOMPARE(ringWidth(scan.board.window.Cover(2)), 0);

    scan.board.window.SetFullScreen(true);
    QTRY_VERIFY(cover->width() > 60);
    const qreal grown = qreal(cover->width()) / 49;
    QVERIFY2(ringWidth(cover) >= int(6 * grown) - 1,
             qPrintable(QStringLiteral("%1 px on a cover %2 px wide").arg(ringWidth(cover)).arg(cover->width())));
    scan.board.window.SetFullScreen(false);
    QTRY_COMPARE(cover->width(), 49);

    // A find on cover 1: the scan rests on "Prova Ancora".
    ScanBoard found(1, QStringLiteral("--one-switch"));
    found.board.runtime.At(0.5, [&] { found.key(Qt::Key_Space); });
    found.board.runtime.RunUntil(5);
    QCOMPARE(found.focus(), QStringLiteral("P"));
    const int prova = ringWidth(found.board.window.Command10());
    QVERIFY2(prova >= 4, qPrintable(QString::number(prova)));
}

QTEST_MAIN(TestSwitchScan)
#include "tst_switch_scan.moc"
