#pragma once

#include <QString>

// Folder of the game-day files, with a trailing separator: a "DATEN" folder beside the
// program whenever there is one (also when it cannot be written: its game days still
// load); without one, "DATEN" beside the program when the program's folder can be written,
// else "DATEN" in the user's application data (an installed copy).
QString DataDirectory();

// Which folder the rule above picks, given what the file system says.
QString ChooseDataDirectory(const QString& programDir, bool dataBesideProgramExists, bool programDirWritable,
                            const QString& appDataDir);

// A program in a "bin" folder whose "../share/applications" holds the program's desktop entry
// is installed (a package, or cmake --install): its data belongs to the user even where its
// folder can be written, as by root.
bool IsInstalledProgramFolder(const QString& programDir);

// Whether files can be created in the data folder; false also when it does not exist.
bool DataDirectoryWritable();

// Tests point the data folder elsewhere, and may have it count as not writable (root may
// write everywhere); an empty path restores the rule above.
void SetDataDirectoryForTesting(const QString& path, bool writable = true);

// Development mode: the environment variable KEGLORIA_DEV is "1".
bool IsDevEnvironmentRunning();

// Waits while the event loop keeps running (painting, input, timers).
void WaitMilliseconds(int milliseconds);
