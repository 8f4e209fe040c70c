#include "board_controller.h"
#include "board_window.h"
#include "random_source.h"
#include "runtime.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const programName = "trova-la-vilp";

void printHelp()
{
    std::printf("Usage: %s [--help] [--version]\n"
                "Trova la Vilp: find the prize hidden under one of nine numbered covers.\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "  -v, --version  show the version and exit\n",
                programName);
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
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp();
            return 0;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("%s %s\n", programName, VILP_VERSION);
            return 0;
        }
        std::fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", programName, argv[i]);
        return 2;
    }

    const QtMessageHandler defaultMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultMessages);

    QApplication::setApplicationName(QStringLiteral("trova-la-vilp"));
    QApplication::setApplicationVersion(QStringLiteral(VILP_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VILP_APP_ID));
    // Sizes given up front, so no picture is decoded just to learn its size.
    QIcon icon;
    for (int size : {32, 64})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/" VILP_APP_ID ".png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    PrepareApplicationLook();

    QtRuntime runtime;
    EngineRandomSource random;
    BoardWindow window;
    BoardController controller(window, runtime, random);
    controller.Load();
    window.show();
    return app.exec();
}
