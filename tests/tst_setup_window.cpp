/*
 * Drives a real SetupWindow through its child widgets, with typed keys, clicks and a virtual
 * joystick, and checks what it shows, returns and writes. Each test builds its window on a fresh
 * temporary folder, and starting settings come from the program's own command-line reader, so
 * window and command line are held against each other. Controls are looked up by object name,
 * which makes those names part of what the tests fix. Results are read back from the window's
 * settings, its shown command line, its status text and the files in the folder. Where a joystick
 * is needed, it must be made before the window and destroyed after it.
 */
#include "command_line.h"
#include "joystick_buttons.h"
#include "menu_entry.h"
#include "setup_window.h"
#include "virtual_pads.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <set>
#include <sys/resource.h>

// The adult's setup window, driven as an adult would drive it, against an
// applications folder of the test's own.
class TestSetupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndCommandLineOfferTheSameOptions();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills a table,
    // and the test then runs once per row. Renaming one means renaming the other.
    void windowHoldsWhatItIsGiven_data();
    void windowHoldsWhatItIsGiven();
    void secondsTakeTheCommaAndThePoint();
    void switchKeyCatchKeepsTheRulesOfSwitchKeys();
    void joysticksWaitForTheFirstCatch();
    void buttonCatchKeepsTheRulesOfSwitchButtons_data();
    void buttonCatchKeepsTheRulesOfSwitchButtons();
    void caughtButtonsAreSavedAndOpenedAgain();
    void badInputSaysWhyAndWritesNothing_data();
    void badInputSaysWhyAndWritesNothing();
    void deletingAsksFirst();
    void provaRunsTheGameWithTheseSettingsWhileTheWindowWaits();
    void everyControlHasANameAndIsReachedByKeys();
};

namespace {

// The program path expected in shown command lines and in saved Exec lines. Most tests pass it as
// the game to run as well; the test that starts a game passes a script of its own instead.
const QString Program = QStringLiteral("/usr/games/trova-la-vilp");

// Parses a line as if typed after the program's name. It splits at each single space and knows no
// quoting, so no argument here may hold a space, and two spaces in a row would make an empty
// argument.
CommandLine read(const QString &line)
{
    QStringList arguments{QStringLiteral("trova-la-vilp")};
    // Splitting an empty string gives one empty string, not none, so an empty line must be kept
    // out for the program to see no arguments.
    if (!line.isEmpty())
        arguments += line.split(QLatin1Char(' '));
    return ReadCommandLine(arguments);
}

// Finds a control at any depth by type and object name. A missing name, or the right name on
// another type, ends the whole test run through qFatal, so callers use the pointer without a
// check.
template <typename T> T *child(const SetupWindow &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no %s in the setup window", qPrintable(name));
    return found;
}

// The options of the command line, by --help: all but --help, --version and
// --setup, which are no settings.
std::set<QString> commandLineOptions()
{
    const CommandLine help = read(QStringLiteral("--help"));
    std::set<QString> options;
    // Takes the long name from a line that starts with white space, with or without a one-letter
    // form before it: from "  -x, --some-option TEXT" it captures "some-option". An option
    // mentioned in the middle of a help line is not matched, and a name with a digit would be cut
    // at the digit.
    const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?--([a-z][a-z-]*)"));
    for (const QString &line : help.text.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = option.match(line); match.hasMatch())
            options.insert(match.captured(1));
    }
    // Erasing a name the set lacks does nothing, so this does not check that these three are in
    // the help.
    for (const char *not_a_setting : {"help", "version", "setup"})
        options.erase(QLatin1String(not_a_setting));
    return options;
}

// The folder as it is: each file with a digest of its bytes.
QStringList contents(const QString &folder)
{
    QStringList listing;
    const QFileInfo info(folder);
    // A plain file where the folder should be gets a listing of its own, to tell it from an empty
    // or absent folder, which both give an empty list.
    if (info.exists() && !info.isDir())
        return {QStringLiteral("(a file in its place)")};
    // Sorted by name, so two listings of an unchanged folder are equal. Hidden files count too, so
    // a dot file left behind by a save would show up as a change. Subfolders are not listed.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            // Kept in the listing rather than skipped, so a file that turns unreadable still makes
            // the listings differ.
            listing << file.fileName() + QStringLiteral(":unreadable");
            continue;
        }
        // Gives "name:digest" with the first 8 hex digits of the digest. The table test picks out
        // a file by its name and this colon, so the form must stay the same in both places.
        listing << file.fileName() + ':'
                       + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex().left(8);
    }
    return listing;
}

// Replaces the file if it exists and makes its parent folders first. The file is closed on return,
// so the bytes are there for whatever reads the path next. A failure stops the run, since a test
// without its starting files would prove nothing.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A joystick of SDL's own, plugged in before the window opens, whose
// buttons go through SDL's event path as a real device's do. The window's
// JoystickButtons hears it once pumped, as a real device's descriptor would
// ring. SDL's joysticks stay up while it lives, so it outlives the window.
class VirtualJoystick
{
public:
    // More than --switch-buttons counts: a joystick may have them.
    static constexpr int Buttons = 48;

    // Plugged in by the constructor, so declaring the object before the window is enough to have
    // the joystick there first. With 48 buttons, a press of button 40 really happens, and its
    // refusal is the window's doing.
    VirtualJoystick() { m_pads.Plug(Name, VirtualPads::Kind::Joystick, Buttons); }

    // The button pressed and let go, each heard by the window's joysticks.
    void Press(const SetupWindow &window, int button)
    {
        // A failed QVERIFY in this helper returns from Press alone: the failure is recorded, but
        // the calling test goes on to its next line.
        auto *heard = window.findChild<JoystickButtons *>();
        QVERIFY(heard);
        // Pumped after each half, so the window handles the press before the release is even
        // queued, as with a real finger, and no event is left over for a later step.
        for (const bool down : {true, false}) {
            m_pads.Button(Name, button, down);
            heard->Pump();
        }
    }

private:
    // Plug and Button find the joystick by this name, so both must be given the same one.
    static constexpr const char *Name = "joystick";
    VirtualPads m_pads;
};

// A file-size limit, as on a full disk: a write past it fails with EFBIG.
struct FileSizeLimit
{
    // The limit found on entry, put back by the destructor. The limit belongs to the whole
    // process, so the object should live no longer than the write under test.
    rlimit before{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process at the first write past the limit. With the signal
        // ignored, the write returns an error that the window can report. The signal stays ignored
        // after the object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        // Lowers the soft limit and leaves the hard one as it was. A process may raise its soft
        // limit again up to the hard one without privileges, which the destructor relies on.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }
};

} // namespace

// One fact for both: every option ReadCommandLine knows is a control of the
// window, and every control sets an option it knows. Each timing's field
// reaches exactly the command line's bounds, and shows with a way of
// scanning exactly when the command line takes it with that way.
void TestSetupWindow::windowAndCommandLineOfferTheSameOptions()
{
    QTemporaryDir folder;
    SetupWindow window(folder.path(), Program, Program, CommandLine());
    std::set<QString> offered;
    // A control may set more than one option, by commas.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // A widget without the property gives an empty string, and skipping empty parts turns that
        // into no options, so labels and frames drop out by themselves.
        for (const QString &option : widget->property("option").toString().split(',', Qt::SkipEmptyParts))
            offered.insert(option);
    }
    // The ways of scanning are items of one box, so their options are in the items' data, without
    // the leading dashes, and the loop over widget properties cannot see them.
    auto *way = child<QComboBox>(window, QStringLiteral("Way"));
    for (int i = 0; i < way->count(); ++i) {
        if (const QString option = way->itemData(i).toString(); !option.isEmpty())
            offered.insert(option);
    }
    const std::set<QString> known = commandLineOptions();
    // Both sets are sorted and free of duplicates, so they compare as lists, and a failure names
    // the first option on which they part.
    QCOMPARE(QStringList(offered.begin(), offered.end()), QStringList(known.begin(), known.end()));

    // Starts at 1 because from there on the item's data is joined to "--" and has to name an
    // option. Choosing an item also changes which timing fields are shown, so the fields are
    // checked again for each way.
    for (int i = 1; i < way->count(); ++i) {
        way->setCurrentIndex(i);
        const QString wayOption = "--" + way->itemData(i).toString();
        // Any spin box in the window is taken for a timing or a count with an option of its own.
        // One without the property would be tried as a bare "--".
        for (QAbstractSpinBox *field : window.findChildren<QAbstractSpinBox *>()) {
            const QString option = "--" + field->property("option").toString();
            const QByteArray where = (wayOption + ' ' + option).toUtf8();
            double low = 0, high = 0, step = 0;
            if (auto *whole = qobject_cast<QSpinBox *>(field)) {
                low = whole->minimum(), high = whole->maximum(), step = 1;
            } else {
                // What is not a QSpinBox is taken for a QDoubleSpinBox without a check; another
                // kind of spin box would need its own branch.
                auto *seconds = static_cast<QDoubleSpinBox *>(field);
                // The step also gives the lowest real value of a field whose minimum stands for
                // unset: with a minimum of 0.2 shown as a special text and a step of 0.1, the
                // command line's bound is expected at 0.3.
                step = seconds->singleStep();
                // Below its range, a field may show its default: unset.
                low = seconds->specialValueText().isEmpty() ? seconds->minimum() : seconds->minimum() + step;
                high = seconds->maximum();
            }
            // Asks the real reader whether this way, option and value go together, for example
            // "--one-switch --hold-seconds 0.3". Any action but Play counts as a refusal.
            const auto takes = [&](double value) {
                return read(QStringLiteral("%1 %2 %3").arg(wayOption, option, QString::number(value))).action
                       == CommandLine::Action::Play;
            };
            // A refused lowest value means that the option does not belong with this way, so the
            // field must be hidden. The window is not shown in this test, so isVisible would be
            // false throughout; isVisibleTo tells whether the field would appear with the window.
            QCOMPARE(field->isVisibleTo(&window), takes(low));
            if (!takes(low))
                continue;
            QVERIFY2(takes(high), where.constData());
            // A tenth of a step past the bound must already be refused: with a bound of 10 and a
            // step of 0.1, the value tried is 10.01. This catches a field that stops short of what
            // the command line allows.
            QVERIFY2(!takes(high + step / 10), where.constData());
            // With a lowest value of 0 the number below it would be negative, and that side is not
            // tried.
            if (low - step / 10 >= 0)
                QVERIFY2(!takes(low - step / 10), where.constData());
        }
    }
}

void TestSetupWindow::windowHoldsWhatItIsGiven_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("mouse and keyboard") << "";
    QTest::newRow("quiet, full screen, locked") << "--no-voice --fullscreen --child-lock";
    // Two of the values are zero, which must come back as zeros that were given, not as options
    // left out.
    QTest::newRow("one switch, every timing") << "--one-switch --scan-seconds 1.5 --first-step-seconds 0.5 "
                                                  "--hold-seconds 0.3 --ignore-repeat-seconds 0 --scan-loops 0 "
                                                  "--switch-keys F1";
    // Gives one timing alone, so the others must come back just as the reader leaves them when
    // they are not given.
    QTest::newRow("one switch, the first number's rest unset") << "--one-switch --scan-seconds 4";
    QTest::newRow("two switches on 1 and 2, locked") << "--two-switch --switch-keys 1,2 --child-lock";
    QTest::newRow("two switches on joystick buttons 3 and 4") << "--two-switch --switch-keys 1,2 --switch-buttons 3,4";
    // Buttons without keys: filling in a button must not make the window count the keys as chosen
    // too.
    QTest::newRow("one switch on joystick button 0 alone") << "--one-switch --switch-buttons 0";
    QTest::newRow("held, the longest") << "--hold-to-scan --scan-seconds 10 --hold-seconds 5 "
                                          "--ignore-repeat-seconds 5 --switch-keys Escape,Tab";
}

// Filled from a line, the window gives back the same settings, and shows
// the command line that has them.
void TestSetupWindow::windowHoldsWhatItIsGiven()
{
    QFETCH(QString, line);
    const CommandLine given = read(line);
    // A row with a mistyped option stops here with the reader's own message, before the window can
    // be blamed for it.
    QVERIFY2(given.action == CommandLine::Action::Play, qPrintable(given.text));

    QTemporaryDir folder;
    // Opened with empty settings, so whatever matches afterwards must have come through Fill.
    SetupWindow window(folder.path(), Program, Program, CommandLine());
    window.Fill(given);
    QVERIFY2(window.Settings() == given, qPrintable(window.Arguments().join(' ')));
    // The expected text is built from the settings given, not from the window's Arguments, so an
    // error there cannot hide in both sides of the comparison.
    QCOMPARE(child<QLineEdit>(window, QStringLiteral("CommandLine"))->text(),
             DesktopExecLine(QStringList{Program} + WriteCommandLine(given)));
}

void TestSetupWindow::secondsTakeTheCommaAndThePoint()
{
    QTemporaryDir folder;
    SetupWindow window(folder.path(), Program, Program, read(QStringLiteral("--one-switch")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *step = child<QDoubleSpinBox>(window, QStringLiteral("scan-seconds"));
    // "0,75" also needs the field to keep two decimals: with one it could not hold 0.75.
    for (const auto &[typed, seconds] : {std::pair{"1,5", 1.5}, std::pair{"2.5", 2.5}, std::pair{"0,75", 0.75}}) {
        step->setFocus();
        // Typing replaces the selected text; without the selection the new digits would go in
        // beside the old ones.
        step->selectAll();
        QTest::keyClicks(step, QString::fromLatin1(typed));
        // Leaving the field ends the editing, so the typed text has been turned into a value
        // before the settings are read.
        QTest::keyClick(step, Qt::Key_Tab);
        // The switch settings are optional, and must be there before the next line reaches into
        // them.
        QVERIFY(window.Settings().switchPlay);
        QCOMPARE(window.Settings().switchPlay->stepSeconds, seconds);
    }
    // Past its range a field holds at the command line's bound.
    step->setFocus();
    step->selectAll();
    QTest::keyClicks(step, QStringLiteral("99"));
    QTest::keyClick(step, Qt::Key_Tab);
    // The check is on the action alone: the settings must still be ones to play with, whatever
    // value the field makes of 99.
    QCOMPARE(window.Settings().action, CommandLine::Action::Play);
}

void TestSetupWindow::switchKeyCatchKeepsTheRulesOfSwitchKeys()
{
    QTemporaryDir folder;
    SetupWindow window(folder.path(), Program, Program, read(QStringLiteral("--two-switch")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *catch1 = child<QPushButton>(window, QStringLiteral("CatchSwitch1"));
    auto *catch2 = child<QPushButton>(window, QStringLiteral("CatchSwitch2"));
    auto *name1 = child<QLabel>(window, QStringLiteral("SwitchKey1"));
    // Reads the window's settings anew at each call, so every comparison sees the present keys.
    // value() throws if the window has no switch settings, which cannot pass unnoticed.
    const auto keys = [&window] {
        const SwitchSettings play = window.Settings().switchPlay.value();
        return QList<int>{play.keys[0], play.keys[1]};
    };

    QTest::mouseClick(catch1, Qt::LeftButton);
    // The same button starts and cancels a catch, and its text tells which it will do: "Annulla"
    // means that a catch is on. The checks below use it to see whether the catch goes on.
    QCOMPARE(catch1->text(), QStringLiteral("Annulla"));
    // A key with a modifier is no switch's, nor is a click: the catch goes on.
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    QVERIFY2(window.Status().startsWith("Un sensore è un tasto solo"), qPrintable(window.Status()));
    // Any control would do as the target: what counts is that a mouse click anywhere else in the
    // window is answered during a catch instead of being taken as a switch.
    QTest::mouseClick(child<QLineEdit>(window, QStringLiteral("ChildName")), Qt::LeftButton);
    QVERIFY2(window.Status().startsWith("Un clic è già un sensore"), qPrintable(window.Status()));
    QCOMPARE(catch1->text(), QStringLiteral("Annulla"));
    // Shift alone waits for its key.
    QTest::keyClick(&window, Qt::Key_Shift);
    QCOMPARE(catch1->text(), QStringLiteral("Annulla"));
    // A plain key ends the catch, and the button gets its first text back.
    QTest::keyClick(&window, Qt::Key_1);
    QCOMPARE(catch1->text(), QStringLiteral("Premi il sensore 1"));
    QCOMPARE(name1->text(), QStringLiteral("1"));
    // Switch 2 was not touched and keeps its default, Return: catching one key must not disturb
    // the other.
    QCOMPARE(keys(), (QList<int>{Qt::Key_1, Qt::Key_Return}));

    // Not the same key twice.
    QTest::mouseClick(catch2, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_1);
    // The refusal also ends the catch. The next click on catch2 therefore starts a new one; if the
    // first were still on, that click would cancel it and Escape would not be caught.
    QVERIFY2(window.Status().contains("è già il tasto dell'altro sensore"), qPrintable(window.Status()));
    QCOMPARE(keys(), (QList<int>{Qt::Key_1, Qt::Key_Return}));
    // Esc may be a switch: it is caught, not a way out.
    QTest::mouseClick(catch2, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(keys(), (QList<int>{Qt::Key_1, Qt::Key_Escape}));
    // The button ends a catch, and nothing changes.
    QTest::mouseClick(catch2, Qt::LeftButton);
    QTest::mouseClick(catch2, Qt::LeftButton);
    QCOMPARE(catch2->text(), QStringLiteral("Premi il sensore 2"));
    // Typed with no catch on, so it must leave both keys alone.
    QTest::keyClick(&window, Qt::Key_3);
    QCOMPARE(keys(), (QList<int>{Qt::Key_1, Qt::Key_Escape}));
    // The key is written as "Esc", though the reader takes "Escape" as well.
    QCOMPARE(child<QLineEdit>(window, QStringLiteral("CommandLine"))->text(),
             Program + " --two-switch --switch-keys 1,Esc");
}

// SDL starts with the first catch, not with the window, whose start-up it
// would slow; from then on the window hears a joystick plugged in before.
void TestSetupWindow::joysticksWaitForTheFirstCatch()
{
    // Declared first, so it is plugged in before the window opens and is destroyed after it.
    VirtualJoystick joystick;
    QTemporaryDir folder;
    SetupWindow window(folder.path(), Program, Program, read(QStringLiteral("--two-switch")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *heard = window.findChild<JoystickButtons *>();
    QVERIFY(heard);
    // Pumping with no catch yet must not start SDL either.
    heard->Pump();
    // The virtual joystick keeps SDL's joysticks up by itself, so asking for those would tell
    // nothing; the game controller part is what the window has to start. SDL's state belongs to
    // the whole process, so this also needs an earlier window to have left that part down.
    QCOMPARE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), Uint32(0));
    QCOMPARE(heard->Devices(), 0);
    QTest::mouseClick(child<QPushButton>(window, QStringLiteral("CatchSwitch1")), Qt::LeftButton);
    // The click returns after the window has handled it, so SDL must be up and its devices counted
    // by now, with no further wait.
    QVERIFY(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0);
    // At least the test's own: a contributor's gamepad may be plugged in too.
    QVERIFY(heard->Devices() >= 1);
    QVERIFY2(window.Status().contains("o un pulsante del joystick"), qPrintable(window.Status()));
}

void TestSetupWindow::buttonCatchKeepsTheRulesOfSwitchButtons_data()
{
    // Moments, "; " between: "catch N" and "cancel N" click switch N's
    // catch, "key K" types K, "press B" presses and lets go the joystick's
    // button B, "off N" takes switch N's button off by the keyboard.
    QTest::addColumn<QString>("start");
    // The columns below describe the window after the last moment, not after each one.
    QTest::addColumn<QString>("moments");
    QTest::addColumn<QString>("line");   // the command line shown, after the program
    QTest::addColumn<QString>("shown1"); // each switch's button as the window names it
    QTest::addColumn<QString>("shown2");
    QTest::addColumn<QString>("said");   // the start of the window's last word, if it said one

    // What a switch shows while neither has a button of its own. Once switch 1 has one, a switch 2
    // without a button shows the text for none, not its default.
    const QString default1 = QStringLiteral("A del gamepad, o pulsante 0 del joystick");
    const QString default2 = QStringLiteral("B del gamepad, o pulsante 1 del joystick");
    const QString none = QStringLiteral("Nessun pulsante del joystick");
    QTest::newRow("switch 1's button") << "--two-switch" << "catch 1; press 3" << "--two-switch --switch-buttons 3"
                                       << "Pulsante 3 del joystick" << none
                                       << "Sensore 1: Pulsante 3 del joystick.";
    // The list goes by switch, not by button number: 3 for switch 1, then 0 for switch 2. Button 0
    // is a real choice here, not a missing one.
    QTest::newRow("both switches' buttons")
        << "--two-switch" << "catch 1; press 3; catch 2; press 0" << "--two-switch --switch-buttons 3,0"
        << "Pulsante 3 del joystick" << "Pulsante 0 del joystick" << "Sensore 2: Pulsante 0 del joystick.";
    QTest::newRow("caught again: the new button") << "--one-switch" << "catch 1; press 3; catch 1; press 5"
                                                  << "--one-switch --switch-buttons 5" << "Pulsante 5 del joystick"
                                                  << none << "Sensore 1: Pulsante 5 del joystick.";
    // Two catches for one switch, one ended by a key and one by a button: the second must add to
    // the first. Changing one key writes out both, hence "1,Return".
    QTest::newRow("a key and a button for one switch")
        << "--hold-to-scan" << "catch 1; key 1; catch 1; press 3"
        << "--hold-to-scan --switch-keys 1,Return --switch-buttons 3" << "Pulsante 3 del joystick" << none
        << "Sensore 1: Pulsante 3 del joystick.";
    QTest::newRow("the same button twice: refused")
        << "--two-switch" << "catch 1; press 3; catch 2; press 3" << "--two-switch --switch-buttons 3"
        << "Pulsante 3 del joystick" << none << "Il pulsante 3 del joystick è già dell'altro sensore";
    // The option lists buttons from switch 1 on, as in "3" or "3,4", so a button for switch 2
    // alone could not be written. The refusal leaves both defaults in force.
    QTest::newRow("switch 2's alone: refused") << "--two-switch" << "catch 2; press 4" << "--two-switch" << default1
                                               << default2 << "Prima il sensore 1";
    QTest::newRow("past button 31: refused") << "--two-switch" << "catch 1; press 40" << "--two-switch" << default1
                                             << default2 << "Il pulsante 40 del joystick non può essere un sensore";
    // The last word is still the one that the catch began with: neither the cancelling nor the
    // button press replaces it.
    QTest::newRow("no catch on: a button does nothing")
        << "--two-switch" << "catch 1; cancel 1; press 3" << "--two-switch" << default1 << default2
        << "Premi ora il sensore 1";
    // If button 4 were caught as well, the line would end in 4 and the status would name it.
    QTest::newRow("the catch ends with its button: the next does nothing")
        << "--two-switch" << "catch 1; press 3; press 4" << "--two-switch --switch-buttons 3"
        << "Pulsante 3 del joystick" << none << "Sensore 1: Pulsante 3 del joystick.";
    QTest::newRow("a key ends the catch: a button then does nothing")
        << "--two-switch" << "catch 2; key 2; press 3" << "--two-switch --switch-keys Space,2" << default1 << default2
        << "Sensore 2: 2.";
    // No moments at all: the buttons come from the starting line. The line shown leaves out
    // --setup, and the window has said nothing yet.
    QTest::newRow("read from the setup line") << "--setup --two-switch --switch-buttons 3,4" << ""
                                              << "--two-switch --switch-buttons 3,4" << "Pulsante 3 del joystick"
                                              << "Pulsante 4 del joystick" << "";
    QTest::newRow("switch 2's taken off") << "--two-switch --switch-buttons 3,4" << "off 2"
                                          << "--two-switch --switch-buttons 3" << "Pulsante 3 del joystick" << none
                                          << "Tolto il pulsante del joystick del sensore 2.";
    // Switch 2 goes first, because switch 1's button cannot be taken off while switch 2 has one.
    // With both gone the option disappears from the line and the defaults return.
    QTest::newRow("both taken off: each joystick's own again")
        << "--two-switch --switch-buttons 3,4" << "off 2; off 1" << "--two-switch" << default1 << default2
        << "Tolti i pulsanti del joystick: valgono quelli di sempre";
    QTest::newRow("switch 1's taken off while switch 2 has one: refused")
        << "--two-switch --switch-buttons 3,4" << "off 1" << "--two-switch --switch-buttons 3,4"
        << "Pulsante 3 del joystick" << "Pulsante 4 del joystick" << "Togli prima il pulsante del sensore 2";
    QTest::newRow("taken off, caught again") << "--one-switch --switch-buttons 7" << "off 1; catch 1; press 2"
                                             << "--one-switch --switch-buttons 2" << "Pulsante 2 del joystick" << none
                                             << "Sensore 1: Pulsante 2 del joystick.";
}

// A joystick's button is caught as a key is, by --switch-buttons' rules;
// what the window names, writes and reads back agree, and "Togli il
// pulsante" shows exactly while its switch has a button.
void TestSetupWindow::buttonCatchKeepsTheRulesOfSwitchButtons()
{
    QFETCH(QString, start);
    QFETCH(QString, moments);
    QFETCH(QString, line);
    QFETCH(QString, shown1);
    QFETCH(QString, shown2);
    QFETCH(QString, said);

    VirtualJoystick joystick;
    QTemporaryDir folder;
    SetupWindow window(folder.path(), Program, Program, read(start));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Joins a name and a switch number, so "CatchSwitch" and "1" give the button CatchSwitch1.
    const auto numbered = [&window](const char *name, const QString &which) {
        return child<QPushButton>(window, QLatin1String(name) + which);
    };
    // Skipping empty parts makes an empty list of moments do nothing.
    for (const QString &moment : moments.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList words = moment.split(' ');
        if (words[0] == "catch") {
            QTest::mouseClick(numbered("CatchSwitch", words[1]), Qt::LeftButton);
            QCOMPARE(numbered("CatchSwitch", words[1])->text(), QStringLiteral("Annulla"));
        } else if (words[0] == "cancel") {
            QTest::mouseClick(numbered("CatchSwitch", words[1]), Qt::LeftButton);
        } else if (words[0] == "key") {
            // Turns the key's name into its code, so a row may use any name that QKeySequence
            // reads; only the first key of the sequence is typed.
            QTest::keyClick(&window, QKeySequence::fromString(words[1])[0].key());
        } else if (words[0] == "press") {
            joystick.Press(window, words[1].toInt());
        } else if (words[0] == "off") {
            QPushButton *takeOff = numbered("TakeOffButton", words[1]);
            // The key would go to a hidden button too, so a row that asks for this when there is
            // nothing to take off has to fail here.
            QVERIFY2(takeOff->isVisible(), qPrintable(moment));
            takeOff->setFocus();
            // Space presses the focused button. If the button hid itself and the focus were lost,
            // someone using only the keyboard would have to find their place again. After a
            // refusal it stays visible, and the focus is not checked.
            QTest::keyClick(takeOff, Qt::Key_Space);
            // Gone with its button, it leaves the focus on its switch's row.
            if (!takeOff->isVisible())
                QCOMPARE(window.focusWidget(), numbered("CatchSwitch", words[1]));
        } else {
            // A misspelt moment fails its row instead of being passed over.
            QFAIL(qPrintable("unknown moment " + moment));
        }
    }
    // No row may end with a catch still on, so refusals must end it just as a caught button does.
    for (const QString &which : {QStringLiteral("1"), QStringLiteral("2")})
        QCOMPARE(numbered("CatchSwitch", which)->text(), QStringLiteral("Premi il sensore ") + which);
    QCOMPARE(child<QLabel>(window, QStringLiteral("SwitchButton1"))->text(), shown1);
    QCOMPARE(child<QLabel>(window, QStringLiteral("SwitchButton2"))->text(), shown2);
    // Only a chosen button's text starts with "Pulsante ": the defaults start with "A del" and "B
    // del", and the text for none with "Nessun". The expected text thus also tells whether the
    // button to take it off should show.
    QCOMPARE(numbered("TakeOffButton", "1")->isVisible(), shown1.startsWith("Pulsante "));
    QCOMPARE(numbered("TakeOffButton", "2")->isVisible(), shown2.startsWith("Pulsante "));
    if (said.isEmpty())
        QCOMPARE(window.Status(), QString());
    else
        QVERIFY2(window.Status().startsWith(said), qPrintable(window.Status()));
    QCOMPARE(child<QLineEdit>(window, QStringLiteral("CommandLine"))->text(), Program + ' ' + line);
    // The line shown reads back as the window's settings.
    QVERIFY2(read(line) == window.Settings(), qPrintable(window.Arguments().join(' ')));
}

// Buttons caught go into the child's entry, and opening it shows them again.
void TestSetupWindow::caughtButtonsAreSavedAndOpenedAgain()
{
    VirtualJoystick joystick;
    QTemporaryDir home;
    SetupWindow window(home.path(), Program, Program, read(QStringLiteral("--two-switch")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const auto &[which, button] : {std::pair{"1", 6}, std::pair{"2", 9}}) {
        QTest::mouseClick(child<QPushButton>(window, QStringLiteral("CatchSwitch") + which), Qt::LeftButton);
        joystick.Press(window, button);
    }
    child<QLineEdit>(window, QStringLiteral("ChildName"))->setText(QStringLiteral("Ada"));
    QVERIFY(window.Save());
    // Save derives the file name from the child's name, here in lower case, and Open takes that
    // bare name, not a path.
    const QString file = QStringLiteral("trova-la-vilp-ada.desktop");
    QFile saved(home.filePath(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // The line break in the expected text fixes the end of the Exec line, so an option too many
    // after "6,9" would be noticed.
    QVERIFY2(text.contains("Exec=" + Program + " --two-switch --switch-buttons 6,9\n"), qPrintable(text));

    // Empties the window first. Otherwise the buttons would still be there from the catches, and
    // the checks after Open would pass without reading the file.
    window.Fill(CommandLine());
    QCOMPARE(child<QLabel>(window, QStringLiteral("SwitchButton1"))->text(),
             QStringLiteral("A del gamepad, o pulsante 0 del joystick"));
    QVERIFY(window.Open(file));
    QVERIFY2(window.Status().startsWith("Aperta la voce di «Ada»"), qPrintable(window.Status()));
    QCOMPARE(window.Settings(), read(QStringLiteral("--two-switch --switch-buttons 6,9")));
    QCOMPARE(child<QLabel>(window, QStringLiteral("SwitchButton1"))->text(), QStringLiteral("Pulsante 6 del joystick"));
    QCOMPARE(child<QLabel>(window, QStringLiteral("SwitchButton2"))->text(), QStringLiteral("Pulsante 9 del joystick"));
}

void TestSetupWindow::badInputSaysWhyAndWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    // One of the words that the test turns into a starting folder: "Marco", "not ours", "a file",
    // "full" or "broken". Empty leaves just the other program's entry.
    QTest::addColumn<QString>("folder");  // what is there first
    QTest::addColumn<bool>("answer");     // to the question, if one is asked
    QTest::addColumn<QString>("said");    // the start of the window's word
    QTest::addColumn<QString>("written"); // the file written, or empty for nothing

    QTest::newRow("Niccolò") << "Niccolò" << "" << true << "Salvata la voce «Trova la Vilp – Niccolò»"
                             << "trova-la-vilp-niccolo.desktop";
    // The slash must not reach the file name, where it would mean a subfolder; it becomes a
    // hyphen, while the entry keeps the name as typed.
    QTest::newRow("a/b") << "a/b" << "" << true << "Salvata la voce «Trova la Vilp – a/b»"
                         << "trova-la-vilp-a-b.desktop";
    // What is neither letter nor digit shrinks to single hyphens, with none left at the ends: the
    // name becomes "rm-rf". The entry's title still holds the text unchanged.
    QTest::newRow("a shell command") << "\"$(rm -rf ~)\"" << "" << true
                                     << "Salvata la voce «Trova la Vilp – \"$(rm -rf ~)\"»"
                                     << "trova-la-vilp-rm-rf.desktop";
    QTest::newRow("%f") << "%f" << "" << true << "Salvata la voce «Trova la Vilp – %f»" << "trova-la-vilp-f.desktop";
    QTest::newRow("a line break") << "Marco\nRossi" << "" << true << "Il nome va scritto su una riga sola" << "";
    QTest::newRow("300 characters") << QString(300, 'x') << "" << true << "Il nome è troppo lungo" << "";
    // Accepted characters must leave something for the file name, and an emoji alone leaves
    // nothing.
    QTest::newRow("an emoji") << "🦊" << "" << true << "Il nome deve contenere almeno una lettera" << "";
    QTest::newRow("only spaces") << "   " << "" << true << "Scrivi il nome del bambino" << "";
    QTest::newRow("nothing") << "" << "" << true << "Scrivi il nome del bambino" << "";
    // Both spellings lead to trova-la-vilp-marco.desktop, so saving one would replace the other
    // and has to be asked about.
    QTest::newRow("marco beside Marco, not replaced") << "marco" << "Marco" << false << "Non è cambiato nulla" << "";
    QTest::newRow("marco beside Marco, replaced") << "marco" << "Marco" << true
                                                  << "Salvata la voce «Trova la Vilp – marco»"
                                                  << "trova-la-vilp-marco.desktop";
    QTest::newRow("Marco again, replaced") << "Marco" << "Marco" << true << "Salvata la voce «Trova la Vilp – Marco»"
                                           << "trova-la-vilp-marco.desktop";
    // The answer is yes, to show that even then the window does not replace an entry it did not
    // make.
    QTest::newRow("an entry not made here") << "Ada" << "not ours" << true << "Nella cartella" << "";
    QTest::newRow("a file in the folder's place") << "Ada" << "a file" << true << "Non riesco a creare la cartella"
                                                  << "";
    QTest::newRow("a full disk") << "Ada" << "full" << true << "Non riesco a salvare trova-la-vilp-ada.desktop"
                                 << "";
    QTest::newRow("a hand-edited entry with a broken Exec, opened")
        << "Ada" << "broken" << true
        << "La voce di «Ada» (trova-la-vilp-ada.desktop) è stata cambiata a mano e non si legge: "
           "unknown argument '--turbo'. La lascio com'è."
        << "";
}

// Each bad input gets its word, and the folder is as it was; a good one
// adds or replaces its one file. The table prints as it ran.
void TestSetupWindow::badInputSaysWhyAndWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(bool, answer);
    QFETCH(QString, said);
    QFETCH(QString, written);

    QTemporaryDir home;
    const QString applications = home.filePath(QStringLiteral("applications"));
    QDir().mkpath(applications);
    // Another program's entry, present in most rows. It must keep its bytes and must not appear in
    // the window's list.
    write(applications + "/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    // Differs from the --one-switch of the entry made for Marco, so reading the file back can tell
    // a replaced entry from the old one.
    const CommandLine settings = read(QStringLiteral("--two-switch --switch-keys 1,2 --child-lock"));
    if (folder == "Marco") {
        write(applications + "/trova-la-vilp-marco.desktop",
              MenuEntryText({QStringLiteral("Marco"), read(QStringLiteral("--one-switch"))}, Program).toUtf8());
    } else if (folder == "not ours") {
        write(applications + "/trova-la-vilp-ada.desktop", "[Desktop Entry]\nType=Application\nName=Ada\nExec=ada\n");
    } else if (folder == "a file") {
        QDir(applications).removeRecursively();
        write(applications, "not a folder");
    } else if (folder == "broken") {
        // A proper entry with one option swapped for an unknown one: the window can still tell
        // whose it is, but cannot read its command line.
        write(applications + "/trova-la-vilp-ada.desktop",
              MenuEntryText({QStringLiteral("Ada"), settings}, Program).replace("--child-lock", "--turbo").toUtf8());
    }
    // Taken before the window exists, so a change made by merely opening the window would be
    // caught as well.
    const QStringList before = contents(applications);

    SetupWindow window(applications, Program, Program, settings);
    QString asked;
    // Stands in for the question box, which would wait for a click, and keeps the question for the
    // checks below. It has to be set before Save.
    window.ask = [&](const QString &question) {
        asked = question;
        return answer;
    };
    child<QLineEdit>(window, QStringLiteral("ChildName"))->setText(name);
    if (folder == "broken") {
        auto *entries = child<QListWidget>(window, QStringLiteral("Entries"));
        QCOMPARE(entries->count(), 1);
        QCOMPARE(entries->item(0)->text(), QStringLiteral("Ada (non si legge)"));
        // Emptied so that the check after Open can tell whether a failed opening filled in
        // anything.
        child<QLineEdit>(window, QStringLiteral("ChildName"))->clear();
        QVERIFY(!window.Open(entries->item(0)->data(Qt::UserRole).toString()));
        QCOMPARE(child<QLineEdit>(window, QStringLiteral("ChildName"))->text(), QString());
    } else if (folder == "full") {
        // The limit ends with this block, before the folder is listed and the results are printed;
        // output sent to a file could otherwise fail at the same limit.
        const FileSizeLimit limit(64);
        QCOMPARE(window.Save(), !written.isEmpty());
    } else {
        QCOMPARE(window.Save(), !written.isEmpty());
    }
    const QStringList after = contents(applications);
    // Printed before the checks, so a failing row shows its whole case too. Line breaks are
    // written out and long names cut to 24 characters to keep one row on one line.
    qInfo("%s | %s | asked: %s | before: %s | after: %s", qPrintable(QString(name).replace('\n', "\\n").left(24)),
          qPrintable(window.Status()), qPrintable(asked.isEmpty() ? QStringLiteral("-") : asked),
          qPrintable(before.join(' ')), qPrintable(after.join(' ')));

    QVERIFY2(window.Status().startsWith(said), qPrintable(window.Status()));
    if (folder == "Marco")
        QVERIFY2(asked.contains("Marco"), qPrintable(asked));
    // Nothing may have changed: no half-written file, no temporary one, and the old entry byte for
    // byte as it was.
    if (written.isEmpty()) {
        QCOMPARE(after, before);
        return;
    }
    // Only the entry's own file changed, and it reads back as saved.
    QStringList others = after.filter(QRegularExpression("^(?!" + QRegularExpression::escape(written) + ":)"));
    // The pattern keeps listing lines that do not start with the written file's name and a colon.
    // The name is escaped because its dots would match any character, and the colon keeps a longer
    // name with the same beginning among the others.
    QCOMPARE(others, before.filter(QRegularExpression("^(?!" + QRegularExpression::escape(written) + ":)")));
    QFile file(applications + '/' + written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ReadMenuEntry entry = ReadMenuEntryText(QString::fromUtf8(file.readAll()));
    // The name must come back as typed, accents, quotes and percent sign included, although the
    // file name has lost them.
    QCOMPARE(entry.childName, name);
    QVERIFY(entry.line == settings);
    auto *entries = child<QListWidget>(window, QStringLiteral("Entries"));
    // One entry whether it was added or replaced: the other program's file is not listed, and
    // marco takes the place of Marco.
    QCOMPARE(entries->count(), 1);
    QCOMPARE(entries->item(0)->text(), name);
}

void TestSetupWindow::deletingAsksFirst()
{
    QTemporaryDir home;
    SetupWindow window(home.path(), Program, Program, read(QStringLiteral("--one-switch")));
    bool answer = true;
    // Captured by reference, so changing the variable later changes the answer to the next
    // question.
    window.ask = [&answer](const QString &) { return answer; };
    child<QLineEdit>(window, QStringLiteral("ChildName"))->setText(QStringLiteral("Marco"));
    QVERIFY(window.Save());
    const QString file = QStringLiteral("trova-la-vilp-marco.desktop");
    answer = false;
    // A no must make Delete return false and leave the file where it is.
    QVERIFY(!window.Delete(file));
    QVERIFY(QFile::exists(home.filePath(file)));
    answer = true;
    // Opened again, it fills the window.
    window.Fill(CommandLine());
    QVERIFY(window.Open(file));
    QCOMPARE(window.Settings(), read(QStringLiteral("--one-switch")));
    QVERIFY(window.Delete(file));
    QVERIFY(!QFile::exists(home.filePath(file)));
    // The list must follow the deletion at once, without opening the window again.
    QCOMPARE(child<QListWidget>(window, QStringLiteral("Entries"))->count(), 0);
}

void TestSetupWindow::provaRunsTheGameWithTheseSettingsWhileTheWindowWaits()
{
    QTemporaryDir home;
    // The script and its two marker files lie in the same temporary folder as the entries and go
    // away with it.
    const QString game = home.filePath(QStringLiteral("game"));
    const QString recorded = home.filePath(QStringLiteral("arguments"));
    const QString release = home.filePath(QStringLiteral("end"));
    // Records its arguments and plays until the test lets it end.
    write(game, ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + recorded
                 + "'\nwhile [ ! -e '" + release + "' ]; do sleep 0.05; done\n")
                    .toUtf8());
    // Without the execute permission the script could not be started, and the shell needs to read
    // it as well.
    QFile(game).setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    // Program and game differ here, so the test shows that the trial starts the third argument,
    // not the path written into entries.
    SetupWindow window(home.path(), Program, game, read(QStringLiteral("--two-switch --switch-keys 1,2 --child-lock")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Listens before the click, so an early end of the game could not be missed.
    QSignalSpy finished(&window, &SetupWindow::trialFinished);
    auto *prova = child<QPushButton>(window, QStringLiteral("Try"));
    QTest::mouseClick(prova, Qt::LeftButton);
    // Keeps the window's events running while it waits. The file exists as soon as the script
    // opens it, perhaps before its lines are in, so its contents are read only after the game has
    // ended.
    QTRY_VERIFY(QFile::exists(recorded));
    QVERIFY(!prova->isEnabled());
    QVERIFY(!child<QLineEdit>(window, QStringLiteral("ChildName"))->isEnabled());
    QVERIFY2(window.Status().startsWith("Il gioco è aperto"), qPrintable(window.Status()));
    // The script looks for this file and ends once it exists; its contents do not matter.
    write(release, "");
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(prova->isEnabled());
    QFile out(recorded);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // The script writes one argument to a line, so the lines give back the list the game was
    // started with, in order and without the program's name.
    QCOMPARE(QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts),
             WriteCommandLine(window.Settings()));
}

// Tab walks every control, each with a name a screen reader says.
void TestSetupWindow::everyControlHasANameAndIsReachedByKeys()
{
    QTemporaryDir home;
    // The last with buttons of its own, whose "Togli il pulsante" show.
    for (const QString &way : {QStringLiteral(""), QStringLiteral("--one-switch"), QStringLiteral("--two-switch"),
                               QStringLiteral("--hold-to-scan"), QStringLiteral("--two-switch --switch-buttons 3,4")}) {
        SetupWindow window(home.path(), Program, Program, read(way));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus exists only in the active window, so the walk cannot start before the
        // window system has made this one active.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::set<QWidget *> reached;
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        // The walk ends when the focus comes to a widget for the second time. The bound of 100
        // keeps a test from running on if that never happens.
        for (int i = 0; i < 100; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (!reached.insert(focus).second)
                break;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focus);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(way + ": " + focus->metaObject()->className() + " " + focus->objectName()));
            // Sent to the widget that has the focus, since the next one is reached from there.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The other direction: the walk showed that what it reached has a name, and this shows
        // that no control was left out. Hidden and disabled controls, and those that take no
        // focus, are not expected.
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                              || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
                              || qobject_cast<QListWidget *>(widget);
            if (!control || !widget->isVisibleTo(&window) || !widget->isEnabled()
                || widget->focusPolicy() == Qt::NoFocus
                || qobject_cast<QAbstractSpinBox *>(widget->parentWidget())) // a field's own editor
                continue;
            QVERIFY2(reached.count(widget), qPrintable(way + ": Tab never reaches " + widget->objectName() + " "
                                                       + widget->metaObject()->className()));
        }
    }
}

// Makes a main function that creates the application and runs the private slots in the order they
// are declared. The .moc file is included because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestSetupWindow)
#include "tst_setup_window.moc"
