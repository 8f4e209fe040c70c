// Plays missed picks and finds in the real board on the real clock, the
// clicks going through the window system interface as a mouse's would, and
// reports the processor time and the lateness of each.
//
//   pick-bench [ROUNDS]
//
// Prints lines of name=value.

#include "board_controller.h"
#include "board_window.h"
#include "random_source.h"
#include "runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    PrepareApplicationLook();

    QtRuntime runtime;
    EngineRandomSource random;
    BoardWindow window;
    BoardController controller(window, runtime, random);
    controller.Load();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(1000); // no child clicks within the first second

    const auto click = [&](QWidget *widget) {
        const QPoint at = widget->mapTo(&window, widget->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    };

    std::vector<double> missCpu, findCpu, lateMs;
    for (int round = 0; round < rounds; ++round) {
        const Hunt &hunt = controller.CurrentHunt();
        // A miss: any cover still covered but the prize's.
        int miss = 1;
        while (miss == hunt.PrizeSlot() || window.Cover(miss)->isHidden())
            ++miss;
        QElapsedTimer wall;
        double cpu = cpuSeconds();
        wall.start();
        click(window.Cover(miss)); // returns when the covers are back
        const qint64 ns = wall.nsecsElapsed();
        missCpu.push_back(cpuSeconds() - cpu);
        lateMs.push_back(double(ns) / 1e6 - 2200.0);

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
