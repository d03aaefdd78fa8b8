#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace
{

QString& dataDirectoryOverride()
{
    static QString path;
    return path;
}

QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString DataDirectory()
{
    if (!dataDirectoryOverride().isEmpty())
        return withSeparator(dataDirectoryOverride());
    const QString programDir = QCoreApplication::applicationDirPath();
    const QFileInfo programDirInfo(programDir);
    const QFileInfo besideProgram(programDir + QStringLiteral("/DATEN"));
    if (besideProgram.isDir() ? besideProgram.isWritable() : programDirInfo.isWritable())
        return besideProgram.absoluteFilePath() + QLatin1Char('/');
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/DATEN"));
}

void SetDataDirectoryForTesting(const QString& path)
{
    dataDirectoryOverride() = path;
}

bool IsDevEnvironmentRunning()
{
    return qEnvironmentVariable("KEGLORIA_DEV") == QLatin1String("1");
}

void WaitMilliseconds(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // A timer rather than a polling loop: the wait costs no CPU.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
