#include "board_fixture.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// What the player sees at one moment of a pick.
struct Seen
{
    double at = 0;
    QString hiddenCovers;
    bool anyCoverEnabled = false;
    QString shownSlots;
    bool searcher = false;
    QPoint searcherAt;
    qint64 searcherPicture = 0;
    QString text1, text2, text3; // the text of each box while it shows, "-" while hidden
    bool bird = false;
    qint64 birdPicture = 0;
    bool provaAncora = false;
    int attempts = 0;
};

QString shown(TextBox *box)
{
    return box->isVisible() ? box->Text() : QStringLiteral("-");
}

Seen look(Board &board)
{
    BoardWindow &w = board.window;
    Seen seen;
    seen.at = board.runtime.now;
    seen.hiddenCovers = board.hiddenCovers();
    seen.anyCoverEnabled = board.anyCoverEnabled();
    for (int n = 1; n <= 9; ++n) {
        if (w.Slot(n)->isVisible())
            seen.shownSlots += QString::number(n);
    }
    seen.searcher = w.Image16()->isVisible();
    seen.searcherAt = w.Image16()->pos();
    seen.searcherPicture = w.Image16()->Picture().cacheKey();
    seen.text1 = shown(w.Text1());
    seen.text2 = shown(w.Text2());
    seen.text3 = shown(w.Text3());
    seen.bird = w.Image17()->isVisible();
    seen.birdPicture = w.Image17()->Picture().cacheKey();
    seen.provaAncora = w.Command10()->isVisible();
    seen.attempts = board.hunt().Attempts();
    return seen;
}

// Schedules a look at each of the given virtual times; the results come in order.
std::vector<Seen> &lookAt(Board &board, std::initializer_list<double> times)
{
    static std::vector<Seen> seen;
    seen.clear();
    for (double t : times)
        board.runtime.At(t, [&board] { seen.push_back(look(board)); });
    return seen;
}

// Under cover n, in pixels at the window's one size.
QPoint searcherPlaceFor(int n)
{
    return QPoint(BoardWindow::CoverLeft(n), BoardWindow::SearcherTop) / TwipsLayout::TwipsPerPixel;
}

} // namespace

class TestController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadSeedsFromTimeOfDayAndHidesPrize();
    void missShowsHintAndBirdTowardsPrize_data();
    void missShowsHintAndBirdTowardsPrize();
    void coversRefuseClicksForWholePick();
    void firstPickOnPrize();
    void coversStayDisabledAfterFindUntilProvaAncora();
    void provaAncoraStartsNewHunt();
    void provaAncoraDuringFindPauseThenNestedPick();
    void nestingIsCapped();
    void closingDuringPauseEndsEverything_data();
    void closingDuringPauseEndsEverything();
    void pauseAcrossMidnightEndsOnTime();
    void numberKeysPickLikeClicks_data();
    void numberKeysPickLikeClicks();
    void enterPressesFocusedButtonAndFocusFollowsPlay();
    void keysPressProvaAncoraTheMomentItShows_data();
    void keysPressProvaAncoraTheMomentItShows();
    void heldKeysActOnce_data();
    void heldKeysActOnce();
    void fingersPickLikeClicks_data();
    void fingersPickLikeClicks();
    void fingerTapsProvaAncora();
    void ctrlQClosesDuringPause();
};

void TestController::initTestCase()
{
    PrepareApplicationLook();
}

void TestController::loadSeedsFromTimeOfDayAndHidesPrize()
{
    Board board(7);
    QCOMPARE(board.random.seed, board.runtime.ClockSeconds());
    QCOMPARE(board.random.drawCount, 1);
    QCOMPARE(board.hunt().PrizeSlot(), 7);
    for (int n = 1; n <= 9; ++n) {
        const QImage expected = n == 7 ? board.window.Image10()->Picture() : QImage();
        QCOMPARE(board.window.Slot(n)->Picture().cacheKey(), expected.cacheKey());
    }
    QCOMPARE(board.hunt().Attempts(), 0);
}

void TestController::missShowsHintAndBirdTowardsPrize_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<int>("pick");
    QTest::addColumn<bool>("toRight");

    QTest::newRow("prize 7, pick 3: right") << 7 << 3 << true;
    QTest::newRow("prize 2, pick 6: left") << 2 << 6 << false;
    QTest::newRow("prize 9, pick 8: right, next door") << 9 << 8 << true;
    QTest::newRow("prize 1, pick 9: left, far end") << 1 << 9 << false;
}

void TestController::missShowsHintAndBirdTowardsPrize()
{
    QFETCH(int, prize);
    QFETCH(int, pick);
    QFETCH(bool, toRight);

    Board board(prize);
    const auto &seen = lookAt(board, {0.001, 1.999, 2.001, 2.199});
    board.pick(pick);
    const Seen after = look(board);

    const QString word = HintShown(toRight ? Outcome::PrizeToRight : Outcome::PrizeToLeft);
    const qint64 bird = (toRight ? board.window.Image15() : board.window.Image19())->Picture().cacheKey();
    // The bird beats its wings as it flies: its other drawing then shows.
    using Feed = BoardWindow::Feed;
    const qint64 wingsDown =
        board.window.FeedOf(toRight ? Feed::BirdRightWingsDown : Feed::BirdLeftWingsDown).store->Picture().cacheKey();
    QCOMPARE(int(seen.size()), 4);

    // From the click to 2 seconds: the slot, the searcher, the hint and the bird.
    for (const Seen &s : {seen[0], seen[1]}) {
        QCOMPARE(s.hiddenCovers, QString::number(pick));
        QCOMPARE(s.shownSlots, QString::number(pick));
        QVERIFY(!s.anyCoverEnabled);
        QVERIFY(s.searcher);
        QCOMPARE(s.searcherAt, searcherPlaceFor(pick));
        QCOMPARE(s.searcherPicture, board.window.Image14()->Picture().cacheKey());
        QCOMPARE(s.text1, toRight ? "-" : word);
        QCOMPARE(s.text3, toRight ? word : "-");
        QCOMPARE(s.text2, "-");
        QVERIFY(s.bird);
        QVERIFY(s.birdPicture == bird || (s.at > 0.1 && s.birdPicture == wingsDown));
        QVERIFY(!s.provaAncora);
        QCOMPARE(s.attempts, 1);
    }
    QCOMPARE(seen[0].birdPicture, bird);
    // After 2 seconds the hint, the bird and the searcher go; the covers still wait.
    for (const Seen &s : {seen[2], seen[3]}) {
        QVERIFY(!s.searcher);
        QVERIFY(!s.bird);
        QCOMPARE(s.text1, "-");
        QCOMPARE(s.text3, "-");
        QVERIFY(!s.anyCoverEnabled);
        QCOMPARE(s.shownSlots, QString::number(pick));
    }
    // A pick's length later the covers left take clicks again.
    QVERIFY(after.at >= PickTiming::PickSeconds);
    QCOMPARE(after.hiddenCovers, QString::number(pick));
    QVERIFY(board.coversEnabled());
    QVERIFY(!board.runtime.HasActions());
}

// Clicks on covers during a pick reach no handler: the attempts do not grow.
void TestController::coversRefuseClicksForWholePick()
{
    Board board(5);
    for (double t : {0.01, 1.0, 1.99, 2.05, 2.19})
        board.runtime.At(t, [&board] { board.pick(1); board.pick(9); });
    board.pick(2);
    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hiddenCovers(), "2");

    board.pick(9);
    QCOMPARE(board.hunt().Attempts(), 2);
    QCOMPARE(board.hiddenCovers(), "29");
}

void TestController::firstPickOnPrize()
{
    Board board(4);
    const qint64 birdBefore = board.window.Image17()->Picture().cacheKey();
    const auto &seen = lookAt(board, {0.5, 2.1});
    board.pick(4);
    QCOMPARE(int(seen.size()), 2);

    const Seen &during = seen[0];
    QCOMPARE(during.shownSlots, "4");
    QCOMPARE(board.window.Slot(4)->Picture().cacheKey(), board.window.Image10()->Picture().cacheKey());
    QCOMPARE(during.text2, VerdictShown(1));
    QCOMPARE(during.text1, "-");
    QCOMPARE(during.text3, "-");
    QVERIFY(during.searcher);
    QCOMPARE(during.searcherAt, searcherPlaceFor(4));
    QCOMPARE(during.searcherPicture, board.window.Image20()->Picture().cacheKey());
    QVERIFY(during.provaAncora);
    // The bird is not touched by a find: on the first pick of the game it is
    // still visible with no picture.
    QVERIFY(during.bird);
    QCOMPARE(during.birdPicture, birdBefore);

    const Seen &later = seen[1];
    QVERIFY(!later.searcher);
    QCOMPARE(later.text2, VerdictShown(1));
    QVERIFY(later.provaAncora);
}

void TestController::coversStayDisabledAfterFindUntilProvaAncora()
{
    Board board(6);
    board.pick(1);
    board.pick(6);
    QCOMPARE(board.window.Text2()->Text(), VerdictShown(2));
    board.runtime.RunUntil(60);
    QVERIFY(!board.anyCoverEnabled());
    QVERIFY(board.window.Text2()->isVisible());
    QVERIFY(board.window.Command10()->isVisible());
    // Keys and clicks on the covers do nothing now.
    board.pick(3);
    QTest::keyClick(&board.window, Qt::Key_3);
    QCOMPARE(board.hunt().Attempts(), 2);
}

void TestController::provaAncoraStartsNewHunt()
{
    Board board(4);
    for (int n : {1, 2, 3, 9, 4})
        board.pick(n);
    QCOMPARE(board.window.Text2()->Text(), VerdictShown(5));

    board.random.PushPrize(8);
    board.provaAncora();
    QCOMPARE(board.hiddenCovers(), "");
    QVERIFY(board.coversEnabled());
    QVERIFY(!board.window.Text2()->isVisible());
    QVERIFY(!board.window.Text3()->isVisible());
    QVERIFY(!board.window.Command10()->isVisible());
    QCOMPARE(board.hunt().PrizeSlot(), 8);
    QCOMPARE(board.hunt().Attempts(), 0);
    QCOMPARE(board.window.Slot(8)->Picture().cacheKey(), board.window.Image10()->Picture().cacheKey());
    QVERIFY(board.window.Slot(4)->Picture().isNull());
    // Slots uncovered in the last hunt still show, but under their covers.
    QCOMPARE(look(board).shownSlots, "12349");
    QCOMPARE(board.window.childAt(board.window.Slot(4)->geometry().center()), board.window.Cover(4));

    // The grading counts only this hunt's picks.
    board.pick(8);
    QCOMPARE(board.window.Text2()->Text(), VerdictShown(1));
}

// "Prova Ancora" stays clickable in the pause after a find; a pick of the new
// covers then runs inside that pause and ends it early.
void TestController::provaAncoraDuringFindPauseThenNestedPick()
{
    Board board(4);
    board.random.PushPrize(6);
    board.random.PushHint(4); // the nested miss draws variant 4
    int deepest = 0;
    board.runtime.At(1.0, [&] { board.provaAncora(); });
    board.runtime.At(1.0, [&] {
        // The new hunt is in play with all covers back while the find's pause runs.
        QVERIFY(board.coversEnabled());
        QCOMPARE(board.hiddenCovers(), "");
        QVERIFY(!board.window.Text2()->isVisible());
        QVERIFY(!board.window.Command10()->isVisible());
    });
    board.runtime.At(1.5, [&] { board.pick(2); });
    const auto &seen = lookAt(board, {2.5});
    board.runtime.At(2.5, [&] { deepest = board.controller.CurrentPause().Depth(); });

    board.pick(4);

    QCOMPARE(int(seen.size()), 1);
    QCOMPARE(deepest, 2);
    QCOMPARE(seen[0].text3, HintShown(Outcome::PrizeToRight, 4));
    QVERIFY(!seen[0].anyCoverEnabled);
    // The nested pick ran a pick's length from 1.5; its pauses ended the
    // outer result's, then the interrupted pick finished with its own
    // covers-back pause.
    QVERIFY(qAbs(board.runtime.now - (1.5 + PickTiming::PickSeconds + PickTiming::CoversBackSeconds)) < 1e-9);
    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hunt().PrizeSlot(), 6);
    QCOMPARE(board.hiddenCovers(), "2");
    QVERIFY(board.coversEnabled());
    QVERIFY(!board.window.Image16()->isVisible());
    QVERIFY(!board.window.Text1()->isVisible());
    QVERIFY(!board.window.Text3()->isVisible());
    QVERIFY(!board.window.Text2()->isVisible());
    QVERIFY(!board.window.Command10()->isVisible());
    QCOMPARE(board.controller.NestedPicks(), 0);
    QCOMPARE(board.controller.CurrentPause().Depth(), 0);
}

// Each find followed by "Prova Ancora" and a pick inside the pause nests one
// pick deeper; at the cap the new covers wait for the picks below to end.
void TestController::nestingIsCapped()
{
    Board board(1);
    int deepest = 0;
    bool capReached = false;
    // Every hunt hides its prize under cover 1, every pick is on 1: a find each time.
    std::function<void(double)> findAgain = [&](double t) {
        board.runtime.At(t + 0.5, [&] { board.provaAncora(); });
        board.runtime.At(t + 1.0, [&, t] {
            deepest = std::max(deepest, board.controller.NestedPicks());
            if (board.window.Cover(1)->isEnabled()) {
                findAgain(t + 1.0);
                board.pick(1);
                return;
            }
            // At the cap: the covers wait and "Prova Ancora" is gone, so no
            // key may start yet another hunt.
            capReached = true;
            const int draws = board.random.drawCount; // a new hunt would draw
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_1}) {
                QWidget *focus = board.window.focusWidget();
                QTest::keyClick(focus ? focus : &board.window, key);
            }
            QCOMPARE(board.random.drawCount, draws);
        });
    };
    findAgain(0);
    board.pick(1);
    board.runtime.RunUntil(100);

    QCOMPARE(deepest, BoardController::MaxNestedPicks);
    QVERIFY(capReached);
    QCOMPARE(board.controller.NestedPicks(), 0);
    QCOMPARE(board.controller.CurrentPause().Depth(), 0);
    // The "Prova Ancora" at the cap started a hunt whose covers came back
    // when the deepest pick ended.
    QVERIFY(!board.window.Command10()->isVisible());
    QVERIFY(board.coversEnabled());
    QCOMPARE(board.hunt().Attempts(), 0);
}

void TestController::closingDuringPauseEndsEverything_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("in a pick's pause") << false;
    QTest::newRow("in a pick nested in another") << true;
}

void TestController::closingDuringPauseEndsEverything()
{
    QFETCH(bool, nested);

    Board board(3);
    board.random.PushPrize(8);
    if (nested) {
        board.runtime.At(0.5, [&] { board.provaAncora(); });
        board.runtime.At(0.7, [&] { board.pick(5); });
    }
    int depthAtClose = 0;
    board.runtime.At(1.2, [&] {
        depthAtClose = board.controller.CurrentPause().Depth();
        board.window.close();
    });
    board.pick(3);

    QCOMPARE(depthAtClose, nested ? 2 : 1);
    QCOMPARE(board.runtime.now, 1.2); // every pause returned at once
    QVERIFY(board.controller.CurrentPause().Stopped());
    QCOMPARE(board.controller.CurrentPause().Depth(), 0);
    QVERIFY(!board.window.isVisible());
    // The handlers left the board as it was at the close.
    QVERIFY(board.window.Image16()->isVisibleTo(&board.window));
    QVERIFY(!board.anyCoverEnabled());
}

void TestController::pauseAcrossMidnightEndsOnTime()
{
    Board board(6);
    board.runtime.timeOfDayAtStart = 86399.5; // half a second to midnight
    float clockMidPause = -1;
    board.runtime.At(1.0, [&] { clockMidPause = board.runtime.ClockSeconds(); });
    board.pick(2);
    QVERIFY(clockMidPause >= 0 && clockMidPause < 1); // the time of day wrapped
    QVERIFY(qAbs(board.runtime.now - PickTiming::PickSeconds) < 1e-9);
    QVERIFY(board.coversEnabled());
}

void TestController::numberKeysPickLikeClicks_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("cover");

    QTest::newRow("1 on the main row") << int(Qt::Key_1) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("5 on the main row") << int(Qt::Key_5) << Qt::KeyboardModifiers() << 5;
    QTest::newRow("9 on the keypad") << int(Qt::Key_9) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 9;
    QTest::newRow("0 picks nothing") << int(Qt::Key_0) << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Ctrl+3 picks nothing") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
}

void TestController::numberKeysPickLikeClicks()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, cover);

    Board board(4);
    // A key during the pick itself is refused like a click.
    board.runtime.At(1.0, [&] { QTest::keyClick(&board.window, Qt::Key(key), modifiers); });
    board.window.Cover(4)->setFocus();
    QTest::keyClick(&board.window, Qt::Key(key), modifiers);

    QCOMPARE(board.hunt().Attempts(), cover ? 1 : 0);
    QCOMPARE(board.hiddenCovers(), cover ? QString::number(cover) : QString());

    // Once hidden, the same key is refused.
    if (cover && cover != 4) {
        QTest::keyClick(&board.window, Qt::Key(key), modifiers);
        QCOMPARE(board.hunt().Attempts(), 1);
    }
}

void TestController::enterPressesFocusedButtonAndFocusFollowsPlay()
{
    Board board(2);
    board.window.activateWindow();
    board.window.Cover(3)->setFocus();
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Return);
    QCOMPARE(board.hiddenCovers(), "3");
    // The picked cover is gone: the keyboard lands next to it, on the side
    // the hint points to, and Tab passes over the gap.
    QCOMPARE(board.window.focusWidget(), board.window.Cover(2));
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Tab);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(4));
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Backtab);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(2));
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Space);
    QCOMPARE(board.window.Text2()->Text(), VerdictShown(2));
    // After a find, Enter goes to "Prova Ancora".
    QCOMPARE(board.window.focusWidget(), board.window.Command10());
    board.random.PushPrize(5);
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(board.hunt().PrizeSlot(), 5);
    QVERIFY(board.coversEnabled());
    QCOMPARE(board.window.focusWidget(), board.window.Cover(2));
}

void TestController::keysPressProvaAncoraTheMomentItShows_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("after"); // seconds after the pick of cover 4

    QTest::newRow("a find, Enter after 0.1 s") << 4 << int(Qt::Key_Return) << 0.1;
    QTest::newRow("a find, Space after 0.1 s") << 4 << int(Qt::Key_Space) << 0.1;
    QTest::newRow("a find, keypad Enter after 1 s") << 4 << int(Qt::Key_Enter) << 1.0;
    QTest::newRow("a find, Space after 1 s") << 4 << int(Qt::Key_Space) << 1.0;
    QTest::newRow("a find, Enter after 2 s") << 4 << int(Qt::Key_Return) << 2.0;
    QTest::newRow("a miss, Enter after 1 s: nothing to press") << 9 << int(Qt::Key_Return) << 1.0;
    QTest::newRow("a miss, Space after 1 s: nothing to press") << 9 << int(Qt::Key_Space) << 1.0;
}

// While a find is shown the keyboard focus stays on the picked cover, hidden,
// until the verdict has been read out. Enter and Space must press "Prova
// Ancora" all the same, from the moment it shows, as a click does.
void TestController::keysPressProvaAncoraTheMomentItShows()
{
    QFETCH(int, prize);
    QFETCH(int, key);
    QFETCH(double, after);

    Board board(prize);
    board.window.activateWindow();
    board.window.Cover(4)->setFocus();
    board.random.PushPrize(6);
    bool newHuntAtOnce = false;
    int attemptsThen = -1;
    board.runtime.At(after, [&] {
        // Keys go where the keyboard focus is.
        QTest::keyClick(board.window.focusWidget(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        newHuntAtOnce = board.window.Command10()->isHidden() && board.window.Text2()->isHidden()
            && board.hiddenCovers().isEmpty() && board.coversEnabled();
        attemptsThen = board.hunt().Attempts();
    });
    QTest::keyClick(board.window.focusWidget(), Qt::Key_4);

    if (prize == 4) {
        QVERIFY2(newHuntAtOnce, "the key did not press \"Prova Ancora\" at once");
        QCOMPARE(attemptsThen, 0);
        QCOMPARE(board.hunt().PrizeSlot(), 6);
        QVERIFY(board.window.Command10()->isHidden());
        QVERIFY(board.coversEnabled());
        QCOMPARE(board.window.focusWidget(), board.window.Cover(4));
    } else {
        QVERIFY(!newHuntAtOnce);
        QCOMPARE(attemptsThen, 1);
        QCOMPARE(board.hiddenCovers(), "4");
        QCOMPARE(board.hunt().PrizeSlot(), 9);
    }
}

void TestController::heldKeysActOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("a number") << int(Qt::Key_3);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// The repeats of a key held down must not go on picking covers by themselves.
void TestController::heldKeysActOnce()
{
    QFETCH(int, key);

    Board board(7);
    board.window.activateWindow();
    board.window.Cover(3)->setFocus();
    QTest::keyPress(board.window.focusWidget(), Qt::Key(key));
    QCOMPARE(board.hunt().Attempts(), 1);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), /*autorep=*/true);
        QApplication::sendEvent(board.window.focusWidget() ? board.window.focusWidget() : &board.window, &repeat);
    }
    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hiddenCovers(), "3");
}

void TestController::fingersPickLikeClicks_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("hidden"); // the covers picked by it
    QTest::newRow("a tap on a cover picks it, once") << "tap" << "3";
    QTest::newRow("two fingers land together on two covers: one pick") << "two" << "3";
    QTest::newRow("a finger slides off its cover before lifting: no pick") << "slide" << "";
    QTest::newRow("a finger rests, then lifts: one pick") << "rest" << "3";
}

// On a whiteboard or a tablet the board is played with fingers: a tap is a
// click, a second finger does not pick a second cover, and a finger that
// slides away changes its mind, as the mouse does.
void TestController::fingersPickLikeClicks()
{
    QFETCH(QString, gesture);
    QFETCH(QString, hidden);

    Board board(9);
    static QPointingDevice *const screen = QTest::createTouchDevice();
    QWidget *window = &board.window;
    const QPoint three = board.window.Cover(3)->geometry().center();
    const QPoint seven = board.window.Cover(7)->geometry().center();
    if (gesture == "tap") {
        QTest::touchEvent(window, screen).press(0, three, window);
        QTest::touchEvent(window, screen).release(0, three, window);
    } else if (gesture == "two") {
        QTest::touchEvent(window, screen).press(0, three, window).press(1, seven, window);
        QTest::touchEvent(window, screen).release(0, three, window).release(1, seven, window);
    } else if (gesture == "slide") {
        QTest::touchEvent(window, screen).press(0, three, window);
        QTest::touchEvent(window, screen).move(0, three + QPoint(0, 60), window);
        QTest::touchEvent(window, screen).release(0, three + QPoint(0, 60), window);
    } else {
        QTest::touchEvent(window, screen).press(0, three, window);
        board.runtime.RunUntil(1.0);
        QTest::touchEvent(window, screen).stationary(0);
        QTest::touchEvent(window, screen).release(0, three, window);
    }
    board.runtime.RunUntil(board.runtime.now + 3);
    QCOMPARE(board.hiddenCovers(), hidden);
    QCOMPARE(board.hunt().Attempts(), int(hidden.size()));
}

// After a find, a tap on "Prova Ancora" hides a new prize, as a click does.
void TestController::fingerTapsProvaAncora()
{
    Board board(4);
    static QPointingDevice *const screen = QTest::createTouchDevice();
    QWidget *window = &board.window;
    const auto tap = [&](QWidget *widget) {
        const QPoint at = widget->geometry().center();
        QTest::touchEvent(window, screen).press(0, at, window);
        QTest::touchEvent(window, screen).release(0, at, window);
    };
    tap(board.window.Cover(4));
    QCOMPARE(board.window.Text2()->Text(), VerdictShown(1));
    board.random.PushPrize(8);
    tap(board.window.Command10());
    QVERIFY(board.window.Command10()->isHidden());
    QCOMPARE(board.hunt().PrizeSlot(), 8);
    QCOMPARE(board.hiddenCovers(), "");
    QVERIFY(board.coversEnabled());
}

void TestController::ctrlQClosesDuringPause()
{
    Board board(8);
    board.runtime.At(0.8, [&] { QTest::keyClick(&board.window, Qt::Key_Q, Qt::ControlModifier); });
    board.pick(1);
    QCOMPARE(board.runtime.now, 0.8);
    QVERIFY(!board.window.isVisible());
    QVERIFY(board.controller.CurrentPause().Stopped());
}

QTEST_MAIN(TestController)
#include "tst_controller.moc"
