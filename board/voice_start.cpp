#include "voice_start.h"

#include "first_frame.h"
#include "screen_reader_watch.h"

#include <QAbstractButton>
#include <QWidget>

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
    }

private:
    void startIfWanted()
    {
        if (m_drawn && m_switch->isChecked()
            && m_screenReader.CurrentStatus() == ScreenReaderWatch::Status::Absent)
            m_start();
    }

    QAbstractButton *m_switch;
    const ScreenReaderWatch &m_screenReader;
    std::function<void()> m_start;
    bool m_drawn = false;
};

} // namespace

void StartVoiceWhenWanted(QWidget *window, QAbstractButton *voiceSwitch,
                          const ScreenReaderWatch &screenReader, std::function<void()> start)
{
    new VoiceStart(window, voiceSwitch, screenReader, std::move(start));
}
