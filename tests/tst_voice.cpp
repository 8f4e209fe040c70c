// What the game says aloud, heard through a fake voice: the number and the
// word of each pick as it shows, and silence whenever it should be quiet.
// The speaker button that switches it is checked here too. The real voice is
// checked against a fake speech-dispatcher by tst_speech_voice.cpp, and
// through speech-dispatcher to a sound server by tests/desktop/tst_voice.py.

#include "board_fixture.h"
#include "speaker_button.h"

#include <QAccessible>
#include <QKeyEvent>


class TestVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void saysNumberAndWordForTheEar_data();
    void saysNumberAndWordForTheEar();
    void saysEachPickAsItShowsInOrder();
    void quietWhenSwitchedOffOrScreenReaderListens_data();
    void quietWhenSwitchedOffOrScreenReaderListens();
    void switchingOffCutsWordsShort();
    void quietOnStartProvaAncoraAndIdle();
    void mKeySwitchesOnceAndOnlyPlain_data();
    void mKeySwitchesOnceAndOnlyPlain();
    void speakerClickLeavesKeyboardOnCovers();
    void speakerNeverTakesFocusFromPlay();
    void speakerReadsAsSwitchToScreenReader();
    void speakerLiesClearOfEveryOtherWidget();
    void speakerShowsOnAndOffPlainly();
};

void TestVoice::initTestCase()
{
    PrepareApplicationLook();
}

void TestVoice::saysNumberAndWordForTheEar_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<int>("variant"); // the hint word drawn for a miss, 1..5
    QTest::addColumn<QString>("shown"); // in the box, as it always was
    QTest::addColumn<QString>("said");

    const QList<std::tuple<QString, QString>> right{
        {"A DESTRA", "a destra"}, {"DOPO", "dopo"}, {"DI PIU'", "di più"},
        {"MAGGIORE", "maggiore"}, {"PIU' GRANDE", "più grande"}};
    const QList<std::tuple<QString, QString>> left{
        {"A SINISTRA", "a sinistra"}, {"PRIMA", "prima"}, {"DI MENO", "di meno"},
        {"MINORE", "minore"}, {"PIU' PICCOLO", "più piccolo"}};
    for (int v = 1; v <= 5; ++v) {
        const auto &[shownRight, saidRight] = right[v - 1];
        QTest::addRow("pick 5 of prize 8, word %d: %s", v, qPrintable(shownRight))
            << 8 << QList<int>{5} << v << shownRight << QStringLiteral("cinque... ") + saidRight;
        const auto &[shownLeft, saidLeft] = left[v - 1];
        QTest::addRow("pick 2 of prize 1, word %d: %s", v, qPrintable(shownLeft))
            << 1 << QList<int>{2} << v << shownLeft << QStringLiteral("due... ") + saidLeft;
    }
    QTest::newRow("found on the 1st pick") << 7 << QList<int>{7} << 1 << "CHE FORTUNA!!" << "sette! che fortuna!";
    QTest::newRow("found on the 2nd pick") << 3 << QList<int>{9, 3} << 1 << "BRAVO!!" << "tre! bravo!";
    QTest::newRow("found on the 3rd pick") << 4 << QList<int>{1, 9, 4} << 1 << "BRAVO!!" << "quattro! bravo!";
    QTest::newRow("found on the 4th pick") << 8 << QList<int>{1, 2, 9, 8} << 1 << "TROPPI TENTATIVI!!"
                                           << "otto! troppi tentativi!";
    QTest::newRow("numbers: uno") << 9 << QList<int>{1} << 4 << "MAGGIORE" << "uno... maggiore";
    QTest::newRow("numbers: quattro, sei") << 1 << QList<int>{4, 6} << 2 << "PRIMA" << "sei... prima";
}

// The whole path a pick takes, from the rules' words to the voice: every
// hint word each way and every verdict, said for the ear while the box keeps
// its own spelling.
void TestVoice::saysNumberAndWordForTheEar()
{
    QFETCH(int, prize);
    QFETCH(QList<int>, picks);
    QFETCH(int, variant);
    QFETCH(QString, shown);
    QFETCH(QString, said);

    Board board(prize);
    for (int n : picks) {
        board.random.Push(ScriptedSource::For(variant, 5));
        QString onScreen;
        board.runtime.At(board.runtime.now + 1.0, [&] {
            for (TextBox *box : {board.window.Text1(), board.window.Text2(), board.window.Text3()}) {
                if (box->isVisible())
                    onScreen = box->Text();
            }
        });
        board.pick(n);
        if (n == picks.last())
            QCOMPARE(onScreen, shown);
    }
    QCOMPARE(board.voice.said.size(), picks.size());
    QCOMPARE(board.voice.said.last(), said);
}

// Each pick is said once, at the moment its result shows and before its
// pause, and in the order the picks were made.
void TestVoice::saysEachPickAsItShowsInOrder()
{
    Board board(6);
    QStringList heardWhenShown;
    const auto listen = [&] { heardWhenShown << board.voice.said.join(QStringLiteral(" | ")); };
    board.runtime.At(0.0, listen);
    board.pick(2);
    board.runtime.At(board.runtime.now, listen);
    board.pick(8);
    board.runtime.At(board.runtime.now, listen);
    board.pick(6);

    QCOMPARE(board.voice.said, (QStringList{"due... a destra", "otto... a sinistra", "sei! bravo!"}));
    // Already said at the first moment of each pick's pause.
    QCOMPARE(heardWhenShown, (QStringList{"due... a destra", "due... a destra | otto... a sinistra",
                                          "due... a destra | otto... a sinistra | sei! bravo!"}));
}

void TestVoice::quietWhenSwitchedOffOrScreenReaderListens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("speaker button") << "button";
    QTest::newRow("M key") << "key";
    QTest::newRow("started with --no-voice") << "start";
    QTest::newRow("a screen reader listening") << "reader";
}

// Whichever way the voice is off, a miss and a find are shown as always and
// nothing is said; switched on again, the next pick is said.
void TestVoice::quietWhenSwitchedOffOrScreenReaderListens()
{
    QFETCH(QString, how);

    Board board(4, /*voiceOn=*/how != "start");
    if (how == "button")
        board.clickOn(board.window.Speaker());
    else if (how == "key")
        QTest::keyClick(&board.window, Qt::Key_M);
    else if (how == "reader")
        board.runtime.screenReader = true; // asked at each pick, not at start
    QCOMPARE(board.window.VoiceOn(), how == "reader");

    board.pick(2);
    QCOMPARE(board.window.Text3()->Text(), "A DESTRA");
    board.pick(4);
    QCOMPARE(board.window.Text2()->Text(), "BRAVO!!");
    QVERIFY2(board.voice.said.isEmpty(), qPrintable(board.voice.said.join(", ")));

    if (how == "reader")
        board.runtime.screenReader = false;
    else
        QTest::keyClick(&board.window, Qt::Key_M);
    QVERIFY(board.window.VoiceOn());
    board.random.PushPrize(9);
    board.provaAncora();
    board.pick(9);
    QCOMPARE(board.voice.said, QStringList{"nove! che fortuna!"});
}

// A parent who switches the voice off mid-word wants quiet at once, not at
// the end of the sentence.
void TestVoice::switchingOffCutsWordsShort()
{
    Board board(7);
    int stopsWhileShown = -1;
    board.runtime.At(0.5, [&] {
        board.clickOn(board.window.Speaker());
        stopsWhileShown = board.voice.stops;
    });
    board.pick(3);
    QCOMPARE(board.voice.said, QStringList{"tre... a destra"});
    QCOMPARE(stopsWhileShown, 1);
    // Switching on says nothing by itself.
    board.clickOn(board.window.Speaker());
    QCOMPARE(board.voice.said.size(), 1);
    QCOMPARE(board.voice.stops, 1);
}

// Only picks speak: not the start, not "Prova Ancora", not a minute of
// waiting, not the verdict that stays on screen after its pick.
void TestVoice::quietOnStartProvaAncoraAndIdle()
{
    Board board(5);
    QVERIFY(board.window.VoiceOn());
    board.runtime.RunUntil(60);
    QVERIFY(board.voice.said.isEmpty());

    board.pick(5);
    board.runtime.RunUntil(board.runtime.now + 60);
    QCOMPARE(board.voice.said.size(), 1);

    board.random.PushPrize(2);
    board.provaAncora();
    board.runtime.RunUntil(board.runtime.now + 60);
    QCOMPARE(board.voice.said.size(), 1);
    QCOMPARE(board.voice.stops, 0);
}

void TestVoice::mKeySwitchesOnceAndOnlyPlain_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("repeats"); // auto-repeats after the press
    QTest::addColumn<bool>("switches");

    QTest::newRow("M") << Qt::KeyboardModifiers() << 0 << true;
    QTest::newRow("M held down") << Qt::KeyboardModifiers() << 6 << true;
    QTest::newRow("Ctrl+M") << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << false;
    QTest::newRow("Alt+M") << Qt::KeyboardModifiers(Qt::AltModifier) << 0 << false;
}

void TestVoice::mKeySwitchesOnceAndOnlyPlain()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, repeats);
    QFETCH(bool, switches);

    Board board(5);
    board.window.activateWindow();
    board.window.Cover(3)->setFocus();
    QTest::keyPress(board.window.focusWidget(), Qt::Key_M, modifiers);
    for (int i = 0; i < repeats; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_M, modifiers, QStringLiteral("m"), /*autorep=*/true);
        QApplication::sendEvent(board.window.focusWidget(), &repeat);
    }
    QTest::keyRelease(board.window.focusWidget(), Qt::Key_M, modifiers);
    QCOMPARE(board.window.VoiceOn(), !switches);
    // The key does not play: no cover moved, the focus stayed put.
    QCOMPARE(board.hunt().Attempts(), 0);
    QCOMPARE(board.window.focusWidget(), board.window.Cover(3));
}

// A click on the speaker must not take the keyboard away from a child
// playing with the number keys and Space; Tab still reaches it.
void TestVoice::speakerClickLeavesKeyboardOnCovers()
{
    Board board(5);
    board.window.activateWindow();
    board.window.Cover(4)->setFocus();
    board.clickOn(board.window.Speaker());
    QVERIFY(!board.window.VoiceOn());
    QCOMPARE(board.window.focusWidget(), board.window.Cover(4));
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Space);
    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hiddenCovers(), "4");
    QVERIFY(board.voice.said.isEmpty());

    // Reached by keyboard, Space switches it like any button.
    board.window.Speaker()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board.window.Speaker(), Qt::Key_Space);
    QVERIFY(board.window.VoiceOn());
}

// The speaker is last in the Tab order, so Qt could hand it the focus when
// the focused cover hides or greys during a pick; the keyboard must stay
// with the covers and "Prova Ancora".
void TestVoice::speakerNeverTakesFocusFromPlay()
{
    Board board(9);
    board.window.activateWindow();
    board.window.Cover(8)->setFocus();
    QStringList focusDuringPicks;
    const auto note = [&] {
        QWidget *focus = board.window.focusWidget();
        focusDuringPicks << (focus ? focus->objectName() : QStringLiteral("-"));
    };
    for (int n : {8, 7, 9}) {
        board.runtime.At(board.runtime.now + 1.0, note);
        QTest::keyClick(board.window.focusWidget() ? board.window.focusWidget() : &board.window,
                        Qt::Key(Qt::Key_0 + n));
        note();
    }
    QVERIFY2(!focusDuringPicks.contains("Speaker"), qPrintable(focusDuringPicks.join(", ")));
    QCOMPARE(board.window.focusWidget(), board.window.Command10());
}

// A screen reader says "Voce" and whether it is on: Qt gives a checkable
// button as a check box, ticked while the voice is on.
void TestVoice::speakerReadsAsSwitchToScreenReader()
{
    Board board;
    QAccessibleInterface *speaker = QAccessible::queryAccessibleInterface(board.window.Speaker());
    QVERIFY(speaker);
    QCOMPARE(speaker->text(QAccessible::Name), "Voce");
    QCOMPARE(speaker->role(), QAccessible::CheckBox);
    QVERIFY(speaker->state().checkable);
    QVERIFY(speaker->state().checked);
    QVERIFY(speaker->state().focusable);
    board.clickOn(board.window.Speaker());
    QVERIFY(!speaker->state().checked);
}

// In its corner it covers no part of any other widget, wherever that is
// placed during play, and stays inside the window.
void TestVoice::speakerLiesClearOfEveryOtherWidget()
{
    Board board;
    const QRect speaker = board.window.Speaker()->geometry();
    QCOMPARE(speaker, QRect(474, 8, 36, 36));
    QVERIFY(board.window.rect().contains(speaker));
    const QList<QWidget *> others = board.window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *other : others) {
        if (other == board.window.Speaker() || other->size().isEmpty())
            continue;
        QVERIFY2(!other->geometry().intersects(speaker), qPrintable(other->objectName()));
    }
    // The searcher moves under the picked cover: cover 9 puts it furthest right.
    board.pick(9);
    QVERIFY(!board.window.Image16()->geometry().intersects(speaker));
}

// On: a gold badge with the loudspeaker's waves, no red. Off: a paler badge
// with a red cross where the waves were. Sharp at any screen scale: the
// tst_voice_hidpi run repeats this at scale 2.
void TestVoice::speakerShowsOnAndOffPlainly()
{
    Board board;
    SpeakerButton *speaker = board.window.Speaker();
    const auto look = [&] {
        const QPixmap grab = speaker->grab();
        QImage image = grab.toImage();
        return image;
    };
    const auto count = [](const QImage &image, auto test) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += test(image.pixelColor(x, y));
        }
        return n;
    };
    const auto red = [](const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    const auto gold = [](const QColor &c) { return c.red() > 230 && c.green() > 190 && c.blue() < 120; };

    const QImage on = look();
    const qreal scale = speaker->devicePixelRatioF();
    QCOMPARE(on.size(), QSize(36, 36) * scale);
    QCOMPARE(count(on, red), 0);
    QVERIFY(count(on, gold) > 200 * scale * scale);

    board.clickOn(speaker);
    const QImage off = look();
    QVERIFY2(count(off, red) > 15 * scale * scale, qPrintable(QString::number(count(off, red))));
    QCOMPARE(count(off, gold), 0);
    // The red cross stands where the waves were, right of the loudspeaker.
    int leftRed = 0;
    for (int y = 0; y < off.height(); ++y) {
        for (int x = 0; x < off.width() / 2; ++x)
            leftRed += red(off.pixelColor(x, y));
    }
    QCOMPARE(leftRed, 0);
    // A scaled screen gets more pixels, not blurred ones: the outline stays
    // dark and crisp.
    int darkest = 255;
    for (int x = 0; x < off.width(); ++x)
        darkest = std::min(darkest, qGray(off.pixel(x, off.height() / 2)));
    QVERIFY2(darkest < 70, qPrintable(QString::number(darkest)));
}

QTEST_MAIN(TestVoice)
#include "tst_voice.moc"
