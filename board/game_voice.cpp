/*
 * Decides what reaches the voice from three states: the switch, the screen reader's status and
 * whether the window has drawn. A change in any of them tries startIfWanted(), so they may come in
 * any order and the last one needed starts the connection. A step that comes while the status is
 * Unknown waits in m_heldStep, where a newer step replaces it and a pick or the switch drops it.
 */
#include "game_voice.h"

#include "voice.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <cstdio>
#include <utility>

GameVoice::GameVoice(Voice &voice, bool on, QObject *parent)
    : QObject(parent)
    , m_voice(voice)
    , m_on(on)
{
}

void GameVoice::SetOn(bool on)
{
    if (on == m_on)
        return;
    // Set before the signal: switched() checks the button, whose toggled() calls SetOn() again,
    // and that call must find nothing to change.
    m_on = on;
    m_heldStep.clear();
    if (!on)
        m_voice.Stop();
    Q_EMIT switched(on);
    startIfWanted();
}

void GameVoice::ShowOn(QAbstractButton *voiceSwitch)
{
    voiceSwitch->setChecked(m_on);
    connect(voiceSwitch, &QAbstractButton::toggled, this, &GameVoice::SetOn);
    connect(this, &GameVoice::switched, voiceSwitch, &QAbstractButton::setChecked);
}

void GameVoice::Follow(const ScreenReaderWatch &screenReader)
{
    connect(&screenReader, &ScreenReaderWatch::statusChanged, this, &GameVoice::SetScreenReader);
    SetScreenReader(screenReader.CurrentStatus());
}

void GameVoice::SetScreenReader(ScreenReaderWatch::Status status)
{
    if (status == m_screenReader)
        return;
    m_screenReader = status;
    tellWhyQuiet();
    startIfWanted();
    // Needs m_screenReader already set, or SayStep() would hold the step again. If a reader
    // listens, SayStep() drops it.
    if (status != ScreenReaderWatch::Status::Unknown)
        SayStep(std::exchange(m_heldStep, QString()));
}

void GameVoice::WindowShown()
{
    m_shown = true;
    startIfWanted();
}

void GameVoice::SayPick(const QString &words)
{
    m_heldStep.clear();
    if (m_on && !screenReaderListens())
        m_voice.Say(words);
}

void GameVoice::SayStep(const QString &words)
{
    if (!m_on || words.isEmpty())
        return;
    if (m_screenReader == ScreenReaderWatch::Status::Unknown)
        m_heldStep = words;
    else if (!screenReaderListens())
        m_voice.SayInPassing(words);
}

// Connecting early only where the desktop is known to run no screen reader:
// one may be about to say so.
void GameVoice::startIfWanted()
{
    if (m_shown && m_on && m_screenReader == ScreenReaderWatch::Status::Absent)
        m_voice.Start();
}

void GameVoice::tellWhyQuiet()
{
    // m_toldQuiet starts false, so a first answer of Absent prints nothing.
    if (m_screenReader == ScreenReaderWatch::Status::Unknown || screenReaderListens() == m_toldQuiet)
        return;
    m_toldQuiet = screenReaderListens();
    const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
    if (m_toldQuiet)
        std::fprintf(stderr,
                     "%s: the voice keeps quiet: the desktop says a screen reader is on, which reads "
                     "the game's words (on GNOME: Settings, Accessibility, Screen Reader)\n",
                     program.constData());
    else
        std::fprintf(stderr, "%s: the voice speaks again: the desktop says no screen reader is on\n",
                     program.constData());
}
