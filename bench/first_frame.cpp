// Starts a program and reports how long it took until its first window was
// mapped and drawn on the X server, then, optionally, how much processor
// time it used while left alone once its start-up had settled, and its peak
// resident memory.
//
//   first-frame [--idle SECONDS] -- PROGRAM [ARGUMENTS...]
//
// Prints one line: first_frame_ms=... settle_s=... idle_cpu_s=... peak_rss_kb=...

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time of every thread of the process, in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long peakRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    double idleSeconds = 0;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--idle") && first + 1 < argc)
            idleSeconds = std::atof(argv[++first]);
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: first-frame [--idle SECONDS] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first-frame: needs an X server with the DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }

    std::set<Window> created, mapped;
    double firstFrameMs = -1;
    const auto deadline = start + std::chrono::seconds(20);
    while (firstFrameMs < 0 && Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            created.insert(event.xcreatewindow.window);
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && created.count(event.xmap.window)) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (mapped.count(damage->drawable))
                firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }

    double idleCpu = -1;
    double settleSeconds = -1;
    if (firstFrameMs >= 0 && idleSeconds > 0) {
        // Let start-up settle: work a program does once after its first
        // frame is not idling. The game prepares its first pick a quarter
        // of a second later and starts its voice right after the frame, in
        // a thread, which may wait a second or two for speech-dispatcher to
        // start before it works again. Settled is three whole seconds
        // without a clock tick of processor time, 60 seconds at most.
        const auto frameAt = Clock::now();
        const auto step = std::chrono::milliseconds(250);
        constexpr std::size_t quietSteps = 12;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<double> samples{cpuSeconds(child)};
        while (Clock::now() - frameAt < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(step);
            samples.push_back(cpuSeconds(child));
            if (samples.size() > quietSteps
                && samples.back() - samples[samples.size() - 1 - quietSteps] < 0.005)
                break;
        }
        settleSeconds = std::chrono::duration<double>(Clock::now() - frameAt).count();
        const double before = cpuSeconds(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        idleCpu = cpuSeconds(child) - before;
    }
    const long peak = peakRssKb(child);

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);

    std::printf("first_frame_ms=%.2f settle_s=%.2f idle_cpu_s=%.2f peak_rss_kb=%ld\n", firstFrameMs,
                settleSeconds, idleCpu, peak);
    return firstFrameMs >= 0 ? 0 : 1;
}
