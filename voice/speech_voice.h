#pragma once

#include "voice.h"

#include <memory>
#include <string>

// The game's voice: speech-dispatcher, asked for Italian, over its own
// client library. Every call into that library can block (speech-dispatcher
// may have to be started, may be slow, may hang), so the connection lives in
// a thread of its own and the window only ever hands it words. If the
// connection is lost, or could not be made, the next words open a new one.
// Without speech-dispatcher it stays silent and says why in one line on
// standard error.
class SpeechVoice final : public Voice
{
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

    // The client library, by its soname, loaded as the voice first
    // connects. Without it the voice stays silent, and says why on standard
    // error.
    static constexpr const char *ClientLibrary = "libspeechd.so.2";

    explicit SpeechVoice(std::string clientLibrary = ClientLibrary);
    ~SpeechVoice() override;
    SpeechVoice(const SpeechVoice &) = delete;
    SpeechVoice &operator=(const SpeechVoice &) = delete;

    // Starts connecting now, once. Until then speech-dispatcher is never
    // touched, so a game played without the voice, or with a screen reader,
    // starts none.
    void Start() override;

    void Say(const QString &text) override;
    void SayInPassing(const QString &text) override;
    void Stop() override;

    State CurrentState() const;

    // What the window's thread and the voice's thread share; the voice's
    // thread holds a share of it, so it may outlive this object.
    struct Line;

private:
    std::shared_ptr<Line> m_line;
};
