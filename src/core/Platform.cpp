/*
 * Decides which folder holds the game-day files and answers questions about it. DataDirectory asks
 * three sources in turn: the override set by tests, the chosen folder as chosenAtStart first read
 * it, and the default that ChooseDataDirectory works out. The making, writable and notice
 * functions build on that answer, so they agree on one folder. SetChosenDataDirectory changes only
 * the stored setting. As chosenAtStart keeps its first reading for good, DataDirectory has to run
 * before the setting is changed.
 */
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace
{

struct DataDirectoryOverride {
    QString path;
    bool writable = true;
};

DataDirectoryOverride& dataDirectoryOverride()
{
    static DataDirectoryOverride override;
    return override;
}

// "/srv/a" becomes "/srv/a/", while "/srv/a/" stays as it is. An empty path would become "/", the
// root, so DataDirectory and ChosenDataDirectory test for empty before they call this.
QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

const QString DataDirectoryKey = QStringLiteral("Datenverzeichnis");
const QString AwayNoticeKey = QStringLiteral("DatenverzeichnisMitgeteilt");

QSettings settings()
{
    // QSettings cannot be copied; this works because the returned temporary is built directly in
    // the caller's variable.
    return QSettings(QStringLiteral("kegloria"), QStringLiteral("kegloria"));
}

// Read once: saving, loading and the lock stay with the folder the program started with.
const QString& chosenAtStart()
{
    static const QString chosen = ChosenDataDirectory();
    return chosen;
}

} // namespace

QString ChooseDataDirectory(const QString& programDir, bool dataBesideProgramExists, bool programDirWritable,
                            const QString& appDataDir)
{
    // The club's game days are where they have always been, even when that folder has become
    // read-only: they must not silently disappear from the program.
    if (dataBesideProgramExists || programDirWritable)
        return withSeparator(programDir) + QStringLiteral("DATEN/");
    return withSeparator(appDataDir) + QStringLiteral("DATEN/");
}

bool IsInstalledProgramFolder(const QString& programDir)
{
    // "/usr/bin" counts as installed when "/usr/share/applications/kegloria.desktop" is a file.
    // The folder name alone is not enough.
    const QDir bin(programDir);
    return bin.dirName() == QLatin1String("bin") &&
           QFileInfo(bin.filePath(QStringLiteral("../share/applications/kegloria.desktop"))).isFile();
}

QString DataDirectory()
{
    if (!dataDirectoryOverride().path.isEmpty())
        return withSeparator(dataDirectoryOverride().path);
    return chosenAtStart().isEmpty() ? DefaultDataDirectory() : chosenAtStart();
}

QString ChosenDataDirectory()
{
    const QString folder = settings().value(DataDirectoryKey).toString();
    // A relative path would depend on the working directory, so it counts as no choice at all.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    return withSeparator(QDir::cleanPath(QDir::fromNativeSeparators(folder)));
}

QString DataDirectoryAtNextStart()
{
    const QString chosen = ChosenDataDirectory();
    // Both sides went through the same cleaning in ChosenDataDirectory, so a plain text comparison
    // is enough. Changing the setting and then back again gives empty.
    if (chosen == chosenAtStart())
        return {};
    return chosen.isEmpty() ? DefaultDataDirectory() : chosen;
}

bool SetChosenDataDirectory(const QString& folder, QString* error)
{
    QSettings s = settings();
    if (folder.isEmpty())
        s.remove(DataDirectoryKey);
    else
        s.setValue(DataDirectoryKey, QDir::cleanPath(QDir::fromNativeSeparators(folder)));
    // Writes now instead of at some later time; a failed write could not show in status() without
    // it.
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: \"%1\".")
                     .arg(QDir::toNativeSeparators(s.fileName()));
    return false;
}

bool MakeDataDirectory()
{
    const QString folder = DataDirectory();
    if (QFileInfo(folder).isDir())
        return true;
    // Only the default folder and a test's folder get past this line to mkpath.
    if (dataDirectoryOverride().path.isEmpty() && !chosenAtStart().isEmpty())
        return false;
    return QDir().mkpath(folder);
}

QString DefaultDataDirectory()
{
    // Needs a living application object.
    const QString programDir = QCoreApplication::applicationDirPath();
    return ChooseDataDirectory(programDir, QFileInfo(programDir + QStringLiteral("/DATEN")).isDir(),
                               !IsInstalledProgramFolder(programDir) && QFileInfo(programDir).isWritable(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString DataFolderAwayNotice()
{
    if (!dataDirectoryOverride().path.isEmpty() || !chosenAtStart().isEmpty())
        return {};
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString folder = DataDirectory();
    if (IsInstalledProgramFolder(programDir) || folder.startsWith(withSeparator(programDir)))
        return {};
    QSettings s = settings();
    // The folder itself is remembered, not a mere flag, so a move to another folder is announced
    // again. The setting is written before the text is returned: a caller that drops the text will
    // not get it a second time.
    if (s.value(AwayNoticeKey).toString() == folder)
        return {};
    s.setValue(AwayNoticeKey, folder);
    s.sync();
    return QStringLiteral("Der Ordner des Programms\r%1\rkann nicht beschrieben werden. Die Spieltage werden "
                          "deshalb im Ordner\r%2\rgespeichert und von dort geladen. Unter \"Info\" → "
                          "\"Datenordner\" lässt sich ein anderer Ordner wählen.")
        .arg(QDir::toNativeSeparators(programDir), QDir::toNativeSeparators(folder));
}

bool DataDirectoryWritable()
{
    if (!dataDirectoryOverride().path.isEmpty() && !dataDirectoryOverride().writable)
        return false;
    const QFileInfo folder(DataDirectory());
    return folder.isDir() && folder.isWritable();
}

void SetDataDirectoryForTesting(const QString& path, bool writable)
{
    dataDirectoryOverride() = {path, writable};
}

// "/opt/k/prog" gives "/opt/k". Empty when the link cannot be resolved.
QString ProgramFolderWithoutApplication()
{
    // Linux names the running program's file here, links resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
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
    // Handlers run during the wait and may call back into the caller's objects, whose state must
    // be consistent by then.
    loop.exec();
}
