// Timestamps of start-up, for the benchmark's account of where the time to
// the first frame goes. Linked only into the benchmark's copies of the game
// and of the bare window (trova-la-vilp-account, bare-window-account), which
// export these functions: each takes the place of the library function of
// the same name, for the whole process, notes when it was entered and left,
// and calls the real one. The shipped program has none of it.
//
// Each note holds the monotonic clock, the processor time of the whole
// process and of the window's thread, and what was entered or left. They
// are kept in memory and written to the file named by VILP_STARTUP_MARKS
// when the process is ended (first-frame ends it with SIGTERM once it has
// seen the first frame), so writing costs start-up nothing.
//
// Watched, on the window's thread: QApplication's constructor, the
// accessibility bridge's, setStyle, the window's show() and the event loop;
// fontconfig and FreeType; the X server's replies waited for; plugins and
// libraries loaded; each D-Bus call sent and its answer (on any thread);
// and, in the game's copy, its pictures decoded and scaled (linked with
// --wrap, see bench/CMakeLists.txt).

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Note
{
    std::int64_t wallNs;
    std::int64_t processCpuNs;
    std::int64_t threadCpuNs;
    char kind; // 'B' entered, 'E' left, 'P' a moment
    bool mainThread;
    char what[22];
    char detail[88];
};

constexpr int Capacity = 1 << 14;
Note notes[Capacity];
std::atomic<int> noteCount{0};
pid_t mainThreadId = 0;
// How deep the window's thread is in each watched function, so that a
// function calling itself or another of its kind is noted once.
thread_local int depth[8];

std::int64_t clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool onMainThread()
{
    return pid_t(syscall(SYS_gettid)) == mainThreadId;
}

void note(char kind, const char *what, const char *detail = "")
{
    const int i = noteCount.fetch_add(1);
    if (i >= Capacity)
        return;
    Note &n = notes[i];
    n.wallNs = clockNs(CLOCK_MONOTONIC);
    n.processCpuNs = clockNs(CLOCK_PROCESS_CPUTIME_ID);
    n.threadCpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID);
    n.kind = kind;
    n.mainThread = onMainThread();
    std::snprintf(n.what, sizeof n.what, "%s", what);
    std::snprintf(n.detail, sizeof n.detail, "%s", detail ? detail : "");
}

// Written with write(2) alone: this runs in a signal handler.
void writeNotes()
{
    const char *path = getenv("VILP_STARTUP_MARKS");
    if (!path)
        return;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    const int count = noteCount.load() < Capacity ? noteCount.load() : Capacity;
    char line[256];
    for (int i = 0; i < count; ++i) {
        const Note &n = notes[i];
        const int length = std::snprintf(line, sizeof line, "%lld %lld %lld %c %c %s %s\n",
                                         (long long)n.wallNs, (long long)n.processCpuNs,
                                         (long long)n.threadCpuNs, n.kind, n.mainThread ? 'm' : 'o',
                                         n.what, n.detail[0] ? n.detail : "-");
        if (length > 0 && write(fd, line, std::size_t(length)) < 0)
            break;
    }
    close(fd);
}

void endedBySignal(int signal)
{
    writeNotes();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Runs once the libraries are loaded and their constructors have run, just
// before main(): the end of the loader's part.
__attribute__((constructor(101))) void started()
{
    mainThreadId = getpid();
    note('P', "main");
    std::signal(SIGTERM, endedBySignal);
}

template<typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// What each watched function is.
enum Kind { Application, Bridge, Style, Fonts, XReply, Loading, Show, Waiting };

// Notes entering and leaving a watched function on the window's thread, once
// however deeply it nests; fonts on any thread, as another may read them.
class Watched
{
public:
    Watched(int kind, const char *what, const char *detail = "")
        : m_kind(kind)
        , m_what(what)
        , m_noted((onMainThread() || kind == Fonts) && depth[kind]++ == 0)
    {
        if (!onMainThread() && kind != Fonts)
            m_kind = -1;
        if (m_noted)
            note('B', what, detail);
    }
    ~Watched()
    {
        if (m_kind < 0)
            return;
        if (--depth[m_kind] == 0 && m_noted)
            note('E', m_what);
    }

private:
    int m_kind;
    const char *m_what;
    bool m_noted;
};


} // namespace

// -- Qt, called from the program itself or between Qt's libraries ----------

extern "C" {

void qApplicationConstructor(void *self, int &argc, char **argv, int flags)
    __asm__("_ZN12QApplicationC1ERiPPci");
void qApplicationConstructor(void *self, int &argc, char **argv, int flags)
{
    static auto original = real<void (*)(void *, int &, char **, int)>("_ZN12QApplicationC1ERiPPci");
    Watched watched(Application, "qapplication");
    original(self, argc, argv, flags);
}

void accessibleBridgeConstructor(void *self) __asm__("_ZN20QSpiAccessibleBridgeC1Ev");
void accessibleBridgeConstructor(void *self)
{
    static auto original = real<void (*)(void *)>("_ZN20QSpiAccessibleBridgeC1Ev");
    Watched watched(Bridge, "accessibility");
    original(self);
}

void *setStyleByName(const void *name) __asm__("_ZN12QApplication8setStyleERK7QString");
void *setStyleByName(const void *name)
{
    static auto original = real<void *(*)(const void *)>("_ZN12QApplication8setStyleERK7QString");
    Watched watched(Style, "style");
    return original(name);
}

void widgetShow(void *self) __asm__("_ZN7QWidget4showEv");
void widgetShow(void *self)
{
    static auto original = real<void (*)(void *)>("_ZN7QWidget4showEv");
    Watched watched(Show, "show");
    original(self);
}

int applicationExec() __asm__("_ZN12QApplication4execEv");
int applicationExec()
{
    static auto original = real<int (*)()>("_ZN12QApplication4execEv");
    note('P', "exec");
    return original();
}

// -- fontconfig and FreeType -------------------------------------------------

int FcInit()
{
    static auto original = real<int (*)()>("FcInit");
    Watched watched(Fonts, "fonts", "FcInit");
    return original();
}

void *FcInitLoadConfigAndFonts()
{
    static auto original = real<void *(*)()>("FcInitLoadConfigAndFonts");
    Watched watched(Fonts, "fonts", "FcInitLoadConfigAndFonts");
    return original();
}

void *FcConfigGetCurrent()
{
    static auto original = real<void *(*)()>("FcConfigGetCurrent");
    Watched watched(Fonts, "fonts", "FcConfigGetCurrent");
    return original();
}

void *FcFontList(void *config, void *pattern, void *objects)
{
    static auto original = real<void *(*)(void *, void *, void *)>("FcFontList");
    Watched watched(Fonts, "fonts", "FcFontList");
    return original(config, pattern, objects);
}

void *FcFontSort(void *config, void *pattern, int trim, void **charsets, void *result)
{
    static auto original = real<void *(*)(void *, void *, int, void **, void *)>("FcFontSort");
    Watched watched(Fonts, "fonts", "FcFontSort");
    return original(config, pattern, trim, charsets, result);
}

void *FcFontMatch(void *config, void *pattern, void *result)
{
    static auto original = real<void *(*)(void *, void *, void *)>("FcFontMatch");
    Watched watched(Fonts, "fonts", "FcFontMatch");
    return original(config, pattern, result);
}

int FcConfigSubstitute(void *config, void *pattern, int kind)
{
    static auto original = real<int (*)(void *, void *, int)>("FcConfigSubstitute");
    Watched watched(Fonts, "fonts", "FcConfigSubstitute");
    return original(config, pattern, kind);
}

int FT_Init_FreeType(void **library)
{
    static auto original = real<int (*)(void **)>("FT_Init_FreeType");
    Watched watched(Fonts, "fonts", "FT_Init_FreeType");
    return original(library);
}

int FT_Open_Face(void *library, const void *args, long index, void **face)
{
    static auto original = real<int (*)(void *, const void *, long, void **)>("FT_Open_Face");
    Watched watched(Fonts, "fonts", "FT_Open_Face");
    return original(library, args, index, face);
}

int FT_New_Face(void *library, const char *path, long index, void **face)
{
    static auto original = real<int (*)(void *, const char *, long, void **)>("FT_New_Face");
    Watched watched(Fonts, "fonts", "FT_New_Face");
    return original(library, path, index, face);
}

int FT_New_Memory_Face(void *library, const unsigned char *data, long size, long index, void **face)
{
    static auto original =
        real<int (*)(void *, const unsigned char *, long, long, void **)>("FT_New_Memory_Face");
    Watched watched(Fonts, "fonts", "FT_New_Memory_Face");
    return original(library, data, size, index, face);
}

// -- the X server and the loader ---------------------------------------------

void *xcb_wait_for_reply(void *connection, unsigned int request, void **error)
{
    static auto original = real<void *(*)(void *, unsigned int, void **)>("xcb_wait_for_reply");
    Watched watched(XReply, "xserver");
    return original(connection, request, error);
}

void *xcb_wait_for_reply64(void *connection, std::uint64_t request, void **error)
{
    static auto original = real<void *(*)(void *, std::uint64_t, void **)>("xcb_wait_for_reply64");
    Watched watched(XReply, "xserver");
    return original(connection, request, error);
}

void *dlopen(const char *file, int mode)
{
    static auto original = real<void *(*)(const char *, int)>("dlopen");
    const char *base = file ? std::strrchr(file, '/') : nullptr;
    Watched watched(Loading, "loading", base ? base + 1 : file);
    return original(file, mode);
}

// The window's thread waiting for another. libxcb waits on a condition
// while Qt's X event thread reads the reply it wants; a condition on that
// same mutex is the X server's, however the reply was asked for. Other
// waits are for Qt's other threads: its D-Bus thread, for the bus's
// connection or a call made as if blocking, or a lock another thread
// holds, such as the font database's (on a futex, through syscall()).
} // extern "C"

namespace {
std::atomic<const pthread_mutex_t *> xcbMutex{nullptr};

template<typename Wait>
int waitOn(pthread_mutex_t *mutex, Wait wait)
{
    if (onMainThread() && depth[XReply] > 0)
        xcbMutex.store(mutex);
    if (mutex == xcbMutex.load()) {
        Watched watched(XReply, "xserver");
        return wait();
    }
    Watched watched(Waiting, "waiting", "condition");
    return wait();
}
} // namespace

extern "C" {

int pthread_cond_wait(pthread_cond_t *condition, pthread_mutex_t *mutex)
{
    static auto original = real<int (*)(pthread_cond_t *, pthread_mutex_t *)>("pthread_cond_wait");
    return waitOn(mutex, [&] { return original(condition, mutex); });
}

int pthread_cond_timedwait(pthread_cond_t *condition, pthread_mutex_t *mutex, const timespec *until)
{
    static auto original =
        real<int (*)(pthread_cond_t *, pthread_mutex_t *, const timespec *)>("pthread_cond_timedwait");
    return waitOn(mutex, [&] { return original(condition, mutex, until); });
}

long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    const long a = va_arg(arguments, long), b = va_arg(arguments, long), c = va_arg(arguments, long),
               d = va_arg(arguments, long), e = va_arg(arguments, long), f = va_arg(arguments, long);
    va_end(arguments);
    static auto original = real<long (*)(long, ...)>("syscall");
    constexpr long FutexCommand = 127; // FUTEX_CMD_MASK
    if (number == SYS_futex && ((b & FutexCommand) == 0 || (b & FutexCommand) == 9)) { // WAIT, WAIT_BITSET
        Watched watched(Waiting, "waiting", "futex");
        return original(number, a, b, c, d, e, f);
    }
    return original(number, a, b, c, d, e, f);
}

// The backing store sent to the X server: the first paint's end.
int xcb_flush(void *connection)
{
    static auto original = real<int (*)(void *)>("xcb_flush");
    if (onMainThread())
        note('P', "flush");
    return original(connection);
}

// -- D-Bus -------------------------------------------------------------------

struct DBusMessage;
struct DBusConnection;
struct DBusPendingCall;
typedef void (*DBusPendingCallNotifyFunction)(DBusPendingCall *pending, void *data);
typedef void (*DBusFreeFunction)(void *memory);

} // extern "C"

namespace {

// What a call asked, as "destination member", for its notes.
void describe(DBusMessage *message, char *text, std::size_t size)
{
    // Looked up, not linked: the bare window does not link libdbus itself.
    using Field = const char *(*)(DBusMessage *);
    static auto destinationOf = real<Field>("dbus_message_get_destination");
    static auto memberOf = real<Field>("dbus_message_get_member");
    const char *destination = destinationOf(message);
    const char *member = memberOf(message);
    std::snprintf(text, size, "%s.%s", destination ? destination : "-", member ? member : "-");
}

// Each pending call and what it asked; answered ones are forgotten.
constexpr int PendingCapacity = 256;
struct Pending
{
    std::atomic<DBusPendingCall *> call{nullptr};
    char text[88];
};
Pending pendings[PendingCapacity];
thread_local bool blocking = false;

struct Notify
{
    DBusPendingCallNotifyFunction function;
    void *data;
    DBusFreeFunction freeData;
    char text[88];
};

void answered(DBusPendingCall *pending, void *data)
{
    auto *notify = static_cast<Notify *>(data);
    note('P', "dbus-answer", notify->text);
    notify->function(pending, notify->data);
}

void forget(void *data)
{
    auto *notify = static_cast<Notify *>(data);
    if (notify->freeData)
        notify->freeData(notify->data);
    delete notify;
}

} // namespace

extern "C" {

unsigned int dbus_connection_send_with_reply(DBusConnection *connection, DBusMessage *message,
                                             DBusPendingCall **pending, int timeout)
{
    static auto original = real<unsigned int (*)(DBusConnection *, DBusMessage *, DBusPendingCall **, int)>(
        "dbus_connection_send_with_reply");
    if (blocking)
        return original(connection, message, pending, timeout);
    char text[88];
    describe(message, text, sizeof text);
    note('P', "dbus-call", text);
    const unsigned int sent = original(connection, message, pending, timeout);
    if (sent && pending && *pending) {
        for (Pending &slot : pendings) {
            DBusPendingCall *none = nullptr;
            if (slot.call.compare_exchange_strong(none, *pending)) {
                std::snprintf(slot.text, sizeof slot.text, "%s", text);
                break;
            }
        }
    }
    return sent;
}

unsigned int dbus_pending_call_set_notify(DBusPendingCall *pending, DBusPendingCallNotifyFunction function,
                                          void *data, DBusFreeFunction freeData)
{
    static auto original = real<unsigned int (*)(DBusPendingCall *, DBusPendingCallNotifyFunction, void *,
                                                 DBusFreeFunction)>("dbus_pending_call_set_notify");
    for (Pending &slot : pendings) {
        if (slot.call.load() == pending && function) {
            auto *notify = new Notify{function, data, freeData, {}};
            std::snprintf(notify->text, sizeof notify->text, "%s", slot.text);
            slot.call.store(nullptr);
            return original(pending, answered, notify, forget);
        }
    }
    return original(pending, function, data, freeData);
}

DBusMessage *dbus_connection_send_with_reply_and_block(DBusConnection *connection, DBusMessage *message,
                                                       int timeout, void *error)
{
    static auto original = real<DBusMessage *(*)(DBusConnection *, DBusMessage *, int, void *)>(
        "dbus_connection_send_with_reply_and_block");
    char text[88];
    describe(message, text, sizeof text);
    note('P', "dbus-call", text);
    blocking = true; // libdbus sends it with the call above
    DBusMessage *reply = original(connection, message, timeout, error);
    blocking = false;
    note('P', "dbus-answer", text);
    return reply;
}

} // extern "C"

// For the game's copy: its pictures, watched in startup_account_pictures.cpp.
extern "C" void VilpStartupWatch(bool entering, const char *what)
{
    static thread_local bool inside = false;
    if (!onMainThread() || inside == entering)
        return;
    inside = entering;
    note(entering ? 'B' : 'E', what);
}
