#include "run_setup.h"

#include "command_line.h"
#include "setup_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The game as an entry's Exec names it: by its name where that is the
// program found on the path, as the game's own menu entry does, else by
// where it is (a build of one's own).
QString entryProgram()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(CommandLine::ProgramName));
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self)
        return QLatin1String(CommandLine::ProgramName);
    return self;
}

} // namespace

int RunSetup(const CommandLine &line)
{
    // The application's look (the Fusion style) is main()'s, the game's own.
    // The desktop's own folder of menu entries, $XDG_DATA_HOME/applications.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    SetupWindow window(folder, entryProgram(), QCoreApplication::applicationFilePath(), line);
    window.show();
    return QApplication::exec();
}
