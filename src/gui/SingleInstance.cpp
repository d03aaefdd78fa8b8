#include "SingleInstance.h"

#include "MessageBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace
{

std::unique_ptr<QLockFile>& instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

} // namespace

QString InstanceLockPath(const QString& programTitle)
{
    // Asking Qt for the runtime folder while XDG_RUNTIME_DIR is unset prints a warning;
    // a second start must stay silent, so that case goes straight to the temp folder.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!dir.isEmpty())
            return dir + QLatin1Char('/') + programTitle + QStringLiteral(".lock");
    }
    // The temp folder may be shared by several users: one lock per home folder.
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir::tempPath() + QLatin1Char('/') + programTitle + QLatin1Char('-') + QString::fromLatin1(user) +
           QStringLiteral(".lock");
}

bool IsFirstInstance(const QString& programTitle)
{
    auto lock = std::make_unique<QLockFile>(InstanceLockPath(programTitle));
    // A running instance may be hours old: only a dead owner makes the lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        instanceLock() = std::move(lock);
        return true;
    }
    // Only a lock held by a live process means another instance; a folder that cannot
    // be written must not keep the program from starting.
    if (lock->error() != QLockFile::LockFailedError)
        return true;
    ShowMessageWithBeep(0, QStringLiteral("Das Programm ") + programTitle +
                               QStringLiteral(" ist bereits gestartet !"));
    return false;
}

void ReleaseInstanceLock()
{
    instanceLock().reset();
}
