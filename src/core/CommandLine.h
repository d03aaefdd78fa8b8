#pragma once

#include <optional>

// The program's command line for backups and spreadsheets, run without any window:
//   kegloria --export-csv FILE.BWL
//   kegloria --season-csv YEAR [FOLDER]
// Returns the exit code when the arguments ask for one of these, std::nullopt otherwise.
std::optional<int> RunCommandLine(int argc, char* argv[]);
