#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

// Every file the program writes and every game day it reads goes through this unit: the
// one place that talks to the operating system's file calls.

// The system's reason for an error number, in German ("Auf dem Gerät ist kein
// Speicherplatz mehr verfügbar").
QString SystemErrorText(int errorCode);

// "I/O-Fehler <n>\rDie Datei <path> konnte nicht geschrieben werden: <reason>."
QString WriteFailureMessage(const QString& path, int errorCode);

struct FileWriteResult {
    bool Written = false;
    // The system's error number of the call that failed; 0 when the file was refused.
    int ErrorCode = 0;
    // German, names the file; empty when written.
    QString Message;
};

// Writes the bytes to a temporary file beside the target, checks every write, flushes it to
// the disk and only then puts it in place of the earlier file. On any failure the earlier
// file stays byte for byte as it was and the temporary file is gone. Only a regular file
// is replaced: a link, a folder or a device of that name is refused and left alone.
FileWriteResult WriteFileReplacing(const QString& path, const QByteArray& bytes);

struct FileReadResult {
    enum Status {
        Read,
        OpenFailed, // ErrorCode holds the system's error number
        IsLink,
        NotRegular, // a folder, pipe or device
    };
    Status Outcome = OpenFailed;
    int ErrorCode = 0;
    // At most maxBytes + 1 bytes, so that a caller sees a file that is too large.
    QByteArray Bytes;
};

// Reads a regular file, never through a link and never from a pipe or device.
FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes);

// The names of the regular files in the folder (links to such files too, hidden files not)
// that `wanted` accepts, in the order the folder lists them, or none when it cannot be read.
// One pass: the name is asked first, the file system only about the names wanted, and
// nothing is kept of the others.
QStringList FileNamesInFolder(const QString& folder, const std::function<bool(const QString& name)>& wanted);
// The same pass, each name handed to `use` rather than kept in a list.
void VisitFileNamesInFolder(const QString& folder, const std::function<bool(const QString& name)>& wanted,
                            const std::function<void(QString&& name)>& use);

// What a look at a regular file finds without opening it; Size -1 for anything else.
struct FileStamp {
    qint64 Size = -1;
    qint64 Time = 0; // milliseconds since the epoch
    quint64 Serial = 0;
};

// A folder held open to look at many of its files: one call each, no path walked again. A link
// is not followed and gives an empty stamp, as does a name that cannot be looked at.
class OpenedFolder
{
public:
    explicit OpenedFolder(const QString& path);
    ~OpenedFolder();
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;

    FileStamp stampOf(const QString& name) const;

private:
    int m_fd = -1;
};

// Each entry of the folder (hidden ones not) as the system names it, with the serial number of
// the file it points to, read from the folder's entries alone, without a look at each file: a
// file replaced by renaming a new one over it has a new number. False when the folder cannot be
// read or the system gives no numbers.
bool VisitFolderEntries(const QString& folder,
                        const std::function<void(QByteArrayView name, quint64 serial)>& use);

// The writer's temporary files are named "<target>.kegloria-XXXXXX.tmp": never a name a
// user or another program would give, never the name of a game day.
bool IsLeftoverTemporaryName(const QString& fileName);

// Removes the writer's temporary files that a write killed before its end left in the
// folder; only regular files not touched for ten minutes, so a write still running in
// another copy of the program keeps its file. Returns the names removed.
QStringList RemoveLeftoverTemporaries(const QString& folder);

// A write beyond the file-size limit then fails with its error number, which is reported,
// instead of ending the program.
void IgnoreFileSizeSignal();

// A standard stream that was closed when the program started gets a placeholder that
// refuses every write: no file the program opens later can take its number and receive
// output meant for the terminal, and writing to it still fails as it should.
void ReserveClosedStandardStreams();
