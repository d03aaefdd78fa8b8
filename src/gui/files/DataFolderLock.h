#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class DataFolder;
class QLockFile;

// Only one copy of the program writes into a data folder at a time, on whichever computer it
// runs: the first takes a lock file in the folder ("Kegloria.lock", with the computer's name,
// and the user in "Kegloria.lock.info" beside it). Every later copy only reads, and so does a
// copy that cannot make the lock at all: without it another computer could write at the same
// time. A lock that names no living owner (empty or unreadable, of a crashed copy of this
// computer, or from before this computer's last start) is taken over with a note. One of
// another computer is only taken over when the user says so ("Trotzdem öffnen"), as nobody
// here can tell whether that copy still runs.

inline const QString DataFolderLockName = QStringLiteral("Kegloria.lock");
inline const QString DataFolderLockInfoName = QStringLiteral("Kegloria.lock.info");

// Takes the folder's lock for this run of the program, giving up an earlier folder's. Returns
// an empty text when this copy may write into the folder, otherwise why not: "Der Datenordner
// „…“ ist geöffnet von <Benutzer> auf <Rechner> …", or why no lock can be made. A folder that
// does not exist is left to the checks of the folder itself.
QString LockDataFolder(const QString& folder);

// Why a copy only reads its folder.
enum class DataFolderHolder {
    None,          // the folder is this copy's to write
    ThisComputer,  // another copy runs on this computer
    OtherComputer, // a copy of another computer has it, running or not
    NoLock,        // no lock can be made in the folder (full, no permission, I/O error)
};

// What trying a folder's lock found, not yet kept by the program.
struct DataFolderClaim {
    DataFolderClaim();
    DataFolderClaim(DataFolderClaim&&) noexcept;
    DataFolderClaim& operator=(DataFolderClaim&&) noexcept;
    ~DataFolderClaim();

    QString Folder;
    // Held when the lock was taken.
    std::unique_ptr<QLockFile> Lock;
    // Why only reading is possible; empty when the lock was taken.
    QString Refusal;
    DataFolderHolder Holder = DataFolderHolder::None;
    // Who has the folder and since when, for the line over the window's grid.
    QString HolderUser;
    QString HolderHost;
    QDateTime HolderSince;
    // The reason no lock can be made (NoLock).
    QString Reason;
    // Said once when a lock without a living owner was taken over.
    QString Note;
};

// Tries the folder's lock and, when it is taken, notes the user beside it. Keeps nothing
// itself, so it may run on a thread of its own while the disk takes its time over the lock.
// `evenFromAnotherComputer` removes the lock of another computer first ("Trotzdem öffnen").
DataFolderClaim ClaimDataFolder(const QString& folder, bool evenFromAnotherComputer = false);

// Keeps what a claim found, giving up an earlier folder's lock: from then on as if
// LockDataFolder had run. Returns the refusal. On the main thread.
QString KeepDataFolderClaim(DataFolderClaim claim);

// While the start-up's claim is still being made on another thread (see DataFolder.h): every
// question whether the folder may be written decides it first. Null: none pending.
void SetPendingDataFolder(DataFolder* folder);
// Decides a pending claim now, waiting for it if need be.
void SettleDataFolderLock();

// Empty while this copy may write into its data folder; otherwise the text above. Settles a
// pending claim first.
QString DataFolderWriteRefusal();

// Who holds the kept folder when this copy only reads it.
DataFolderHolder DataFolderHeldBy();

// The computer named by the lock that keeps this copy from writing; empty when there is none.
QString DataFolderHolderComputer();

// "Nur lesen: geöffnet von … auf … seit …" while this copy only reads its folder, else empty.
QString DataFolderReadOnlyLine();

// The note of the last take-over, once; empty when there is none.
QString TakeDataFolderNote();

// Looks again, on every save and now and then: a copy that only reads takes the lock when it
// has become free (or lost its owner); a copy that holds it makes sure the lock is still its
// own, as another computer may have taken it over. Returns the refusal as it is now.
QString RecheckDataFolderLock();

// "Trotzdem öffnen": takes the kept folder's lock from another computer. Returns the refusal
// that remains (empty when the lock is now this copy's).
QString ForceDataFolderLock();

// Gives the lock up (also at the program's end).
void UnlockDataFolder();
