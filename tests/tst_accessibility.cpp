// What assistive technology is told, seen from inside the program. Qt sends
// accessibility events only while a screen reader listens, which the
// offscreen platform never has, so what is caught here is what those events
// are made from: each text box as it shows, and each move of the focus, with
// the widgets still in the state they were in at that moment. The same play
// through the real AT-SPI stack is checked by tests/desktop/tst_screen_reader.py.

#include "board_fixture.h"

#include <QAccessible>
#include <QApplication>

namespace {

QString read(QWidget *widget, QAccessible::Text what = QAccessible::Name);

class Listener : public QObject
{
public:
    QStringList announced; // "box: word", as each box showed
    QStringList focusMoves; // the name of each widget that took the focus

    Listener()
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (!now)
                return;
            const bool pressable = now->isEnabled() && !now->isHidden();
            focusMoves << read(now) + (pressable ? QString() : QStringLiteral(" (greyed)"));
        });
    }

    void clear()
    {
        announced.clear();
        focusMoves.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<TextBox *>(watched)) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
                if (iface->role() == QAccessible::Notification && !iface->text(QAccessible::Name).isEmpty())
                    announced << iface->text(QAccessible::Description) + QStringLiteral(": ")
                            + iface->text(QAccessible::Name);
            }
        }
        return false;
    }
};

// A box's words change only through SetText, which fits them to the box and
// tells assistive technology. A label's own setText did neither, and sat
// right beside it for a Qt programmer to reach for by habit; clear() and
// setNum() were no better.
template <typename Box>
concept WordsChangeAroundSetText = requires(Box &box) { box.setText(QString()); }
    || requires(Box &box) { box.clear(); } || requires(Box &box) { box.setNum(1); };
static_assert(!WordsChangeAroundSetText<TextBox>, "a text box's words can change without SetText");

QString read(QWidget *widget, QAccessible::Text what)
{
    return QAccessible::queryAccessibleInterface(widget)->text(what);
}

QAccessible::Role role(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->role();
}

void pressKey(Board &board, int n)
{
    QTest::keyClick(&board.window, Qt::Key(Qt::Key_0 + n));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void everyPartHasARoleAndAnItalianName();
    void hintsAndVerdictsAreAnnouncedOnce_data();
    void hintsAndVerdictsAreAnnouncedOnce();
    void focusNeverWalksOntoGreyedCovers_data();
    void focusNeverWalksOntoGreyedCovers();
    void focusReachesProvaAncoraAfterTheVerdictsTime();
    void focusRingShowsOnlyWhileTheKeyboardIsInUse();
    void shownSlotSaysWhatItHolds();

private:
    Listener listener;
};

void TestAccessibility::initTestCase()
{
    PrepareApplicationLook();
}

void TestAccessibility::init()
{
    listener.clear();
}

void TestAccessibility::everyPartHasARoleAndAnItalianName()
{
    Board board(6);
    BoardWindow &w = board.window;
    for (int n = 1; n <= 9; ++n) {
        QCOMPARE(read(w.Cover(n)), QStringLiteral("Numero %1").arg(n));
        QCOMPARE(role(w.Cover(n)), QAccessible::Button);
    }
    QCOMPARE(read(w.Command10()), "Prova Ancora");
    QCOMPARE(role(w.Command10()), QAccessible::Button);
    const struct
    {
        TextBox *box;
        const char *where;
    } boxes[] = {{w.Text1(), "Suggerimento a sinistra"}, {w.Text2(), "Risultato"}, {w.Text3(), "Suggerimento a destra"}};
    for (const auto &[box, where] : boxes) {
        QCOMPARE(role(box), QAccessible::Notification);
        QCOMPARE(read(box, QAccessible::Description), where);
        QCOMPARE(read(box), QString()); // nothing to say yet
    }
    QCOMPARE(read(w.Image16()), "Cercatore");
    QCOMPARE(read(w.Image17()), "Uccellino");
    QCOMPARE(role(w.Image17()), QAccessible::Graphic);
}

void TestAccessibility::hintsAndVerdictsAreAnnouncedOnce_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QStringList>("words");

    // Each box's name, as a screen reader says it after the word.
    const QString right = "Suggerimento a destra: " + HintShown(Outcome::PrizeToRight);
    const QString left = "Suggerimento a sinistra: " + HintShown(Outcome::PrizeToLeft);
    const auto verdict = [](int attempts) { return "Risultato: " + VerdictShown(attempts); };
    QTest::newRow("a miss to the right") << 8 << QList<int>{2} << QStringList{right};
    QTest::newRow("a miss to the left") << 2 << QList<int>{8} << QStringList{left};
    QTest::newRow("a find on the first pick") << 4 << QList<int>{4} << QStringList{verdict(1)};
    QTest::newRow("two misses each way, then a find") << 5 << QList<int>{1, 9, 3, 7, 5}
        << QStringList{right, left, right, left, verdict(5)};
}

// Each word is announced once as its box shows; emptied or hidden boxes
// say nothing.
void TestAccessibility::hintsAndVerdictsAreAnnouncedOnce()
{
    QFETCH(int, prize);
    QFETCH(QList<int>, picks);
    QFETCH(QStringList, words);

    Board board(prize);
    listener.clear();
    for (int pick : picks)
        pressKey(board, pick);
    QCOMPARE(listener.announced, words);

    // "Prova Ancora" hides the verdict and says nothing itself.
    listener.clear();
    board.random.PushPrize(3);
    board.provaAncora();
    QCOMPARE(listener.announced, QStringList());
}

void TestAccessibility::focusNeverWalksOntoGreyedCovers_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<bool>("provaAncora");
    QTest::addColumn<QStringList>("moves"); // the focus moves of the last pick, or of "Prova Ancora"

    // After a miss the focus goes the way the hint points, so the next
    // number a blind child hears is on the prize's side.
    QTest::newRow("hint right: the right-hand neighbour") << 9 << QList<int>{5} << false
                                                          << QStringList{"Numero 6"};
    QTest::newRow("hint left: the left-hand neighbour") << 1 << QList<int>{5} << false
                                                        << QStringList{"Numero 4"};
    QTest::newRow("hint right from the left end") << 9 << QList<int>{1} << false << QStringList{"Numero 2"};
    QTest::newRow("hint left from the right end") << 1 << QList<int>{9} << false << QStringList{"Numero 8"};
    QTest::newRow("hint right, the prize next to the pick") << 6 << QList<int>{5} << false
                                                            << QStringList{"Numero 6"};
    QTest::newRow("hint left, the prize next to the pick") << 4 << QList<int>{5} << false
                                                           << QStringList{"Numero 4"};
    // The nearer cover on the other side is passed over.
    QTest::newRow("hint right, its neighbour gone: two away") << 9 << QList<int>{6, 5} << false
                                                              << QStringList{"Numero 7"};
    QTest::newRow("hint left, its neighbour gone: two away") << 1 << QList<int>{4, 5} << false
                                                             << QStringList{"Numero 3"};
    QTest::newRow("hint right, both neighbours gone") << 9 << QList<int>{6, 4, 5} << false
                                                      << QStringList{"Numero 7"};
    QTest::newRow("hint left, both neighbours gone") << 1 << QList<int>{6, 4, 5} << false
                                                     << QStringList{"Numero 3"};
    QTest::newRow("a find: Prova Ancora") << 3 << QList<int>{7, 3} << false << QStringList{"Prova Ancora"};
    QTest::newRow("after Prova Ancora: the cover last picked") << 3 << QList<int>{7, 3} << true
                                                               << QStringList{"Numero 3"};
}

// Disabling the focused cover would make Qt hand the focus to the next one
// along the row, and a screen reader would say "Numero 9, greyed". The focus
// leaves the covers for the pick and comes back once, to a cover that can be
// picked, near where the child was.
void TestAccessibility::focusNeverWalksOntoGreyedCovers()
{
    QFETCH(int, prize);
    QFETCH(QList<int>, picks);
    QFETCH(bool, provaAncora);
    QFETCH(QStringList, moves);

    Board board(prize);
    board.window.activateWindow();
    for (int pick : picks) {
        // The child walks to the cover, then picks it.
        board.window.Cover(pick)->setFocus();
        listener.clear();
        QTest::keyClick(board.window.focusWidget() ? board.window.focusWidget() : &board.window,
                        Qt::Key(Qt::Key_0 + pick));
    }
    if (provaAncora) {
        listener.clear();
        QTest::keyClick(board.window.focusWidget(), Qt::Key_Space);
        QVERIFY(!board.window.Command10()->isVisible());
    }
    QCOMPARE(listener.focusMoves, moves);
    QCOMPARE(read(board.window.focusWidget()), moves.last());
}

// A screen reader that handles focus moves before other news (Orca 48 does)
// would say "Prova Ancora" before a verdict shown at the same moment: the
// focus stays on the pick while the verdict shows, as it does for a hint.
void TestAccessibility::focusReachesProvaAncoraAfterTheVerdictsTime()
{
    Board board(4);
    board.window.activateWindow();
    board.window.Cover(4)->setFocus();
    QStringList whileShown;
    board.runtime.At(board.runtime.now + PickTiming::ShowResultSeconds / 2, [&] {
        whileShown = listener.focusMoves;
    });
    listener.clear();
    pressKey(board, 4);
    QCOMPARE(listener.announced, QStringList{"Risultato: " + VerdictShown(1)});
    QCOMPARE(whileShown, QStringList());
    QCOMPARE(listener.focusMoves, QStringList{"Prova Ancora"});
}

// The ring follows the keyboard: after a mouse pick the focus still goes next
// to the pick, for the keyboard's sake, but no ring shows until a key is used.
void TestAccessibility::focusRingShowsOnlyWhileTheKeyboardIsInUse()
{
    Board board(9);
    board.window.activateWindow();
    const auto ringShows = [&](int n) {
        // The ring is dark; the face, its border and the digit's edge are not
        // that dark where the probe looks, inside the border at mid-height.
        CoverButton *cover = board.window.Cover(n);
        const QImage grab = board.window.grab().toImage();
        const QPoint probe = cover->geometry().topLeft() + QPoint(3, cover->height() / 2);
        return qGray(grab.pixel(probe)) < 60;
    };

    board.pick(2); // by mouse
    QCOMPARE(board.window.focusWidget(), board.window.Cover(3));
    QVERIFY(!ringShows(3));

    QTest::keyClick(board.window.focusWidget(), Qt::Key_Tab);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(4));
    QVERIFY(ringShows(4));
    QVERIFY(!ringShows(3));

    board.pick(7); // the mouse again: the ring goes at once
    QCOMPARE(board.window.focusWidget(), board.window.Cover(8));
    QVERIFY(!ringShows(8));
    QVERIFY(!ringShows(4));
}

void TestAccessibility::shownSlotSaysWhatItHolds()
{
    Board board(6);
    board.pick(2);
    board.pick(6);
    QCOMPARE(read(board.window.Slot(2)), "Vuoto");
    QCOMPARE(read(board.window.Slot(6)), "La Vilp");
    QCOMPARE(role(board.window.Slot(6)), QAccessible::Graphic);

    // The slots keep saying the truth once the prize has moved.
    board.random.PushPrize(2);
    board.provaAncora();
    QCOMPARE(read(board.window.Slot(2)), "La Vilp");
    QCOMPARE(read(board.window.Slot(6)), "Vuoto");
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
