#include "board_fixture.h"
#include "switch_scan.h"

#include <QKeyEvent>
#include <QLabel>

// One-switch play on virtual time: where the scan's focus is at each moment
// of a hunt, what the one switch presses, and what the voice says of it.
class TestSwitchScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void huntByOneSwitch_data();
    void huntByOneSwitch();
    void stepsAreSaidOnlyWhereNoScreenReaderListens_data();
    void stepsAreSaidOnlyWhereNoScreenReaderListens();
    void waitsWhileTheWindowIsBehindAnother();
    void scansUnderLessMotionToo();
    void ringIsBoldAndGrowsWithTheBoard();
};

namespace {

// The board with a scan, its window active as a child's would be.
struct ScanBoard
{
    Board board;
    std::unique_ptr<SwitchScan> scan;

    ScanBoard(int prize, double step, bool voiceOn = true)
        : board(prize, voiceOn)
    {
        board.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&board.window))
            qFatal("the board window never became active");
        scan = std::make_unique<SwitchScan>(board.window, board.runtime, board.gameVoice, step);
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

    void key(Qt::Key key, bool autoRepeat = false)
    {
        QWidget *to = board.window.focusWidget() ? board.window.focusWidget() : &board.window;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(board.window.focusWidget() ? board.window.focusWidget() : &board.window,
                                    &release);
    }

    // Does what a moment of a row says; a check records what it saw.
    void act(const QString &at, const QString &action, QStringList &seen)
    {
        const QStringList words = action.split(' ');
        const QString &verb = words[0];
        if (verb.startsWith('='))
            seen << at + ' ' + focus();
        else if (verb == "space")
            key(Qt::Key_Space);
        else if (verb == "enter")
            key(Qt::Key_Return);
        else if (verb == "repeat") // the switch still held: the key repeats
            key(Qt::Key_Space, true);
        else if (verb == "click")
            board.clickOn(board.window.Cover(words[1].toInt()));
        else if (verb == "tap") // on the board where no button lies
            QTest::mouseClick(board.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        else if (verb == "key")
            key(Qt::Key(Qt::Key_0 + words[1].toInt()));
        else if (verb == "tab")
            key(Qt::Key_Tab);
        else
            qFatal("unknown action %s", qPrintable(action));
    }
};

} // namespace

// Each moment is "SECONDS ACTION"; an action "=X" checks that X has the
// focus then (see ScanBoard::focus). Hint draws take the first word of each
// side ("a destra", "a sinistra").
void TestSwitchScan::huntByOneSwitch_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("moments");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("hidden"); // the covers picked by the end
    QTest::addColumn<QString>("said");   // each of the voice's words, "|" between

    QTest::newRow("steps 1 to 9, then round again")
        << 5 << 2.0
        << "0.1 =1; 1.9 =1; 2.1 =2; 4.1 =3; 8.1 =5; 16.1 =9; 18.1 =1; 20.1 =2"
        << 0 << ""
        << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|uno|due";
    QTest::newRow("a shorter step")
        << 5 << 0.5 << "0.4 =1; 0.6 =2; 1.1 =3; 4.1 =9; 4.6 =1"
        << 0 << "" << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|uno";
    QTest::newRow("a miss: waits through its pause, then on the hint's side")
        << 7 << 2.0
        << "2.1 =2; 2.5 space; 3.0 =2~; 4.1 =2~; 4.6 =2~; 4.8 =3; 6.6 =3; 6.8 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a picked cover is skipped")
        << 1 << 2.0 << "4.1 =3; 4.5 space; 6.8 =2; 8.6 =2; 8.8 =4; 10.8 =5"
        << 1 << "3" << "uno|due|tre|tre... a sinistra|due|quattro|cinque";
    QTest::newRow("round again past picked covers")
        << 1 << 2.0 << "16.1 =9; 16.5 space; 18.8 =8; 20.8 =1; 22.8 =2"
        << 1 << "9"
        << "uno|due|tre|quattro|cinque|sei|sette|otto|nove|nove... a sinistra|otto|uno|due";
    QTest::newRow("a find: the scan rests on Prova Ancora")
        << 2 << 2.0 << "2.1 =2; 2.5 space; 2.6 =2~; 4.6 =2~; 4.8 =P; 7.0 =P; 30 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("Prova Ancora pressed: a new hunt, scanned from beside the find")
        << 2 << 2.0 << "2.5 space; 5.0 space; 5.1 =2; 6.9 =2; 7.1 =3"
        << 0 << "" << "uno|due|due! che fortuna!|prova ancora|due|tre";
    QTest::newRow("a press while a find shows takes Prova Ancora at once")
        << 2 << 2.0 << "2.5 space; 3.5 enter; 3.6 =2; 4.8 =2; 6.6 =2; 6.8 =3"
        << 0 << "" << "uno|due|due! che fortuna!|due|due|tre";
    QTest::newRow("a bounce after a find does not take Prova Ancora")
        << 2 << 2.0 << "2.5 space; 2.7 space; 2.8 =2~; 4.8 =P"
        << 1 << "2" << "uno|due|due! che fortuna!|prova ancora";
    QTest::newRow("a bounce on Prova Ancora does not pick a cover")
        << 2 << 2.0 << "2.5 space; 5.0 space; 5.3 space; 5.4 =2"
        << 0 << "" << "uno|due|due! che fortuna!|prova ancora|due";
    QTest::newRow("a press as soon as the covers are back acts")
        << 7 << 2.0 << "2.5 space; 4.8 space; 4.9 =3~; 7.1 =4"
        << 2 << "23" << "uno|due|due... a destra|tre|tre... a destra|quattro";
    QTest::newRow("presses during a miss's pause do nothing")
        << 7 << 2.0 << "2.5 space; 3.0 space; 3.5 enter; 4.0 tap; 4.6 space; 4.8 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a held switch acts once")
        << 7 << 2.0 << "2.5 space; 3.0 repeat; 3.5 repeat; 5.0 repeat; 7.0 repeat; 7.1 =4"
        << 1 << "2" << "uno|due|due... a destra|tre|quattro";
    QTest::newRow("a click on another cover picks the one in focus")
        << 7 << 2.0 << "2.5 click 6; 2.6 =2~; 4.8 =3"
        << 1 << "2" << "uno|due|due... a destra|tre";
    QTest::newRow("a tap where nothing lies picks the one in focus")
        << 7 << 2.0 << "4.5 tap; 4.6 =3~; 6.8 =4"
        << 1 << "3" << "uno|due|tre|tre... a destra|quattro";
    QTest::newRow("a number key picks its own cover")
        << 7 << 2.0 << "2.5 key 5; 2.6 =2~; 4.8 =6; 6.8 =7"
        << 1 << "5" << "uno|due|cinque... a destra|sei|sette";
    // The board puts the focus back where it was: the scan starts again
    // there all the same, with a whole step, and says where it is.
    QTest::newRow("a number key beside the focus")
        << 7 << 2.0 << "2.5 key 1; 4.8 =2; 6.6 =2; 6.8 =3"
        << 1 << "1" << "uno|due|uno... a destra|due|tre";
    QTest::newRow("Tab moves the focus, and the scan goes on from there")
        << 5 << 2.0 << "0.5 tab; 1.0 =2; 2.1 =3; 4.1 =4"
        << 0 << "" << "uno|tre|quattro";
}

void TestSwitchScan::huntByOneSwitch()
{
    QFETCH(int, prize);
    QFETCH(double, step);
    QFETCH(QString, moments);
    QFETCH(int, attempts);
    QFETCH(QString, hidden);
    QFETCH(QString, said);

    ScanBoard scan(prize, step);
    QStringList expected; // "SECONDS X" for each check
    QStringList seen;
    double end = 0;
    for (const QString &moment : moments.split(QStringLiteral("; "))) {
        const QString at = moment.section(' ', 0, 0);
        const QString action = moment.section(' ', 1);
        if (action.startsWith('='))
            expected << at + ' ' + action.mid(1);
        scan.board.runtime.At(at.toDouble(), [&scan, &seen, action, at] { scan.act(at, action, seen); });
        end = std::max(end, at.toDouble());
    }
    scan.board.runtime.RunUntil(end);

    QCOMPARE(seen, expected);
    QCOMPARE(scan.board.hunt().Attempts(), attempts);
    QCOMPARE(scan.board.hiddenCovers(), hidden);
    QCOMPARE(scan.board.voice.said.join('|'), said);
    // Each step in passing, so it never cuts a pick's words short: only a
    // pick says more than a bare number or "prova ancora".
    const QStringList steps = scan.board.voice.said.filter(QRegularExpression(QStringLiteral("^[a-z ]+$")));
    QCOMPARE(scan.board.voice.inPassing, steps);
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
    SwitchScan scan(board.window, board.runtime, board.gameVoice, 2.0);
    // Said between the first step and the second; a third follows.
    board.runtime.At(1.5, [&] { board.gameVoice.SetScreenReader(Status(statuses[1])); });
    board.runtime.RunUntil(4.5);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(3));
    QCOMPARE(board.voice.said.join('|'), said);
}

// Behind another program's window the switch cannot reach the game: the
// scan waits, and starts again on the same cover, with a whole step, when
// the game is in front once more.
void TestSwitchScan::waitsWhileTheWindowIsBehindAnother()
{
    ScanBoard scan(5, 2.0);
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    scan.board.runtime.RunUntil(2.5);
    QCOMPARE(scan.focus(), QStringLiteral("2"));

    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    scan.board.runtime.RunUntil(12.5);
    QCOMPARE(scan.board.window.focusWidget(), scan.board.window.Cover(2));
    QCOMPARE(scan.board.voice.said.join('|'), QStringLiteral("uno|due"));

    scan.board.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scan.board.window));
    const double back = scan.board.runtime.now;
    scan.board.runtime.RunUntil(back + 1.9);
    QCOMPARE(scan.focus(), QStringLiteral("2"));
    scan.board.runtime.RunUntil(back + 2.1);
    QCOMPARE(scan.focus(), QStringLiteral("3"));
    QCOMPARE(scan.board.voice.said.join('|'), QStringLiteral("uno|due|due|tre"));
    QVERIFY(scan.board.window.Cover(3)->ShowsFocusRing());
}

// Scanning is not an animation: it goes on where the desktop asks for less
// motion, and the bird still keeps to its place.
void TestSwitchScan::scansUnderLessMotionToo()
{
    ScanBoard scan(7, 2.0);
    scan.board.motion.reduced = true;
    const QPoint birdAt = scan.board.window.Image17()->pos();
    scan.board.runtime.At(2.5, [&] { scan.key(Qt::Key_Space); });
    scan.board.runtime.At(3.5, [&] { QCOMPARE(scan.board.window.Image17()->pos(), birdAt); });
    scan.board.runtime.RunUntil(6.8);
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

    ScanBoard scan(5, 2.0);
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
    ScanBoard found(1, 2.0);
    found.board.runtime.At(0.5, [&] { found.key(Qt::Key_Space); });
    found.board.runtime.RunUntil(5);
    QCOMPARE(found.focus(), QStringLiteral("P"));
    const int prova = ringWidth(found.board.window.Command10());
    QVERIFY2(prova >= 4, qPrintable(QString::number(prova)));
}

QTEST_MAIN(TestSwitchScan)
#include "tst_switch_scan.moc"
