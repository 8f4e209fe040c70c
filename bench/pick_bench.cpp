// Plays missed picks and finds in the real board on the real clock, the
// clicks going through the window system interface as a mouse's would, and
// reports the processor time and the lateness of each.
//
//   pick-bench [ROUNDS]          misses and finds, the voice off
//   pick-bench --voice [ROUNDS]  misses said aloud by the real voice
//
// With --voice it first waits for the voice to come up, then times each
// miss in this process and in speech-dispatcher with its speech modules.
// Prints lines of name=value.

#include "application_look.h"
#include "board_controller.h"
#include "board_window.h"
#include "cover_button.h"
#include "game_voice.h"
#include "motion_preference.h"
#include "pick_timing.h"
#include "random_source.h"
#include "runtime.h"
#include "screen_reader_watch.h"
#include "speaker_button.h"
#include "speech_voice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// User plus system time of speech-dispatcher and its speech modules
// (sd_espeak-ng and the like) that serve this session's runtime folder.
double speechServiceSeconds()
{
    const QByteArray session = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    double seconds = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "speech-dispatch" && !name.startsWith("sd_"))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(session))
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime, the 14th and 15th fields of the whole line.
        if (fields.size() > 12)
            seconds += double(fields[11].toLong() + fields[12].toLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool withVoice = argc > 1 && !std::strcmp(argv[1], "--voice");
    const int first = withVoice ? 2 : 1;
    const int rounds = argc > first ? std::max(1, std::atoi(argv[first])) : 9;
    PrepareApplicationLook();

    QtRuntime runtime;
    EngineRandomSource random;
    SpeechVoice voice;
    GameVoice gameVoice(voice, withVoice);
    ScreenReaderWatch screenReader;
    gameVoice.Follow(screenReader);
    MotionPreference motion;
    BoardWindow window;
    gameVoice.ShowOn(window.Speaker());
    BoardController controller(window, runtime, random, gameVoice, motion);
    controller.Load();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    screenReader.Start();
    motion.Start();
    QTest::qWait(1000); // no child clicks within the first second

    const auto click = [&](QWidget *widget) {
        const QPoint at = widget->mapTo(&window, widget->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    };
    // A miss: the first cover still covered but the prize's.
    const auto coverToMiss = [&] {
        int miss = 1;
        while (miss == controller.CurrentHunt().PrizeSlot() || window.Cover(miss)->isHidden())
            ++miss;
        return window.Cover(miss);
    };

    if (withVoice) {
        // The voice comes up in its own thread; the misses are timed once it has.
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuSeconds();
        voice.Start();
        while (voice.CurrentState() == SpeechVoice::State::Starting && wall.elapsed() < 60000)
            QTest::qWait(20);
        std::printf("voice_ready=%d\nvoice_start_s=%.2f\nvoice_start_cpu_s=%.3f\n",
                    voice.CurrentState() == SpeechVoice::State::Ready, double(wall.elapsed()) / 1000,
                    cpuSeconds() - cpu);
        QTest::qWait(500);

        std::vector<double> missCpu, serviceCpu;
        for (int round = 0; round < rounds; ++round) {
            const Hunt &hunt = controller.CurrentHunt();
            const double service = speechServiceSeconds();
            const double own = cpuSeconds();
            click(coverToMiss()); // returns when the covers are back, a pick's length on
            missCpu.push_back(cpuSeconds() - own);
            QTest::qWait(300); // the words are said by now; let the last sound out
            serviceCpu.push_back(speechServiceSeconds() - service);
            // A find and a new hunt, silently, so every timed miss is a miss.
            gameVoice.SetOn(false);
            click(window.Cover(hunt.PrizeSlot()));
            click(window.Command10());
            gameVoice.SetOn(true);
            QTest::qWait(100);
        }
        std::printf("rounds=%d\n", rounds);
        std::printf("voice_miss_cpu_s_median=%.4f\nvoice_miss_cpu_s_max=%.4f\n", median(missCpu),
                    *std::max_element(missCpu.begin(), missCpu.end()));
        std::printf("speechd_cpu_s_median=%.4f\nspeechd_cpu_s_max=%.4f\n", median(serviceCpu),
                    *std::max_element(serviceCpu.begin(), serviceCpu.end()));
        std::printf("peak_rss_kb=%ld\n", peakRssKb());
        return 0;
    }

    std::vector<double> missCpu, findCpu, lateMs;
    for (int round = 0; round < rounds; ++round) {
        const Hunt &hunt = controller.CurrentHunt();
        QElapsedTimer wall;
        double cpu = cpuSeconds();
        wall.start();
        click(coverToMiss()); // returns when the covers are back
        const qint64 ns = wall.nsecsElapsed();
        missCpu.push_back(cpuSeconds() - cpu);
        lateMs.push_back(double(ns) / 1e6 - PickTiming::PickSeconds * 1000);

        // A find, then "Prova Ancora" brings the covers back.
        cpu = cpuSeconds();
        click(window.Cover(hunt.PrizeSlot()));
        click(window.Command10());
        findCpu.push_back(cpuSeconds() - cpu);
        if (qEnvironmentVariableIsSet("PICK_BENCH_VERBOSE"))
            std::printf("round %d: miss %.4f s, late %.2f ms, find %.4f s\n", round, missCpu.back(),
                        lateMs.back(), findCpu.back());
        QTest::qWait(100);
    }

    std::printf("rounds=%d\n", rounds);
    std::printf("miss_cpu_s_median=%.4f\nmiss_cpu_s_max=%.4f\n", median(missCpu),
                *std::max_element(missCpu.begin(), missCpu.end()));
    std::printf("find_cpu_s_median=%.4f\nfind_cpu_s_max=%.4f\n", median(findCpu),
                *std::max_element(findCpu.begin(), findCpu.end()));
    std::printf("late_ms_min=%.2f\nlate_ms_median=%.2f\nlate_ms_max=%.2f\n",
                *std::min_element(lateMs.begin(), lateMs.end()), median(lateMs),
                *std::max_element(lateMs.begin(), lateMs.end()));
    std::printf("peak_rss_kb=%ld\n", peakRssKb());
    return 0;
}
