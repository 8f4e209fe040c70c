#pragma once

#include "voice.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

class QAbstractButton;
class QWidget;

// The game's voice: Qt's text to speech on speech-dispatcher, always with an
// Italian voice. Connecting to speech-dispatcher blocks for seconds (it may
// have to be started, and it lists every voice it has), so the engine lives
// in a thread of its own and the window only ever queues words to it.
// Without speech-dispatcher, or without an Italian voice, it stays silent
// and says why in one line on standard error.
class SpeechVoice final : public QObject, public Voice
{
    Q_OBJECT

public:
    enum class State {
        NotStarted,
        Starting, // connecting in its thread; words wait for it
        Ready,    // speaks
        Silent,   // no speech service or no Italian voice: words are dropped
    };

    // Words said later than this after their pick would talk about a board
    // the child no longer sees; they are dropped instead.
    static constexpr int FreshMs = 1000;
    // How long after the first frame the engine is started: the window
    // settles first, and a screen reader has been noticed by then.
    static constexpr int StartAfterFrameMs = 1000;
    // How long closing waits for the engine's thread: speech-dispatcher may
    // still be starting, or may hang.
    static constexpr int CloseWaitMs = 5000;

    explicit SpeechVoice(QObject *parent = nullptr);
    ~SpeechVoice() override; // stops the engine and joins its thread, see CloseWaitMs

    // Starts the engine right after `window` has drawn its first frame if
    // `voiceSwitch` is on then, otherwise once it is switched on: playing
    // without the voice never touches speech-dispatcher.
    void StartWhenWanted(QWidget *window, QAbstractButton *voiceSwitch);
    // Starts the engine now, once; returns at once.
    void Start();

    void Say(const QString &text) override;
    void Stop() override;

    State CurrentState() const { return m_state.load(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Engine;

    std::unique_ptr<QThread> m_thread;
    Engine *m_engine = nullptr; // lives in m_thread
    std::atomic<State> m_state{State::NotStarted};
    // Each Say or Stop takes the next number; queued words that are no
    // longer the latest are never spoken.
    std::atomic<quint64> m_latest{0};
    QPointer<QWidget> m_window; // watched for its first frame
};
