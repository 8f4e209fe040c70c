#include "speech_voice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocale>
#include <QTextToSpeech>
#include <QTextToSpeechEngine>
#include <QTimer>
#include <QVoice>
#include <QWidget>

#include <cstdio>

namespace {

const QString speechDispatcher = QStringLiteral("speechd");

// Qt keeps the speech-dispatcher module a voice comes from where only an
// engine may read it.
struct VoiceModule : QTextToSpeechEngine
{
    static QString Of(const QVoice &voice) { return voiceData(voice).toString(); }
};

// Which Italian voice to prefer; lower is better. espeak-ng's variants
// ("Italian+whisper", "Italian+Demonic") are effects laid over its one
// Italian voice, some of them frightening, so they come last. Any other
// engine's voice is there because someone installed it for its sound, so it
// comes before espeak-ng's own, the one the package brings.
int preference(const QVoice &voice)
{
    const bool variant = voice.name().contains(QLatin1Char('+'));
    const QString module = VoiceModule::Of(voice);
    const bool espeak = module == QLatin1String("espeak-ng") || module == QLatin1String("espeak");
    return (variant ? 2 : 0) + (espeak ? 1 : 0);
}

} // namespace

// The part that lives in the voice's own thread and owns the engine.
class SpeechVoice::Engine final : public QObject
{
public:
    explicit Engine(std::atomic<State> &state)
        : m_state(state)
    {
    }

    ~Engine() override
    {
        // The game is closing: its words end with it.
        if (m_speech && m_speech->state() == QTextToSpeech::Speaking)
            m_speech->stop();
    }

    void Open()
    {
        if (!QTextToSpeech::availableEngines().contains(speechDispatcher))
            return fail("Qt's speech-dispatcher plugin is not installed");
        // Connects to speech-dispatcher, starting it if need be: seconds.
        m_speech = new QTextToSpeech(speechDispatcher, this);
        if (m_speech->state() == QTextToSpeech::Error)
            return fail("speech-dispatcher cannot be reached");

        // The words are Italian: said by a voice for another language they
        // would teach a child the wrong sounds, so no Italian voice, no voice.
        QLocale italian;
        bool found = false;
        for (const QLocale &locale : m_speech->availableLocales()) {
            if (locale.language() == QLocale::Italian
                && (!found || locale.territory() == QLocale::Italy)) {
                italian = locale;
                found = true;
            }
        }
        if (!found)
            return fail("speech-dispatcher has no Italian voice");
        m_speech->setLocale(italian);

        QVoice best;
        int bestPreference = -1;
        for (const QVoice &voice : m_speech->availableVoices()) {
            if (voice.locale().language() != QLocale::Italian)
                continue;
            const int p = preference(voice);
            if (bestPreference < 0 || p < bestPreference) {
                best = voice;
                bestPreference = p;
            }
        }
        if (bestPreference < 0)
            return fail("speech-dispatcher has no Italian voice");
        m_speech->setVoice(best);
        if (m_speech->voice().name() != best.name()
            || m_speech->voice().locale().language() != QLocale::Italian)
            return fail("speech-dispatcher would not take its Italian voice");
        m_state = State::Ready;
    }

    void Say(const QString &text)
    {
        // Qt's engine stops what it is saying before it says the new words.
        if (m_speech)
            m_speech->say(text);
    }

    void Stop()
    {
        // Only while speaking: speech-dispatcher's cancel reaches every
        // program's words, not only the game's.
        if (m_speech && m_speech->state() == QTextToSpeech::Speaking)
            m_speech->stop();
    }

private:
    void fail(const char *why)
    {
        delete m_speech;
        m_speech = nullptr;
        m_state = State::Silent;
        // The one line about the voice, however many picks follow.
        std::fprintf(stderr, "%s: playing without the voice: %s\n",
                     qPrintable(QCoreApplication::applicationName()), why);
    }

    std::atomic<State> &m_state;
    QTextToSpeech *m_speech = nullptr;
};

SpeechVoice::SpeechVoice(QObject *parent)
    : QObject(parent)
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("voice"));
}

SpeechVoice::~SpeechVoice()
{
    // The engine is deleted in its thread as the thread finishes.
    m_thread->quit();
    if (m_thread->wait(CloseWaitMs))
        return;
    // Stuck inside speech-dispatcher's library, waiting for an answer that
    // does not come. The game is ending: the thread is left to end with the
    // process rather than keep the closed window's program alive.
    (void)m_thread.release();
}

void SpeechVoice::StartWhenWanted(QWidget *window, QAbstractButton *voiceSwitch)
{
    connect(voiceSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            Start();
    });
    if (voiceSwitch->isChecked()) {
        m_window = window;
        window->installEventFilter(this);
    }
}

// The window's first frame comes first, and the engine a while after it.
// With a screen reader listening the game keeps quiet, so nothing is started
// for it then; should the screen reader go, the first pick said starts it.
bool SpeechVoice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        m_window = nullptr;
        QTimer::singleShot(StartAfterFrameMs, this, [this] {
            if (!QAccessible::isActive())
                Start();
        });
    }
    return QObject::eventFilter(watched, event);
}

void SpeechVoice::Start()
{
    State expected = State::NotStarted;
    if (!m_state.compare_exchange_strong(expected, State::Starting))
        return;
    m_engine = new Engine(m_state);
    m_engine->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_engine, &Engine::Open, Qt::QueuedConnection);
}

void SpeechVoice::Say(const QString &text)
{
    Start();
    if (text.isEmpty() || m_state.load() == State::Silent)
        return;
    const quint64 ticket = ++m_latest;
    QElapsedTimer asked;
    asked.start();
    QMetaObject::invokeMethod(
        m_engine,
        [this, text, ticket, asked] {
            // Words that a later pick replaced, or that waited too long for
            // the engine to come up, are not said at all.
            if (ticket == m_latest.load() && asked.elapsed() <= FreshMs)
                m_engine->Say(text);
        },
        Qt::QueuedConnection);
}

void SpeechVoice::Stop()
{
    const State state = m_state.load();
    if (state == State::NotStarted || state == State::Silent)
        return;
    ++m_latest;
    QMetaObject::invokeMethod(m_engine, [this] { m_engine->Stop(); }, Qt::QueuedConnection);
}
