#include "CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string_view>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDateTime>
#include <QSaveFile>
#endif
#if !defined(Q_OS_UNIX) || !defined(DT_REG)
#include <QDirIterator>
#endif

namespace
{

struct KnownError {
    int code;
    const char* text;
};

// The reasons a cashier can meet, worded as the German C library words them. Only this table
// speaks: the texts never depend on which language packs or locale the machine has.
const KnownError KnownErrors[] = {
    {EPERM, "Die Operation ist nicht erlaubt"},
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EIO, "Eingabe-/Ausgabefehler"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Ungültige Verknüpfung über Gerätegrenzen hinweg"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EISDIR, "Ist ein Verzeichnis"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {EROFS, "Das Dateisystem ist nur lesbar"},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Verknüpfungen"},
#ifdef ETXTBSY
    {ETXTBSY, "Die Datei ist in Benutzung"},
#endif
#ifdef EDQUOT
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
#endif
};

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

FileWriteResult failed(const QString& path, int errorCode)
{
    return {false, errorCode, WriteFailureMessage(path, errorCode)};
}

FileWriteResult refused(const QString& message)
{
    return {false, 0, message};
}

QString linkRefused(const QString& path)
{
    return QStringLiteral("Die Datei %1 ist eine Verknüpfung (ein Link) und wird nicht ersetzt.")
        .arg(nativePath(path));
}

QString notRegularRefused(const QString& path)
{
    return QStringLiteral("%1 ist keine gewöhnliche Datei und wird nicht ersetzt.").arg(nativePath(path));
}

const QRegularExpression& temporaryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.kegloria-[A-Za-z0-9]{6}\\.tmp$"));
    return pattern;
}

QByteArray temporaryName(const QByteArray& target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + ".kegloria-";
    for (int i = 0; i < 6; ++i)
        name.append(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    return name + ".tmp";
}

constexpr int LeftoverAgeSeconds = 10 * 60;

#ifdef Q_OS_UNIX

// 0, or the error number of the failed write.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // The result of close() counts: some file systems report a failed write only there.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

#endif

} // namespace

QString SystemErrorText(int errorCode)
{
    for (const KnownError& e : KnownErrors)
        if (e.code == errorCode)
            return QString::fromUtf8(e.text);
    // The C library's own words depend on the language packs and the locale of the machine;
    // a number the table does not know is named by its number in the message anyway.
    return QStringLiteral("Systemfehler");
}

QString WriteFailureMessage(const QString& path, int errorCode)
{
    return QStringLiteral("I/O-Fehler %1\rDie Datei %2 konnte nicht geschrieben werden: %3.")
        .arg(errorCode)
        .arg(nativePath(path), SystemErrorText(errorCode));
}

bool IsLeftoverTemporaryName(const QString& fileName)
{
    return temporaryPattern().match(fileName).hasMatch();
}

QStringList FileNamesInFolder(const QString& folder, const std::function<bool(const QString& name)>& wanted)
{
    QStringList names;
    VisitFileNamesInFolder(folder, wanted, [&names](QString&& name) { names.append(std::move(name)); });
    return names;
}

#if defined(Q_OS_UNIX)
namespace
{
// Every entry of the folder but the hidden ones, straight from the system: Qt's iterator would
// build a file information object for each of them, three times the time on a folder of
// 100,000 files. False when the folder cannot be read.
template <typename Use> bool forEachEntry(const QString& folder, Use use)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            use(*entry, ::dirfd(dir));
    ::closedir(dir);
    return true;
}
} // namespace
#endif

void VisitFileNamesInFolder(const QString& folder, const std::function<bool(const QString& name)>& wanted,
                            const std::function<void(QString&& name)>& use)
{
#if defined(Q_OS_UNIX) && defined(DT_REG)
    forEachEntry(folder, [&](const dirent& entry, int dirFd) {
        QString name = QFile::decodeName(entry.d_name);
        if (!wanted(name))
            return;
        bool regular = entry.d_type == DT_REG;
        if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
            struct stat st {
            };
            regular = ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            use(std::move(name));
    });
#else
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        QString name = entries.fileName();
        if (wanted(name))
            use(std::move(name));
    }
#endif
}

bool VisitFolderEntries(const QString& folder,
                        const std::function<void(QByteArrayView name, quint64 serial)>& use)
{
#if defined(Q_OS_UNIX)
    return forEachEntry(
        folder, [&](const dirent& entry, int) { use(QByteArrayView(entry.d_name), quint64(entry.d_ino)); });
#else
    Q_UNUSED(folder);
    Q_UNUSED(use);
    return false;
#endif
}

OpenedFolder::OpenedFolder(const QString& path)
#if defined(Q_OS_UNIX)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
#endif
{
    Q_UNUSED(path);
}

OpenedFolder::~OpenedFolder()
{
#if defined(Q_OS_UNIX)
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

FileStamp OpenedFolder::stampOf(const QString& name) const
{
#if defined(Q_OS_UNIX)
    struct stat st {
    };
    if (m_fd < 0 || ::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
            quint64(st.st_ino)};
#else
    Q_UNUSED(name);
    return {};
#endif
}

void IgnoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ReserveClosedStandardStreams()
{
#ifdef Q_OS_UNIX
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened read-only, so that a write fails with EBADF as on the closed stream.
        const int placeholder = ::open("/dev/null", O_RDONLY);
        if (placeholder >= 0 && placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
#endif
}

#ifdef Q_OS_UNIX

FileWriteResult WriteFileReplacing(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return failed(path, path.isEmpty() ? ENOENT : EISDIR);
    // Every step works relative to the folder, so the file stays in the folder looked at.
    FileDescriptor folder(
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(path, errno);

    struct stat earlier {
    };
    bool hasEarlier = false;
    if (::fstatat(folder.get(), name.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(earlier.st_mode))
            return refused(linkRefused(path));
        if (S_ISDIR(earlier.st_mode))
            return failed(path, EISDIR);
        if (!S_ISREG(earlier.st_mode))
            return refused(notRegularRefused(path));
        // A file its owner made read-only is not to be replaced.
        if (::faccessat(folder.get(), name.constData(), W_OK, 0) != 0)
            return failed(path, errno);
        hasEarlier = true;
    } else if (errno != ENOENT) {
        return failed(path, errno);
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(name);
        // O_NOFOLLOW and O_EXCL: a link planted under the temporary name is never written through.
        fd = ::openat(folder.get(), temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(path, errno);
    }
    if (fd < 0)
        return failed(path, EEXIST);
    FileDescriptor file(fd);

    int error = writeAll(file.get(), bytes);
    // The new file keeps the access rights of the one it replaces.
    if (error == 0 && hasEarlier && ::fchmod(file.get(), earlier.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(file.get()) != 0)
        error = errno;
    if (file.close() != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(path, error);
    }
    // The new name must outlast a power cut too. Some file systems cannot sync a folder.
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return failed(path, errno);
    return {true, 0, QString()};
}

FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes)
{
    FileReadResult result;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(native.constData(), &st) != 0) {
        result.ErrorCode = errno;
        return result;
    }
    if (S_ISLNK(st.st_mode)) {
        result.Outcome = FileReadResult::IsLink;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.Outcome = FileReadResult::NotRegular;
        return result;
    }
    // The name may have been given to a link or a pipe since the look above: O_NOFOLLOW and
    // O_NONBLOCK keep the open from following or waiting, the second look decides.
    FileDescriptor file(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        result.ErrorCode = errno;
        result.Outcome = result.ErrorCode == ELOOP ? FileReadResult::IsLink : FileReadResult::OpenFailed;
        return result;
    }
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.Outcome = FileReadResult::NotRegular;
        return result;
    }
    result.Bytes.resize(qsizetype(maxBytes + 1));
    qint64 got = 0;
    while (got < maxBytes + 1) {
        const ssize_t n = ::read(file.get(), result.Bytes.data() + got, size_t(maxBytes + 1 - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.ErrorCode = errno;
            result.Bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    result.Bytes.resize(qsizetype(got));
    result.Outcome = FileReadResult::Read;
    return result;
}

QStringList RemoveLeftoverTemporaries(const QString& folder)
{
    QStringList removed;
    FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return removed;
    const std::time_t oldEnough = std::time(nullptr) - LeftoverAgeSeconds;
    // This runs at every start before the main window shows: the folder's entries are read
    // one by one, as a sorted list of a season's names with a file information object each
    // would cost time and memory in proportion to the whole folder.
    const int listing = ::dup(dir.get());
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return removed;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!std::string_view(entry->d_name).ends_with(".tmp"))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!IsLeftoverTemporaryName(name))
            continue;
        struct stat st {
        };
        if (::fstatat(dir.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_mtime > oldEnough)
            continue;
        if (::unlinkat(dir.get(), entry->d_name, 0) == 0)
            removed.append(name);
    }
    ::closedir(entries);
    removed.sort();
    return removed;
}

#else

// Without POSIX calls (Windows): Qt's save file, written unbuffered so that every write is
// checked; its commit flushes and renames.
FileWriteResult WriteFileReplacing(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return refused(linkRefused(path));
    if (info.isDir())
        return failed(path, EISDIR);
    if (info.exists() && !info.isFile())
        return refused(notRegularRefused(path));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()) {
        const int error = errno != 0 ? errno : EIO;
        file.cancelWriting();
        return failed(path, error);
    }
    if (!file.commit())
        return failed(path, errno != 0 ? errno : EIO);
    return {true, 0, QString()};
}

FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes)
{
    FileReadResult result;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        result.Outcome = FileReadResult::IsLink;
        return result;
    }
    if (info.exists() && !info.isFile()) {
        result.Outcome = FileReadResult::NotRegular;
        return result;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        result.ErrorCode = errno != 0 ? errno : ENOENT;
        return result;
    }
    result.Bytes = file.read(maxBytes + 1);
    result.Outcome = FileReadResult::Read;
    return result;
}

QStringList RemoveLeftoverTemporaries(const QString& folder)
{
    QStringList removed;
    const QDateTime oldEnough = QDateTime::currentDateTimeUtc().addSecs(-LeftoverAgeSeconds);
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (IsLeftoverTemporaryName(info.fileName()) && info.lastModified().toUTC() <= oldEnough &&
            QFile::remove(info.filePath()))
            removed.append(info.fileName());
    return removed;
}

#endif
