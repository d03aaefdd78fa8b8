#pragma once

#include <QString>

// Folder of the game-day files, with a trailing separator: the folder chosen in the
// settings as the program started, if any; otherwise a "DATEN" folder beside the program
// whenever there is one (also when it cannot be written: its game days still load); without
// one, "DATEN" beside the program when the program's folder can be written, else "DATEN" in
// the user's application data (an installed copy).
QString DataDirectory();

// The folder the rule above gives when none is chosen.
QString DefaultDataDirectory();

// The folder chosen in the settings (organisation and application "kegloria", key
// "Datenverzeichnis"), read now, with a trailing separator; empty when none is chosen. A
// running program keeps the folder it started with.
QString ChosenDataDirectory();

// The folder the next start will use when the setting was changed since this one; empty
// while it has not been.
QString DataDirectoryAtNextStart();

// Keeps an absolute folder as the chosen one from the next start on; an empty path goes back
// to the default. False and the German reason when the settings cannot be written.
bool SetChosenDataDirectory(const QString& folder, QString* error);

// Makes the default folder with its missing parents; a chosen folder is never made (a share
// that is not mounted must not turn into an empty local folder). True when the folder is there.
bool MakeDataDirectory();

// Which folder the rule above picks, given what the file system says.
QString ChooseDataDirectory(const QString& programDir, bool dataBesideProgramExists, bool programDirWritable,
                            const QString& appDataDir);

// A program in a "bin" folder whose "../share/applications" holds the program's desktop entry
// is installed (a package, or cmake --install): its data belongs to the user even where its
// folder can be written, as by root.
bool IsInstalledProgramFolder(const QString& programDir);

// When the program's own folder cannot take the game days (it has no "DATEN" and cannot be
// written) and they go to the user's application data instead: the message that says where
// they are, once per folder and user (a setting remembers it); empty otherwise. An installed
// copy is documented to keep them there and says nothing.
QString DataFolderAwayNotice();

// Whether files can be created in the data folder; false also when it does not exist.
bool DataDirectoryWritable();

// Tests point the data folder elsewhere, and may have it count as not writable (root may
// write everywhere); an empty path restores the rule above.
void SetDataDirectoryForTesting(const QString& path, bool writable = true);

// The folder of the running program before any application object exists (Qt's own answer
// needs one).
QString ProgramFolderWithoutApplication();

// Development mode: the environment variable KEGLORIA_DEV is "1".
bool IsDevEnvironmentRunning();

// Waits while the event loop keeps running (painting, input, timers).
void WaitMilliseconds(int milliseconds);
