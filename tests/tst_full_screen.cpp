#include "board_fixture.h"
#include "picture_scaling.h"
#include "speaker_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {

// The widgets the board places, with their rectangles in twips.
QList<QWidget *> placedWidgets(const BoardWindow &window)
{
    QList<QWidget *> placed;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (!window.Layout().Twips(child).isNull())
            placed << child;
    }
    return placed;
}

// Switches and waits until the window has its new size and has been laid out.
void switchFullScreen(Board &board, bool on)
{
    board.window.SetFullScreen(on);
    const QSize size = on ? board.window.screen()->geometry().size() : QSize(519, 387);
    QTRY_COMPARE(board.window.size(), size);
}

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twipsTurnIntoPixels_data();
    void twipsTurnIntoPixels();
    void everyWidgetFollowsTheScale();
    void aFontGivenLaterGrowsToo();
    void provaAncorasFrameGrows();
    void pickPlaysTheSameInFullScreen();
    void picturesAreScaledFromTheirSources();
    void leavingGivesBackTheExactWindow_data();
    void leavingGivesBackTheExactWindow();
    void leavingDuringAPauseKeepsThePickGoing();
    void keysSwitchFullScreen();
};

void TestFullScreen::initTestCase()
{
    PrepareApplicationLook();
}

void TestFullScreen::twipsTurnIntoPixels_data()
{
    QTest::addColumn<QSize>("room");   // pixels the board may fill
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QRect>("pixels"); // each edge rounded on its own, then moved by the margin

    const QRect cover1(120, 2400, 735, 735), cover9(6840, 2400, 735, 735);
    const QRect speaker(7110, 120, 540, 540), text2(1920, 1440, 3615, 735);
    const QRect searcherAt9(6840, 3500, 1455, 1815), label1(120, 5280, 2655, 255);
    const QRect bird(3165, 360, 1455, 975);

    QTest::newRow("window: cover 1") << QSize(519, 387) << cover1 << QRect(8, 160, 49, 49);
    QTest::newRow("window: bird, 97 rounds 1455/15") << QSize(519, 387) << bird << QRect(211, 24, 97, 65);
    QTest::newRow("window: speaker") << QSize(519, 387) << speaker << QRect(474, 8, 36, 36);
    QTest::newRow("2x: cover 9") << QSize(1038, 774) << cover9 << QRect(912, 320, 98, 98);
    QTest::newRow("2x: label, 354 from 353.99") << QSize(1038, 774) << label1 << QRect(16, 704, 354, 34);
    // 2.79 pixels to the window's one: the height fills, margins left and right.
    QTest::newRow("1920x1080: cover 1") << QSize(1920, 1080) << cover1 << QRect(258, 447, 137, 137);
    QTest::newRow("1920x1080: cover 9") << QSize(1920, 1080) << cover9 << QRect(1509, 447, 137, 137);
    QTest::newRow("1920x1080: speaker") << QSize(1920, 1080) << speaker << QRect(1559, 22, 100, 100);
    QTest::newRow("1920x1080: verdict") << QSize(1920, 1080) << text2 << QRect(593, 268, 673, 137);
    QTest::newRow("1920x1080: searcher at 9") << QSize(1920, 1080) << searcherAt9 << QRect(1509, 651, 271, 338);
    // The width fills; a margin of one pixel above and two below.
    QTest::newRow("800x600: cover 1") << QSize(800, 600) << cover1 << QRect(12, 248, 76, 76);
    QTest::newRow("800x600: verdict") << QSize(800, 600) << text2 << QRect(197, 149, 371, 76);
    // A tablet held upright: the board in the middle, wide margins above and below.
    QTest::newRow("1080x1920: cover 9") << QSize(1080, 1920) << cover9 << QRect(949, 890, 102, 102);
    QTest::newRow("1080x1920: label") << QSize(1080, 1920) << label1 << QRect(17, 1289, 368, 35);
}

void TestFullScreen::twipsTurnIntoPixels()
{
    QFETCH(QSize, room);
    QFETCH(QRect, twips);
    QFETCH(QRect, pixels);

    TwipsLayout layout;
    layout.FitTo(room);
    QCOMPARE(layout.Pixels(twips), pixels);
    QVERIFY(QRect(QPoint(), room).contains(layout.BoardPixels()));
    // The board touches two opposite edges, and is centred between the other two.
    const QRect board = layout.BoardPixels();
    QVERIFY(board.width() == room.width() || board.height() == room.height());
    QVERIFY(qAbs(board.left() - (room.width() - board.right() - 1)) <= 1);
    QVERIFY(qAbs(board.top() - (room.height() - board.bottom() - 1)) <= 1);
}

// Everything grows by the one factor: places, fonts and frames.
void TestFullScreen::everyWidgetFollowsTheScale()
{
    Board board;
    const QList<QWidget *> placed = placedWidgets(board.window);
    QCOMPARE(placed.size(), 9 + 9 + 2 + 3 + 3);
    QHash<QWidget *, qreal> points;
    for (QWidget *widget : placed)
        points[widget] = widget->font().pointSizeF();

    switchFullScreen(board, true);
    const TwipsLayout &layout = board.window.Layout();
    const qreal scale = layout.Scale();
    QVERIFY(scale > 1.5);
    for (QWidget *widget : placed) {
        QCOMPARE(widget->geometry(), layout.Pixels(layout.Twips(widget)));
        QCOMPARE(widget->font().pointSizeF(), points[widget] * scale);
    }
    QCOMPARE(board.window.Text2()->lineWidth(), qRound(2 * scale));
    // The speaker badge is drawn to its size: it shows as large.
    const QImage speaker = board.window.Speaker()->grab().toImage();
    QCOMPARE(speaker.size(), layout.Pixels(QRect(7110, 120, 540, 540)).size());
    QCOMPARE(speaker.pixelColor(speaker.width() / 2, speaker.height() / 10).alpha(), 255);
}

// A widget given another font once placed, as the covers are when the
// desktop has their face, grows with the board as its first font did.
void TestFullScreen::aFontGivenLaterGrowsToo()
{
    TwipsLayout layout;
    QWidget parent;
    QWidget widget(&parent);
    widget.setFont(QFont(QStringLiteral("DejaVu Sans"), 24, QFont::Bold));
    layout.Place(&widget, QRect(120, 2400, 735, 735));
    QVERIFY(layout.FitTo(TwipsLayout::NaturalSize() * 2));

    layout.SetFont(&widget, QFont(QStringLiteral("DejaVu Serif"), 20));
    QCOMPARE(widget.font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(widget.font().pointSizeF(), 40.0);
    QVERIFY(layout.FitTo(TwipsLayout::NaturalSize()));
    QCOMPARE(widget.font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(widget.font().pointSizeF(), 20.0);
}

// Drawn by the style at its window size and scaled whole, its frame grows
// with the board instead of staying a hairline around a large button.
void TestFullScreen::provaAncorasFrameGrows()
{
    Board board;
    QPushButton *button = board.window.Command10();
    button->show();
    // Columns from the left edge, along a row above the text, until the face.
    const auto frameWidth = [button] {
        const QImage grab = button->grab().toImage();
        const int y = grab.height() / 8;
        const QRgb face = grab.pixel(grab.width() / 2, y);
        int x = 0;
        while (x < grab.width() / 2 && grab.pixel(x, y) != face)
            ++x;
        return x;
    };
    const int window = frameWidth();
    switchFullScreen(board, true);
    const int full = frameWidth();
    const qreal scale = board.window.Layout().Scale();
    QVERIFY2(full > window && full >= qFloor(window * scale), qPrintable(QStringLiteral("%1 then %2").arg(window).arg(full)));
    // The same button, the same words.
    QCOMPARE(button->text(), QStringLiteral("Prova Ancora"));
}

// The child clicks where the cover is seen on the full screen, and the pick
// shows at the board's scale.
void TestFullScreen::pickPlaysTheSameInFullScreen()
{
    Board board(5);
    switchFullScreen(board, true);
    const TwipsLayout &layout = board.window.Layout();

    const QPoint at = layout.Pixels(QRect(BoardWindow::CoverLeft(3), 2400, 735, 735)).center();
    QVERIFY(!QRect(BoardWindow::CoverLeft(3) / 15, 160, 49, 49).contains(at)); // not the window's place
    QCOMPARE(board.window.childAt(at), board.window.Cover(3));
    QRect searcherDuring, hintDuring;
    board.runtime.At(1.0, [&] {
        searcherDuring = board.window.Image16()->geometry();
        hintDuring = board.window.Text3()->isVisible() ? board.window.Text3()->geometry() : QRect();
    });
    QTest::mouseClick(board.window.windowHandle(), Qt::LeftButton, {}, at);

    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hunt().PickedSlot(), 3);
    QVERIFY(board.window.Cover(3)->isHidden());
    QVERIFY(board.window.Slot(3)->isVisible());
    QCOMPARE(board.window.Slot(3)->geometry(), layout.Pixels(QRect(BoardWindow::CoverLeft(3), 2400, 615, 615)));
    QCOMPARE(searcherDuring, layout.Pixels(QRect(BoardWindow::CoverLeft(3), BoardWindow::SearcherTop, 1455, 1815)));
    QCOMPARE(hintDuring, layout.Pixels(QRect(4680, 840, 1935, 495)));
    QCOMPARE(board.window.Text3()->Text(), HintShown(Outcome::PrizeToRight));
    // The covers came back, and the keys play on.
    QVERIFY(board.coversEnabled());
    QTest::keyClick(&board.window, Qt::Key_5);
    QCOMPARE(board.window.Text2()->Text().isEmpty(), false);
    QVERIFY(board.window.Command10()->isVisible());
    QCOMPARE(board.window.Command10()->geometry(), layout.Pixels(QRect(3045, 5160, 1695, 495)));
}

// A picture shown larger is scaled again from its large source for the new
// size: a stretched copy of the window's picture would differ.
void TestFullScreen::picturesAreScaledFromTheirSources()
{
    Board board;
    switchFullScreen(board, true);
    ImageBox *searcher = board.window.Image16();
    searcher->SetPicture(board.window.Image14()->Picture());
    board.window.MoveTwips(searcher, BoardWindow::CoverLeft(4), BoardWindow::SearcherTop);
    QCOMPARE(searcher->size(), board.window.Layout().Pixels(QRect(0, 0, 1455, 1815)).size());

    const QImage bare = board.window.grab(searcher->geometry()).toImage();
    searcher->show();
    const QImage shown = board.window.grab(searcher->geometry()).toImage();
    QImage expected = bare.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&expected);
    painter.drawImage(0, 0, ScaleSmoothly(board.window.Image14()->Picture(), searcher->size()));
    painter.end();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

void TestFullScreen::leavingGivesBackTheExactWindow_data()
{
    QTest::addColumn<QList<int>>("picks");
    QTest::newRow("at start") << QList<int>{};
    QTest::newRow("after a miss") << QList<int>{2};
    QTest::newRow("after a find") << QList<int>{2, 5};
}

// What the window showed before, pixel for pixel, and its one size.
void TestFullScreen::leavingGivesBackTheExactWindow()
{
    QFETCH(QList<int>, picks);

    Board board(5);
    for (int n : picks)
        board.pick(n);
    const QImage before = board.window.grab().toImage();
    QHash<QWidget *, QRect> places;
    for (QWidget *widget : placedWidgets(board.window))
        places[widget] = widget->geometry();

    switchFullScreen(board, true);
    switchFullScreen(board, false);
    QCOMPARE(board.window.minimumSize(), QSize(519, 387));
    QCOMPARE(board.window.maximumSize(), QSize(519, 387));
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        QCOMPARE(it.key()->geometry(), it.value());
    QCOMPARE(board.window.grab().toImage(), before);
}

// F11 in the middle of a pick's pause: the pick goes on at the window's
// size, its searcher where it stands in the window.
void TestFullScreen::leavingDuringAPauseKeepsThePickGoing()
{
    Board board(5);
    switchFullScreen(board, true);
    QSize during, after;
    QRect searcher;
    board.runtime.At(1.0, [&] {
        during = board.window.size();
        QTest::keyClick(&board.window, Qt::Key_F11);
        QTRY_COMPARE(board.window.size(), QSize(519, 387));
        after = board.window.size();
        searcher = board.window.Image16()->geometry();
    });
    board.pick(7);
    QCOMPARE(during, board.window.screen()->geometry().size());
    QCOMPARE(after, QSize(519, 387));
    QCOMPARE(searcher, QRect(BoardWindow::CoverLeft(7) / 15, 233, 97, 121));
    QVERIFY(board.window.Image16()->isHidden());
    QVERIFY(board.coversEnabled());
    QCOMPARE(board.window.Text1()->Text(), HintShown(Outcome::PrizeToLeft));
}

void TestFullScreen::keysSwitchFullScreen()
{
    Board board;
    // Esc in the window does nothing to it.
    QTest::keyClick(&board.window, Qt::Key_Escape);
    QVERIFY(!board.window.isFullScreen());
    QTest::keyClick(board.window.Cover(4), Qt::Key_F11);
    QTRY_VERIFY(board.window.isFullScreen());
    QTRY_VERIFY(board.window.Layout().Scale() > 1);
    // Held down, it switches once: the repeats do nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&board.window, &repeat);
    QCoreApplication::processEvents();
    QVERIFY(board.window.isFullScreen());
    QTest::keyClick(board.window.Cover(4), Qt::Key_Escape);
    QTRY_COMPARE(board.window.size(), QSize(519, 387));
    QVERIFY(!board.window.isFullScreen());
    QTest::keyClick(&board.window, Qt::Key_F11);
    QTRY_VERIFY(board.window.isFullScreen());
    QTest::keyClick(&board.window, Qt::Key_F11);
    QTRY_COMPARE(board.window.size(), QSize(519, 387));
}

QTEST_MAIN(TestFullScreen)
#include "tst_full_screen.moc"
