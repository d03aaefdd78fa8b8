// Starts the real program as a process. The program's test mode (KEGLORIA_TEST_MESSAGES)
// writes its message boxes and the windows it shows into a log file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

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
    void killedInstanceDoesNotBlockTheNextStart();
    void developmentModeSkipsTheIntroAndDoesNotBlock();
    void introIsFollowedByTheMainWindowLeavingNoFiles();
    void installedCopyKeepsItsDataInTheUsersFolder();

private:
    // Starts the program with its own log; extra holds further environment variables.
    QProcess* start(const QString& name, const QStringList& extra = {}, const QString& program = {},
                    const QStringList& arguments = {});
    QString logOf(const QString& name) const { return m_dir->filePath(name + QStringLiteral(".log")); }
    QStringList waitForLine(const QString& name, const QString& start);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runtimeDir;
    QString m_tempDir;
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
    for (const QString& e : extra)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p->setProcessEnvironment(env);
    p->start(program.isEmpty() ? QStringLiteral(KEGLORIA_BINARY) : program, arguments);
    return p;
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

void TestStartUp::killedInstanceDoesNotBlockTheNextStart()
{
    QProcess* first = start(QStringLiteral("first"));
    QVERIFY(hasLineStartingWith(waitForLine(QStringLiteral("first"), QStringLiteral("shown FormIntro")),
                                QStringLiteral("shown FormIntro")));
    first->kill(); // SIGKILL: no clean-up of its own
    QVERIFY(first->waitForFinished(10000));
    QVERIFY2(!QDir(m_runtimeDir).isEmpty(), "the killed instance left no lock behind to test with");

    start(QStringLiteral("next"));
    const QStringList lines = waitForLine(QStringLiteral("next"), QStringLiteral("shown FormIntro"));
    QVERIFY2(hasLineStartingWith(lines, QStringLiteral("shown FormIntro")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(!lines.contains(AlreadyRunning));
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

void TestStartUp::introIsFollowedByTheMainWindowLeavingNoFiles()
{
    QProcess* p = start(QStringLiteral("full"), {QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1")});
    // The intro is over after at most 15 s, whether or not the video plays here.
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

void TestStartUp::installedCopyKeepsItsDataInTheUsersFolder()
{
    // root may write anywhere; the installed copy then runs as an unprivileged user.
    const bool asRoot = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (asRoot && setpriv.isEmpty())
        QSKIP("running as root without setpriv: no way to run the installed copy unprivileged");
    const uid_t user = asRoot ? 65534 : ::geteuid(); // nobody
    const gid_t group = asRoot ? 65534 : ::getegid();

    const QString prefix = m_dir->filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KEGLORIA_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(KEGLORIA_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    const QString program = prefix + QStringLiteral("/bin/kegloria");
    QVERIFY(QFileInfo(program).isExecutable());
    QVERIFY(QFile::exists(prefix + QStringLiteral("/share/applications/kegloria.desktop")));
    QVERIFY(QFile::exists(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/kegloria.svg")));

    // Installed folders are read-only to the user; everything the user owns is its own.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(prefix + QStringLiteral("/bin")).constData(), 0555) == 0);
    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    for (const QString& owned : {home, m_runtimeDir, m_tempDir})
        QVERIFY(::chown(QFile::encodeName(owned).constData(), user, group) == 0);
    QFile log(logOf(QStringLiteral("installed")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    QVERIFY(::chown(QFile::encodeName(log.fileName()).constData(), user, group) == 0);

    const QStringList env = {QStringLiteral("KEGLORIA_DEV=1"),
                             QStringLiteral("KEGLORIA_TEST_QUIT_ON_PAINT=1"), QStringLiteral("HOME=") + home,
                             QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share")};
    QProcess* p =
        asRoot ? start(QStringLiteral("installed"), env, setpriv,
                       {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(group),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"), program})
               : start(QStringLiteral("installed"), env, program);
    QVERIFY(p->waitForFinished(30000));
    QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    const QStringList lines = readLog(log.fileName());
    QVERIFY2(!lines.isEmpty(), p->readAllStandardError().constData());
    QCOMPARE(lines.first(),
             QStringLiteral("datadir ") + home + QStringLiteral("/.local/share/kegloria/DATEN/"));
    QVERIFY(hasLineStartingWith(lines, QStringLiteral("painted FormBowling")));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
