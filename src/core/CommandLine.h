#pragma once

#include "Season.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A command beyond the core's own, from a library the core does not link (the cash book's
// exports need Qt Sql): its name, usage line and help lines, how many arguments follow its
// name, and what runs it. Run gets the arguments after the name and returns the exit code.
struct ExtraCommand {
    QString Name;
    // Empty for a command that takes the place of a built-in one of the same name and usage.
    QString Usage;
    QString Help;
    int MinArguments = 0;
    int MaxArguments = 0;
    std::function<int(const QStringList& arguments)> Run;
};

// The program's command line for backups and spreadsheets, run without any window:
//   kegloria --export-csv FILE.BWL
//   kegloria --season-csv YEAR [FOLDER]
//   the extra commands
//   kegloria --help | --version
// Qt's own options (-platform NAME, --style NAME, -reverse, ...) are left to the window.
// Returns the exit code when the arguments ask for a command or are not understood (then 2,
// with the usage on standard error), std::nullopt when the window is to start. A failure to
// write standard output is reported on standard error and never ends with 0; Qt's own
// messages are kept off the terminal.
std::optional<int> RunCommandLine(int argc, char* argv[], const std::vector<ExtraCommand>& extra = {});

// For the commands: a table on standard output, a message ("kegloria: " before it) on standard
// error.
void PrintCommandOutput(const QString& text);
void PrintCommandError(const QString& message);

// The exit codes of every command.
enum CommandExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2,
};

// "'x' ist kein gültiges Jahr" on standard error and ExitUsage, or the year 1..9999.
std::optional<int> CommandYear(const QString& text);

// False, with "<folder>: Verzeichnis nicht gefunden" on standard error, when there is no such
// folder.
bool CommandFolderExists(const QString& folder);

// Every file a table left out, with its path and why, on standard error.
void PrintLeftOutFiles(const QString& folder, const std::vector<SeasonProblem>& problems);
