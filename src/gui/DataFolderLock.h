#pragma once

#include <QString>

// Only one copy of the program writes into a data folder at a time, on whichever computer it
// runs: the first takes a lock file in the folder ("Kegloria.lock", with the computer's name,
// and the user in "Kegloria.lock.info" beside it). Every later copy only reads. A lock left
// behind by a crashed copy on this computer is taken over; one of another computer never is,
// as nobody here can tell whether that copy still runs.

inline const QString DataFolderLockName = QStringLiteral("Kegloria.lock");
inline const QString DataFolderLockInfoName = QStringLiteral("Kegloria.lock.info");

// Takes the folder's lock for this run of the program, giving up an earlier folder's. Returns
// an empty text when this copy may write into the folder, otherwise who has it open: "Der
// Datenordner „…“ ist geöffnet von <Benutzer> auf <Rechner> …". A folder in which no lock can
// be made (read-only, missing) is left to the checks of the folder itself.
QString LockDataFolder(const QString& folder);

// Empty while this copy may write into its data folder; otherwise the text above.
QString DataFolderWriteRefusal();

// Gives the lock up (also at the program's end).
void UnlockDataFolder();
