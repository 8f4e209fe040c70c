/*
 * Starts the built game binary with chosen arguments and environment, then compares its exit
 * status, exit code, stdout and stderr with the expected values. Qt Test runs each _data slot
 * first and then calls the slot of the same name once per row, so a new case is a new row. Both
 * tests start from an environment stripped of display settings, so a run that gets past its
 * arguments ends with an error instead of opening a window. One test covers answers, refusals and
 * display errors; the other covers output that cannot be written and the shortening of long
 * arguments.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The game run as a process, the way a desktop or a terminal starts it.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAndRefuses_data();
    void answersAndRefuses();
    void failsHonestly_data();
    void failsHonestly();
};

namespace {

// The environment of a terminal with no display at all.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_RUNTIME_DIR has to go too: with WAYLAND_DISPLAY unset, a Wayland client still looks for
    // a default socket in that directory.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace

void TestCommandLine::answersAndRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value; no display otherwise
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStarts");
    QTest::addColumn<QString>("stderrLine"); // the one line expected on stderr, or empty for none

    // The newline belongs to the expected start, so a longer version string that merely begins
    // with VILP_VERSION fails.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList() << 0
                               << "trova-la-vilp " VILP_VERSION "\n" << "";
    QTest::newRow("--help") << QStringList{"--help"} << QStringList() << 0 << "Usage: trova-la-vilp" << "";
    QTest::newRow("-h") << QStringList{"-h"} << QStringList() << 0 << "Usage: trova-la-vilp" << "";
    // Exit code 2 marks a refused argument; 1 is kept for a game that could not do what was asked.
    QTest::newRow("bad argument") << QStringList{"--full-screen"} << QStringList() << 2 << ""
                                  << "trova-la-vilp: unknown argument '--full-screen' (try --help)";
    // The first decisive argument wins: --help answers before "x" is looked at. In the next row
    // --no-voice decides nothing, so the bad argument after it is still refused.
    QTest::newRow("bad argument after a good one") << QStringList{"--help", "x"} << QStringList() << 0
                                                   << "Usage: trova-la-vilp" << "";
    QTest::newRow("--no-voice then a bad one") << QStringList{"--no-voice", "--bogus"} << QStringList() << 2 << ""
                                               << "trova-la-vilp: unknown argument '--bogus' (try --help)";
    QTest::newRow("--no-voice then --help") << QStringList{"--no-voice", "--help"} << QStringList() << 0
                                            << "Usage: trova-la-vilp [--no-voice]" << "";
    QTest::newRow("--no-voice without a display") << QStringList{"--no-voice"} << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    QTest::newRow("--fullscreen --no-voice without a display") << QStringList{"--fullscreen", "--no-voice"}
        << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    QTest::newRow("no display at all") << QStringList{} << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    // This relies on no X server running as display 97 on the test machine.
    QTest::newRow("a display nobody answers") << QStringList{} << QStringList{"DISPLAY=:97"} << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=:97)";
    QTest::newRow("a window system Qt does not have") << QStringList{} << QStringList{"QT_QPA_PLATFORM=nowhere"}
        << 1 << "" << "trova-la-vilp: cannot open the game window on the window system 'nowhere'";
}

void TestCommandLine::answersAndRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStarts);
    QFETCH(QString, stderrLine);

    QProcessEnvironment env = noDisplay();
    // Splits at the first '=' only: "DISPLAY=:97" gives "DISPLAY" and ":97", and a value may
    // itself contain '='.
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));

    QProcess game;
    game.setProcessEnvironment(env);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    // False if the game did not start or still runs after 20 seconds; leaving the test then
    // destroys the QProcess, which kills the game.
    QVERIFY(game.waitForFinished(20000));
    const QString out = QString::fromUtf8(game.readAllStandardOutput());
    const QString err = QString::fromUtf8(game.readAllStandardError());

    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no crash, no core dump
    QCOMPARE(game.exitCode(), exitCode);
    // Every string starts with an empty one, so expected silence needs its own check.
    if (stdoutStarts.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.startsWith(stdoutStarts), qPrintable(out));
    // The whole of stderr is compared, so one extra warning line fails the row.
    if (stderrLine.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QCOMPARE(err, stderrLine + "\n");
}

void TestCommandLine::failsHonestly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // where stdout goes; empty: read by the test
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine");

    // What was asked for never reached its reader: that is an error.
    QTest::newRow("--help into a full disk") << QStringList{"--help"} << "/dev/full" << 1
                                             << "trova-la-vilp: write error: No space left on device";
    QTest::newRow("--version into a full disk") << QStringList{"--version"} << "/dev/full" << 1
                                                << "trova-la-vilp: write error: No space left on device";
    // A huge argument is quoted by its start, so it cannot flood the terminal.
    const QString huge(131000, QLatin1Char('x'));
    QTest::newRow("a huge unknown argument") << QStringList{huge} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1\u2026' (try --help)").arg(QString(60, QLatin1Char('x')));
    // Cut where a whole letter ends, never inside one.
    const QString accented = QString(59, QLatin1Char('a')) + QStringLiteral("\u00e8bbbb");
    // The limit counts UTF-8 bytes: 59 letters fill 59, and the two-byte è would take bytes 60 and
    // 61, so it is dropped whole.
    QTest::newRow("a long argument with a letter on the cut") << QStringList{accented} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1\u2026' (try --help)").arg(QString(59, QLatin1Char('a')));
    // Exactly at the limit nothing is cut, so no ellipsis appears.
    QTest::newRow("sixty characters are quoted whole") << QStringList{QString(60, QLatin1Char('y'))} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1' (try --help)").arg(QString(60, QLatin1Char('y')));
}

void TestCommandLine::failsHonestly()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);

    QProcess game;
    game.setProcessEnvironment(noDisplay());
    // Redirection must be set before start() to take effect. Writes to /dev/full fail as on a full
    // disk.
    if (!output.isEmpty())
        game.setStandardOutputFile(output);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(game.readAllStandardError()), stderrLine + "\n");
}

// No application object is created; waitForFinished() blocks without needing an event loop.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
