/*
 * Builds a menu entry's text from a name and settings, writes it to a temporary folder and passes
 * it through real desktop tools, then through the game's own reader. The launched program is a
 * shell script, written once in initTestCase, that records the arguments it receives in the file
 * named by ARGS_OUT, where the test picks them up. Rows reuse the same file names, so old files
 * are removed before each launch. The other two tables start no programs: they check file names
 * and name problems, and how entries edited by hand are read or refused.
 */
#include "command_line.h"
#include "menu_entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A child's menu entry, as the desktop reads it: desktop-file-validate takes
// it, GLib reads its name back whole, and gio launch, which runs an entry as
// GNOME does, hands the game exactly the arguments WriteCommandLine gave.
class TestMenuEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots. If it fails, none of them runs, so they can
    // rely on m_program.
    void initTestCase();
    void desktopRunsTheGameWithTheSettingsAlone_data();
    void desktopRunsTheGameWithTheSettingsAlone();
    void namesMakeFileNamesOrSayWhyNot_data();
    void namesMakeFileNamesOrSayWhyNot();
    void handEditedEntriesReadOrAreRefused_data();
    void handEditedEntriesReadOrAreRefused();

private:
    // The folder and everything in it is deleted when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_program; // records its arguments, NUL after each, in ARGS_OUT
};

namespace {

QStringList argumentsOf(const QString &line)
{
    // The program's name stands first, where a real command line has it, so that the options begin
    // at index 1.
    QStringList arguments{QStringLiteral("trova-la-vilp")};
    // Splitting an empty string would give one empty argument instead of none. The split knows no
    // quotes, so a value in a table row cannot contain a space.
    if (!line.isEmpty())
        arguments += line.split(QLatin1Char(' '));
    return arguments;
}

// Runs a program to its end; its standard output, or a failure with both
// outputs.
QString run(const QString &program, const QStringList &arguments, QString *failure = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // A program that never started, ran past 20 seconds, crashed or returned a code other than 0
    // counts as failed alike.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Nothing is written here on success, so a caller can use one string for several runs. The
        // four values go into a single arg() call, which keeps a percent sign in an output from
        // being taken for a place marker.
        if (failure)
            *failure = QStringLiteral("%1 %2: %3%4").arg(program, arguments.join(' '),
                                                         QString::fromUtf8(process.readAllStandardOutput()),
                                                         QString::fromUtf8(process.readAllStandardError()));
        // A successful run may print nothing too, so an empty result does not mean failure; only
        // the failure string tells.
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

void TestMenuEntry::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder whose name the Exec line must quote. (GLib looks for the program
    // before it reads the field codes: a '%' in its path would be doubled.)
    const QString folder = m_dir.filePath(QStringLiteral("the game's $HOME (and more)"));
    QVERIFY(QDir().mkpath(folder));
    m_program = folder + QStringLiteral("/trova-la-vilp");
    QFile script(m_program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The quoted "$@" keeps an argument with spaces whole, and the NUL after each one keeps line
    // breaks inside it unambiguous. The list is written to a .part file and then renamed, so the
    // final file appears complete: the test waits only for it to exist and could otherwise read
    // half of it.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGS_OUT.part\"\n"
                 "mv \"$ARGS_OUT.part\" \"$ARGS_OUT\"\n");
    script.close();
    // A newly created file is not executable, and the launch would fail without this.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A missing tool fails the run rather than skipping it, so the checks cannot drop out
    // unnoticed.
    for (const char *tool : {"desktop-file-validate", "gio"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: see debian/control").arg(QLatin1String(tool))));
    }
}

void TestMenuEntry::desktopRunsTheGameWithTheSettingsAlone_data()
{
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QString>("line"); // the settings, as given on the command line

    QTest::newRow("Marco, mouse and keyboard") << "Marco" << "";
    QTest::newRow("Niccolò, two switches on 1 and 2, locked") << "Niccolò"
                                                               << "--two-switch --switch-keys 1,2 --child-lock";
    // The name may only ever be shown, never run. The seconds have a decimal comma here and a
    // point in the next row, and both must be read.
    QTest::newRow("a shell command as a name") << "\"$(rm -rf ~)\"" << "--one-switch --scan-seconds 1,5";
    // In an Exec line %f stands for a file, but in a name it is plain text and has to come back
    // unchanged.
    QTest::newRow("a field code as a name") << "%f" << "--hold-to-scan --hold-seconds 0.25 --no-voice";
    QTest::newRow("a slash, a backslash and a semicolon") << "a/b\\c;d" << "--fullscreen";
    // A value in an entry ends with its line, so the line break has to be escaped in the text and
    // restored by each reader.
    QTest::newRow("a line break, a tab and an emoji") << "Luca\n\t🦊" << "--two-switch";
    // Keys whose names Exec must quote, or whose '%' it must double.
    QTest::newRow("the dollar and the percent as switches") << "Anna" << "--two-switch --switch-keys $,%";
    // Undone from C++, the two keys are a backslash and a double quote, the characters that Exec's
    // own quoting uses.
    QTest::newRow("the backslash and the quote as switches") << "Anna" << "--two-switch --switch-keys \\,\"";
    QTest::newRow("every timing of one switch")
        << "Zoë" << "--one-switch --scan-seconds 3 --first-step-seconds 0,5 --hold-seconds 5 "
                    "--ignore-repeat-seconds 0 --scan-loops 0 --switch-keys F1";
}

void TestMenuEntry::desktopRunsTheGameWithTheSettingsAlone()
{
    QFETCH(QString, childName);
    QFETCH(QString, line);

    const CommandLine settings = ReadCommandLine(argumentsOf(line));
    // This checks the row itself: when the options are refused, text holds the reason and there
    // are no settings worth writing.
    QVERIFY2(settings.action == CommandLine::Action::Play, qPrintable(settings.text));
    const QString text = MenuEntryText({childName, settings}, m_program);
    const QString file = m_dir.filePath(QStringLiteral("entry.desktop"));
    QFile::remove(file);
    {
        // The inner block closes the file, so its contents are on disk before another program
        // opens it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    const QByteArray where = text.toUtf8();

    // The desktop's own checker has nothing to say, not even a hint.
    QString failure;
    const QString validated = run(QStringLiteral("desktop-file-validate"), {file}, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure + "\n" + text));
    // Checked apart from the exit code, because the checker can succeed and still have something
    // to say.
    QVERIFY2(validated.trimmed().isEmpty(), qPrintable(validated + "\n" + text));

    // GLib's key-file reader gives the name back as it was typed.
    const QString name = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys\nfrom gi.repository import GLib\nk = GLib.KeyFile()\n"
                                             "k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
                                             "sys.stdout.write(k.get_string('Desktop Entry', 'Name') + '|' +"
                                             " k.get_locale_string('Desktop Entry', 'Name', 'it'))"),
                              file},
                             &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The script prints the name twice with a bar between, once plain and once as looked up for
    // Italian. Without a translated name GLib falls back to the plain one, so both halves must be
    // equal.
    const QString expectedName = MenuEntry::NamePrefix + childName;
    QCOMPARE(name, expectedName + '|' + expectedName);

    // gio launch runs the program with WriteCommandLine's arguments and
    // nothing of the name.
    const QString recorded = m_dir.filePath(QStringLiteral("arguments"));
    // A file left by the row before would end the wait below at once and pass off old arguments as
    // new.
    QFile::remove(recorded);
    QProcess gio;
    // The environment set on a process replaces the whole inherited one, so it starts as a copy;
    // gio still needs PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ARGS_OUT"), recorded);
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), file});
    QVERIFY(gio.waitForFinished(20000));
    QVERIFY2(gio.exitCode() == 0, gio.readAllStandardError().constData());
    // gio may return before the program it launched has finished, so its exit alone does not mean
    // the arguments are recorded.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recorded), 10000);
    QFile out(recorded);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QStringList launched = QString::fromUtf8(out.readAll()).split(QLatin1Char('\0'));
    // Each argument is followed by a NUL, so two of them split into three pieces, the last one
    // empty. With no arguments the file is empty and the split still gives that one empty piece.
    QCOMPARE(launched.takeLast(), QString());
    QCOMPARE(launched, WriteCommandLine(settings));

    // Read back by the setup window's own reader: the same name and settings.
    const ReadMenuEntry read = ReadMenuEntryText(text);
    QVERIFY(read.child);
    QCOMPARE(read.childName, childName);
    // The reader keeps the program as the first argument. Its path has a quote, a dollar sign and
    // spaces in it, so this also checks that the quoting is undone.
    QCOMPARE(read.arguments, QStringList{m_program} + launched);
    QVERIFY2(read.line == settings, where.constData());
}

void TestMenuEntry::namesMakeFileNamesOrSayWhyNot_data()
{
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QString>("fileName"); // empty: none
    QTest::addColumn<QString>("problem");  // the start of the window's word, empty for none

    QTest::newRow("a plain name") << "Marco" << "trova-la-vilp-marco.desktop" << "";
    // Two children whose names differ only in case therefore share one entry file.
    QTest::newRow("the same in lower case: the same file") << "marco" << "trova-la-vilp-marco.desktop" << "";
    QTest::newRow("an accent dropped") << "Niccolò" << "trova-la-vilp-niccolo.desktop" << "";
    QTest::newRow("two names, a digit") << "Zoë Ève 2" << "trova-la-vilp-zoe-eve-2.desktop" << "";
    QTest::newRow("a slash") << "a/b" << "trova-la-vilp-a-b.desktop" << "";
    // Each run of other characters becomes one hyphen, and none is left at either end: the space
    // and dash before rf give a single hyphen, while the opening and closing signs vanish.
    QTest::newRow("a shell command") << "\"$(rm -rf ~)\"" << "trova-la-vilp-rm-rf.desktop" << "";
    QTest::newRow("a field code") << "%f" << "trova-la-vilp-f.desktop" << "";
    QTest::newRow("an emoji beside a name") << "Luca 🦊" << "trova-la-vilp-luca.desktop" << "";
    QTest::newRow("an emoji alone") << "🦊" << "" << "Il nome deve contenere almeno una lettera";
    QTest::newRow("nothing") << "" << "" << "Scrivi il nome";
    QTest::newRow("only spaces") << "   " << "" << "Scrivi il nome";
    // The two functions answer separately: a name the window objects to can still have a file
    // name, here and in the row of 300 letters.
    QTest::newRow("a line break") << "Marco\nRossi" << "trova-la-vilp-marco-rossi.desktop"
                                  << "Il nome va scritto su una riga sola";
    QTest::newRow("forty letters") << QString(40, 'a') << "trova-la-vilp-" + QString(40, 'a') + ".desktop" << "";
    QTest::newRow("300 letters") << QString(300, 'a') << "trova-la-vilp-" + QString(300, 'a') + ".desktop"
                                 << "Il nome è troppo lungo";
    // Forty letters outside the first plane are forty, not eighty.
    QString foxes;
    // With the A in front these make 40 characters but 79 UTF-16 units, and QString::size() counts
    // the units.
    for (int i = 0; i < 39; ++i)
        foxes += QStringLiteral("🦊");
    QTest::newRow("forty letters outside the first plane") << "A" + foxes << "trova-la-vilp-a.desktop" << "";
}

void TestMenuEntry::namesMakeFileNamesOrSayWhyNot()
{
    QFETCH(QString, childName);
    QFETCH(QString, fileName);
    QFETCH(QString, problem);

    QCOMPARE(MenuEntryFileName(childName), fileName);
    const QString said = MenuEntryNameProblem(childName);
    // The empty case needs its own check, because every string starts with an empty one and any
    // complaint would pass.
    if (problem.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.startsWith(problem), qPrintable(said));
}

void TestMenuEntry::handEditedEntriesReadOrAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused"); // ReadCommandLine's or the splitter's words; empty: read
    QTest::addColumn<QString>("line");    // what it reads as, on the command line

    // A complete child's entry except for its Exec line, which each row adds, leaves out or puts
    // in another group.
    const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nName=Trova la Vilp \u2013 Ada\n"
                                        "X-TrovaLaVilp-Child=true\n");
    // Single quotes mean nothing special in an Exec line, so they stay part of the value and show
    // up inside the message's own quotes.
    QTest::newRow("a value in single quotes, as a shell would")
        << head + "Exec=trova-la-vilp --one-switch --scan-seconds '3'\n"
        << "--scan-seconds takes seconds from 0.5 to 10, not ''3''" << "";
    QTest::newRow("an option that is not the game's")
        << head + "Exec=trova-la-vilp --two-switch --turbo\n" << "unknown argument '--turbo'" << "";
    QTest::newRow("a timing the way does not use")
        << head + "Exec=trova-la-vilp --two-switch --scan-loops 2\n"
        << "--scan-loops does not go with --two-switch: it goes with --one-switch" << "";
    QTest::newRow("a quote left open") << head + "Exec=trova-la-vilp \"--one-switch\n"
                                       << "Exec has a quote left open" << "";
    QTest::newRow("a field code the game cannot take") << head + "Exec=trova-la-vilp %i\n"
                                                       << "Exec has the field code %i, which the game does not take"
                                                       << "";
    QTest::newRow("no Exec at all") << head << "the entry has no Exec line" << "";
    // What a desktop makes of a line it launches, the game makes too.
    QTest::newRow("quoted options, a %U and spaces")
        << head + "Exec= \"trova-la-vilp\"  \"--two-switch\" --switch-keys \"\\\\\\\\,2\" %U\n" << ""
        << "--two-switch --switch-keys \\,2";
    // Only the main group counts: an Exec line under an action must not be taken for the entry's
    // own.
    QTest::newRow("Exec in another group only")
        << head + "[Desktop Action Other]\nExec=trova-la-vilp --one-switch\n" << "the entry has no Exec line" << "";
}

void TestMenuEntry::handEditedEntriesReadOrAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, refused);
    QFETCH(QString, line);

    const ReadMenuEntry read = ReadMenuEntryText(text);
    // Both hold for the refused rows too: a bad Exec line does not hide whose entry it is, and the
    // name is still read.
    QVERIFY(read.read && read.child);
    QCOMPARE(read.childName, QStringLiteral("Ada"));
    if (!refused.isEmpty()) {
        QVERIFY(read.line.action == CommandLine::Action::Refuse);
        QCOMPARE(read.line.text, refused);
        return;
    }
    QVERIFY2(read.line.action == CommandLine::Action::Play, qPrintable(read.line.text));
    // The row with backslashes loses half of them at each layer: eight in the C++ source are four
    // in the entry, two once the value's escapes are undone and one after Exec's quoting. The %U
    // adds no argument, as there is no file to pass.
    QVERIFY(read.line == ReadCommandLine(argumentsOf(line)));
}

// Creates a QCoreApplication, so the test needs no display of its own.
QTEST_GUILESS_MAIN(TestMenuEntry)
#include "tst_menu_entry.moc"
