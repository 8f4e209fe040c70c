// A seeded monkey: thousands of clicks and key presses on every part of the
// window, many landing inside pauses, each followed by a check of what the
// player sees against the rules; some runs play with switches, held and let
// go. A failing run prints its seed; set MONKEY_SEED to that number to
// replay it.

#include "board_fixture.h"
#include "command_line.h"
#include "random_source.h"
#include "speaker_button.h"
#include "spoken_words.h"
#include "switch_scan.h"

#include <QLabel>

#include <memory>
#include <random>
#include <set>

namespace {

constexpr int EventsPerRun = 10000;
constexpr int Runs = 4;

// The ways of scanning, as the command line names them; a run with switches
// plays each in turn after the plain runs.
const QStringList ways{QStringLiteral("--one-switch"), QStringLiteral("--two-switch"),
                       QStringLiteral("--hold-to-scan")};

QStringList qtWarnings;
QtMessageHandler previousHandler = nullptr;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        qtWarnings << message;
    previousHandler(type, context, message);
}

class Monkey
{
public:
    Monkey(quint32 seed, bool closeMidway, const QString &way)
        : m_rng(seed)
        , m_closeAt(closeMidway ? int(m_rng() % EventsPerRun) : -1)
    {
        m_runtime.timeOfDayAtStart = seed % 86400;
        m_gameVoice.ShowOn(m_window.Speaker());
        m_gameVoice.SetScreenReader(ScreenReaderWatch::Status::Absent);
        // What the covers and "Prova Ancora" report as clicked, by mouse or
        // keyboard: the player's own record of the hunt. Connected before the
        // controller, so a pick is on record before its handler runs.
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            CoverButton *cover = m_window.Cover(n);
            QObject::connect(cover, &QAbstractButton::clicked, [this, n, cover] {
                if (cover->isHidden())
                    fail(-1, QStringLiteral("hidden cover %1 was pressed").arg(n));
                if (m_picked.count(n))
                    fail(-1, QStringLiteral("cover %1 was picked twice in one hunt").arg(n));
                m_picked.insert(n);
                // Each pick shown with the voice on says its number first.
                if (m_gameVoice.IsOn())
                    m_spokenNumbers << QString::fromStdString(SpokenWords(n, Outcome::Found, {}, {}));
            });
        }
        QObject::connect(m_window.Command10(), &QPushButton::clicked, [this] {
            if (m_window.Command10()->isHidden())
                fail(-1, QStringLiteral("the hidden \"Prova Ancora\" was pressed"));
            m_picked.clear();
        });
        m_controller = std::make_unique<BoardController>(m_window, m_runtime, m_random, m_gameVoice, m_motion);
        m_controller->Load();
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            qFatal("the board window was never exposed");
        // Played with switches: every click, and each switch's key, works
        // the scan, whatever lies under the click.
        if (!way.isEmpty()) {
            m_window.activateWindow();
            if (!QTest::qWaitForWindowActive(&m_window))
                qFatal("the board window never became active");
            m_switchLine = switchLine(way);
            const CommandLine line = ReadCommandLine(QStringList{QStringLiteral("trova-la-vilp")}
                                                     + m_switchLine.split(' '));
            if (!line.switchPlay)
                qFatal("the monkey's line was refused: %s", qPrintable(line.text));
            m_switchKeys = line.switchPlay->keys;
            m_scan = std::make_unique<SwitchScan>(m_window, m_runtime, m_gameVoice, *line.switchPlay);
        }
    }

    // The command line a run with switches plays with.
    const QString &SwitchLine() const { return m_switchLine; }

    // Schedules every event, plays them all, and returns a description of
    // the first broken rule, or an empty string.
    QString run()
    {
        double t = 0;
        for (int i = 0; i < EventsPerRun; ++i) {
            t += gap();
            const int kind = int(m_rng() % 100);
            const quint32 detail = m_rng();
            m_runtime.At(t, [this, i, kind, detail] {
                if (!m_failure.isEmpty())
                    return;
                if (m_closed) {
                    // Every pause returned at the close, so nothing runs
                    // inside one any more.
                    if (m_controller->CurrentPause().Depth() != 0)
                        fail(i, QStringLiteral("a pause kept running after the window closed"));
                    return;
                }
                if (i == m_closeAt) {
                    m_window.close();
                    m_closed = true;
                    return;
                }
                act(kind, detail);
                // A pick that this event started returns at once when a
                // later event closes the window, leaving the board as it was.
                if (!m_closed)
                    check(i);
            });
        }
        m_runtime.RunUntil(t + 10);
        if (m_failure.isEmpty() && m_controller->NestedPicks() != 0)
            m_failure = QStringLiteral("picks still nested after the last event");
        if (m_failure.isEmpty() && m_controller->CurrentPause().Depth() != 0)
            m_failure = QStringLiteral("a pause still running after the last event");
        return m_failure;
    }

    int deepest() const { return m_deepest; }

private:
    // A way of scanning with timings of the seed's choosing, within their
    // ranges, short ones more often, so that things happen; sometimes keys
    // of its own, which take over a digit or F11.
    QString switchLine(const QString &way)
    {
        const auto seconds = [this](double min, double max) {
            const double unit = double(m_rng() % 1000) / 1000;
            return QString::number(min + (max - min) * unit * unit, 'f', 2);
        };
        QStringList line{way};
        const bool automatic = way == ways[0];
        if (way != ways[1])
            line << QStringLiteral("--scan-seconds") << seconds(SwitchSettings::MinStepSeconds, 4);
        if (automatic) {
            line << QStringLiteral("--first-step-seconds") << seconds(SwitchSettings::MinFirstStepSeconds, 6)
                 << QStringLiteral("--scan-loops") << QString::number(m_rng() % 4);
        }
        line << QStringLiteral("--hold-seconds") << seconds(0, 1) << QStringLiteral("--ignore-repeat-seconds")
             << seconds(0, 1);
        static const char *const keys[] = {"space,return", "1,2", "F11", "m,5"};
        line << QStringLiteral("--switch-keys") << QString::fromLatin1(keys[m_rng() % std::size(keys)]);
        return line.join(' ');
    }

    // Half the events come within 0.3 s of the one before, so many land in
    // the pauses; some wait long enough for the board to settle, a pick's
    // length and more.
    double gap()
    {
        const int band = int(m_rng() % 100);
        const double unit = double(m_rng() % 1000) / 1000.0;
        if (band < 50)
            return 0.3 * unit;
        if (band < 85)
            return 0.3 + PickTiming::PickSeconds * unit;
        return 0.3 + PickTiming::PickSeconds + 3.5 * unit;
    }

    void act(int kind, quint32 detail)
    {
        BoardWindow &w = m_window;
        // With switches, a third of the events hold a switch down or let
        // it go, a key or a mouse button, or repeat a held key.
        if (m_scan && kind % 3 == 0)
            return actOnSwitch(detail);
        if (kind < 55) {
            ClickOn(w, w.Cover(1 + int(detail % 9)));
        } else if (kind < 75) {
            ClickOn(w, w.Command10());
        } else if (kind < 85) {
            QWidget *const others[] = {w.Text1(), w.Text2(), w.Text3(), w.Image16(), w.Image17(),
                                       w.Slot(1 + int(detail % 9)), w.findChild<QLabel *>("Label1"),
                                       w.Speaker(), &w};
            // Where a child can reach it: the flying bird may be partly or
            // wholly off the window.
            QWidget *other = others[detail % std::size(others)];
            const QRect reachable = QRect(other->mapTo(&w, QPoint()), other->size()).intersected(w.rect());
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                              reachable.isEmpty() ? w.rect().center() : reachable.center());
        } else {
            static constexpr Qt::Key keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                               Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8,
                                               Qt::Key_9, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab,
                                               Qt::Key_M};
            QWidget *target = w.focusWidget() ? w.focusWidget() : &w;
            QTest::keyClick(target, keys[detail % std::size(keys)]);
        }
    }

    void actOnSwitch(quint32 detail)
    {
        const int which = int(detail % 2);
        const int key = m_switchKeys[std::size_t(which)] == Qt::Key_unknown ? Qt::Key_Space
                                                                             : m_switchKeys[std::size_t(which)];
        QWidget *target = m_window.focusWidget() ? m_window.focusWidget() : &m_window;
        const auto send = [target](QEvent::Type type, int key, bool repeat) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
            QCoreApplication::sendEvent(target, &event);
        };
        const Qt::MouseButton button = which == 0 ? Qt::LeftButton : Qt::RightButton;
        const QPoint at = m_window.rect().center();
        switch ((detail / 2) % 5) {
        case 0:
            return send(QEvent::KeyPress, key, false);
        case 1:
            return send(QEvent::KeyRelease, key, false);
        case 2:
            send(QEvent::KeyRelease, key, true);
            return send(QEvent::KeyPress, key, true);
        case 3:
            return QTest::mousePress(m_window.windowHandle(), button, {}, at);
        default:
            return QTest::mouseRelease(m_window.windowHandle(), button, {}, at);
        }
    }

    void fail(int event, const QString &what)
    {
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("after event %1 at %2 s: %3").arg(event).arg(m_runtime.now).arg(what);
    }

    void check(int event)
    {
        const BoardWindow &w = m_window;
        const Hunt &hunt = m_controller->CurrentHunt();
        const int nested = m_controller->NestedPicks();
        m_deepest = std::max(m_deepest, nested);

        if (nested > BoardController::MaxNestedPicks)
            fail(event, QStringLiteral("%1 picks nested").arg(nested));
        if (m_controller->CurrentPause().Depth() > nested)
            fail(event, QStringLiteral("more pauses running than picks"));

        // One utterance for each pick shown with the voice on, none for
        // anything else, each starting with the number picked. A scan's
        // steps say a bare number or "prova ancora", a pick always more.
        for (; m_saidSeen < m_voice.said.size(); ++m_saidSeen) {
            const QString &said = m_voice.said[m_saidSeen];
            if (!m_scan || said.contains(QLatin1String("...")) || said.contains('!'))
                m_picksSaid << said;
        }
        const QStringList &picksSaid = m_picksSaid;
        if (picksSaid.size() != m_spokenNumbers.size())
            fail(event, QStringLiteral("%1 utterances for %2 picks with the voice on")
                            .arg(picksSaid.size()).arg(m_spokenNumbers.size()));
        else if (!picksSaid.isEmpty() && !picksSaid.last().startsWith(m_spokenNumbers.last()))
            fail(event, QStringLiteral("\"%1\" said for cover \"%2\"").arg(picksSaid.last(), m_spokenNumbers.last()));

        if (hunt.Attempts() != int(m_picked.size()))
            fail(event, QStringLiteral("%1 attempts, %2 picks").arg(hunt.Attempts()).arg(m_picked.size()));

        std::set<int> hidden;
        int enabled = 0;
        int prizeSlots = 0;
        const qint64 prize = w.Image10()->Picture().cacheKey();
        for (int n = 1; n <= BoardWindow::CoverCount; ++n) {
            if (w.Cover(n)->isHidden())
                hidden.insert(n);
            enabled += w.Cover(n)->isEnabled();
            if (w.Slot(n)->Picture().cacheKey() == prize) {
                ++prizeSlots;
                if (n != hunt.PrizeSlot())
                    fail(event, QStringLiteral("the prize shows under %1, hides under %2").arg(n).arg(hunt.PrizeSlot()));
            }
        }
        if (prizeSlots != 1)
            fail(event, QStringLiteral("%1 slots hold the prize").arg(prizeSlots));
        if (hidden != m_picked)
            fail(event, QStringLiteral("the hidden covers are not the ones picked"));
        if (enabled != 0 && enabled != BoardWindow::CoverCount)
            fail(event, QStringLiteral("only %1 covers enabled").arg(enabled));

        for (const TextBox *box : {w.Text1(), w.Text2(), w.Text3()}) {
            if (!box->isHidden() && box->Text().isEmpty())
                fail(event, box->objectName() + QStringLiteral(" shows with no text"));
        }

        const bool found = !hunt.VerdictText().empty();
        if (w.Command10()->isHidden() == found)
            fail(event, QStringLiteral("\"Prova Ancora\" visible: %1, verdict: %2")
                            .arg(!w.Command10()->isHidden())
                            .arg(QString::fromStdString(hunt.VerdictText())));
        if (found && w.Text2()->isHidden() && !m_controller->ShowingPickOfCurrentHunt())
            fail(event, QStringLiteral("the verdict is not on screen"));

        const bool picking = m_controller->ShowingPickOfCurrentHunt();
        if (enabled && (picking || found))
            fail(event, QStringLiteral("covers enabled while a pick shows or the prize is found"));
        if (!enabled && nested == 0 && !found)
            fail(event, QStringLiteral("covers disabled while waiting for a pick"));
    }

    std::mt19937 m_rng;
    int m_closeAt;
    FakeRuntime m_runtime;
    EngineRandomSource m_random;
    FakeVoice m_voice;
    GameVoice m_gameVoice{m_voice};
    FakeReducedMotion m_motion;
    BoardWindow m_window;
    std::unique_ptr<BoardController> m_controller;
    std::unique_ptr<SwitchScan> m_scan;
    QString m_switchLine;
    std::array<int, 2> m_switchKeys{};
    std::set<int> m_picked;
    QStringList m_spokenNumbers; // the number of each pick shown with the voice on
    QStringList m_picksSaid;     // what the voice said of each pick
    qsizetype m_saidSeen = 0;    // how much of what it said has been sorted
    bool m_closed = false;
    int m_deepest = 0;
    QString m_failure;
};

} // namespace

class TestMonkey : public QObject
{
    Q_OBJECT

public:
    // A replay is run by hand, often where there is no display: it plays on
    // the offscreen platform that CTest gives the run it replays, unless told
    // otherwise. QTEST_MAIN calls this before it makes the application.
    static void initMain()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void playsWithoutBreakingTheRules_data();
    void playsWithoutBreakingTheRules();
};

void TestMonkey::initTestCase()
{
    PrepareApplicationLook();
    previousHandler = qInstallMessageHandler(failOnWarnings);
}

void TestMonkey::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestMonkey::playsWithoutBreakingTheRules_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("closeMidway");
    QTest::addColumn<QString>("way"); // a way of scanning, or "" for none

    bool replay = false;
    const quint32 base = qgetenv("MONKEY_SEED").toUInt(&replay);
    const quint32 first = replay ? base : std::random_device{}();
    const QString replayWay = qEnvironmentVariable("MONKEY_SCAN");
    if (replay && !replayWay.isEmpty() && !ways.contains(QStringLiteral("--") + replayWay))
        qFatal("MONKEY_SCAN is one-switch, two-switch or hold-to-scan, not %s", qPrintable(replayWay));
    // The last runs play with switches, each way in turn.
    for (int run = 0; run < (replay ? 1 : Runs + int(ways.size())); ++run) {
        const quint32 seed = first + quint32(run);
        const bool closeMidway = replay ? qEnvironmentVariableIsSet("MONKEY_CLOSE") : run % 2 == 1;
        const QString way = replay ? (replayWay.isEmpty() ? QString() : QStringLiteral("--") + replayWay)
                                   : run >= Runs ? ways[run - Runs] : QString();
        QTest::addRow("seed %u%s%s%s", seed, closeMidway ? ", closed midway" : "", way.isEmpty() ? "" : ", ",
                      qPrintable(way))
            << seed << closeMidway << way;
    }
}

void TestMonkey::playsWithoutBreakingTheRules()
{
    QFETCH(quint32, seed);
    QFETCH(bool, closeMidway);
    QFETCH(QString, way);
    qtWarnings.clear();
    Monkey monkey(seed, closeMidway, way);
    qInfo("monkey seed %u%s%s%s (replay: MONKEY_SEED=%u%s%s%s)", seed, closeMidway ? ", closing midway" : "",
          way.isEmpty() ? "" : ", playing ", qPrintable(monkey.SwitchLine()), seed,
          closeMidway ? " MONKEY_CLOSE=1" : "", way.isEmpty() ? "" : " MONKEY_SCAN=",
          qPrintable(way.mid(2)));

    const QString failure = monkey.run();
    qInfo("deepest nesting: %d picks", monkey.deepest());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(qtWarnings.isEmpty(), qPrintable(qtWarnings.join('\n')));
}

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
