#include "speech_voice.h"

#include <QCoreApplication>

#include <dlfcn.h>
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

struct SpeechVoice::Line
{
    std::mutex mutex;
    std::condition_variable wake;  // words, a stop or closing for the voice's thread
    std::condition_variable ended; // the voice's thread has hung up
    // The latest words of each kind not yet handed on.
    std::optional<std::string> pick;
    std::optional<std::string> inPassing;
    bool stop = false;
    bool closing = false;
    bool finished = false;
    std::atomic<State> state{State::NotStarted};
    std::string program; // for the lines on standard error
    std::string library; // speech-dispatcher's client library, as dlopen() takes it
};

namespace {

// The words are Italian: said by a voice for another language they would
// teach a child the wrong sounds. Only the language is asked for, never the
// list of voices: espeak-ng offers thirteen thousand of them, and reading
// that list costs seconds. speech-dispatcher's own configuration decides
// which of its modules speaks Italian.
const char *const language = "it";

void report(const std::string &program, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), what);
}

// speech-dispatcher's client library, loaded by the voice's thread as it
// first connects rather than by the dynamic loader as the game starts: the
// window's first frame does not wait for it. Once loaded it stays, since a
// voice's thread may still be inside it as the game ends.
struct SpeechLibrary
{
    decltype(&spd_open2) open2;
    decltype(&spd_set_language) setLanguage;
    decltype(&spd_say) say;
    decltype(&spd_cancel) cancel;
    decltype(&spd_close) close;
};

// Nothing, and the loader's reason, when the library or one of its
// functions is missing.
std::optional<SpeechLibrary> loadLibrary(const std::string &file, std::string &why)
{
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto function = [handle](auto &pointer, const char *name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        return pointer != nullptr;
    };
    SpeechLibrary spd{};
    if (handle && function(spd.open2, "spd_open2") && function(spd.setLanguage, "spd_set_language")
        && function(spd.say, "spd_say") && function(spd.cancel, "spd_cancel")
        && function(spd.close, "spd_close"))
        return spd;
    const char *error = dlerror();
    why = error ? error : file + " cannot be loaded";
    if (handle)
        dlclose(handle);
    return std::nullopt;
}

// Writing to a speech-dispatcher that has gone away raises SIGPIPE, which
// would end the game. It is held back in this thread while the library
// writes, and taken off again, so a lost connection is only an error code.
class HeldBackPipeSignal
{
public:
    HeldBackPipeSignal()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~HeldBackPipeSignal()
    {
        const timespec now{};
        while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    HeldBackPipeSignal(const HeldBackPipeSignal &) = delete;
    HeldBackPipeSignal &operator=(const HeldBackPipeSignal &) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_before{};
};

// Connects, starting speech-dispatcher if it is not running; may take
// seconds, or never return. SIGPIPE is held back only after the library has
// connected: a speech-dispatcher it starts would inherit the held signal and
// hand it on to its speech modules.
SPDConnection *openConnection(const SpeechLibrary &spd, const std::string &program)
{
    char *error = nullptr;
    SPDConnection *connection =
        spd.open2(program.c_str(), "voice", nullptr, SPD_MODE_SINGLE, nullptr, /*autospawn=*/1, &error);
    std::free(error);
    if (!connection)
        return nullptr;
    HeldBackPipeSignal held;
    if (spd.setLanguage(connection, language) != 0) {
        spd.close(connection);
        return nullptr;
    }
    return connection;
}

// What the voice's thread hands on in one go.
struct Words
{
    bool stop = false;
    std::optional<std::string> pick;
    std::optional<std::string> inPassing;

    bool any() const { return stop || pick || inPassing; }
};

// Hands on a stop, a pick's words and words in passing, in that order.
// Returns false when the connection is gone.
bool sendWords(const SpeechLibrary &spd, SPDConnection *connection, const Words &words)
{
    HeldBackPipeSignal held;
    // Cancels this connection's words only, never another program's.
    if (words.stop && spd.cancel(connection) != 0)
        return false;
    // speech-dispatcher says a message whole, after the messages before it,
    // and cancels any text still waiting or being said; a text waits for
    // the messages before it, and the next text cancels it. A screen
    // reader's messages cut short the game's text.
    if (words.pick && spd.say(connection, SPD_MESSAGE, words.pick->c_str()) < 0)
        return false;
    return !words.inPassing || spd.say(connection, SPD_TEXT, words.inPassing->c_str()) >= 0;
}

// The voice's thread. It holds its own share of the line, so it can outlive
// the SpeechVoice when it is stuck inside the library as the game closes.
void talk(const std::shared_ptr<SpeechVoice::Line> &line)
{
    using State = SpeechVoice::State;
    std::string why;
    const std::optional<SpeechLibrary> spd = loadLibrary(line->library, why);
    SPDConnection *connection = spd ? openConnection(*spd, line->program) : nullptr;
    // Whether the voice is gone: one line says so, and one when it is back,
    // however many picks come between.
    bool lost = !connection;
    if (connection) {
        line->state = State::Ready;
    } else {
        line->state = State::Silent;
        const std::string reason =
            spd ? "speech-dispatcher cannot be reached; it is called again at the next pick" : why;
        report(line->program, ("playing without the voice: " + reason).c_str());
    }
    std::unique_lock lock(line->mutex);
    while (!line->closing) {
        if (!line->pick && !line->inPassing && !line->stop) {
            line->wake.wait(lock);
            continue;
        }
        Words words;
        words.stop = std::exchange(line->stop, false);
        words.pick = std::exchange(line->pick, std::nullopt);
        words.inPassing = std::exchange(line->inPassing, std::nullopt);
        const bool saying = words.pick || words.inPassing;
        lock.unlock();
        // A lost connection is opened again once and the same words sent
        // again; a stop alone needs no new connection. A speech-dispatcher
        // that could not be reached at the start is called again the same
        // way: it may have been starting for another program just then.
        for (int attempt = 0; spd && attempt < 2 && (connection || saying); ++attempt) {
            if (!connection) {
                connection = openConnection(*spd, line->program);
                if (!connection)
                    break;
                line->state = State::Ready;
                if (std::exchange(lost, false))
                    report(line->program, "the voice is back");
            }
            if (sendWords(*spd, connection, words))
                break;
            spd->close(connection);
            connection = nullptr;
            if (!std::exchange(lost, true))
                report(line->program, "the voice was lost: speech-dispatcher went away; "
                                      "it is called again at the next pick");
        }
        lock.lock();
    }
    lock.unlock();
    if (connection) {
        HeldBackPipeSignal held;
        spd->close(connection);
    }
    lock.lock();
    line->finished = true;
    line->ended.notify_all();
}

} // namespace

SpeechVoice::SpeechVoice(std::string clientLibrary)
    : m_line(std::make_shared<Line>())
{
    m_line->library = std::move(clientLibrary);
}

SpeechVoice::~SpeechVoice()
{
    std::unique_lock lock(m_line->mutex);
    if (m_line->state == State::NotStarted)
        return;
    // The game is closing: its words end with it.
    m_line->pick.reset();
    m_line->inPassing.reset();
    m_line->closing = true;
    m_line->wake.notify_all();
    m_line->ended.wait_for(lock, std::chrono::milliseconds(CloseWaitMs),
                           [this] { return m_line->finished; });
}

void SpeechVoice::Start()
{
    State expected = State::NotStarted;
    if (!m_line->state.compare_exchange_strong(expected, State::Starting))
        return;
    m_line->program = QCoreApplication::applicationName().toStdString();
    if (m_line->program.empty())
        m_line->program = "trova-la-vilp";
    // Detached: closing never joins a thread that may be stuck in the library.
    std::thread(talk, m_line).detach();
}

void SpeechVoice::Say(const QString &text)
{
    Start();
    if (text.isEmpty())
        return;
    const std::lock_guard lock(m_line->mutex);
    // Words a newer pick overtook before they were handed on are not said,
    // nor words in passing from before it.
    m_line->pick = text.toStdString();
    m_line->inPassing.reset();
    m_line->wake.notify_all();
}

void SpeechVoice::SayInPassing(const QString &text)
{
    Start();
    if (text.isEmpty())
        return;
    const std::lock_guard lock(m_line->mutex);
    m_line->inPassing = text.toStdString();
    m_line->wake.notify_all();
}

void SpeechVoice::Stop()
{
    const std::lock_guard lock(m_line->mutex);
    if (m_line->state == State::NotStarted)
        return;
    m_line->pick.reset();
    m_line->inPassing.reset();
    m_line->stop = true;
    m_line->wake.notify_all();
}

SpeechVoice::State SpeechVoice::CurrentState() const
{
    return m_line->state.load();
}
