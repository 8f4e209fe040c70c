#pragma once

#include "voice.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QWidget;

// The game's voice: speech-dispatcher, asked for Italian, over its own
// client library. Every call into that library can block (speech-dispatcher
// may have to be started, may be slow, may hang), so the connection lives in
// a thread of its own and the window only ever hands it words. If the
// connection is lost, or could not be made, the next words open a new one.
// Without speech-dispatcher it stays silent and says why in one line on
// standard error.
class SpeechVoice final : public QObject, public Voice
{
    Q_OBJECT

public:
    enum class State {
        NotStarted,
        Starting, // connecting in its thread; the latest words wait for it
        Ready,    // connected once: speaks, and reconnects when it has to
        Silent,   // speech-dispatcher could not be reached: each pick calls it again
    };

    // How long closing waits for the voice's thread to hang up. A thread
    // still inside the speech library after that is left to end with the
    // process: a hung speech-dispatcher must not keep a closed game alive.
    static constexpr int CloseWaitMs = 100;

    explicit SpeechVoice(QObject *parent = nullptr);
    ~SpeechVoice() override;

    // Starts the voice right after `window` has drawn its first frame if
    // `voiceSwitch` is on then, otherwise once it is switched on: playing
    // without the voice never touches speech-dispatcher.
    void StartWhenWanted(QWidget *window, QAbstractButton *voiceSwitch);
    // Starts connecting now, once; returns at once.
    void Start();

    void Say(const QString &text) override;
    void Stop() override;

    State CurrentState() const;

    // What the window's thread and the voice's thread share; the voice's
    // thread holds a share of it, so it may outlive this object.
    struct Line;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<Line> m_line;
    QPointer<QWidget> m_window; // watched for its first frame
};
