#include "app/SingleInstance.h"

#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QWidget>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

std::unique_ptr<QLockFile>& instanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString& lockRoot()
{
    static QString root;
    return root;
}

// Whether the lock file names a process of this machine that still runs.
bool heldByRunningProcess(const QString& path)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(path).getLockInfo(&pid, &host, &application) || pid <= 0 ||
        pid == QCoreApplication::applicationPid() || host != QSysInfo::machineHostName())
        return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

// Takes the lock; true when another instance holds it.
bool lockHeldByAnother(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A running instance may be hours old: only a dead owner makes the lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        instanceLock() = std::move(lock);
        return false;
    }
    // Only a lock held by a live process means another instance; a folder that cannot
    // be written must not keep the program from starting.
    return lock->error() == QLockFile::LockFailedError;
}

// Beside the lock, in the same private folder: the running program's channel.
QString channelPath(const QString& lockPath)
{
    QString path = lockPath;
    path.chop(int(qstrlen(".lock")));
    return path + QStringLiteral(".channel");
}

QString& programTitleOfLock()
{
    static QString title;
    return title;
}

// The request reaches a program that may be busy with a dialog: it comes later or not at all,
// and the message of this start is shown either way.
void askRunningInstanceToShowItself(const QString& lockPath)
{
    QLocalSocket socket;
    socket.connectToServer(channelPath(lockPath));
    if (!socket.waitForConnected(1000))
        return;
    socket.write("vorn\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

} // namespace

QString InstanceLockPath(const QString& programTitle)
{
#ifdef Q_OS_UNIX
    const uid_t user = ::getuid();
    const QString runtimeDir = lockRoot() + QStringLiteral("/run/user/%1").arg(user);
    struct stat st {
    };
    if (::stat(QFile::encodeName(runtimeDir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == user)
        return runtimeDir + QLatin1Char('/') + programTitle + QStringLiteral(".lock");
    return lockRoot() + QStringLiteral("/tmp/%1-%2.lock").arg(programTitle).arg(user);
#else
    return QDir::tempPath() + QLatin1Char('/') + programTitle + QStringLiteral(".lock");
#endif
}

void SetInstanceLockRootForTesting(const QString& root)
{
    lockRoot() = root;
}

bool IsFirstInstance(const QString& programTitle)
{
    const QString path = InstanceLockPath(programTitle);
    const bool running = IsDevEnvironmentRunning() ? heldByRunningProcess(path) : lockHeldByAnother(path);
    if (!running) {
        programTitleOfLock() = programTitle;
        return true;
    }
    askRunningInstanceToShowItself(path);
    ShowMessageWithBeep(MessageKind::Information, QStringLiteral("Das Programm ") + programTitle +
                                                      QStringLiteral(" ist bereits gestartet !"));
    return false;
}

void ListenForLaterStarts(std::function<void()> bringToFront)
{
    if (!instanceLock())
        return;
    const QString path = channelPath(InstanceLockPath(programTitleOfLock()));
    // A channel left by a crashed instance is in the way; the lock says it is not in use.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, bringToFront] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            bringToFront();
        }
    });
}

void BringWindowToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
