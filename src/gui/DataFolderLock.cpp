#include "DataFolderLock.h"

#include "CheckedFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace
{

struct HeldLock {
    QString folder;
    std::unique_ptr<QLockFile> lock;
    QString refusal;
};

HeldLock& held()
{
    static HeldLock state;
    return state;
}

std::function<void()>& pendingClaim()
{
    static std::function<void()> settle;
    return settle;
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

QString refusalText(const QString& folder, const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    lock.getLockInfo(&pid, &host, &application);
    const QString user = lockUser(folder, host, pid);
    const QDateTime since = QFileInfo(lock.fileName()).lastModified();
    return QStringLiteral("Der Datenordner \"%1\" ist geöffnet von %2 auf %3 (seit %4).\r\r"
                          "Hier können Spieltage, Zahlungen und das Kassenbuch nur gelesen werden; Speichern "
                          "und Eintragen sind gesperrt, bis Kegloria dort beendet ist.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)),
             user.isEmpty() ? QStringLiteral("einem anderen Benutzer") : user,
             host.isEmpty() ? QStringLiteral("einem anderen Rechner") : host,
             since.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

} // namespace

DataFolderClaim::DataFolderClaim() = default;
DataFolderClaim::DataFolderClaim(DataFolderClaim&&) noexcept = default;
DataFolderClaim& DataFolderClaim::operator=(DataFolderClaim&&) noexcept = default;
DataFolderClaim::~DataFolderClaim() = default;

DataFolderClaim ClaimDataFolder(const QString& folder)
{
    DataFolderClaim claim;
    claim.Folder = QDir::cleanPath(folder);
    auto lock = std::make_unique<QLockFile>(QDir(claim.Folder).filePath(DataFolderLockName));
    // The folder may stay open for a whole evening: only a crashed copy of this computer
    // makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // Who has the folder, for the copies that come later; the lock holds without it.
        WriteFileReplacing(
            QDir(claim.Folder).filePath(DataFolderLockInfoName),
            lockInfo(QSysInfo::machineHostName(), QCoreApplication::applicationPid(), userName()));
        claim.Lock = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError) {
        claim.Refusal = refusalText(claim.Folder, *lock);
    }
    return claim;
}

QString KeepDataFolderClaim(DataFolderClaim claim)
{
    UnlockDataFolder();
    HeldLock& state = held();
    state.folder = claim.Folder;
    state.refusal = claim.Refusal;
    if (claim.Lock) {
        static const bool releasedAtTheEnd = [] {
            qAddPostRoutine(UnlockDataFolder);
            return true;
        }();
        Q_UNUSED(releasedAtTheEnd);
        state.lock = std::move(claim.Lock);
    }
    return state.refusal;
}

QString LockDataFolder(const QString& folder)
{
    const HeldLock& state = held();
    if (state.folder == QDir::cleanPath(folder) && (state.lock || !state.refusal.isEmpty()))
        return state.refusal;
    // Given up before the new one is tried: the same folder under another name is not refused
    // as held by this very copy.
    UnlockDataFolder();
    return KeepDataFolderClaim(ClaimDataFolder(folder));
}

void SetDataFolderClaimPending(std::function<void()> settle)
{
    pendingClaim() = std::move(settle);
}

void SettleDataFolderLock()
{
    if (const std::function<void()> settle = std::exchange(pendingClaim(), nullptr))
        settle();
}

QString DataFolderWriteRefusal()
{
    SettleDataFolderLock();
    return held().refusal;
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
        state.lock->unlock();
    }
    state = HeldLock();
}
