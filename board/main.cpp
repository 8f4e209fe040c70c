#include "application_look.h"
#include "board_controller.h"
#include "board_window.h"
#include "first_frame.h"
#include "font_warm_up.h"
#include "game_voice.h"
#include "motion_preference.h"
#include "random_source.h"
#include "runtime.h"
#include "screen_reader_watch.h"
#include "speaker_button.h"
#include "speech_voice.h"
#include "switch_scan.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char *const programName = "trova-la-vilp";

// An unknown argument is quoted at most this long, so a huge one cannot
// flood the terminal.
constexpr std::size_t QuotedArgumentChars = 60;

void printHelp()
{
    std::printf("Usage: %s [--no-voice] [--fullscreen] [--one-switch [--scan-seconds S]] [--help] [--version]\n"
                "Trova la Vilp: find the prize hidden under one of nine numbered covers.\n"
                "\n"
                "      --no-voice   start with the voice off (the speaker button or M turns it on)\n"
                "      --fullscreen start in full screen, the board as large as the screen allows\n"
                "                   (F11 switches full screen on and off, Esc leaves it)\n"
                "      --one-switch play with one switch: the focus steps by itself from cover to\n"
                "                   cover, and Space, Enter or a click anywhere picks the one in focus\n"
                "      --scan-seconds S\n"
                "                   with --one-switch, how long the focus rests on each cover:\n"
                "                   from %g to %g seconds, %g if not given\n"
                "  -h, --help       show this help and exit\n"
                "  -v, --version    show the version and exit\n",
                programName, SwitchScan::MinStepSeconds, SwitchScan::MaxStepSeconds,
                SwitchScan::DefaultStepSeconds);
}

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

// The argument as it is quoted back: whole if short, else its start and "…".
// Cut on a character boundary so a multi-byte letter is never split.
std::string quoted(const char *argument)
{
    std::string text(argument);
    if (text.size() <= QuotedArgumentChars)
        return text;
    std::size_t end = QuotedArgumentChars;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "\u2026";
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

// The step of a scan, in seconds: digits with a point or, as an Italian
// parent may write it, a comma ("1.5", "1,5"), within the scan's range.
std::optional<double> scanSeconds(const char *text)
{
    std::string number(text);
    const std::size_t mark = number.find_first_of(".,");
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view whole = std::string_view(number).substr(0, mark);
    const std::string_view fraction = mark == std::string::npos ? std::string_view()
                                                                : std::string_view(number).substr(mark + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    if (!digits(whole) || !digits(fraction))
        return std::nullopt;
    if (mark != std::string::npos)
        number[mark] = '.';
    double seconds = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    if (seconds < SwitchScan::MinStepSeconds || seconds > SwitchScan::MaxStepSeconds)
        return std::nullopt;
    return seconds;
}

int refuse(const std::string &why)
{
    std::fprintf(stderr, "%s: %s (try --help)\n", programName, why.c_str());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    bool voiceOn = true;
    bool fullScreen = false;
    bool oneSwitch = false;
    std::optional<double> stepSeconds;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-voice")) {
            voiceOn = false;
            continue;
        }
        if (!std::strcmp(argv[i], "--fullscreen")) {
            fullScreen = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--one-switch")) {
            oneSwitch = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--scan-seconds") || !std::strncmp(argv[i], "--scan-seconds=", 15)) {
            const char *value = argv[i][14] == '=' ? argv[i] + 15 : i + 1 < argc ? argv[++i] : nullptr;
            char range[64];
            std::snprintf(range, sizeof range, "--scan-seconds takes seconds from %g to %g",
                          SwitchScan::MinStepSeconds, SwitchScan::MaxStepSeconds);
            if (!value)
                return refuse(range);
            stepSeconds = scanSeconds(value);
            if (!stepSeconds)
                return refuse(std::string(range) + ", not '" + quoted(value) + "'");
            continue;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp();
            return finishOutput();
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("%s %s\n", programName, VILP_VERSION);
            return finishOutput();
        }
        return refuse("unknown argument '" + quoted(argv[i]) + "'");
    }
    if (stepSeconds && !oneSwitch)
        return refuse("--scan-seconds sets the step of --one-switch, which was not given");

    const QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);

    QApplication::setApplicationName(QStringLiteral("trova-la-vilp"));
    QApplication::setApplicationVersion(QStringLiteral(VILP_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VILP_APP_ID));
    PrepareApplicationLook();
    const FontWarmUp fonts;

    QtRuntime runtime;
    EngineRandomSource random;
    // The voice and what the desktop says outlive the window and the
    // controller that use them.
    SpeechVoice speech;
    GameVoice voice(speech, voiceOn);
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
    // connection, and the window's icon, whose pictures would load Qt's
    // image plugins.
    AfterFirstFrame(&window, &voice, [&] {
        screenReader.Start();
        motion.Start();
        voice.WindowShown();
        // Sizes given up front, so no picture is decoded just to learn its size.
        QIcon icon;
        for (int size : {32, 64})
            icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" VILP_APP_ID ".png").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
    });
    if (oneSwitch)
        new SwitchScan(window, runtime, voice, stepSeconds.value_or(SwitchScan::DefaultStepSeconds));
    if (fullScreen)
        window.SetFullScreen(true);
    else
        window.show();
    return app.exec();
}
