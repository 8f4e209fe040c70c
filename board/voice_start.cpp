/*
 * Waits for three conditions that may come true in any order: the first frame is drawn, the switch
 * is checked and the screen reader status is Absent. Each signal leads to the same check, which
 * runs the callback when all three hold. The status signal also feeds a second path that prints a
 * line when the quiet state flips. The waiting object is a child of the window, which deletes it.
 */
#include "voice_start.h"

#include "first_frame.h"
#include "screen_reader_watch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include <cstdio>

namespace {

class VoiceStart final : public QObject
{
public:
    VoiceStart(QWidget *window, QAbstractButton *voiceSwitch, const ScreenReaderWatch &screenReader,
               std::function<void()> start)
        : QObject(window)
        , m_switch(voiceSwitch)
        , m_screenReader(screenReader)
        , m_start(std::move(start))
    {
        AfterFirstFrame(window, this, [this] {
            m_drawn = true;
            startIfWanted();
        });
        connect(voiceSwitch, &QAbstractButton::toggled, this, &VoiceStart::startIfWanted);
        connect(&screenReader, &ScreenReaderWatch::statusChanged, this, &VoiceStart::startIfWanted);
        connect(&screenReader, &ScreenReaderWatch::statusChanged, this, &VoiceStart::tellWhyQuiet);
        // The signal tells of changes only, so a screen reader already on at this point is
        // reported by this direct call.
        tellWhyQuiet(screenReader.CurrentStatus());
    }

private:
    // A parent who hears nothing can learn why: one line when the voice
    // keeps quiet for a screen reader, one when it may speak again. The
    // desktop's screen-reader switch outlives the screen reader itself.
    void tellWhyQuiet(ScreenReaderWatch::Status status)
    {
        // Unknown leaves the last state standing. Otherwise only a flip goes on: Absent at the
        // start compares false == false and prints nothing, while Listening compares true == false
        // and does.
        if (status == ScreenReaderWatch::Status::Unknown
            || (status == ScreenReaderWatch::Status::Listening) == m_quietForScreenReader)
            return;
        m_quietForScreenReader = !m_quietForScreenReader;
        const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
        if (m_quietForScreenReader)
            std::fprintf(stderr,
                         "%s: the voice keeps quiet: the desktop says a screen reader is on, which reads "
                         "the game's words (on GNOME: Settings, Accessibility, Screen Reader)\n",
                         program.constData());
        else
            std::fprintf(stderr, "%s: the voice speaks again: the desktop says no screen reader is on\n",
                         program.constData());
    }


    void startIfWanted()
    {
        // Nothing records that the callback has run: switching the voice off and on calls it
        // again, so it must bear repeated calls.
        if (m_drawn && m_switch->isChecked()
            && m_screenReader.CurrentStatus() == ScreenReaderWatch::Status::Absent)
            m_start();
    }

    QAbstractButton *m_switch;
    const ScreenReaderWatch &m_screenReader;
    std::function<void()> m_start;
    bool m_drawn = false;
    bool m_quietForScreenReader = false;
};

} // namespace

void StartVoiceWhenWanted(QWidget *window, QAbstractButton *voiceSwitch,
                          const ScreenReaderWatch &screenReader, std::function<void()> start)
{
    new VoiceStart(window, voiceSwitch, screenReader, std::move(start));
}
