// Starts the real program as a process: its test build, whose test mode
// (KEGLORIA_TEST_MESSAGES) writes its message boxes and the windows it shows into a log file.
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// "nobody": the user a test run as root starts the program as, where root's rights would hide
// what a user meets.
constexpr uid_t UnprivilegedUser = 65534;

const QString AlreadyRunning = QStringLiteral("message 0 Das Programm Kegloria ist bereits gestartet !");

QStringList readLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool hasLineStartingWith(const QStringList& lines, const QString& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void secondInstanceShowsTheMessageAndEnds_data();
    void secondInstanceShowsTheMessageAndEnds();
    void secondInstanceBringsTheRunningWindowForward();
    void killedInstanceDoesNotBlockTheNextStart();
    void lockDoesNotDependOnTheEnvironment();
    void developmentModeSkipsTheIntroAndDoesNotBlock();
    void developmentCopiesNeverRefuseEachOther();
    void introIsFollowedByTheMainWindowLeavingNoFiles();
    void introWithoutItsMediaEndsAtOnce_data();
    void introWithoutItsMediaEndsAtOnce();
    void runningProgramIgnoresTheFileSizeSignal();
    void leftoverTemporariesAreRemovedAtStartUp();
    void dataFolderHeldElsewhereIsToldOverTheWindow();
    void lockOfACrashedComputerIsOnlyTakenOverThere();
    void fullDiskLeavesTheFolderReadOnlyAndSaysWhy();
    void installedCopyKeepsItsDataInTheUsersFolder();
    void readOnlyProgramFolderTellsOnceWhereTheGameDaysAre();
    void readOnlyDataFolderBesideTheProgramStaysInUse();
    void killedEveningIsOfferedAgain();

private:
    // Starts the program with its own log; extra holds further environment variables, and
    // "-NAME" removes the variable NAME.
    QProcess* start(const QString& name, const QStringList& extra = {}, const QString& program = {},
                    const QStringList& arguments = {});
    QString logOf(const QString& name) const { return m_dir->filePath(name + QStringLiteral(".log")); }
    QStringList waitForLine(const QString& name, const QString& start);
    // A copy of the test build in a folder of its own, so that its data folder is its own too.
    QString copyOfProgram(const QString& folder);
    // Runs `program` as the unprivileged user "nobody" when the test runs as root.
    QProcess* startUnprivileged(const QString& name, const QStringList& extra, const QString& program);
    bool dropsPrivileges() const { return ::geteuid() == 0; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runtimeDir;
    QString m_tempDir;
    // The places of the single-instance lock (run/user/<uid>, tmp) for the test build.
    QString m_lockRoot;
    QList<QProcess*> m_processes;
};

void TestStartUp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Every test has its own lock folder, so no running copy of the program interferes.
    m_runtimeDir = m_dir->filePath(QStringLiteral("runtime"));
    m_tempDir = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_runtimeDir));
    QVERIFY(QDir().mkpath(m_tempDir));
    QVERIFY(QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_lockRoot = m_dir->filePath(QStringLiteral("lockroot"));
    QVERIFY(QDir().mkpath(m_lockRoot + QStringLiteral("/run/user/%1").arg(::getuid())));
    QVERIFY(QDir().mkpath(m_lockRoot + QStringLiteral("/tmp")));
    // Like the system's /tmp: every user may put a lock there.
    QVERIFY(::chmod(QFile::encodeName(m_lockRoot + QStringLiteral("/tmp")).constData(), 01777) == 0);
}

void TestStartUp::cleanup()
{
    for (QProcess* p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
        delete p;
    }
    m_processes.clear();
    m_dir.reset();
}

QProcess* TestStartUp::start(const QString& name, const QStringList& extra, const QString& program,
                             const QStringList& arguments)
{
    auto* p = new QProcess;
    m_processes.append(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KEGLORIA_DEV"));
    env.remove(QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("TMPDIR"), m_tempDir);
    env.insert(QStringLiteral("KEGLORIA_TEST_MESSAGES"), logOf(name));
    env.insert(QStringLiteral("KEGLORIA_TEST_LOCK_ROOT"), m_lockRoot);
    // An intro of a fraction of a second: no test sits through the ten-second video.
    env.insert(QStringLiteral("KEGLORIA_TEST_INTRO_VIDEO"), QStringLiteral(KEGLORIA_SHORT_CLIP));
    for (const QString& e : extra) {
        if (e.startsWith(QLatin1Char('-')))
            env.remove(e.mid(1));
        else
            env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    }
    p->setProcessEnvironment(env);
    p->start(program.isEmpty() ? QStringLiteral(KEGLORIA_BINARY) : program, arguments);
    return p;
}

QString TestStartUp::copyOfProgram(const QString& folder)
{
    const QString program = folder + QStringLiteral("/kegloria-testmode");
    // The window part goes along; the modules do not.
    const QString window = QStringLiteral("/kegloria-window-testmode.so");
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(KEGLORIA_BINARY), program) ||
        !QFile::copy(QFileInfo(QStringLiteral(KEGLORIA_BINARY)).absolutePath() + window, folder + window))
        return {};
    return program;
}

QProcess* TestStartUp::startUnprivileged(const QString& name, const QStringList& extra,
                                         const QString& program)
{
    if (!dropsPrivileges())
        return start(name, extra, program);
    // The log is the unprivileged program's own; the test's folder can be walked through.
    QFile log(logOf(name));
    if (!log.open(QIODevice::WriteOnly))
        return nullptr;
    log.close();
    if (::chown(QFile::encodeName(log.fileName()).constData(), UnprivilegedUser, UnprivilegedUser) != 0 ||
        ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) != 0)
        return nullptr;
    return start(name, extra, QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                 {QStringLiteral("--reuid=%1").arg(UnprivilegedUser),
                  QStringLiteral("--regid=%1").arg(UnprivilegedUser), QStringLiteral("--clear-groups"),
                  QStringLiteral("--"), program});
}

QStringList TestStartUp::waitForLine(const QString& name, const QString& start)
{
    QStringList lines;
    // Callers check the lines themselves, to show them when the wait ran out.
    (void)QTest::qWaitFor(
        [&] {
            lines = readLog(logOf(name));
            return hasLineStartingWith(lines, start);
        },
        30000);
    return lines;
}

void TestStartUp::secondInstanceShowsTheMessageAndEnds_data()
{
    QTest::addColumn<bool>("developmentMode");
    QTest::newRow("normal start") << false;
    QTest::newRow("development mode") << true;
}

void TestStartUp::secondInstanceShowsTheMessageAndEnds()
{
    QFETCH(bool, developmentMode);
    start(QStringLiteral("first"));
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("first"), QStringLiteral("shown FormIntro")),
                                QStringLiteral("shown FormIntro")));

    QProcess* second = start(QStringLiteral("second"),
                             developmentMode ? QStringList{QStringLiteral("KEGLORIA_DEV=1")} : QStringList{});
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(second->readAllStandardError(), QByteArray());
    const QStringList lines = readLog(logOf(QStringLiteral("second")));
    QCOMPARE(lines.filter(QStringLiteral("message ")), QStringList{AlreadyRunning});
    QVERIFY2(!hasLineStartingWith(lines, QStringLiteral("shown ")), qPrintable(lines.join(QLatin1Char('|'))));
}

// Besides its message, the later start brings the running program's window to the front.
void TestStartUp::secondInstanceBringsTheRunningWindowForward()
{
    start(QStringLiteral("first"));
    QStringList lines = waitForLine(QStringLiteral("first"), QStringLiteral("painted FormBowling"));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")),
             qPrintable(lines.join(QLatin1Char('|'))));
    for (const QString& name : {QStringLiteral("second"), QStringLiteral("third")}) {
        QProcess* later = start(name);
        QVERIFY(later->waitForFinished(30000));
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(readLog(logOf(name)).filter(QStringLiteral("message ")), QStringList{AlreadyRunning});
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        readLog(logOf(QStringLiteral("first"))).filter(QStringLiteral("to front ")),
        (QStringList{QStringLiteral("to front FormBowling"), QStringLiteral("to front FormBowling")}), 10000);
}

void TestStartUp::killedInstanceDoesNotBlockTheNextStart()
{
    QProcess* first = start(QStringLiteral("first"));
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("first"), QStringLiteral("shown FormIntro")),
                                QStringLiteral("shown FormIntro")));
    first->kill(); // SIGKILL: no clean-up of its own
    QVERIFY(first->waitForFinished(10000));
    QVERIFY2(QFile::exists(m_lockRoot + QStringLiteral("/run/user/%1/Kegloria.lock").arg(::getuid())),
             "the killed instance left no lock behind to test with");

    start(QStringLiteral("next"));
    const QStringList lines = waitForLine(QStringLiteral("next"), QStringLiteral("shown FormIntro"));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("shown FormIntro")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(!lines.contains(AlreadyRunning));
}

void TestStartUp::lockDoesNotDependOnTheEnvironment()
{
    // One start from a desktop session, one from a shell without its variables: the second
    // still finds the first.
    start(QStringLiteral("first"), {QStringLiteral("XDG_RUNTIME_DIR=") + m_runtimeDir});
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("first"), QStringLiteral("shown FormIntro")),
                                QStringLiteral("shown FormIntro")));
    const QString otherTemp = m_dir->filePath(QStringLiteral("othertmp"));
    QVERIFY(QDir().mkpath(otherTemp));
    QProcess* second = start(QStringLiteral("second"),
                             {QStringLiteral("-XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR=") + otherTemp});
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 0);
    const QStringList lines = readLog(logOf(QStringLiteral("second")));
    QCOMPARE(lines.filter(QStringLiteral("message ")), QStringList{AlreadyRunning});
    QVERIFY(!hasLineStartingWith(lines, QStringLiteral("shown ")));

    // Without the user's runtime folder the lock lies in the temporary folder, again
    // whatever TMPDIR says.
    for (QProcess* p : std::as_const(m_processes))
        p->kill();
    QVERIFY(QDir(m_lockRoot + QStringLiteral("/run")).removeRecursively());
    start(QStringLiteral("third"));
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("third"), QStringLiteral("shown FormIntro")),
                                QStringLiteral("shown FormIntro")));
    QVERIFY(QFile::exists(m_lockRoot + QStringLiteral("/tmp/Kegloria-%1.lock").arg(::getuid())));
    QProcess* fourth = start(QStringLiteral("fourth"), {QStringLiteral("TMPDIR=") + otherTemp});
    QVERIFY(fourth->waitForFinished(30000));
    QCOMPARE(readLog(logOf(QStringLiteral("fourth"))).filter(QStringLiteral("message ")),
             QStringList{AlreadyRunning});
}

void TestStartUp::developmentModeSkipsTheIntroAndDoesNotBlock()
{
    QProcess* dev = start(QStringLiteral("dev"), {QStringLiteral("KEGLORIA_DEV=1")});
    QStringList lines = waitForLine(QStringLiteral("dev"), QStringLiteral("painted FormBowling"));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(!hasLineStartingWith(lines, QStringLiteral("shown FormIntro")));
    // A copy run from its build folder keeps its data beside it.
    QCOMPARE(lines.first(), QStringLiteral("datadir ") +
                                QFileInfo(QStringLiteral(KEGLORIA_BINARY)).absolutePath() +
                                QStringLiteral("/DATEN/"));

    // A development copy is not seen as the running program.
    start(QStringLiteral("normal"));
    lines = waitForLine(QStringLiteral("normal"), QStringLiteral("shown FormIntro"));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("shown FormIntro")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(dev->state() == QProcess::Running);
}

void TestStartUp::developmentCopiesNeverRefuseEachOther()
{
    // Started at the same moment, again and again: none ever sees another as the program.
    for (int round = 0; round < 4; ++round) {
        QList<QProcess*> copies;
        for (int i = 0; i < 3; ++i)
            copies << start(
                QStringLiteral("dev%1-%2").arg(round).arg(i),
                {QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1")});
        for (int i = 0; i < copies.size(); ++i) {
            QVERIFY(copies[i]->waitForFinished(30000));
            const QStringList lines = readLog(logOf(QStringLiteral("dev%1-%2").arg(round).arg(i)));
            QVERIFY2(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")),
                     qPrintable(lines.join(QLatin1Char('|'))));
            QVERIFY(!lines.contains(AlreadyRunning));
        }
    }
    // And none left a lock behind.
    QVERIFY(QDir(m_lockRoot + QStringLiteral("/run/user/%1").arg(::getuid()))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

void TestStartUp::introIsFollowedByTheMainWindowLeavingNoFiles()
{
    QProcess* p = start(QStringLiteral("full"), {QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1")});
    // The intro is over when its short clip has played, or at once when it cannot play here.
    QVERIFY(p->waitForFinished(40000));
    QCOMPARE(p->exitCode(), 0);
    const QStringList shown =
        readLog(logOf(QStringLiteral("full"))).filter(QRegularExpression(QStringLiteral("^shown ")));
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).startsWith(QStringLiteral("shown FormIntro 327x360")));
    QVERIFY(shown.at(1).startsWith(QStringLiteral("shown FormBowling")));
    QCOMPARE(QDir(m_tempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// The intro without its media: the video is given up at once and the main window follows,
// without a crash. A copy alone in its folder has no module (beside it nor in an installed
// lib folder); GStreamer without any plug-in is what a package installed without its
// recommendations may leave.
void TestStartUp::introWithoutItsMediaEndsAtOnce_data()
{
    QTest::addColumn<bool>("withoutModule");
    QTest::newRow("no media module") << true;
    QTest::newRow("no GStreamer plug-ins") << false;
}

void TestStartUp::introWithoutItsMediaEndsAtOnce()
{
    QFETCH(bool, withoutModule);
    QString program;
    QStringList environment{QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1")};
    if (withoutModule) {
        program = copyOfProgram(m_dir->filePath(QStringLiteral("alone")));
        QVERIFY(!program.isEmpty());
    } else {
        const QString plugins = m_dir->filePath(QStringLiteral("gst-plugins"));
        QVERIFY(QDir().mkpath(plugins));
        environment << QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0=") + plugins
                    << QStringLiteral("GST_PLUGIN_PATH_1_0=") + plugins
                    << QStringLiteral("GST_REGISTRY_1_0=") + plugins + QStringLiteral("/registry.bin");
    }
    QProcess* p = start(QStringLiteral("bare"), environment, program);
    QVERIFY(p->waitForFinished(40000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    const QStringList shown =
        readLog(logOf(QStringLiteral("bare"))).filter(QRegularExpression(QStringLiteral("^shown ")));
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).startsWith(QStringLiteral("shown FormIntro")));
    QVERIFY(shown.at(1).startsWith(QStringLiteral("shown FormBowling")));
}

void TestStartUp::runningProgramIgnoresTheFileSizeSignal()
{
    // With SIGXFSZ ignored, a save beyond a file-size limit fails with EFBIG and is reported;
    // otherwise the signal would end the program and the typed game day with it.
    QProcess* p = start(QStringLiteral("dev"), {QStringLiteral("KEGLORIA_DEV=1")});
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("dev"), QStringLiteral("painted FormBowling")),
                                QStringLiteral("painted FormBowling")));
    const QStringList status =
        QString::fromLatin1(readAll(QStringLiteral("/proc/%1/status").arg(p->processId()))).split('\n');
    const QStringList ignored = status.filter(QRegularExpression(QStringLiteral("^SigIgn:")));
    QCOMPARE(ignored.size(), 1);
    bool ok = false;
    const qulonglong mask = ignored.first().section(QLatin1Char('\t'), 1).trimmed().toULongLong(&ok, 16);
    QVERIFY(ok);
    QVERIFY2(mask & (1ULL << (SIGXFSZ - 1)), qPrintable(ignored.first()));
}

void TestStartUp::leftoverTemporariesAreRemovedAtStartUp()
{
    const QString folder = m_dir->filePath(QStringLiteral("copy"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    const QString data = folder + QStringLiteral("/DATEN/");
    QVERIFY(QDir().mkpath(data));
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // Only the writer's own temporaries that nobody has touched for a while go.
    const QStringList kept{QStringLiteral("Bowling_20030305.BWL"),
                           QStringLiteral("Bowling_20030305.BWL.Ab12Cd"),
                           QStringLiteral("Bowling_20030305.BWL.backup"),
                           QStringLiteral("Bowling_20030312.BWL.kegloria-Xy34Zw.tmp")};
    const QString leftover = QStringLiteral("Bowling_20030305.BWL.kegloria-Ab12Cd.tmp");
    for (const QString& name : kept + QStringList{leftover}) {
        QVERIFY(writeAll(data + name, "Spieltag"));
        if (name != kept.last())
            QVERIFY(setModified(data + name, anHourAgo));
    }

    QProcess* p =
        start(QStringLiteral("copy"),
              {QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1")}, program);
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QCOMPARE(readLog(logOf(QStringLiteral("copy"))).first(), QStringLiteral("datadir ") + data);
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    for (const QString& name : kept)
        QCOMPARE(readAll(data + name), QByteArray("Spieltag"));
}

void TestStartUp::dataFolderHeldElsewhereIsToldOverTheWindow()
{
    const QString folder = m_dir->filePath(QStringLiteral("second"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    const QString data = folder + QStringLiteral("/DATEN/");
    QVERIFY(QDir().mkpath(data));
    // This test stands for the copy of Kegloria that has the folder open.
    QLockFile other(data + QStringLiteral("Kegloria.lock"));
    QVERIFY(other.tryLock(0));

    start(QStringLiteral("second"), {QStringLiteral("KEGLORIA_DEV=1")}, program);
    const QStringList lines =
        waitForLine(QStringLiteral("second"), QStringLiteral("message 0 Der Datenordner"));
    // The window is up before the lock is looked at, which may wait for the disk.
    const qsizetype painted = lines.indexOf(QStringLiteral("painted FormBowling"));
    const QStringList told = lines.filter(QStringLiteral("message 0 Der Datenordner"));
    QVERIFY2(painted >= 0 && told.size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(painted < lines.indexOf(told.first()), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(told.first().contains(QStringLiteral("ist geöffnet von")));
    // The other copy keeps the folder.
    QVERIFY(other.isLocked());
    qint64 pid = 0;
    QString host, application;
    QVERIFY(other.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

void TestStartUp::lockOfACrashedComputerIsOnlyTakenOverThere()
{
    // Two computers that share the data folder: copies of the program under host names of
    // their own (a UTS namespace each), the same folder beside the same program.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() ||
        QProcess::execute(unshare, {QStringLiteral("--uts"), QStringLiteral("true")}) != 0)
        QSKIP("no UTS namespace to give a copy a host name of its own");
    const QString folder = m_dir->filePath(QStringLiteral("shared"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    const QString lock = folder + QStringLiteral("/DATEN/Kegloria.lock");
    const auto onComputer = [&](const QString& name, const QString& host) {
        return start(name, {QStringLiteral("KEGLORIA_DEV=1")}, unshare,
                     {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("hostname %1 && exec \"$0\"").arg(host), program});
    };

    QProcess* first = onComputer(QStringLiteral("kasse"), QStringLiteral("kasse-pc"));
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("kasse"), QStringLiteral("painted FormBowling")),
                                QStringLiteral("painted FormBowling")));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(lock).contains("\nkasse-pc\n"), 30000);
    // It crashes: its lock stays behind.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    const QByteArray left = readAll(lock);
    QVERIFY(left.contains("\nkasse-pc\n"));

    // Another computer is told who, where and since when, and only reads.
    start(QStringLiteral("vorstand"), {QStringLiteral("KEGLORIA_DEV=1")}, program);
    QStringList lines = waitForLine(QStringLiteral("vorstand"), QStringLiteral("message 0 Der Datenordner"));
    QStringList told = lines.filter(QStringLiteral("message 0 Der Datenordner"));
    QVERIFY2(told.size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(told.first().contains(QStringLiteral(" auf kasse-pc (seit ")), qPrintable(told.first()));
    QVERIFY(told.first().contains(QStringLiteral("\"Trotzdem öffnen …\"")));
    QCOMPARE(readAll(lock), left);

    // The computer that crashed sees that its copy is gone and takes its folder back, saying so.
    onComputer(QStringLiteral("wieder"), QStringLiteral("kasse-pc"));
    lines = waitForLine(QStringLiteral("wieder"), QStringLiteral("message 0 Der Datenordner"));
    told = lines.filter(QStringLiteral("message 0 "));
    QVERIFY2(told.size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(told.first().contains(QStringLiteral("war noch gesperrt")) &&
                 told.first().contains(QStringLiteral("Die Sperre wurde übernommen")),
             qPrintable(told.first()));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(lock) != left && readAll(lock).contains("\nkasse-pc\n"), 30000);
}

void TestStartUp::fullDiskLeavesTheFolderReadOnlyAndSaysWhy()
{
    // A data folder on a small file system of its own (a mount namespace), filled to the last
    // block before the program starts: the lock cannot be written.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() ||
        QProcess::execute(unshare, {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("mount -t tmpfs -o size=64k tmpfs /mnt")}) != 0)
        QSKIP("no mount namespace with a file system of its own");
    const QString folder = m_dir->filePath(QStringLiteral("full"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    const QString data = folder + QStringLiteral("/DATEN");
    QVERIFY(QDir().mkpath(data));
    QProcess* p =
        start(QStringLiteral("full"), {QStringLiteral("KEGLORIA_DEV=1")}, unshare,
              {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && "
                              "(dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; true) && exec \"$0\""),
               program, data});
    const QStringList lines = waitForLine(QStringLiteral("full"), QStringLiteral("message 0 Im Datenordner"));
    const QStringList told = lines.filter(QStringLiteral("message "));
    QVERIFY2(told.size() == 1, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(told.first(),
             QStringLiteral("message 0 Im Datenordner \"%1\" kann die Sperrdatei \"Kegloria.lock\" nicht "
                            "angelegt werden: Auf dem Gerät ist kein Speicherplatz mehr verfügbar.\r\r"
                            "Ohne sie könnte ein anderer Rechner zur selben Zeit in den Ordner schreiben. "
                            "Deshalb können hier Spieltage, Zahlungen und das Kassenbuch nur gelesen "
                            "werden, bis die Sperrdatei angelegt werden kann; Kegloria versucht es alle "
                            "paar Sekunden von selbst.")
                 .arg(data));
    QVERIFY(p->state() == QProcess::Running);
}

void TestStartUp::installedCopyKeepsItsDataInTheUsersFolder()
{
    // root may write anywhere; the installed copy then runs as an unprivileged user.
    if (dropsPrivileges() && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no way to run the installed copy unprivileged");
    const uid_t user = dropsPrivileges() ? UnprivilegedUser : ::geteuid();
    const gid_t group = dropsPrivileges() ? UnprivilegedUser : ::getegid();

    const QString prefix = m_dir->filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KEGLORIA_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(KEGLORIA_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    const QString installed = prefix + QStringLiteral("/bin/" KEGLORIA_INSTALLED_NAME);
    QVERIFY(QFileInfo(installed).isExecutable());
    QVERIFY(QFile::exists(prefix + QStringLiteral("/share/applications/kegloria.desktop")));
    QVERIFY(QFile::exists(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/kegloria.svg")));
    // The installed program has no test hooks: no environment variable can answer its
    // questions or end it.
    const QByteArray installedBytes = readAll(installed);
    QVERIFY(!installedBytes.isEmpty());
    QVERIFY(!installedBytes.contains("KEGLORIA_TEST_"));
    QDirIterator windowParts(prefix, {QStringLiteral("kegloria-window.so")}, QDir::Files,
                             QDirIterator::Subdirectories);
    QVERIFY(windowParts.hasNext());
    QVERIFY(!readAll(windowParts.next()).contains("KEGLORIA_TEST_"));
    QVERIFY(readAll(QFileInfo(QStringLiteral(KEGLORIA_BINARY)).absolutePath() +
                    QStringLiteral("/kegloria-window-testmode.so"))
                .contains("KEGLORIA_TEST_MESSAGES"));
    QVERIFY(!QFile::exists(prefix + QStringLiteral("/bin/kegloria-testmode")));
    // The test build, placed where the installed program is, shows where that one keeps its data.
    const QString program = copyOfProgram(prefix + QStringLiteral("/bin"));
    QVERIFY(!program.isEmpty());

    // Installed folders are read-only to the user; everything the user owns is its own.
    QVERIFY(::chmod(QFile::encodeName(prefix + QStringLiteral("/bin")).constData(), 0555) == 0);
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    for (const QString& owned : {home, m_runtimeDir, m_tempDir})
        QVERIFY(::chown(QFile::encodeName(owned).constData(), user, group) == 0);

    QProcess* p =
        startUnprivileged(QStringLiteral("installed"),
                          {QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1"),
                           QStringLiteral("HOME=") + home,
                           QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share")},
                          program);
    QVERIFY(p);
    QVERIFY(p->waitForFinished(30000));
    QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    const QStringList lines = readLog(logOf(QStringLiteral("installed")));
    QVERIFY2(!lines.isEmpty(), p->readAllStandardError().constData());
    QCOMPARE(lines.first(),
             QStringLiteral("datadir ") + home + QStringLiteral("/.local/share/kegloria/DATEN/"));
    QVERIFY(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")));
}

// A copy in a folder the user cannot write, without "DATEN": its game days go to the user's
// folder, and the first start says where they are; the next start does not say it again.
void TestStartUp::readOnlyProgramFolderTellsOnceWhereTheGameDaysAre()
{
    if (dropsPrivileges() && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no way to run the copy unprivileged");
    const uid_t user = dropsPrivileges() ? UnprivilegedUser : ::geteuid();
    const gid_t group = dropsPrivileges() ? UnprivilegedUser : ::getegid();
    const QString folder = m_dir->filePath(QStringLiteral("shared"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    for (const QString& owned : {home, m_runtimeDir, m_tempDir})
        QVERIFY(::chown(QFile::encodeName(owned).constData(), user, group) == 0);
    const QString data = home + QStringLiteral("/.local/share/kegloria/DATEN/");
    const QStringList environment{
        QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1"),
        QStringLiteral("HOME=") + home, QStringLiteral("-XDG_DATA_HOME"), QStringLiteral("-XDG_CONFIG_HOME")};
    QStringList told;
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("next")}) {
        QProcess* p = startUnprivileged(name, environment, program);
        QVERIFY(p);
        QVERIFY(p->waitForFinished(30000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        const QStringList lines = readLog(logOf(name));
        QVERIFY2(!lines.isEmpty(), p->readAllStandardError().constData());
        QCOMPARE(lines.first(), QStringLiteral("datadir ") + data);
        QVERIFY(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")));
        told << lines.filter(QStringLiteral("message "));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QCOMPARE(told,
             QStringList{QStringLiteral("message 0 Der Ordner des Programms\r%1\rkann nicht beschrieben "
                                        "werden. Die Spieltage werden deshalb im Ordner\r%2\rgespeichert "
                                        "und von dort geladen. Unter \"Info\" → \"Datenordner\" lässt "
                                        "sich ein anderer Ordner wählen.")
                             .arg(folder, data)});
    QVERIFY(QFileInfo(data).isDir());
}

void TestStartUp::readOnlyDataFolderBesideTheProgramStaysInUse()
{
    if (dropsPrivileges() && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no way to meet a folder that cannot be written");
    const QString folder = m_dir->filePath(QStringLiteral("club"));
    const QString program = copyOfProgram(folder);
    QVERIFY(!program.isEmpty());
    const QString data = folder + QStringLiteral("/DATEN/");
    QVERIFY(QDir().mkpath(data));
    const QByteArray gameDay(1980, '\0');
    QVERIFY(writeAll(data + QStringLiteral("Bowling_20030305.BWL"), gameDay));
    // The club's folder, read-only to the user who starts the program.
    for (const QString& f : {data, folder})
        QVERIFY(::chmod(QFile::encodeName(f).constData(), 0555) == 0);

    QProcess* p =
        startUnprivileged(QStringLiteral("club"),
                          {QStringLiteral("KEGLORIA_DEV=1"), QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1"),
                           QStringLiteral("HOME=") + m_dir->filePath(QStringLiteral("nohome")),
                           QStringLiteral("-XDG_RUNTIME_DIR")},
                          program);
    QVERIFY(p);
    QVERIFY(p->waitForFinished(30000));
    for (const QString& f : {data, folder})
        ::chmod(QFile::encodeName(f).constData(), 0755);
    QCOMPARE(p->exitCode(), 0);
    const QStringList lines = readLog(logOf(QStringLiteral("club")));
    QVERIFY2(!lines.isEmpty(), p->readAllStandardError().constData());
    // The game days stay where they are; saving is switched off with the window's message.
    QCOMPARE(lines.first(), QStringLiteral("datadir ") + data);
    QCOMPARE(lines.filter(QStringLiteral("message ")),
             QStringList{QStringLiteral("message 0 Der Datenordner %1 ist nur lesbar: Kegloria kann dort "
                                        "nichts speichern.\r\rSeine Spieltage lassen sich laden; eingegebene "
                                        "Daten können nicht gespeichert werden. Bitte geben Sie sich "
                                        "Schreibrecht für den Ordner oder wählen Sie unter \"Info\" → "
                                        "\"Datenordner\" einen anderen.")
                             .arg(data)});
    QVERIFY(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")));
    QCOMPARE(readAll(data + QStringLiteral("Bowling_20030305.BWL")), gameDay);
}

// A recovery file as a killed evening leaves it in the data folder, written here by hand: its
// layout is what the program must read.
static QByteArray recoveryFileOfAnEvening()
{
    QJsonArray players;
    for (int n = 1; n <= 16; ++n)
        players.append(QJsonObject{
            {QStringLiteral("name"), n == 1 ? QStringLiteral("Anna") : QStringLiteral("Spieler %1").arg(n)},
            {QStringLiteral("klasse"), QStringLiteral("1")},
            {QStringLiteral("teilnahme"), 1},
            {QStringLiteral("wurfblatt"), QStringLiteral("14").repeated(60)},
            {QStringLiteral("pins"), n == 1 ? 123 : 0},
            {QStringLiteral("strikes"), 0},
            {QStringLiteral("fouls"), 0}});
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("Kegloria-Wiederherstellung")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("geschrieben"), QStringLiteral("2026-12-11T22:05:00")},
                           {QStringLiteral("ueberschrift"), QStringLiteral("Bowling-Ergebnisse")},
                           {QStringLiteral("dateidatum"), QString()},
                           {QStringLiteral("spieltagdatum"), QString()},
                           {QStringLiteral("variante"), 1},
                           {QStringLiteral("tarife"), QJsonArray{2, 5, 10, 10}},
                           {QStringLiteral("spieler"), players}};
    return QJsonDocument(root).toJson();
}

// The program is killed with the evening restored: the next start offers it again, as the kill
// left it.
void TestStartUp::killedEveningIsOfferedAgain()
{
    const QString program = copyOfProgram(m_dir->filePath(QStringLiteral("program")));
    QVERIFY(!program.isEmpty());
    const QString recovery = m_dir->filePath(QStringLiteral("program/DATEN/Kegloria-Wiederherstellung.json"));
    QVERIFY(QDir().mkpath(QFileInfo(recovery).path()));
    {
        QFile file(recovery);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recoveryFileOfAnEvening());
    }
    // The month's name is the user's locale's.
    const QRegularExpression question(QStringLiteral(
        "^message 1 Ein nicht gespeicherter Spieltag vom 11\\. \\S+ 2026, 22:05 Uhr wurde gefunden\\. "
        "Wiederherstellen\\?$"));
    QProcess* first = start(QStringLiteral("first"), {QStringLiteral("KEGLORIA_DEV=1")}, program);
    QStringList lines = waitForLine(QStringLiteral("first"), QStringLiteral("message 1 "));
    QVERIFY2(lines.indexOf(question) >= 0, qPrintable(lines.join(QLatin1Char('|'))));
    // Answered with its default, Ja: the restored evening is kept again at once.
    QTRY_VERIFY_WITH_TIMEOUT(!readAll(recovery).contains("2026-12-11T22:05:00"), 10000);
    QVERIFY(readAll(recovery).contains("\"Anna\""));
    first->kill(); // SIGKILL
    QVERIFY(first->waitForFinished(10000));

    QVERIFY(readAll(recovery).contains("\"pins\": 123"));
    start(QStringLiteral("next"), {QStringLiteral("KEGLORIA_DEV=1")}, program);
    lines = waitForLine(QStringLiteral("next"), QStringLiteral("message 1 "));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("message 1 Ein nicht gespeicherter Spieltag vom ")),
             qPrintable(lines.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
