/*
 * Tests the two decisions behind where game days are stored: which data folder is chosen, and
 * whether the program runs from an installed location. The first is tested with plain flags and
 * made-up paths, the second with small folder trees built under a temporary root.
 */
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dataDirectory_data();
    void dataDirectory();
    void installedProgramFolder_data();
    void installedProgramFolder();
};

void TestPlatform::dataDirectory_data()
{
    QTest::addColumn<bool>("besideExists");
    QTest::addColumn<bool>("programDirWritable");
    QTest::addColumn<QString>("chosen");
    const QString beside = QStringLiteral("/opt/kegloria/DATEN/");
    const QString user = QStringLiteral("/home/kasse/.local/share/kegloria/DATEN/");
    // An existing folder is always the one, also when it cannot be written: its game days
    // must not disappear from the program.
    QTest::newRow("existing, program folder writable") << true << true << beside;
    QTest::newRow("existing, program folder read-only") << true << false << beside;
    QTest::newRow("none, program folder writable") << false << true << beside;
    QTest::newRow("none, program folder read-only (installed)") << false << false << user;
}

void TestPlatform::dataDirectory()
{
    QFETCH(bool, besideExists);
    QFETCH(bool, programDirWritable);
    QFETCH(QString, chosen);
    // Existence and writability are passed in as flags, so each combination can be tested without
    // preparing /opt or a home folder. The expected paths end in a slash.
    QCOMPARE(ChooseDataDirectory(QStringLiteral("/opt/kegloria"), besideExists, programDirWritable,
                                 QStringLiteral("/home/kasse/.local/share/kegloria")),
             chosen);
}

// Two things must come together: a folder named bin, and the program's own desktop entry in
// share/applications beside it. Paths are relative to the temporary root, and an empty entry means
// that none is created.
void TestPlatform::installedProgramFolder_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("desktopEntry");
    QTest::addColumn<bool>("installed");
    // A package's /usr/bin, which root may write: the game days still go to the user's folder.
    QTest::newRow("package") << "usr/bin"
                             << "usr/share/applications/kegloria.desktop" << true;
    QTest::newRow("cmake --install into ~/.local") << ".local/bin"
                                                   << ".local/share/applications/kegloria.desktop" << true;
    // The entry is where it would be looked for from build, one level up and then into share, so
    // only the folder's name rules this case out.
    QTest::newRow("build folder") << "build"
                                  << "share/applications/kegloria.desktop" << false;
    QTest::newRow("bin without the desktop entry") << "usr/bin"
                                                   << "" << false;
    QTest::newRow("another program's desktop entry") << "usr/bin"
                                                     << "usr/share/applications/other.desktop" << false;
    QTest::newRow("club folder on a stick") << "Kegloria"
                                            << "" << false;
}

void TestPlatform::installedProgramFolder()
{
    QFETCH(QString, programDir);
    QFETCH(QString, desktopEntry);
    QFETCH(bool, installed);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(programDir));
    if (!desktopEntry.isEmpty()) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(desktopEntry).path()));
        // Opening for writing creates an empty file, which is enough, since the entry's presence
        // decides and not its content. Its folder has to be made first, because opening a file
        // creates no folders.
        QFile entry(root.filePath(desktopEntry));
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }
    QCOMPARE(IsInstalledProgramFolder(root.filePath(programDir)), installed);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
