/*
 * Exercises whole-file replacement, bounded reading and the removal of leftover temporaries on
 * real files in throw-away folders. Each data-driven test is a pair: the slot ending in _data
 * builds a table, and the slot of the same name runs once per row. The write tests compare the
 * result struct, then the bytes on disk, then the folder listing, so a stray temporary fails a
 * test just as a lost file does. Failures are provoked through the system itself, with a file-size
 * limit, wrong path types, pipes, links and a tiny mounted file system, because plain permission
 * bits would not stop root.
 */
#include "CheckedFile.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Names come back sorted, so two listings can be compared directly. Hidden brings in dot files,
// and System brings in pipes and dangling links, which QDir otherwise leaves out; without them a
// leftover or a vanished pipe would go unnoticed.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// 526 bytes: 26 of text and 500 of filler. Length and letters both differ from Newer, so a
// half-finished overwrite matches neither.
const QByteArray Earlier = QByteArray("der Spieltag von gestern, ") + QByteArray(500, 'x');
// Must stay longer than the 1000-byte limit used below, or the write in that row would succeed.
const QByteArray Newer = QByteArray(4000, 'n');

} // namespace

// Qt Test calls the private slots in the order declared here and finds a table by its name plus
// _data. Renaming one slot of a pair breaks the link between test and rows.
class TestCheckedFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesANewFileAndReplacesAnEarlierOne();
    void failedWritesKeepTheEarlierFile_data();
    void failedWritesKeepTheEarlierFile();
    void fullDisk();
    void nonRegularTargetsAreRefused_data();
    void nonRegularTargetsAreRefused();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void temporaryNames_data();
    void temporaryNames();
    void leftoverTemporariesAreRemoved();
    void systemReasonsInGerman_data();
    void systemReasonsInGerman();
};

void TestCheckedFile::writesANewFileAndReplacesAnEarlierOne()
{
    // The folder and its contents are deleted when dir goes out of scope, also when a failed check
    // leaves the test early.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Saison_2003.csv"));
    FileWriteResult r = WriteFileReplacing(path, Earlier);
    QVERIFY2(r.Written, qPrintable(r.Message));
    // Success is reported with an empty message, so callers can tell the two cases apart by either
    // member.
    QCOMPARE(r.Message, QString());
    QCOMPARE(readAll(path), Earlier);

    // The replacement keeps the access rights the owner gave the earlier file.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // This write meets a file whose mode was just set, and must both swap the content and carry
    // the mode over.
    r = WriteFileReplacing(path, Newer);
    QVERIFY2(r.Written, qPrintable(r.Message));
    QCOMPARE(readAll(path), Newer);
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file-type bits and keeps the permission bits. Owner read 0400, owner
    // write 0200 and group read 0040 add up to 0640.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // After two writes the target is the sole entry, so neither write left a temporary behind.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Saison_2003.csv")});

    // An empty file is a file too.
    QVERIFY(WriteFileReplacing(path, QByteArray()).Written);
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestCheckedFile::failedWritesKeepTheEarlierFile_data()
{
    // The values streamed into a row must follow the order and types of these columns, and QFETCH
    // looks them up by name.
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<int>("limit"); // file-size limit in bytes, 0 for none
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("reason");

    // A write that stops half way, as on a nearly full disk; also for root.
    QTest::newRow("file-size limit") << "Bowling_20030305.BWL" << 1000 << EFBIG
                                     << QStringLiteral("Die Datei ist zu groß");
    // As 0 stands for no limit, 1 byte is the tightest limit this table can express.
    QTest::newRow("nothing can be written at all")
        << "Bowling_20030305.BWL" << 1 << EFBIG << QStringLiteral("Die Datei ist zu groß");
    // The parent folder does not exist, and the writer is expected to report that instead of
    // creating it.
    QTest::newRow("folder missing") << "fehlt/Bowling_20030305.BWL" << 0 << ENOENT
                                    << QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    // A folder that cannot be written, even by root.
    QTest::newRow("folder is a file")
        << "Datei/Bowling_20030305.BWL" << 0 << ENOTDIR << QStringLiteral("Ist kein Verzeichnis");
    // The folder of this name is made by the test below. It must neither be replaced nor receive a
    // file.
    QTest::newRow("target is a folder")
        << "Ordner.BWL" << 0 << EISDIR << QStringLiteral("Ist ein Verzeichnis");
}

// Builds the same folder for each row: an earlier file, a plain file named Datei and a subfolder.
// The row's relative path then decides which obstacle the write hits, and the checks at the end
// hold for whichever target was chosen.
void TestCheckedFile::failedWritesKeepTheEarlierFile()
{
    QFETCH(QString, relativePath);
    QFETCH(int, limit);
    QFETCH(int, errorCode);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    QVERIFY(writeAll(earlier, Earlier));
    // A plain file standing where the row "folder is a file" needs a folder, which makes the
    // system answer ENOTDIR.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("Datei")), "x"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ordner.BWL")));
    // Taken after the setup and before the write, so a difference later can come from the write
    // alone.
    const QStringList before = entries(dir.path());
    const QString path = dir.filePath(relativePath);

    // Declared outside the block so that the result outlives the size limit.
    FileWriteResult r;
    {
        // The guard lives for the write alone. The setup comes before it, since even the 526 bytes
        // of the earlier file would break a limit of 1. The cast is needed because braces refuse a
        // narrowing conversion from int.
        FileSizeLimit sizeLimit{rlim_t(limit)};
        QVERIFY(sizeLimit.isSet());
        r = WriteFileReplacing(path, Newer);
    }
    QVERIFY(!r.Written);
    QCOMPARE(r.ErrorCode, errorCode);
    // The number fills %1 first; path and reason then go in together, so a percent sign followed
    // by a digit in the path is not taken for a placeholder. With EFBIG, 27 on Linux, the text
    // starts "I/O-Fehler 27".
    QCOMPARE(r.Message, QStringLiteral("I/O-Fehler %1\rDie Datei %2 konnte nicht geschrieben werden: %3.")
                            .arg(errorCode)
                            .arg(path, reason));
    QCOMPARE(readAll(earlier), Earlier);
    // No temporary file is left behind.
    QCOMPARE(entries(dir.path()), before);
    // The listing above does not look into subfolders, so a temporary dropped inside the target
    // folder needs its own check.
    QVERIFY(entries(dir.filePath(QStringLiteral("Ordner.BWL"))).isEmpty());
}

void TestCheckedFile::fullDisk()
{
    // A real full disk: a tiny in-memory file system in a mount namespace of this process
    // alone. Needs the right to mount, as root in most containers has it.
    QTemporaryDir dir;
    // The order matters. The process first gets its own mount namespace, then all mounts are made
    // private so that nothing propagates back to the host, and only then is the small file system
    // mounted over the temporary folder. The first failing step ends the chain and skips the test.
    // The process stays in the new namespace for the tests that follow.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("no right to mount a small file system here");
    // Written after the mount, so the earlier file lies on the small file system and not in the
    // folder hidden beneath it.
    const QString earlier = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    QVERIFY(writeAll(earlier, Earlier));
    // Fill the disk but for a few blocks.
    QFile filler(dir.filePath(QStringLiteral("Füllung")));
    // Without buffering each write reports what the system really took; a buffer would accept
    // bytes the disk has no room for.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Ends at the first write that stores less than a whole block or fails.
    while (filler.write(QByteArray(4096, 'f')) == 4096) {
    }
    filler.close();
    // Gives back 8192 bytes, two of the blocks written above, so the write under test can start
    // before space runs out.
    QVERIFY(QFile::resize(filler.fileName(), filler.size() - 8192));

    // The new content is 65536 bytes, as much as the whole file system may hold, against 8192
    // freed, so it cannot fit. Unmounting comes before the checks because a failed check returns
    // at once and would leave the mount in place.
    const FileWriteResult r = WriteFileReplacing(earlier, QByteArray(64 * 1024, 'n'));
    ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    QVERIFY(!r.Written);
    QCOMPARE(r.ErrorCode, ENOSPC);
    // ENOSPC is 28 on Linux. The number is spelled out here to pin the text a user sees.
    QVERIFY2(r.Message.startsWith(QStringLiteral("I/O-Fehler 28\rDie Datei ")), qPrintable(r.Message));
    QVERIFY(r.Message.endsWith(QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar.")));
}

void TestCheckedFile::nonRegularTargetsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("pipe") << "pipe";
}

// Puts something other than a regular file at the target path and expects a refusal. The link
// targets lie in a second folder, so a writer that followed the link would leave a visible trace
// there.
void TestCheckedFile::nonRegularTargetsAreRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir outside;
    QTemporaryDir dir;
    const QString foreign = outside.filePath(QStringLiteral("fremd.txt"));
    QVERIFY(writeAll(foreign, Earlier));
    const QString path = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(foreign, path));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("neu.txt")), path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QStringList before = entries(dir.path());

    const FileWriteResult r = WriteFileReplacing(path, Newer);
    QVERIFY(!r.Written);
    // A refusal is the writer's own decision and not a failed system call, hence code 0 and a
    // message without the "I/O-Fehler" line.
    QCOMPARE(r.ErrorCode, 0);
    // Both link kinds share one message, whether or not the link's target exists.
    QCOMPARE(r.Message,
             kind == QLatin1String("pipe")
                 ? QStringLiteral("%1 ist keine gewöhnliche Datei und wird nicht ersetzt.").arg(path)
                 : QStringLiteral("Die Datei %1 ist eine Verknüpfung (ein Link) und wird nicht ersetzt.")
                       .arg(path));
    // Nothing outside the folder changes, and the link stays as it was.
    QCOMPARE(entries(dir.path()), before);
    // In the dangling case, following the link would create neu.txt here.
    QCOMPARE(entries(outside.path()), QStringList{QStringLiteral("fremd.txt")});
    QCOMPARE(readAll(foreign), Earlier);
    if (kind != QLatin1String("pipe"))
        QVERIFY(QFileInfo(path).isSymLink());
}

void TestCheckedFile::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    // The outcome travels as int, so the enumeration needs no metatype declaration for the table.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file") << "file" << int(FileReadResult::Read) << 0 << QByteArray("0123456789");
    // The test asks for 10 bytes of a 16-byte file and gets 11. The one extra byte tells the
    // caller that the file exceeds the size asked for.
    QTest::newRow("file larger than asked")
        << "large" << int(FileReadResult::Read) << 0 << QByteArray("0123456789A");
    // An empty file counts as read, so callers must look at the outcome and not at the bytes to
    // detect a failure.
    QTest::newRow("empty file") << "empty" << int(FileReadResult::Read) << 0 << QByteArray();
    QTest::newRow("link") << "link" << int(FileReadResult::IsLink) << 0 << QByteArray();
    QTest::newRow("folder") << "folder" << int(FileReadResult::NotRegular) << 0 << QByteArray();
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // blocking open would hang the test.
    QTest::newRow("pipe, never waited for") << "pipe" << int(FileReadResult::NotRegular) << 0 << QByteArray();
    QTest::newRow("missing") << "missing" << int(FileReadResult::OpenFailed) << ENOENT << QByteArray();
    QTest::newRow("below a file") << "below" << int(FileReadResult::OpenFailed) << ENOTDIR << QByteArray();
}

void TestCheckedFile::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(int, errorCode);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // Not const, because the "below" case moves the path underneath a plain file.
    QString path = dir.filePath(QStringLiteral("Bowling_20030305.BWL"));
    const QString other = dir.filePath(QStringLiteral("anderswo"));
    // Serves as link target and as the file in the way for "below". It has content, so a reader
    // that followed the link would return bytes where none are expected.
    QVERIFY(writeAll(other, "0123456789ABCDEF"));
    // "missing" matches no branch, so nothing is created at the path.
    if (kind == QLatin1String("file"))
        QVERIFY(writeAll(path, "0123456789"));
    else if (kind == QLatin1String("large"))
        QVERIFY(writeAll(path, "0123456789ABCDEF"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeAll(path, QByteArray()));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(other, path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("below"))
        path = other + QStringLiteral("/Bowling_20030305.BWL");

    const FileReadResult r = ReadRegularFile(path, 10);
    QCOMPARE(int(r.Outcome), outcome);
    QCOMPARE(r.ErrorCode, errorCode);
    QCOMPARE(r.Bytes, bytes);
}

void TestCheckedFile::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");
    // The accepted form is a non-empty name, the fixed marker, six characters and .tmp at the very
    // end. The false rows below each break one part of it.
    QTest::newRow("the writer's") << "Bowling_20030305.BWL.kegloria-Ab12Cd.tmp" << true;
    QTest::newRow("of a CSV file") << "Saison_2003.csv.kegloria-000000.tmp" << true;
    QTest::newRow("game day") << "Bowling_20030305.BWL" << false;
    QTest::newRow("a user's copy") << "Bowling_20030305.BWL.backup" << false;
    // Matching names become candidates for deletion, so another program's file without the marker
    // must not match.
    QTest::newRow("other program's temporary") << "Bowling_20030305.BWL.Ab12Cd" << false;
    QTest::newRow("five letters") << "Bowling_20030305.BWL.kegloria-Ab12C.tmp" << false;
    QTest::newRow("no name before") << ".kegloria-Ab12Cd.tmp" << false;
    QTest::newRow("something after") << "Bowling_20030305.BWL.kegloria-Ab12Cd.tmp.BWL" << false;
}

// The function sees nothing but the name; file type and age are matters for the removal test
// below.
void TestCheckedFile::temporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QCOMPARE(IsLeftoverTemporaryName(name), temporary);
}

// Three things are combined: name, kind of entry and age. Of seven entries, just the two old
// regular files with a matching name may go.
void TestCheckedFile::leftoverTemporariesAreRemoved()
{
    QTemporaryDir outside;
    QTemporaryDir dir;
    const QString old = QStringLiteral("Bowling_20030305.BWL.kegloria-Ab12Cd.tmp");
    // A hidden file's leftover is cleaned up as well.
    const QString hiddenOld = QStringLiteral(".einstellungen.kegloria-Ef56Gh.tmp");
    // Matches by name but keeps its current modification time, like a temporary another writer may
    // still be using.
    const QString fresh = QStringLiteral("Bowling_20030312.BWL.kegloria-Xy34Zw.tmp");
    // Link00 and Ordner are six characters long, so the link and the folder match by name and must
    // be spared for another reason.
    const QString link = QStringLiteral("Bowling_20030319.BWL.kegloria-Link00.tmp");
    const QString folder = QStringLiteral("Bowling_20030326.BWL.kegloria-Ordner.tmp");
    const QStringList files{QStringLiteral("Bowling_20030305.BWL"),
                            QStringLiteral("Bowling_20030305.BWL.Ab12Cd"), old, hiddenOld, fresh};
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : files) {
        QVERIFY(writeAll(dir.filePath(name), Earlier));
        // The ordinary files are aged too, which shows that age alone does not get a file removed.
        if (name != fresh) {
            QFile file(dir.filePath(name));
            // setFileTime needs an open file, and ReadWrite opens it without truncating. The time
            // is set after the content, since a later write would renew it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
        }
    }
    const QString foreign = outside.filePath(QStringLiteral("fremd.txt"));
    QVERIFY(writeAll(foreign, Earlier));
    QVERIFY(QFile::link(foreign, dir.filePath(link)));
    QVERIFY(QDir(dir.path()).mkdir(folder));

    // The result holds bare names, not paths, with the hidden one first because a dot sorts before
    // B. The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(RemoveLeftoverTemporaries(dir.path()), (QStringList{hiddenOld, old}));
    QStringList expected = files + QStringList{link, folder};
    expected.removeOne(old);
    expected.removeOne(hiddenOld);
    // The listing is sorted by name, so the expected list has to be as well.
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
    QCOMPARE(readAll(foreign), Earlier);
    // A folder that is not there is no failure.
    QCOMPARE(RemoveLeftoverTemporaries(dir.filePath(QStringLiteral("fehlt"))), QStringList());
}

void TestCheckedFile::systemReasonsInGerman_data()
{
    QTest::addColumn<int>("errorCode");
    // The reasons carry no final full stop, as the message built around them adds it.
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << ENOSPC << "Auf dem Gerät ist kein Speicherplatz mehr verfügbar";
    QTest::newRow("quota") << EDQUOT << "Der zugewiesene Plattenplatz (Quota) ist überschritten";
    QTest::newRow("too large") << EFBIG << "Die Datei ist zu groß";
    QTest::newRow("no permission") << EACCES << "Keine Berechtigung";
    QTest::newRow("read-only") << EROFS << "Das Dateisystem ist nur lesbar";
    QTest::newRow("disk error") << EIO << "Eingabe-/Ausgabefehler";
    QTest::newRow("folder") << EISDIR << "Ist ein Verzeichnis";
    QTest::newRow("unknown number") << 100000 << "Systemfehler";
    // A number the C library knows, but the program's table does not: the same on every
    // machine, whatever language packs it has.
    QTest::newRow("number outside the table") << ENOTCONN << "Systemfehler";
}

// Checks each reason alone and then inside the full message. The path is used as text, so the file
// need not exist.
void TestCheckedFile::systemReasonsInGerman()
{
    QFETCH(int, errorCode);
    QFETCH(QString, reason);
    QCOMPARE(SystemErrorText(errorCode), reason);
    QCOMPARE(
        WriteFailureMessage(QStringLiteral("/daten/Saison_2003.csv"), errorCode),
        QStringLiteral("I/O-Fehler %1\rDie Datei /daten/Saison_2003.csv konnte nicht geschrieben werden: %2.")
            .arg(errorCode)
            .arg(reason));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCheckedFile)
#include "tst_checkedfile.moc"
