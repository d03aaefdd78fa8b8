#pragma once

#include <optional>

// The program's command line for backups and spreadsheets, run without any window:
//   kegloria --export-csv FILE.BWL
//   kegloria --season-csv YEAR [FOLDER]
//   kegloria --help | --version
// Qt's own options (-platform NAME, --style NAME, -reverse, ...) are left to the window.
// Returns the exit code when the arguments ask for a command or are not understood (then 2,
// with the usage on standard error), std::nullopt when the window is to start. A failure to
// write standard output is reported on standard error and never ends with 0; Qt's own
// messages are kept off the terminal.
std::optional<int> RunCommandLine(int argc, char* argv[]);
