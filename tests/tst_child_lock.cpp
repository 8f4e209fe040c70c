#include "board_fixture.h"
#include "child_lock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>

// The child lock on the real board, on virtual time: what a child presses
// leaves the game running and on its screen, the adult's chord held long
// enough closes it, and SIGTERM still ends the real game at once.
class TestChildLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lockHoldsWhatWouldEndOrShrinkTheGame_data();
    void lockHoldsWhatWouldEndOrShrinkTheGame();
    void chordClosesOnlyWhenHeldItsWholeTime_data();
    void chordClosesOnlyWhenHeldItsWholeTime();
    void aMinuteOfRandomKeysLeavesTheGameRunning();
    void sigtermEndsALockedGameAtOnce_data();
    void sigtermEndsALockedGameAtOnce();
};

namespace {

QWidget *keysTarget(Board &board)
{
    QWidget *focus = board.window.focusWidget();
    return focus ? focus : &board.window;
}

// Through the shortcuts first, as a real key goes.
void press(Board &board, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyPress(keysTarget(board), key, modifiers);
}

void release(Board &board, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyRelease(keysTarget(board), key, modifiers);
}

// The adult's chord going down, key after key, and coming up.
void chordDown(Board &board)
{
    press(board, Qt::Key_Control, Qt::ControlModifier);
    press(board, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    press(board, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
}

void chordUp(Board &board)
{
    release(board, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    release(board, Qt::Key_Shift, Qt::ControlModifier);
    release(board, Qt::Key_Control);
}

// Switches full screen as main does, and waits for it.
void fullScreen(Board &board, bool on)
{
    board.window.SetFullScreen(on);
    QTRY_COMPARE(board.window.isFullScreen(), on);
}

} // namespace

void TestChildLock::initTestCase()
{
    PrepareApplicationLook();
}

// Unlocked, each of these ends the game or leaves full screen; locked, none
// does.
void TestChildLock::lockHoldsWhatWouldEndOrShrinkTheGame_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("startFullScreen");
    QTest::addColumn<QString>("what"); // a key, or "close" for the window manager's
    for (bool locked : {false, true}) {
        const char *lock = locked ? "locked" : "unlocked";
        QTest::addRow("%s: Esc in full screen", lock) << locked << true << "Esc";
        QTest::addRow("%s: F11 in full screen", lock) << locked << true << "F11";
        QTest::addRow("%s: Ctrl+Q", lock) << locked << false << "Ctrl+Q";
        QTest::addRow("%s: Ctrl+Q in full screen", lock) << locked << true << "Ctrl+Q";
        QTest::addRow("%s: the window manager's close", lock) << locked << true << "close";
    }
}

void TestChildLock::lockHoldsWhatWouldEndOrShrinkTheGame()
{
    QFETCH(bool, locked);
    QFETCH(bool, startFullScreen);
    QFETCH(QString, what);

    Board board;
    if (locked)
        new ChildLock(&board.window, board.runtime);
    if (startFullScreen)
        fullScreen(board, true);
    QSignalSpy closing(&board.window, &BoardWindow::closing);

    if (what == "close") {
        // What a window manager's close button or Alt+F4 asks of the window.
        board.window.close();
    } else {
        QTest::keyClick(keysTarget(board), QKeySequence::fromString(what)[0].key(),
                        QKeySequence::fromString(what)[0].keyboardModifiers());
    }
    board.runtime.RunUntil(board.runtime.now + 1);

    if (locked) {
        QVERIFY(board.window.isVisible());
        QCOMPARE(closing.count(), 0);
        QCOMPARE(board.window.isFullScreen(), startFullScreen);
    } else if (what == "Ctrl+Q" || what == "close") {
        QTRY_VERIFY(!board.window.isVisible());
        QCOMPARE(closing.count(), 1);
    } else {
        QTRY_VERIFY(!board.window.isFullScreen());
    }
}

void TestChildLock::chordClosesOnlyWhenHeldItsWholeTime_data()
{
    QTest::addColumn<double>("held"); // seconds
    QTest::addColumn<bool>("repeats"); // Q repeats as a held key does on X11
    QTest::addColumn<bool>("closes");
    QTest::newRow("a tap") << 0.0 << false << false;
    QTest::newRow("a moment short") << ChildLock::ChordSeconds - 0.05 << false << false;
    QTest::newRow("a moment short, repeating") << ChildLock::ChordSeconds - 0.05 << true << false;
    QTest::newRow("its whole time") << ChildLock::ChordSeconds << false << true;
    QTest::newRow("its whole time, repeating") << ChildLock::ChordSeconds << true << true;
}

void TestChildLock::chordClosesOnlyWhenHeldItsWholeTime()
{
    QFETCH(double, held);
    QFETCH(bool, repeats);
    QFETCH(bool, closes);

    Board board;
    auto *lock = new ChildLock(&board.window, board.runtime);
    fullScreen(board, true);
    QSignalSpy closing(&board.window, &BoardWindow::closing);

    const double start = board.runtime.now;
    chordDown(board);
    QVERIFY(lock->Notice()->isVisible());
    QCOMPARE(lock->Notice()->text(), ChildLock::ClosingWord);
    if (repeats) {
        // X11's repeats: a release and a press of one moment, marked or not.
        for (double t = 0.5; t < held; t += 0.03) {
            board.runtime.RunUntil(start + t);
            const quint64 stamp = quint64(t * 1000);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, QString(),
                         int(t * 100) % 2 == 0);
            up.setTimestamp(stamp);
            QApplication::sendEvent(keysTarget(board), &up);
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, QString(), true);
            down.setTimestamp(stamp);
            QApplication::sendEvent(keysTarget(board), &down);
        }
    }
    board.runtime.RunUntil(start + held);
    if (!closes) {
        QVERIFY(board.window.isVisible());
        QVERIFY(lock->Notice()->isVisible());
        chordUp(board);
        board.runtime.RunUntil(start + held + ChildLock::ReleaseWaitSeconds + 0.01);
        QVERIFY(!lock->Notice()->isVisible());
        // Long after, the chord let go early has done nothing.
        board.runtime.RunUntil(start + 10 * ChildLock::ChordSeconds);
        QVERIFY(board.window.isVisible());
        QCOMPARE(closing.count(), 0);
        return;
    }
    QTRY_VERIFY(!board.window.isVisible());
    QCOMPARE(closing.count(), 1);
}

// A minute of a child's hands on the keyboard: single keys, keys with Ctrl,
// Shift and Alt, the chord itself pressed and let go, the window manager's
// close now and then. The game is still on screen at the end.
// LOCK_SEED=<seed> replays a run.
void TestChildLock::aMinuteOfRandomKeysLeavesTheGameRunning()
{
    bool seeded = false;
    const quint32 seed = qEnvironmentVariable("LOCK_SEED").toUInt(&seeded);
    const quint32 used = seeded ? seed : QRandomGenerator::global()->generate();
    qInfo("LOCK_SEED=%u", used);
    QRandomGenerator random(used);

    Board board;
    new ChildLock(&board.window, board.runtime);
    fullScreen(board, true);
    QSignalSpy closing(&board.window, &BoardWindow::closing);

    const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_F11, Qt::Key_Q,     Qt::Key_W,     Qt::Key_F4,
                            Qt::Key_1,      Qt::Key_5,   Qt::Key_9,     Qt::Key_Space, Qt::Key_Return,
                            Qt::Key_Tab,    Qt::Key_M,   Qt::Key_Enter, Qt::Key_Left,  Qt::Key_Control,
                            Qt::Key_Shift,  Qt::Key_Alt, Qt::Key_Super_L};
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::NoModifier, Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier,
        Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier};
    const double start = board.runtime.now;
    int presses = 0;
    while (board.runtime.now < start + 60) {
        const QByteArray where = "LOCK_SEED=" + QByteArray::number(used) + ", press " + QByteArray::number(presses);
        if (random.bounded(40) == 0) {
            board.window.close();
        } else {
            const Qt::Key key = keys[random.bounded(int(std::size(keys)))];
            const Qt::KeyboardModifiers with = modifiers[random.bounded(int(std::size(modifiers)))];
            QTest::keyPress(keysTarget(board), key, with);
            // A child's press lasts well under the chord's time.
            board.runtime.RunUntil(board.runtime.now + random.bounded(ChildLock::ChordSeconds * 0.9));
            QTest::keyRelease(keysTarget(board), key, with);
        }
        board.runtime.RunUntil(board.runtime.now + ChildLock::ReleaseWaitSeconds + random.bounded(0.5));
        ++presses;
        QVERIFY2(board.window.isVisible() && board.window.isFullScreen(), where.constData());
    }
    QCOMPARE(closing.count(), 0);
}

namespace {

// Whether the process watches a folder by inotify, as the game does
// /dev/input once it has started its joysticks.
bool watchesAFolder(qint64 pid)
{
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds + fd).endsWith(QLatin1String("inotify")))
            return true;
    }
    return false;
}

} // namespace

// The lock never holds up a shutdown: the real game, locked and in full
// screen, has no handler for SIGTERM, and ends as soon as it is sent one;
// in switch play too, once it has opened its joysticks, whose library
// would catch SIGTERM if let.
void TestChildLock::sigtermEndsALockedGameAtOnce_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("joysticks");
    QTest::newRow("locked in full screen") << QStringList() << false;
    QTest::newRow("locked in switch play, its joysticks open") << QStringList{QStringLiteral("--one-switch")} << true;
}

void TestChildLock::sigtermEndsALockedGameAtOnce()
{
    QFETCH(QStringList, options);
    QFETCH(bool, joysticks);
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(VILP_GAME_BINARY),
               QStringList{QStringLiteral("--child-lock"), QStringLiteral("--fullscreen"), QStringLiteral("--no-voice")}
                   + options);
    QVERIFY(game.waitForStarted());
    const QString proc = QStringLiteral("/proc/%1/").arg(game.processId());
    // The game is up once its font thread has started, in its window's
    // making; its joysticks are open once it watches /dev/input, after
    // the first frame.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(proc + "task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1, 20000);
    if (joysticks)
        QTRY_VERIFY_WITH_TIMEOUT(watchesAFolder(game.processId()), 20000);
    QFile status(proc + "status");
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QString caught = QString::fromLatin1(status.readAll()).section(QStringLiteral("SigCgt:\t"), 1).section('\n', 0, 0);
    bool ok = false;
    const qulonglong mask = caught.toULongLong(&ok, 16);
    QVERIFY2(ok, qPrintable(caught));
    QVERIFY2(!(mask & (1ULL << (SIGTERM - 1))), qPrintable("SIGTERM is caught: " + caught));
    QVERIFY2(!(mask & (1ULL << (SIGINT - 1))), qPrintable("SIGINT is caught: " + caught));

    game.terminate(); // SIGTERM
    QVERIFY(game.waitForFinished(5000));
    QCOMPARE(game.exitStatus(), QProcess::CrashExit);
}

QTEST_MAIN(TestChildLock)
#include "tst_child_lock.moc"
