#include "files/DataFolderLock.h"

#include "CheckedFile.h"
#include "files/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QPointer>
#include <QSysInfo>

#include <cerrno>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{

struct HeldLock {
    QString folder;
    std::unique_ptr<QLockFile> lock;
    // The lock file's bytes as this copy wrote them: it is still this copy's while they stay.
    QByteArray written;
    DataFolderClaim claim;
};

HeldLock& held()
{
    static HeldLock state;
    return state;
}

QPointer<DataFolder>& pendingFolder()
{
    static QPointer<DataFolder> folder;
    return folder;
}

QString& pendingNote()
{
    static QString note;
    return note;
}

QString userName()
{
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name;
    }
#ifdef Q_OS_UNIX
    // The reentrant call: the lock may be taken on a thread of its own.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return {};
}

// "host\npid\nuser\n": the user of the lock with that host and process.
QByteArray lockInfo(const QString& host, qint64 pid, const QString& user)
{
    return (host + QLatin1Char('\n') + QString::number(pid) + QLatin1Char('\n') + user + QLatin1Char('\n'))
        .toUtf8();
}

// The user named beside the lock, when that note belongs to this very lock.
QString lockUser(const QString& folder, const QString& host, qint64 pid)
{
    const FileReadResult read = ReadRegularFile(QDir(folder).filePath(DataFolderLockInfoName), 4096);
    if (read.Outcome != FileReadResult::Read)
        return {};
    const QStringList lines = QString::fromUtf8(read.Bytes).split(QLatin1Char('\n'));
    if (lines.size() < 3 || lines.at(0) != host || lines.at(1) != QString::number(pid))
        return {};
    return lines.at(2).trimmed();
}

// Whether a process of this computer still runs under that number as the program that made
// the lock; a number taken over since by another program does not count.
bool processRunning(qint64 pid, const QByteArray& program)
{
#ifdef Q_OS_UNIX
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return false;
    // The kernel keeps the first 15 characters of the program's name.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!program.isEmpty() && comm.open(QIODevice::ReadOnly)) {
        const QByteArray running = comm.readAll().trimmed();
        // A program replaced by an update while it runs is named "… (deleted)" by the kernel.
        QByteArray named = program;
        if (named.endsWith(" (deleted)"))
            named.chop(10);
        if (!running.isEmpty() && running != named.left(15))
            return false;
    }
    return true;
#else
    Q_UNUSED(program);
    return pid > 0;
#endif
}

// What the lock file in a folder says about its owner.
struct LockOwner {
    enum Verdict {
        Absent,
        NoLivingOwner, // empty, unreadable, or of a copy of this computer that is gone
        LivingHere,
        OtherComputer,
    };
    Verdict verdict = Absent;
    // The file named an owner at all (not empty, not unreadable).
    bool named = false;
    qint64 pid = 0;
    QString host;
    QString user;
    QDateTime since;
    // As read: the lock is only removed while it is still the one judged.
    QByteArray bytes;
    FileReadResult::Status readStatus = FileReadResult::OpenFailed;
};

LockOwner readOwner(const QString& folder)
{
    LockOwner owner;
    const QString path = QDir(folder).filePath(DataFolderLockName);
    const FileReadResult read = ReadRegularFile(path, 4096);
    owner.readStatus = read.Outcome;
    owner.bytes = read.Bytes;
    if (read.Outcome == FileReadResult::OpenFailed && read.ErrorCode == ENOENT)
        return owner;
    owner.verdict = LockOwner::NoLivingOwner;
    owner.since = QFileInfo(path).lastModified();
    if (read.Outcome != FileReadResult::Read)
        return owner;
    // QLockFile's lines: process, program, computer, machine id, boot id.
    const QList<QByteArray> lines = read.Bytes.split('\n');
    bool isNumber = false;
    owner.pid = lines.value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || owner.pid <= 0 || lines.size() < 3)
        return owner;
    owner.named = true;
    owner.host = QString::fromUtf8(lines.at(2)).trimmed();
    owner.user = lockUser(folder, owner.host, owner.pid);
    const QByteArray machineId = lines.value(3).trimmed();
    const QByteArray bootId = lines.value(4).trimmed();
    const QByteArray ownMachineId = QSysInfo::machineUniqueId();
    const QByteArray ownBootId = QSysInfo::bootUniqueId();
    // Computers cloned from one another share the machine id, never the name; two computers of
    // the same name are still two.
    const bool thisComputer = owner.host == QSysInfo::machineHostName() &&
                              (machineId.isEmpty() || ownMachineId.isEmpty() || machineId == ownMachineId);
    if (!thisComputer)
        owner.verdict = LockOwner::OtherComputer;
    else if (!bootId.isEmpty() && !ownBootId.isEmpty() && bootId != ownBootId)
        owner.verdict = LockOwner::NoLivingOwner;
    else if (processRunning(owner.pid, lines.value(1).trimmed()))
        owner.verdict = LockOwner::LivingHere;
    return owner;
}

// Removes the lock judged from `owner`, unless it has changed since or, with `onlyUnheld`, a
// living process still holds it: on a local disk the system's own lock on the file says so,
// whatever the file's text.
bool removeLock(const QString& folder, const LockOwner& owner, bool onlyUnheld)
{
    const QString path = QDir(folder).filePath(DataFolderLockName);
    // The same guard QLockFile takes before it removes a stale lock: two copies never remove
    // one after the other, the second taking away the first one's new lock.
    QLockFile guard(path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0))
        return false;
    const FileReadResult again = ReadRegularFile(path, 4096);
    if (again.Outcome != owner.readStatus || again.Bytes != owner.bytes)
        return false;
#ifdef Q_OS_UNIX
    if (onlyUnheld) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            const bool heldByOther = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            if (heldByOther)
                return false;
        }
    }
#else
    Q_UNUSED(onlyUnheld);
#endif
    return QFile::remove(path);
}

QString shownFolder(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QString sinceText(const QDateTime& since)
{
    return since.isValid() ? since.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("unbekannt");
}

QString shownUser(const QString& user)
{
    return user.isEmpty() ? QStringLiteral("einem anderen Benutzer") : user;
}

QString shownHost(const QString& host)
{
    return host.isEmpty() ? QStringLiteral("einem anderen Rechner") : host;
}

void refuseAsHeld(DataFolderClaim& claim, const LockOwner& owner)
{
    const bool other = owner.verdict == LockOwner::OtherComputer;
    claim.Holder = other ? DataFolderHolder::OtherComputer : DataFolderHolder::ThisComputer;
    claim.HolderUser = owner.user;
    claim.HolderHost = owner.host;
    claim.HolderSince = owner.since;
    claim.Refusal =
        QStringLiteral("Der Datenordner \"%1\" ist geöffnet von %2 auf %3 (seit %4).\r\r"
                       "Hier können Spieltage, Zahlungen und das Kassenbuch nur gelesen werden, bis Kegloria "
                       "dort beendet ist; Kegloria bemerkt das selbst und speichert dann wieder wie gewohnt.")
            .arg(shownFolder(claim.Folder), shownUser(owner.user), shownHost(owner.host),
                 sinceText(owner.since));
    if (other)
        claim.Refusal +=
            QStringLiteral("\r\rLäuft Kegloria auf %1 sicher nicht mehr (etwa nach einem Absturz "
                           "oder Stromausfall), kann der Ordner im Hauptfenster mit \"Trotzdem "
                           "öffnen …\" übernommen werden.")
                .arg(shownHost(owner.host));
}

// The system's reason why no lock can be made in the folder, found by writing a file of the
// same size beside it; QLockFile does not tell it.
QString lockCreationReason(const QString& folder)
{
    const QString probe = QDir(folder).filePath(
        QStringLiteral("Kegloria.lock.probe-%1").arg(QCoreApplication::applicationPid()));
    const FileWriteResult written = WriteFileReplacing(
        probe, lockInfo(QSysInfo::machineHostName(), QCoreApplication::applicationPid(), userName()));
    if (written.Written) {
        QFile::remove(probe);
        return QStringLiteral("die Datei \"%1\" lässt sich nicht ersetzen").arg(DataFolderLockName);
    }
    const QString reason = SystemErrorText(written.ErrorCode);
    return reason.isEmpty() ? QStringLiteral("Fehler %1 des Systems").arg(written.ErrorCode) : reason;
}

void refuseForNoLock(DataFolderClaim& claim)
{
    claim.Holder = DataFolderHolder::NoLock;
    claim.Reason = lockCreationReason(claim.Folder);
    claim.Refusal =
        QStringLiteral("Im Datenordner \"%1\" kann die Sperrdatei \"%2\" nicht angelegt werden: %3.\r\r"
                       "Ohne sie könnte ein anderer Rechner zur selben Zeit in den Ordner schreiben. Deshalb "
                       "können hier Spieltage, Zahlungen und das Kassenbuch nur gelesen werden, bis die "
                       "Sperrdatei angelegt werden kann; Kegloria versucht es alle paar Sekunden von selbst.")
            .arg(shownFolder(claim.Folder), DataFolderLockName, claim.Reason);
}

QString noteOf(const QString& folder, const LockOwner& owner)
{
    if (!owner.named)
        return QStringLiteral("Die Sperrdatei \"%1\" im Datenordner \"%2\" war leer oder unlesbar, etwa weil "
                              "Kegloria beim Öffnen abgestürzt ist. Sie nannte keinen laufenden Besitzer und "
                              "wurde übernommen: hier wird wie gewohnt gespeichert.")
            .arg(DataFolderLockName, shownFolder(folder));
    return QStringLiteral(
               "Der Datenordner \"%1\" war noch gesperrt von %2 auf diesem Rechner (seit %3), doch "
               "dieses Kegloria läuft nicht mehr, etwa nach einem Absturz. Die Sperre wurde "
               "übernommen: hier wird wie gewohnt gespeichert.")
        .arg(shownFolder(folder), shownUser(owner.user), sinceText(owner.since));
}

// A lock given up that may no longer be this copy's file: QLockFile would remove the file by
// its name, another copy's lock by then. Kept unreleased till the end.
void abandon(std::unique_ptr<QLockFile> lock)
{
    static auto* abandoned = new QList<QLockFile*>;
    abandoned->append(lock.release());
}

} // namespace

DataFolderClaim::DataFolderClaim() = default;
DataFolderClaim::DataFolderClaim(DataFolderClaim&&) noexcept = default;
DataFolderClaim& DataFolderClaim::operator=(DataFolderClaim&&) noexcept = default;
DataFolderClaim::~DataFolderClaim() = default;

DataFolderClaim ClaimDataFolder(const QString& folder, bool evenFromAnotherComputer)
{
    DataFolderClaim claim;
    claim.Folder = QDir::cleanPath(folder);
    const QString path = QDir(claim.Folder).filePath(DataFolderLockName);
    // Another copy may be at the same lock at the same moment: whatever it made is looked at again.
    for (int round = 0; round < 3; ++round) {
        const LockOwner owner = readOwner(claim.Folder);
        switch (owner.verdict) {
        case LockOwner::Absent:
            break;
        case LockOwner::LivingHere:
            refuseAsHeld(claim, owner);
            return claim;
        case LockOwner::OtherComputer:
            if (!evenFromAnotherComputer) {
                refuseAsHeld(claim, owner);
                return claim;
            }
            if (!removeLock(claim.Folder, owner, false))
                continue;
            break;
        case LockOwner::NoLivingOwner:
            if (!removeLock(claim.Folder, owner, true))
                continue;
            claim.Note = noteOf(claim.Folder, owner);
            break;
        }
        // Only tried where no lock is: QLockFile would itself remove a lock that it judges stale,
        // that of another computer with the same machine id too.
        auto lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            // Who has the folder, for the copies that come later; the lock holds without it.
            WriteFileReplacing(
                QDir(claim.Folder).filePath(DataFolderLockInfoName),
                lockInfo(QSysInfo::machineHostName(), QCoreApplication::applicationPid(), userName()));
            claim.Lock = std::move(lock);
            return claim;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            claim.Note.clear();
            refuseForNoLock(claim);
            return claim;
        }
    }
    // Others were quicker each time, or a lock without owner cannot be removed.
    claim.Note.clear();
    const LockOwner owner = readOwner(claim.Folder);
    if (owner.verdict == LockOwner::LivingHere || owner.verdict == LockOwner::OtherComputer)
        refuseAsHeld(claim, owner);
    else
        refuseForNoLock(claim);
    return claim;
}

QString KeepDataFolderClaim(DataFolderClaim claim)
{
    UnlockDataFolder();
    HeldLock& state = held();
    state.folder = claim.Folder;
    if (claim.Lock) {
        static const bool releasedAtTheEnd = [] {
            qAddPostRoutine(UnlockDataFolder);
            return true;
        }();
        Q_UNUSED(releasedAtTheEnd);
        state.lock = std::move(claim.Lock);
        state.written = ReadRegularFile(state.lock->fileName(), 4096).Bytes;
    }
    if (!claim.Note.isEmpty())
        pendingNote() = claim.Note;
    state.claim = std::move(claim);
    return state.claim.Refusal;
}

QString LockDataFolder(const QString& folder)
{
    const HeldLock& state = held();
    if (state.folder == QDir::cleanPath(folder) && (state.lock || !state.claim.Refusal.isEmpty()))
        return state.claim.Refusal;
    // Given up before the new one is tried: the same folder under another name is not refused
    // as held by this very copy.
    UnlockDataFolder();
    return KeepDataFolderClaim(ClaimDataFolder(folder));
}

void SetPendingDataFolder(DataFolder* folder)
{
    pendingFolder() = folder;
}

void SettleDataFolderLock()
{
    if (DataFolder* folder = std::exchange(pendingFolder(), nullptr))
        folder->Decide();
}

QString DataFolderWriteRefusal()
{
    SettleDataFolderLock();
    return held().claim.Refusal;
}

DataFolderHolder DataFolderHeldBy()
{
    SettleDataFolderLock();
    return held().claim.Holder;
}

QString DataFolderHolderComputer()
{
    SettleDataFolderLock();
    return held().claim.HolderHost;
}

QString DataFolderReadOnlyLine()
{
    SettleDataFolderLock();
    const DataFolderClaim& claim = held().claim;
    switch (claim.Holder) {
    case DataFolderHolder::None:
        return {};
    case DataFolderHolder::NoLock:
        return QStringLiteral("Nur lesen: Die Sperrdatei kann nicht angelegt werden (%1).").arg(claim.Reason);
    case DataFolderHolder::ThisComputer:
    case DataFolderHolder::OtherComputer:
        break;
    }
    return QStringLiteral("Nur lesen: geöffnet von %1 auf %2 seit %3")
        .arg(shownUser(claim.HolderUser), shownHost(claim.HolderHost), sinceText(claim.HolderSince));
}

QString TakeDataFolderNote()
{
    return std::exchange(pendingNote(), QString());
}

QString RecheckDataFolderLock()
{
    SettleDataFolderLock();
    HeldLock& state = held();
    if (state.folder.isEmpty())
        return {};
    if (state.lock) {
        const FileReadResult now = ReadRegularFile(state.lock->fileName(), 4096);
        const bool gone = now.Outcome == FileReadResult::OpenFailed && now.ErrorCode == ENOENT;
        const bool replaced = now.Outcome == FileReadResult::Read && now.Bytes != state.written;
        // A share that cannot be read for a moment takes nothing away.
        if (!gone && !replaced)
            return {};
        // Taken over elsewhere: from now on this copy only reads, and never removes the new lock.
        const QString folder = state.folder;
        abandon(std::move(state.lock));
        state.written.clear();
        return KeepDataFolderClaim(ClaimDataFolder(folder));
    }
    if (state.claim.Refusal.isEmpty())
        return {};
    return KeepDataFolderClaim(ClaimDataFolder(state.folder));
}

QString ForceDataFolderLock()
{
    SettleDataFolderLock();
    const HeldLock& state = held();
    if (state.folder.isEmpty() || state.lock)
        return state.claim.Refusal;
    return KeepDataFolderClaim(ClaimDataFolder(state.folder, true));
}

void UnlockDataFolder()
{
    HeldLock& state = held();
    if (state.lock) {
        const QString info = QDir(state.folder).filePath(DataFolderLockInfoName);
        const FileReadResult read = ReadRegularFile(info, 4096);
        if (read.Outcome == FileReadResult::Read &&
            read.Bytes ==
                lockInfo(QSysInfo::machineHostName(), QCoreApplication::applicationPid(), userName()))
            QFile::remove(info);
        const FileReadResult lock = ReadRegularFile(state.lock->fileName(), 4096);
        if (lock.Outcome == FileReadResult::Read && lock.Bytes == state.written)
            state.lock->unlock();
        else
            abandon(std::move(state.lock));
    }
    state.lock.reset();
    state.written.clear();
    state.claim = DataFolderClaim();
    state.folder.clear();
}
