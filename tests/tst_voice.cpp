// What the game says aloud, heard through a fake voice: the number and the
// word of each pick as it shows, and silence whenever it should be quiet.
// The speaker button that switches it is checked here too. The real voice is
// checked against a fake speech-dispatcher by tst_speech_voice.cpp, and
// through speech-dispatcher to a sound server by tests/desktop/tst_voice.py.

#include "board_fixture.h"
#include "speaker_button.h"
#include "spoken_words.h"

#include <QAccessible>
#include <QKeyEvent>


Q_DECLARE_METATYPE(Outcome)

class TestVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void spokenWordsForTheEar_data();
    void spokenWordsForTheEar();
    void saysNumberAndWordForTheEar_data();
    void saysNumberAndWordForTheEar();
    void saysEachPickAsItShowsInOrder();
    void startsConnectingOnlyWhenWanted_data();
    void startsConnectingOnlyWhenWanted();
    void saysPickUnlessQuiet_data();
    void saysPickUnlessQuiet();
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

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// What is said of a pick of cover n: a miss, with the hint word the board
// draws unless told otherwise (variant 1), or a find on the given attempt.
QString saidOfMiss(int n, Outcome towards)
{
    return QString::fromStdString(SpokenWords(n, towards, std::string(Hunt::HintWordFor(towards, 1)), {}));
}
QString saidOfFind(int n, int attempts)
{
    return QString::fromStdString(SpokenWords(n, Outcome::Found, {}, std::string(Hunt::VerdictFor(attempts))));
}

} // namespace

// How a box's text is said: the number, then the word for the ear, in small
// letters with the accent the apostrophe stands for, one "!" for a verdict.
// The texts here are samples of each case, not the game's tables, which the
// test below plays through.
void TestVoice::spokenWordsForTheEar_data()
{
    QTest::addColumn<int>("cover");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("said");

    QTest::newRow("plain word") << 1 << Outcome::PrizeToRight << "MAGGIORE" << "" << "uno... maggiore";
    QTest::newRow("two words") << 2 << Outcome::PrizeToLeft << "A SINISTRA" << "" << "due... a sinistra";
    QTest::newRow("accent at the end") << 3 << Outcome::PrizeToRight << "DI PIU'" << "" << "tre... di più";
    QTest::newRow("accent mid-phrase") << 4 << Outcome::PrizeToRight << "PIU' GRANDE" << ""
                                       << "quattro... più grande";
    QTest::newRow("every vowel") << 5 << Outcome::PrizeToLeft << "A' E' I' O' U'" << "" << "cinque... à è ì ò ù";
    QTest::newRow("no vowel before it") << 6 << Outcome::PrizeToLeft << "L'ALTRO" << "" << "sei... l'altro";
    QTest::newRow("one ! for a voice") << 7 << Outcome::Found << "" << "CHE FORTUNA!!" << "sette! che fortuna!";
    QTest::newRow("a verdict without !") << 8 << Outcome::Found << "" << "BENE" << "otto! bene!";
    QTest::newRow("no verdict: the number") << 9 << Outcome::Found << "" << "" << "nove";
    QTest::newRow("no hint: the number") << 9 << Outcome::PrizeToLeft << "" << "" << "nove";
    QTest::newRow("no such cover") << 10 << Outcome::Found << "" << "BRAVO!!" << "";
}

void TestVoice::spokenWordsForTheEar()
{
    QFETCH(int, cover);
    QFETCH(Outcome, outcome);
    QFETCH(QString, hint);
    QFETCH(QString, verdict);
    QFETCH(QString, said);
    QCOMPARE(QString::fromStdString(SpokenWords(cover, outcome, hint.toStdString(), verdict.toStdString())), said);
}

void TestVoice::saysNumberAndWordForTheEar_data()
{
    QTest::addColumn<int>("prize");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<int>("variant"); // the hint word drawn for a miss, 1..5
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("shown"); // in the box, as the rules have it

    for (int v = 1; v <= Hunt::HintVariantCount; ++v) {
        const QString right = text(Hunt::HintWordFor(Outcome::PrizeToRight, v));
        const QString left = text(Hunt::HintWordFor(Outcome::PrizeToLeft, v));
        QTest::addRow("pick 5 of prize 8, word %d: %s", v, qPrintable(right))
            << 8 << QList<int>{5} << v << Outcome::PrizeToRight << right;
        QTest::addRow("pick 2 of prize 1, word %d: %s", v, qPrintable(left))
            << 1 << QList<int>{2} << v << Outcome::PrizeToLeft << left;
    }
    const QList<QList<int>> finds{{7}, {9, 3}, {1, 9, 4}, {1, 2, 9, 8}};
    for (const QList<int> &picks : finds) {
        QTest::addRow("found on pick %d", int(picks.size()))
            << int(picks.last()) << picks << 1 << Outcome::Found << text(Hunt::VerdictFor(int(picks.size())));
    }
}

// The whole path a pick takes, from the rules' words to the voice: every
// hint word each way and every verdict, shown in its box in the rules'
// spelling and said as the ear wants it, with the number of the cover.
void TestVoice::saysNumberAndWordForTheEar()
{
    QFETCH(int, prize);
    QFETCH(QList<int>, picks);
    QFETCH(int, variant);
    QFETCH(Outcome, outcome);
    QFETCH(QString, shown);

    Board board(prize);
    for (int n : picks) {
        board.random.PushHint(variant);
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
    const std::string word = shown.toStdString();
    const int last = picks.last();
    QCOMPARE(board.voice.said.size(), picks.size());
    QCOMPARE(board.voice.said.last(),
             QString::fromStdString(outcome == Outcome::Found ? SpokenWords(last, outcome, {}, word)
                                                              : SpokenWords(last, outcome, word, {})));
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

    const QStringList said{saidOfMiss(2, Outcome::PrizeToRight), saidOfMiss(8, Outcome::PrizeToLeft),
                           saidOfFind(6, 3)};
    QCOMPARE(board.voice.said, said);
    // Already said at the first moment of each pick's pause.
    QCOMPARE(heardWhenShown, (QStringList{said.mid(0, 1).join(" | "), said.mid(0, 2).join(" | "),
                                          said.join(" | ")}));
}

namespace {

using Status = ScreenReaderWatch::Status;

Status statusNamed(const QString &name)
{
    return name == "listening" ? Status::Listening : name == "absent" ? Status::Absent : Status::Unknown;
}

} // namespace

void TestVoice::startsConnectingOnlyWhenWanted_data()
{
    QTest::addColumn<QString>("reader"); // what the desktop has said of its screen reader
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("shown");     // whether the window has drawn its first frame
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("startsBefore");
    QTest::addColumn<int>("startsAfter");

    QTest::newRow("no screen reader: at the first frame") << "absent" << true << true << "" << 1 << 1;
    QTest::newRow("not before the first frame") << "absent" << true << false << "shown" << 0 << 1;
    QTest::newRow("not before the desktop has answered") << "unknown" << true << true << "absent" << 0 << 1;
    QTest::newRow("not while a screen reader listens") << "listening" << true << true << "absent" << 0 << 1;
    QTest::newRow("not while switched off") << "absent" << false << true << "on" << 0 << 1;
    QTest::newRow("once: a screen reader coming changes nothing")
        << "absent" << true << true << "listening" << 1 << 1;
}

// The voice connects to the speech service early, so even a pick made at
// once is said, but only where it will speak: a game played silently or
// with a screen reader starts no speech service at all.
void TestVoice::startsConnectingOnlyWhenWanted()
{
    QFETCH(QString, reader);
    QFETCH(bool, on);
    QFETCH(bool, shown);
    QFETCH(QString, then);
    QFETCH(int, startsBefore);
    QFETCH(int, startsAfter);

    FakeVoice speech;
    GameVoice voice(speech, on);
    voice.SetScreenReader(statusNamed(reader));
    if (shown)
        voice.WindowShown();
    QCOMPARE(speech.starts, startsBefore);
    if (then == "shown")
        voice.WindowShown();
    else if (then == "on")
        voice.SetOn(true);
    else if (!then.isEmpty())
        voice.SetScreenReader(statusNamed(then));
    QCOMPARE(speech.starts, startsAfter);
    QVERIFY(speech.said.isEmpty());
}

void TestVoice::saysPickUnlessQuiet_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("said");

    QTest::newRow("on, no screen reader") << "absent" << true << true;
    // The desktop answers within milliseconds; a pick that came sooner is said.
    QTest::newRow("on, the desktop not yet answered") << "unknown" << true << true;
    QTest::newRow("on, a screen reader listening") << "listening" << true << false;
    QTest::newRow("switched off") << "absent" << false << false;
}

void TestVoice::saysPickUnlessQuiet()
{
    QFETCH(QString, reader);
    QFETCH(bool, on);
    QFETCH(bool, said);

    FakeVoice speech;
    GameVoice voice(speech, on);
    voice.SetScreenReader(statusNamed(reader));
    voice.SayPick(QStringLiteral("cinque... dopo"));
    QCOMPARE(speech.said, said ? QStringList{"cinque... dopo"} : QStringList());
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
        board.gameVoice.SetScreenReader(ScreenReaderWatch::Status::Listening);
    QCOMPARE(board.gameVoice.IsOn(), how == "reader");

    board.pick(2);
    QCOMPARE(board.window.Text3()->Text(), text(Hunt::HintWordFor(Outcome::PrizeToRight, 1)));
    board.pick(4);
    QCOMPARE(board.window.Text2()->Text(), text(Hunt::VerdictFor(2)));
    QVERIFY2(board.voice.said.isEmpty(), qPrintable(board.voice.said.join(", ")));

    if (how == "reader")
        board.gameVoice.SetScreenReader(ScreenReaderWatch::Status::Absent);
    else
        QTest::keyClick(&board.window, Qt::Key_M);
    QVERIFY(board.gameVoice.IsOn());
    board.random.PushPrize(9);
    board.provaAncora();
    board.pick(9);
    QCOMPARE(board.voice.said, QStringList{saidOfFind(9, 1)});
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
    QCOMPARE(board.voice.said, QStringList{saidOfMiss(3, Outcome::PrizeToRight)});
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
    QVERIFY(board.gameVoice.IsOn());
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
    QCOMPARE(board.gameVoice.IsOn(), !switches);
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
    QVERIFY(!board.gameVoice.IsOn());
    QCOMPARE(board.window.focusWidget(), board.window.Cover(4));
    QTest::keyClick(board.window.focusWidget(), Qt::Key_Space);
    QCOMPARE(board.hunt().Attempts(), 1);
    QCOMPARE(board.hiddenCovers(), "4");
    QVERIFY(board.voice.said.isEmpty());

    // Reached by keyboard, Space switches it like any button.
    board.window.Speaker()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board.window.Speaker(), Qt::Key_Space);
    QVERIFY(board.gameVoice.IsOn());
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
