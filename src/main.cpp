#include "CheckedFile.h"
#include "CommandLine.h"
#include "LedgerCommands.h"
#include "Platform.h"
#include "WindowMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace
{

// The window part beside the program in its build folder, in lib/kegloria when installed. The
// window's own failures are its own to show; this one has no window to show it in.
int runWindow(int& argc, char** argv)
{
    const QString folder = ProgramFolderWithoutApplication();
    const QString file = QStringLiteral(KEGLORIA_WINDOW_PART ".so");
    QString reason = QStringLiteral("Die Datei %1 fehlt.").arg(QDir(folder).filePath(file));
    for (const QString& candidate :
         {folder, QDir::cleanPath(folder + QStringLiteral("/" KEGLORIA_MODULE_FOLDER))}) {
        const QString path = QDir(candidate).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        const auto windowMain = reinterpret_cast<WindowMainFunction>(library.resolve(WindowMainName));
        if (windowMain)
            return windowMain(argc, argv);
        // The reason of a file that is there but does not load says more than a missing one.
        reason = library.errorString();
    }
    PrintCommandError(QStringLiteral("Das Programmfenster konnte nicht geladen werden: %1").arg(reason));
    return ExitFailure;
}

} // namespace

int main(int argc, char* argv[])
{
    // A write beyond a file-size limit then fails and is reported; the typed game day stays.
    IgnoreFileSizeSignal();
    ReserveClosedStandardStreams();
    // Exports for backups and spreadsheets run without any window or instance check.
    if (const auto exitCode = RunCommandLine(argc, argv, LedgerCommands()))
        return *exitCode;
    return runWindow(argc, argv);
}
