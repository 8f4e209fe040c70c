#include "board_fixture.h"
#include "pause.h"
#include "runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <ctime>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The real window and controller on the real clock.
struct RealBoard
{
    QtRuntime runtime;
    ScriptedSource random;
    BoardWindow window;
    FakeVoice voice;
    GameVoice gameVoice{voice};
    FakeReducedMotion motion;
    BoardController controller{window, runtime, random, gameVoice, motion};

    explicit RealBoard(int prize)
        : random({ScriptedSource::Prize(prize)})
    {
        controller.Load();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the board window was never exposed");
    }
};

} // namespace

class TestPause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void zeroLengthReadsClockOnceAndPumpsNothing();
    void innerPauseEndsOuterOne();
    void stoppedPausesReturnAtOnce();
    void realPauseSleepsAndRepaints();
    void closingDuringRealPauseEndsEventLoop_data();
    void closingDuringRealPauseEndsEventLoop();
};

void TestPause::initTestCase()
{
    PrepareApplicationLook();
}

void TestPause::zeroLengthReadsClockOnceAndPumpsNothing()
{
    FakeRuntime runtime;
    runtime.now = 5;
    Pause pause(runtime);
    pause.PauseLength = 0;
    QVERIFY(pause.Run());
    QCOMPARE(runtime.clockReads, 1);
    QCOMPARE(runtime.pumps, 0);
    QCOMPARE(pause.PauseStart, 5.0);
}

// The fields are shared: a pause inside a handler run by another pause takes
// them over, and the outer one ends once the inner one's end has passed.
void TestPause::innerPauseEndsOuterOne()
{
    FakeRuntime runtime;
    Pause pause(runtime);
    double innerEnded = -1;
    runtime.At(1.0, [&] {
        pause.PauseLength = 0.5;
        QCOMPARE(pause.Depth(), 1);
        QVERIFY(pause.Run());
        innerEnded = runtime.now;
    });
    pause.PauseLength = 10;
    QVERIFY(pause.Run());
    QCOMPARE(innerEnded, 1.5);
    QCOMPARE(runtime.now, 1.5); // not 10
    QCOMPARE(pause.Depth(), 0);
}

void TestPause::stoppedPausesReturnAtOnce()
{
    FakeRuntime runtime;
    Pause pause(runtime);
    runtime.At(0.3, [&] {
        pause.PauseLength = 2;
        runtime.At(0.4, [&] { pause.StopAll(); });
        QVERIFY(!pause.Run());
    });
    pause.PauseLength = 2;
    QVERIFY(!pause.Run());
    QCOMPARE(runtime.now, 0.4);
    // A pause asked for after the window closed does not wait at all.
    const int pumps = runtime.pumps;
    QVERIFY(!pause.Run());
    QCOMPARE(runtime.pumps, pumps);
}

// On the real clock a whole pick, with its two pauses, sleeps instead of
// spinning, and the window repaints meanwhile.
void TestPause::realPauseSleepsAndRepaints()
{
    RealBoard board(8);
    BoardWindow &window = board.window;

    // The pictures and faces are made ready once, shortly after the window
    // shows; what is measured here is the pick itself.
    QTest::qWait(1000);

    QImage midPause;
    QTimer::singleShot(1000, &window, [&] {
        midPause = window.screen()->grabWindow(window.winId()).toImage();
    });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    window.Cover(3)->click();
    const double cpu = cpuSeconds() - cpuBefore;
    const qint64 ms = wall.elapsed();
    qInfo("one missed pick: %lld ms of wall time, %.4f s of CPU", ms, cpu);

    QVERIFY(ms >= qint64(PickTiming::PickSeconds * 1000)); // never early
    // A pause that spins burns the whole pick. One that sleeps costs only
    // the frames of the bird's flight: a few hundredths of a second, several
    // times that under the sanitizers. The benchmark reports the real figure.
    QVERIFY2(cpu < 0.5, qPrintable(QString::number(cpu)));

    // What the screen showed a second in: the hint box, on its grey.
    QVERIFY(!midPause.isNull());
    const QPoint inHintBox = window.Text3()->geometry().topLeft() * midPause.devicePixelRatio()
        + QPoint(4, 4);
    QCOMPARE(midPause.pixelColor(inHintBox), QColor(200, 200, 200));
    const QImage after = window.screen()->grabWindow(window.winId()).toImage();
    QVERIFY(after.pixelColor(inHintBox) != QColor(200, 200, 200));
}

// Closing the window in the middle of a pause ends the event loop at once,
// with exit code 0, and leaves no pause running.
void TestPause::closingDuringRealPauseEndsEventLoop_data()
{
    QTest::addColumn<int>("pick");
    QTest::newRow("a find") << 2;
    QTest::newRow("a miss, the bird in flight") << 5;
}

void TestPause::closingDuringRealPauseEndsEventLoop()
{
    QFETCH(const int, pick);
    RealBoard board(2);
    BoardWindow &window = board.window;
    const BoardController &controller = board.controller;

    const QPoint birdAtStart = window.Image17()->pos();
    QElapsedTimer wall;
    QTimer::singleShot(0, &window, [&] { window.Cover(pick)->click(); }); // a 2 s pause
    QTimer::singleShot(300, &window, [&] {
        QVERIFY(controller.CurrentPause().Depth() == 1);
        // Only a miss moves the bird.
        QCOMPARE(window.Image17()->pos() != birdAtStart, pick != 2);
        wall.start();
        window.close();
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    failsafe.start(10000);
    connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });

    const int code = QCoreApplication::exec();
    const qint64 ms = wall.elapsed();
    qInfo("closed during a pause: event loop ended %lld ms later", ms);
    QCOMPARE(code, 0);
    QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
    QCOMPARE(controller.CurrentPause().Depth(), 0);
}

QTEST_MAIN(TestPause)
#include "tst_pause.moc"
