// The hint bird's flight on the fake clock: where it is and which drawing
// shows at each moment of a miss, and that it stays still for a desktop that
// asks for less motion. The flight on a real X server, and the desktop's
// preference read from a settings portal, are checked by
// tests/desktop/tst_bird.py.

#include "board_fixture.h"

#include <QScreen>

namespace {

struct Moment
{
    double at = 0;
    bool shown = false;
    QRect twips;  // where the bird is
    QRect pixels; // and on screen
    qint64 picture = 0;
    QRect hintBox; // the hint's box, on screen
};

using Feed = BoardWindow::Feed;

qint64 pictureOf(const Board &board, Feed feed)
{
    return board.window.FeedOf(feed).store->Picture().cacheKey();
}

// Looks at the bird every frame from `from` to `to` seconds of the fake
// clock (and once more at `to`).
std::vector<Moment> &watchBird(Board &board, double from, double to, bool toRight)
{
    static std::vector<Moment> seen;
    seen.clear();
    const auto look = [&board, toRight] {
        BoardWindow &w = board.window;
        TextBox *hint = toRight ? w.Text3() : w.Text1();
        seen.push_back({board.runtime.now, w.Image17()->isVisible(), w.Layout().Twips(w.Image17()),
                        w.Image17()->geometry(), w.Image17()->Picture().cacheKey(), hint->geometry()});
    };
    for (double t = from; t < to; t += BirdFlight::FrameSeconds / 2)
        board.runtime.At(t, look);
    board.runtime.At(to, look);
    return seen;
}

} // namespace

class TestBirdFlight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void flightTowardsThePrize_data();
    void flightTowardsThePrize();
    void stillWhenLessMotionIsAsked_data();
    void stillWhenLessMotionIsAsked();
    void nothingTicksWhileTheBirdIsStill_data();
    void nothingTicksWhileTheBirdIsStill();
    void flightFollowsFullScreenMidway();
    void nestedMissFliesAndTheFindStaysStill();
};

void TestBirdFlight::initTestCase()
{
    PrepareApplicationLook();
}

void TestBirdFlight::flightTowardsThePrize_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<int>("pick");
    QTest::newRow("prize 8, pick 2: flies right") << 8 << 2;
    QTest::newRow("prize 1, pick 9: flies left") << 1 << 9;
    QTest::newRow("prize 6, pick 5: right, the prize next door") << 6 << 5;
    QTest::newRow("prize 4, pick 5: left, the prize next door") << 4 << 5;
}

// From its place and its first drawing, the bird only ever moves towards the
// prize's side, beats its wings a few times a second, stays clear of the
// covers, and is gone at 2 s, back at its place for the next miss; the hint
// word's box never moves.
void TestBirdFlight::flightTowardsThePrize()
{
    QFETCH(int, prize);
    QFETCH(int, pick);
    const bool toRight = prize > pick;

    Board board(prize);
    const auto &seen = watchBird(board, 0, 2.1, toRight);
    board.pick(pick);

    const qint64 up = pictureOf(board, toRight ? Feed::BirdRight : Feed::BirdLeft);
    const qint64 down = pictureOf(board, toRight ? Feed::BirdRightWingsDown : Feed::BirdLeftWingsDown);
    const int direction = toRight ? 1 : -1;

    QVERIFY(seen.size() > 200);
    QCOMPARE(seen.front().twips, BoardWindow::BirdPlace);
    QCOMPARE(seen.front().picture, up);
    int changes = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const Moment &m = seen[i];
        const Moment &before = seen[i - 1];
        if (m.at >= PickTiming::ShowResultSeconds)
            break;
        QVERIFY2(m.shown, qPrintable(QString::number(m.at)));
        QVERIFY2((m.twips.left() - before.twips.left()) * direction >= 0,
                 qPrintable(QStringLiteral("back at %1 s").arg(m.at)));
        QVERIFY(m.picture == up || m.picture == down);
        changes += m.picture != before.picture;
        QCOMPARE(m.twips.size(), BoardWindow::BirdPlace.size());
        QVERIFY2(m.twips.bottom() < 2400, qPrintable(QStringLiteral("down at the covers at %1 s").arg(m.at)));
        QVERIFY(m.twips.top() >= 0);
        QCOMPARE(m.pixels, board.window.Layout().Pixels(m.twips));
        QCOMPARE(m.hintBox, seen.front().hintBox);
    }
    // Well on its way by then, and a few beats a second.
    const auto at = [&](double t) {
        return *std::find_if(seen.begin(), seen.end(), [t](const Moment &m) { return m.at >= t; });
    };
    QVERIFY((at(1.0).twips.left() - BoardWindow::BirdPlace.left()) * direction > 1000);
    QVERIFY((at(1.9).twips.left() - at(1.0).twips.left()) * direction > 1000);
    QVERIFY2(changes >= 6 * 2 && changes <= 10 * 2, qPrintable(QString::number(changes)));
    // Hidden at 2 s, and back at its place with its first drawing.
    QVERIFY(!seen.back().shown);
    QCOMPARE(seen.back().twips, BoardWindow::BirdPlace);
    QCOMPARE(seen.back().picture, up);
    QVERIFY(board.coversEnabled());
}

void TestBirdFlight::stillWhenLessMotionIsAsked_data()
{
    QTest::addColumn<double>("askedAt"); // seconds into the miss; < 0: before it
    QTest::newRow("asked before the miss") << -1.0;
    QTest::newRow("asked mid-flight") << 0.7;
}

// With less motion asked for, the bird shows still at its place, as it
// always did, from the moment it is asked.
void TestBirdFlight::stillWhenLessMotionIsAsked()
{
    QFETCH(double, askedAt);

    Board board(9);
    if (askedAt < 0)
        board.motion.reduced = true;
    else
        board.runtime.At(askedAt, [&] { board.motion.reduced = true; });
    const auto &seen = watchBird(board, 0, 1.99, true);
    board.pick(3);

    const qint64 up = pictureOf(board, Feed::BirdRight);
    for (const Moment &m : seen) {
        if (m.at < askedAt + BirdFlight::FrameSeconds)
            continue;
        QVERIFY(m.shown);
        QCOMPARE(m.twips, BoardWindow::BirdPlace);
        QCOMPARE(m.picture, up);
    }
}

void TestBirdFlight::nothingTicksWhileTheBirdIsStill_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<bool>("reducedMotion");
    QTest::addColumn<bool>("flies");
    QTest::newRow("a find: no bird") << 3 << false << false;
    QTest::newRow("a miss, less motion asked: a still bird") << 7 << true << false;
    QTest::newRow("a miss: the bird flies") << 7 << false << true;
}

// The pauses wake for frames only while the bird flies: a still board costs
// no processor time.
void TestBirdFlight::nothingTicksWhileTheBirdIsStill()
{
    QFETCH(int, prize);
    QFETCH(bool, reducedMotion);
    QFETCH(bool, flies);

    Board board(prize);
    board.motion.reduced = reducedMotion;
    const int before = board.runtime.pumps;
    board.pick(3);
    const int pumps = board.runtime.pumps - before;
    const int frames = int(PickTiming::ShowResultSeconds / BirdFlight::FrameSeconds);
    if (flies)
        QVERIFY2(pumps >= frames, qPrintable(QString::number(pumps)));
    else
        QVERIFY2(pumps <= 4, qPrintable(QString::number(pumps)));
}

// F11 mid-flight: the flight goes on where it was, at the new scale.
void TestBirdFlight::flightFollowsFullScreenMidway()
{
    Board board(9);
    QRect before, after, later;
    bool full = false;
    board.runtime.At(0.8, [&] {
        before = board.window.Layout().Twips(board.window.Image17());
        board.window.SetFullScreen(true);
        QTRY_COMPARE(board.window.size(), board.window.screen()->geometry().size());
        full = board.window.Layout().Scale() > 1;
        after = board.window.Layout().Twips(board.window.Image17());
        QCOMPARE(board.window.Image17()->geometry(), board.window.Layout().Pixels(after));
    });
    board.runtime.At(1.2, [&] {
        later = board.window.Layout().Twips(board.window.Image17());
        QCOMPARE(board.window.Image17()->geometry(), board.window.Layout().Pixels(later));
    });
    board.pick(2);
    QVERIFY(full);
    QCOMPARE(after, before);
    QVERIFY(later.left() > after.left());
    QCOMPARE(board.window.Layout().Twips(board.window.Image17()), BoardWindow::BirdPlace);
}

// "Prova Ancora" in a find's pause, then a miss nested in it: the nested
// miss's bird flies and lands back at its place; the find never shows it.
void TestBirdFlight::nestedMissFliesAndTheFindStaysStill()
{
    Board board(4);
    QRect atFind;
    bool blankAtFind = false;
    board.runtime.At(0.5, [&] {
        // A first pick on the prize leaves the bird as it starts: no picture.
        blankAtFind = board.window.Image17()->Picture().isNull();
        atFind = board.window.Layout().Twips(board.window.Image17());
        board.random.PushPrize(1);
        board.provaAncora();
    });
    board.runtime.At(0.7, [&] { board.pick(6); });
    const auto &seen = watchBird(board, 1.5, 1.6, false);
    board.pick(4);
    QVERIFY(blankAtFind);
    QCOMPARE(atFind, BoardWindow::BirdPlace);
    QVERIFY(!seen.empty());
    QVERIFY(seen.front().shown);
    QVERIFY(seen.front().twips.left() < BoardWindow::BirdPlace.left());
    QVERIFY(board.window.Image17()->isHidden());
    QCOMPARE(board.window.Layout().Twips(board.window.Image17()), BoardWindow::BirdPlace);
    QCOMPARE(board.controller.NestedPicks(), 0);
}

QTEST_MAIN(TestBirdFlight)
#include "tst_bird_flight.moc"
