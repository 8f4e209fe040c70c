// Starts a program and reports how long it took until its first window was
// mapped and drawn on the X server, then, optionally, how long after a key
// press (once start-up has settled) the window was drawn whole at the size
// of the screen, how much processor time it used while left alone once its
// start-up had settled, and its peak resident memory.
//
// With --flight, once settled it also plays a miss by number keys, as the
// game's hint bird flies, and reports the intervals between the frames the X
// server was sent meanwhile, the processor time of that miss, and the
// processor time while idle for --idle seconds before and after it.
//
// With --marks FILE, the program is told to write its own notes of start-up
// to FILE (VILP_STARTUP_MARKS, which the benchmark's copies of the game and
// the bare window read, bench/startup_account.cpp), and first-frame adds
// when it started the program and when it saw the first frame, on the same
// monotonic clock. --deadline is how long it waits for a first frame, 20
// seconds unless told.
//
//   first-frame [--key KEYSYM] [--idle SECONDS] [--flight] [--marks FILE] [--deadline SECONDS]
//               -- PROGRAM [ARGUMENTS...]
//
// Prints one line: first_frame_ms=... key_frame_ms=... settle_s=...
// idle_cpu_s=... peak_rss_kb=... and, with --flight, flight_frames=...
// flight_frame_ms_median=... flight_frame_ms_max=... flight_miss_cpu_s=...
// flight_idle_before_s=... flight_idle_after_s=...

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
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

// Processor time of every thread of the process, in seconds: the
// scheduler's own count in nanoseconds where the kernel keeps it, else user
// plus system time in clock ticks (a hundredth of a second each).
double cpuSeconds(pid_t pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    if (DIR *tasks = opendir((process + "/task").c_str())) {
        double total = 0;
        bool counted = false;
        while (const dirent *task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            std::ifstream schedstat(process + "/task/" + task->d_name + "/schedstat");
            unsigned long long onCpuNs = 0;
            if (schedstat >> onCpuNs) {
                total += double(onCpuNs) / 1e9;
                counted = true;
            }
        }
        closedir(tasks);
        if (counted)
            return total;
    }
    std::ifstream stat(process + "/stat");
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

// The next event from the X server, waiting 50 ms at most for one.
bool nextEvent(Display *display, XEvent *event)
{
    if (!XPending(display)) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
        if (!XPending(display))
            return false;
    }
    XNextEvent(display, event);
    return true;
}

// The process that made a window, as it says itself (Qt sets _NET_WM_PID):
// a window manager's frames say nothing.
long windowPid(Display *display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// Presses and releases a key as a keyboard would, then waits until `window`
// has been resized to the whole screen and drawn over all of it. Returns the
// milliseconds from the press, or -1 after 10 seconds.
double keyToFullFrame(Display *display, Window window, Damage damage, int damageEvent, const char *keysym)
{
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XSelectInput(display, window, StructureNotifyMask);
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);

    const auto start = Clock::now();
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);

    bool full = false;
    Region drawn = XCreateRegion();
    double ms = -1;
    const auto deadline = start + std::chrono::seconds(10);
    while (ms < 0 && Clock::now() < deadline) {
        XEvent event;
        if (!nextEvent(display, &event))
            continue;
        if (event.type == ConfigureNotify && event.xconfigure.window == window) {
            full = event.xconfigure.width == screenWidth && event.xconfigure.height == screenHeight;
            XDestroyRegion(drawn);
            drawn = XCreateRegion();
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *notify = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (notify->drawable != window)
                continue;
            XRectangle area{notify->area.x, notify->area.y, notify->area.width, notify->area.height};
            if (full)
                XUnionRectWithRegion(&area, drawn, drawn);
            if (full && XRectInRegion(drawn, 0, 0, screenWidth, screenHeight) == RectangleIn)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    XDestroyRegion(drawn);
    return ms;
}

void pressKey(Display *display, const char *keysym)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

struct Flight
{
    int frames = 0;
    double medianMs = -1;
    double maxMs = -1;
    double cpuSeconds = -1;
};

// Presses number keys until a pick misses, which the bird's flight shows as
// a stream of frames, and times those frames: the damage the X server
// reports, a frame being every damage that comes within a few milliseconds
// of the one before. A find shows no flight: "Prova Ancora" (Enter) then
// hides a new prize for the next key.
Flight timeFlight(Display *display, Window window, int damageEvent, pid_t child)
{
    constexpr double SameFrameMs = 4;
    constexpr double FromMs = 50, UntilMs = 1950; // of the two seconds the bird flies
    constexpr int FewestFrames = 30;              // fewer: no flight, a find
    // The damage ends with this connection.
    XDamageCreate(display, window, XDamageReportRawRectangles);
    // The keys go where the keyboard is: the game's window, as a click on it would.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Flight flight;
    for (const char *key : {"1", "9", "2", "8", "3", "7"}) {
        XSync(display, False);
        while (XPending(display)) {
            XEvent skipped;
            XNextEvent(display, &skipped);
        }
        const double cpuBefore = cpuSeconds(child);
        const auto start = Clock::now();
        pressKey(display, key);
        std::vector<double> frameStarts;
        double last = -1e9;
        while (Clock::now() - start < std::chrono::milliseconds(2300)) {
            XEvent event;
            if (!nextEvent(display, &event) || event.type != damageEvent + XDamageNotify)
                continue;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (ms - last > SameFrameMs && ms >= FromMs && ms <= UntilMs)
                frameStarts.push_back(ms);
            last = ms;
        }
        // The covers come back a pick's length after the key; it is over then.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flight.cpuSeconds = cpuSeconds(child) - cpuBefore;
        if (int(frameStarts.size()) < FewestFrames) {
            pressKey(display, "Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        std::vector<double> intervals;
        for (std::size_t i = 1; i < frameStarts.size(); ++i)
            intervals.push_back(frameStarts[i] - frameStarts[i - 1]);
        std::sort(intervals.begin(), intervals.end());
        flight.frames = int(frameStarts.size());
        flight.medianMs = intervals[intervals.size() / 2];
        flight.maxMs = intervals.back();
        break;
    }
    return flight;
}

} // namespace

int main(int argc, char *argv[])
{
    double idleSeconds = 0;
    const char *key = nullptr;
    bool flight = false;
    const char *marks = nullptr;
    double deadlineSeconds = 20;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--idle") && first + 1 < argc)
            idleSeconds = std::atof(argv[++first]);
        else if (!std::strcmp(argv[first], "--key") && first + 1 < argc)
            key = argv[++first];
        else if (!std::strcmp(argv[first], "--flight"))
            flight = true;
        else if (!std::strcmp(argv[first], "--marks") && first + 1 < argc)
            marks = argv[++first];
        else if (!std::strcmp(argv[first], "--deadline") && first + 1 < argc)
            deadlineSeconds = std::atof(argv[++first]);
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: first-frame [--key KEYSYM] [--idle SECONDS] -- PROGRAM [ARGUMENTS...]\n");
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
        if (marks)
            setenv("VILP_STARTUP_MARKS", marks, 1);
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }

    int xtest[4] = {};
    if ((key || flight) && !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        std::fprintf(stderr, "first-frame: --key needs an X server with the XTEST extension\n");
        return 1;
    }

    std::set<Window> created, mapped;
    std::map<Window, Damage> damages;
    double firstFrameMs = -1;
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(deadlineSeconds));
    auto frameAt = start;
    while (firstFrameMs < 0 && Clock::now() < deadline) {
        XEvent event;
        if (!nextEvent(display, &event))
            continue;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            created.insert(event.xcreatewindow.window);
            damages[event.xcreatewindow.window] =
                XDamageCreate(display, event.xcreatewindow.window,
                              key || flight ? XDamageReportBoundingBox : XDamageReportNonEmpty);
        } else if (event.type == MapNotify && created.count(event.xmap.window)) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (mapped.count(damage->drawable)) {
                frameAt = Clock::now();
                firstFrameMs = std::chrono::duration<double, std::milli>(frameAt - start).count();
            }
        }
    }

    // Lets start-up settle: work a program does once after its first frame
    // is not idling. The game prepares its first pick a quarter of a second
    // later and starts its voice right after the frame, in a thread, which
    // may wait a second or two for speech-dispatcher to start before it
    // works again. Settled is three whole seconds without a clock tick of
    // processor time, 60 seconds at most. Returns how long that took.
    const auto settle = [child] {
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
        return std::chrono::duration<double>(Clock::now() - frameAt).count();
    };

    double settleSeconds = -1;
    double keyFrameMs = -1;
    if (firstFrameMs >= 0 && key) {
        settleSeconds = settle();
        // Under a window manager the program's window is mapped in its frame.
        for (const Window window : created) {
            if (windowPid(display, window) == child)
                keyFrameMs = keyToFullFrame(display, window, damages[window], damageEvent, key);
        }
    }
    Flight flown;
    double idleBefore = -1, idleAfter = -1;
    const auto idleFor = [&] {
        const double before = cpuSeconds(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        return cpuSeconds(child) - before;
    };
    if (firstFrameMs >= 0 && flight) {
        settle();
        idleBefore = idleFor();
        // The program's own window, mapped where the window manager, if any,
        // has framed it: the one of its windows that has a title.
        for (const Window window : created) {
            char *title = nullptr;
            const bool titled = XFetchName(display, window, &title) && title && *title;
            if (title)
                XFree(title);
            if (titled && windowPid(display, window) == child) {
                flown = timeFlight(display, window, damageEvent, child);
                break;
            }
        }
        settle();
        idleAfter = idleFor();
    }
    double idleCpu = -1;
    if (firstFrameMs >= 0 && idleSeconds > 0 && !flight) {
        // After a key, what it started settles too.
        const double settled = settle();
        if (settleSeconds < 0)
            settleSeconds = settled;
        const double before = cpuSeconds(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        idleCpu = cpuSeconds(child) - before;
    }
    const long peak = peakRssKb(child);

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (marks) {
        // The program has written its notes by now: it ends by writing them.
        if (FILE *file = std::fopen(marks, "a")) {
            const auto ns = [](Clock::time_point at) {
                return (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
            };
            std::fprintf(file, "%lld 0 0 P l started -\n", ns(start));
            if (firstFrameMs >= 0)
                std::fprintf(file, "%lld 0 0 P l frame -\n", ns(frameAt));
            std::fclose(file);
        }
    }

    std::printf("first_frame_ms=%.2f key_frame_ms=%.2f settle_s=%.2f idle_cpu_s=%.2f peak_rss_kb=%ld",
                firstFrameMs, keyFrameMs, settleSeconds, idleCpu, peak);
    if (flight)
        std::printf(" flight_frames=%d flight_frame_ms_median=%.2f flight_frame_ms_max=%.2f"
                    " flight_miss_cpu_s=%.4f flight_idle_before_s=%.3f flight_idle_after_s=%.3f",
                    flown.frames, flown.medianMs, flown.maxMs, flown.cpuSeconds, idleBefore, idleAfter);
    std::printf("\n");
    return firstFrameMs >= 0 && (!key || keyFrameMs >= 0) && (!flight || flown.frames > 0) ? 0 : 1;
}
