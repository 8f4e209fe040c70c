// Starts a program and reports how long it took until its first window was
// mapped and drawn on the X server, then, optionally, how long after a key
// press (once start-up has settled) the window was drawn whole at the size
// of the screen, how much processor time it used while left alone once its
// start-up had settled, and its peak resident memory.
//
//   first-frame [--key KEYSYM] [--idle SECONDS] -- PROGRAM [ARGUMENTS...]
//
// Prints one line: first_frame_ms=... key_frame_ms=... settle_s=...
// idle_cpu_s=... peak_rss_kb=...

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace

int main(int argc, char *argv[])
{
    double idleSeconds = 0;
    const char *key = nullptr;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--idle") && first + 1 < argc)
            idleSeconds = std::atof(argv[++first]);
        else if (!std::strcmp(argv[first], "--key") && first + 1 < argc)
            key = argv[++first];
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
        execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }

    int xtest[4] = {};
    if (key && !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        std::fprintf(stderr, "first-frame: --key needs an X server with the XTEST extension\n");
        return 1;
    }

    std::set<Window> created, mapped;
    std::map<Window, Damage> damages;
    double firstFrameMs = -1;
    const auto deadline = start + std::chrono::seconds(20);
    while (firstFrameMs < 0 && Clock::now() < deadline) {
        XEvent event;
        if (!nextEvent(display, &event))
            continue;
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            created.insert(event.xcreatewindow.window);
            damages[event.xcreatewindow.window] =
                XDamageCreate(display, event.xcreatewindow.window,
                              key ? XDamageReportBoundingBox : XDamageReportNonEmpty);
        } else if (event.type == MapNotify && created.count(event.xmap.window)) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<XDamageNotifyEvent *>(&event);
            if (mapped.count(damage->drawable))
                firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    double idleCpu = -1;
    if (firstFrameMs >= 0 && idleSeconds > 0) {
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

    std::printf("first_frame_ms=%.2f key_frame_ms=%.2f settle_s=%.2f idle_cpu_s=%.2f peak_rss_kb=%ld\n",
                firstFrameMs, keyFrameMs, settleSeconds, idleCpu, peak);
    return firstFrameMs >= 0 && (!key || keyFrameMs >= 0) ? 0 : 1;
}
