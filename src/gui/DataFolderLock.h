#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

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

// What trying a folder's lock found, not yet kept by the program.
struct DataFolderClaim {
    DataFolderClaim();
    DataFolderClaim(DataFolderClaim&&) noexcept;
    DataFolderClaim& operator=(DataFolderClaim&&) noexcept;
    ~DataFolderClaim();

    QString Folder;
    // Held when the lock was taken.
    std::unique_ptr<QLockFile> Lock;
    // Who has the folder open, when another copy does.
    QString Refusal;
};

// Tries the folder's lock and, when it is taken, notes the user beside it. Keeps nothing
// itself, so it may run on a thread of its own while the disk takes its time over the lock.
DataFolderClaim ClaimDataFolder(const QString& folder);

// Keeps what a claim found, giving up an earlier folder's lock: from then on as if
// LockDataFolder had run. Returns the refusal. On the main thread.
QString KeepDataFolderClaim(DataFolderClaim claim);

// While a claim is still being made on another thread: `settle` decides it at once (and keeps
// it). Every question whether the folder may be written settles it first. Empty: none pending.
void SetDataFolderClaimPending(std::function<void()> settle);
// Decides a pending claim now, waiting for it if need be.
void SettleDataFolderLock();

// Empty while this copy may write into its data folder; otherwise the text above. Settles a
// pending claim first.
QString DataFolderWriteRefusal();

// Gives the lock up (also at the program's end).
void UnlockDataFolder();
