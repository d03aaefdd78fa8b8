// The real program on a real X server (Xvfb): what the window system receives, which the
// offscreen platform cannot show. Titles exactly as captioned, windows centred on the screen.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 900;

struct Geometry {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

} // namespace

class TestX11Windows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void titlesAndPlacesOfEveryWindow();

private:
    // Runs an X client tool against the test's display; its standard output, trimmed.
    QString x11(const QString& tool, const QStringList& arguments, int timeout = 20000);
    // The id of the visible window whose title matches the pattern, once it is there.
    QString waitForWindow(const QString& titlePattern);
    QString title(const QString& window);
    Geometry geometry(const QString& window);
    void keys(const QString& window, const QStringList& keys);
    void checkWindow(const QString& window, const QString& caption);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_server;
    QProcess m_program;
    QString m_display;
};

QString TestX11Windows::x11(const QString& tool, const QStringList& arguments, int timeout)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(tool, arguments);
    if (!p.waitForFinished(timeout)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TestX11Windows::initTestCase()
{
    for (const char* tool : {"Xvfb", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed: no X server to check the window titles on")
                                 .arg(QLatin1String(tool))));

    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The server picks a free display itself and names it once it accepts clients: lock files
    // left behind by a server that was killed elsewhere do not use up the numbers.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (m_server.waitForStarted(5000)) {
        QByteArray answer;
        (void)QTest::qWaitFor(
            [&] {
                answer += m_server.readAllStandardOutput();
                return answer.contains('\n') || m_server.state() != QProcess::Running;
            },
            20000);
        bool ok = false;
        const int number = answer.trimmed().toInt(&ok);
        if (ok && m_server.state() == QProcess::Running)
            m_display = QStringLiteral(":%1").arg(number);
    }
    if (m_display.isEmpty())
        QSKIP("no X server could be started with Xvfb");

    // A copy of the program keeps its game days beside it, in the test's own folder.
    const QString program = m_dir->filePath(QStringLiteral("kegloria"));
    QVERIFY(QFile::copy(QStringLiteral(KEGLORIA_BINARY), program));
    const QString window = QStringLiteral("kegloria-window-testmode.so");
    QVERIFY(QFile::copy(QFileInfo(QStringLiteral(KEGLORIA_BINARY)).absolutePath() + QLatin1Char('/') + window,
                        m_dir->filePath(window)));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("DATEN"))));
    QVERIFY(QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                        m_dir->filePath(QStringLiteral("DATEN/Bowling_20030305.BWL"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("KEGLORIA_TEST_MESSAGES"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("KEGLORIA_DEV"), QStringLiteral("1")); // no intro
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    // The test build's own lock places: a copy of the program running on this machine does
    // not refuse the development copy under test.
    env.insert(QStringLiteral("KEGLORIA_TEST_LOCK_ROOT"), m_dir->path());
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.start(program);
    QVERIFY(m_program.waitForStarted(10000));
}

void TestX11Windows::cleanupTestCase()
{
    // The server is asked to end, so that it removes its lock file and socket.
    for (QProcess* p : {&m_program, &m_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        if (p == &m_server) {
            p->terminate();
            if (p->waitForFinished(10000))
                continue;
        }
        p->kill();
        p->waitForFinished(10000);
    }
}

QString TestX11Windows::waitForWindow(const QString& titlePattern)
{
    QString id;
    (void)QTest::qWaitFor(
        [&] {
            id = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), titlePattern})
                     .section(QLatin1Char('\n'), -1);
            return !id.isEmpty();
        },
        30000);
    return id;
}

QString TestX11Windows::title(const QString& window)
{
    // _NET_WM_NAME(UTF8_STRING) = "Spielernamen eingeben"
    const QString line =
        x11(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"$")).match(line);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\"")) : line;
}

Geometry TestX11Windows::geometry(const QString& window)
{
    // WINDOW=..., X=..., Y=..., WIDTH=..., HEIGHT=..., SCREEN=...
    const QString shell = x11(QStringLiteral("xdotool"),
                              {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    Geometry g;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        const QString key = line.section(QLatin1Char('='), 0, 0);
        if (key == QLatin1String("X"))
            g.x = value;
        else if (key == QLatin1String("Y"))
            g.y = value;
        else if (key == QLatin1String("WIDTH"))
            g.width = value;
        else if (key == QLatin1String("HEIGHT"))
            g.height = value;
    }
    return g;
}

void TestX11Windows::keys(const QString& window, const QStringList& keys)
{
    // No window manager: the keyboard goes where it is told.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    x11(QStringLiteral("xdotool"),
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
}

void TestX11Windows::checkWindow(const QString& window, const QString& caption)
{
    QVERIFY2(!window.isEmpty(), qPrintable(caption + QStringLiteral(" did not open")));
    QCOMPARE(title(window), caption);
    const Geometry g = geometry(window);
    const int offX = g.x + g.width / 2 - ScreenWidth / 2;
    const int offY = g.y + g.height / 2 - ScreenHeight / 2;
    QVERIFY2(qAbs(offX) <= 2 && qAbs(offY) <= 2,
             qPrintable(QStringLiteral("%1 is %2, %3 off the middle").arg(caption).arg(offX).arg(offY)));
}

void TestX11Windows::titlesAndPlacesOfEveryWindow()
{
    const QString main = waitForWindow(QStringLiteral("^Kegloria  Version: "));
    // Say why, when the program never came up.
    QVERIFY2(!main.isEmpty(),
             qPrintable(QStringLiteral("main window did not open; program %1, exit code %2: %3")
                            .arg(m_program.state() == QProcess::Running ? "running" : "ended")
                            .arg(m_program.exitCode())
                            .arg(QString::fromLocal8Bit(m_program.readAll().right(2000)))));
    const QString version = QStringLiteral(KEGLORIA_VERSION);
    checkWindow(main, QStringLiteral("Kegloria  Version: ") + version);
    if (QTest::currentTestFailed())
        return;

    // Keys to a window (the main window unless named), the window they open, and the keys that
    // close it again; a window without closing keys stays open for the steps that follow.
    struct Step {
        QStringList keys;
        QString caption;
        QStringList closingKeys;
        QString from = {};
    };
    const QString cashBook = QStringLiteral("Kassenbuch %1").arg(QDate::currentDate().year());
    const QList<Step> steps{
        {{QStringLiteral("alt+n")}, QStringLiteral("Spielernamen eingeben"), {QStringLiteral("Escape")}},
        {{QStringLiteral("alt+l")}, QStringLiteral("Bowlingdaten laden"), {QStringLiteral("Escape")}},
        {{QStringLiteral("alt+s")}, QStringLiteral("Bowling-Spieltag speichern"), {QStringLiteral("Escape")}},
        {{QStringLiteral("alt+r")}, QStringLiteral("Bowling-Regeln"), {QStringLiteral("Escape")}},
        {{QStringLiteral("alt+i")}, QStringLiteral("Info"), {QStringLiteral("Escape")}},
        {{QStringLiteral("alt+a")}, QStringLiteral("Saison 2003"), {QStringLiteral("Escape")}},
        // A count that is no number: the error box.
        {{QStringLiteral("Right"), QStringLiteral("x"), QStringLiteral("Return")},
         QStringLiteral("Fehler"),
         {QStringLiteral("Return")}},
        // The pin entry for the first player, then a game of nothing but zeros taken over.
        {{QStringLiteral("Left"), QStringLiteral("Return")},
         QStringLiteral("Ergebnis-Eingabe für Spieler 1"),
         QStringList(20, QStringLiteral("Tab")) << QStringLiteral("Return")},
        // His stored game, from the name's menu.
        {{QStringLiteral("Menu"), QStringLiteral("Down"), QStringLiteral("Return")},
         QStringLiteral("Gespeichertes Spiel von Spieler 1"),
         {QStringLiteral("Escape")}},
        // Unsaved changes: loading asks first.
        {{QStringLiteral("alt+l")}, QStringLiteral("Warnung"), {QStringLiteral("Escape")}},
        // The Kasse asks too; without saving it opens on the members alone, and the cash book
        // from there.
        {{QStringLiteral("alt+k")}, QStringLiteral("Warnung"), {QStringLiteral("alt+n")}},
        {{}, QStringLiteral("Kasse"), {}},
        {{QStringLiteral("alt+k")}, cashBook, {QStringLiteral("Escape")}, QStringLiteral("Kasse")},
        {{}, QStringLiteral("Kasse"), {QStringLiteral("Escape")}},
        // The saved game day loaded without saving the changes: the Kasse of that day.
        {{QStringLiteral("alt+l")}, QStringLiteral("Warnung"), {QStringLiteral("alt+n")}},
        {{}, QStringLiteral("Bowlingdaten laden"), {QStringLiteral("Return")}},
        {{QStringLiteral("alt+k")}, QStringLiteral("Kasse – Spieltag vom 5. März 2003"), {QStringLiteral("Escape")}},
    };
    const auto exactly = [](const QString& caption) {
        return QLatin1Char('^') + QRegularExpression::escape(caption) + QLatin1Char('$');
    };
    const auto visibleWindows = [this] {
        return x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    for (const Step& step : steps) {
        if (!step.keys.isEmpty())
            keys(step.from.isEmpty() ? main : waitForWindow(exactly(step.from)), step.keys);
        const QString window = waitForWindow(exactly(step.caption));
        checkWindow(window, step.caption);
        if (QTest::currentTestFailed())
            return;
        if (step.closingKeys.isEmpty())
            continue;
        keys(window, step.closingKeys);
        QVERIFY2(QTest::qWaitFor([&] { return !visibleWindows().contains(window); }, 20000),
                 qPrintable(step.caption + QStringLiteral(" did not close")));
    }
    QCOMPARE(visibleWindows(), QStringList{main});
    QCOMPARE(m_program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestX11Windows)
#include "tst_x11windows.moc"
