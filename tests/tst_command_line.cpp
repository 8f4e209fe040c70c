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

    QTest::newRow("--version") << QStringList{"--version"} << QStringList() << 0
                               << "trova-la-vilp " VILP_VERSION "\n" << "";
    QTest::newRow("--help") << QStringList{"--help"} << QStringList() << 0 << "Usage: trova-la-vilp" << "";
    QTest::newRow("-h") << QStringList{"-h"} << QStringList() << 0 << "Usage: trova-la-vilp" << "";
    QTest::newRow("bad argument") << QStringList{"--full-screen"} << QStringList() << 2 << ""
                                  << "trova-la-vilp: unknown argument '--full-screen' (try --help)";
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
    QTest::newRow("--help tells of one-switch play") << QStringList{"--help"} << QStringList() << 0
        << "Usage: trova-la-vilp [--no-voice] [--fullscreen] [--one-switch [--scan-seconds S]]" << "";

    // One-switch play, with its step: accepted, the game then finds no
    // display; refused, one line says what the step may be.
    const QString noDisplay =
        "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
    const QString range = "trova-la-vilp: --scan-seconds takes seconds from 0.5 to 10";
    const struct
    {
        const char *name;
        QStringList arguments;
        QString refused; // what is quoted back, or "" where the options are taken
    } scans[] = {
        {"--one-switch", {"--one-switch"}, ""},
        {"with every option", {"--fullscreen", "--one-switch", "--no-voice", "--scan-seconds", "3"}, ""},
        {"the shortest step", {"--one-switch", "--scan-seconds", "0.5"}, ""},
        {"the longest step", {"--one-switch", "--scan-seconds", "10"}, ""},
        {"a step given with =", {"--one-switch", "--scan-seconds=1.5"}, ""},
        {"a step with a comma", {"--one-switch", "--scan-seconds", "1,5"}, ""},
        {"a step before --one-switch", {"--scan-seconds", "4", "--one-switch"}, ""},
        {"too short a step", {"--one-switch", "--scan-seconds", "0.4"}, "0.4"},
        {"too long a step", {"--one-switch", "--scan-seconds=10.01"}, "10.01"},
        {"no step at all", {"--one-switch", "--scan-seconds", "0"}, "0"},
        {"a negative step", {"--one-switch", "--scan-seconds", "-2"}, "-2"},
        {"a word", {"--one-switch", "--scan-seconds", "due"}, "due"},
        {"an exponent", {"--one-switch", "--scan-seconds", "1e1"}, "1e1"},
        {"hexadecimal", {"--one-switch", "--scan-seconds", "0x2"}, "0x2"},
        {"two points", {"--one-switch", "--scan-seconds", "1.2.3"}, "1.2.3"},
        {"a point alone", {"--one-switch", "--scan-seconds=."}, "."},
        {"an empty step", {"--one-switch", "--scan-seconds="}, ""},
        {"a unit", {"--one-switch", "--scan-seconds", "2s"}, "2s"},
        {"an option where the step should be", {"--scan-seconds", "--one-switch"}, "--one-switch"},
    };
    for (const auto &scan : scans) {
        const bool taken = scan.refused.isEmpty() && !scan.arguments.last().endsWith('=');
        QTest::newRow(scan.name) << scan.arguments << QStringList() << (taken ? 1 : 2) << ""
                                 << (taken ? noDisplay : range + ", not '" + scan.refused + "' (try --help)");
    }
    QTest::newRow("no step after --scan-seconds") << QStringList{"--one-switch", "--scan-seconds"}
        << QStringList() << 2 << "" << range + " (try --help)";
    QTest::newRow("a step without --one-switch") << QStringList{"--scan-seconds", "3"} << QStringList() << 2
        << "" << "trova-la-vilp: --scan-seconds sets the step of --one-switch, which was not given (try --help)";
    QTest::newRow("a step that is refused, then --help") << QStringList{"--one-switch", "--scan-seconds", "99", "--help"}
        << QStringList() << 2 << "" << range + ", not '99' (try --help)";

    QTest::newRow("no display at all") << QStringList{} << QStringList() << 1 << ""
        << "trova-la-vilp: cannot open the game window: no display could be reached (DISPLAY=not set)";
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
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));

    QProcess game;
    game.setProcessEnvironment(env);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    QVERIFY(game.waitForFinished(20000));
    const QString out = QString::fromUtf8(game.readAllStandardOutput());
    const QString err = QString::fromUtf8(game.readAllStandardError());

    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no crash, no core dump
    QCOMPARE(game.exitCode(), exitCode);
    if (stdoutStarts.isEmpty())
        QVERIFY2(out.isEmpty(), qPrintable(out));
    else
        QVERIFY2(out.startsWith(stdoutStarts), qPrintable(out));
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
    QTest::newRow("a long argument with a letter on the cut") << QStringList{accented} << QString() << 2
        << QStringLiteral("trova-la-vilp: unknown argument '%1\u2026' (try --help)").arg(QString(59, QLatin1Char('a')));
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
    if (!output.isEmpty())
        game.setStandardOutputFile(output);
    game.start(QStringLiteral(VILP_GAME_BINARY), arguments);
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(game.readAllStandardError()), stderrLine + "\n");
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
