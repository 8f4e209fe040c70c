#include "application_look.h"
#include "board_controller.h"
#include "board_window.h"
#include "child_lock.h"
#include "command_line.h"
#include "first_frame.h"
#include "font_warm_up.h"
#include "game_voice.h"
#include "motion_preference.h"
#include "random_source.h"
#include "run_setup.h"
#include "runtime.h"
#include "screen_reader_watch.h"
#include "speaker_button.h"
#include "speech_voice.h"
#include "switch_scan.h"

#include <QApplication>
#include <QIcon>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const programName = CommandLine::ProgramName;

// What --help and --version print must really reach its reader: a full disk
// or a closed pipe is an error, as with any command-line tool.
int finishOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    const int error = errno;
    std::fprintf(stderr, "%s: write error: %s\n", programName,
                 error ? std::strerror(error) : "output could not be written");
    return 1;
}

// Until the window system is reached, Qt's complaints about it are kept back:
// if it cannot be reached at all, one plain line says so instead of a page of
// plugin messages and an abort.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type != QtFatalMsg)
        return;
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const char *display = std::getenv("DISPLAY");
    if (platform && *platform)
        std::fprintf(stderr, "%s: cannot open the game window on the window system '%s'\n",
                     programName, platform);
    else
        std::fprintf(stderr, "%s: cannot open the game window: no display could be reached (DISPLAY=%s)\n",
                     programName, display && *display ? display : "not set");
    std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object exists, so that --help, --version
    // and a refusal need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ReadCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return finishOutput();
    case CommandLine::Action::Version:
        std::printf("%s %s\n", programName, VILP_VERSION);
        return finishOutput();
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s: %s (try --help)\n", programName, line.text.toLocal8Bit().constData());
        return 2;
    case CommandLine::Action::Setup:
    case CommandLine::Action::Play:
        break;
    }

    // The setup window's first frame is nearly all text: fontconfig's
    // configuration is read meanwhile.
    std::optional<FontConfigurationRead> fontConfiguration;
    if (line.action == CommandLine::Action::Setup)
        fontConfiguration.emplace();

    const QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);

    QApplication::setApplicationName(QStringLiteral("trova-la-vilp"));
    QApplication::setApplicationVersion(QStringLiteral(VILP_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VILP_APP_ID));
    PrepareApplicationLook();
    if (fontConfiguration)
        fontConfiguration->Wait();
    const FontWarmUp fonts;
    // The adult's window instead of the game, in the game's look, its fonts
    // read meanwhile as the game's are: nothing of the game is made.
    if (line.action == CommandLine::Action::Setup)
        return RunSetup(line);

    QtRuntime runtime;
    EngineRandomSource random;
    // The voice and what the desktop says outlive the window and the
    // controller that use them.
    SpeechVoice speech;
    GameVoice voice(speech, line.voiceOn);
    ScreenReaderWatch screenReader;
    voice.Follow(screenReader);
    MotionPreference motion;
    BoardWindow window;
    voice.ShowOn(window.Speaker());
    BoardController controller(window, runtime, random, voice, motion);
    controller.Load();
    // What the first frame does not need waits for it: asking the desktop
    // about its screen reader and its wish for less motion (the answers
    // come within milliseconds, long before a child can pick), the voice's
    // connection, the window's icon, whose pictures would load Qt's image
    // plugins, and in switch play the joysticks.
    SwitchScan *scan = nullptr;
    AfterFirstFrame(&window, &voice, [&] {
        screenReader.Start();
        motion.Start();
        voice.WindowShown();
        // Sizes given up front, so no picture is decoded just to learn its size.
        QIcon icon;
        for (int size : {32, 64})
            icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" VILP_APP_ID ".png").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
        if (scan)
            scan->HearJoysticks();
    });
    // Before switch play: a switch's key (Esc may be one) reaches the
    // switches first.
    if (line.childLock)
        new ChildLock(&window, runtime);
    if (line.switchPlay)
        scan = new SwitchScan(window, runtime, voice, *line.switchPlay);
    if (line.fullScreen)
        window.SetFullScreen(true);
    else
        window.show();
    return app.exec();
}
