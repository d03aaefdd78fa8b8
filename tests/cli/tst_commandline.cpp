#include "GameDayBytes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& args)
{
    QProcess p;
    // No display at all: the command line must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KEGLORIA_PROGRAM), args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exportsOneGameDay();
    void exportsASeason();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void seasonNamesWhatItLeftOut();
    void wrongArgumentsShowUsage();
};

void TestCommandLine::exportsOneGameDay()
{
    QTemporaryDir dir;
    GameDayBytes day;
    day.player(1, "Meier", 1, 150, 3, 1)
        .player(2, "M\xfcller", 2, 200, 2, 0)
        .player(4, "Schulz", 1, 0, 0, 0, 0);
    QVERIFY(day.writeTo(dir.filePath("Bowling_20030305.BWL")));

    const Run r = runProgram({"--export-csv", dir.filePath("Bowling_20030305.BWL")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.out.startsWith(QChar(0xFEFF)));
    const QStringList lines = r.out.split('\n');
    QCOMPARE(lines.at(1),
             QStringLiteral("1;Meier;voller Beitrag;Spieler anwesend;150;3;1;3,00;0,15;0,10;3,25"));
    QCOMPARE(lines.at(2),
             QStringLiteral("2;Müller;halber Beitrag;Spieler anwesend;200;2;0;2,00;0,10;0,00;1,05"));
    QVERIFY(lines.contains(QStringLiteral("Kassenstand;7,05")));
}

void TestCommandLine::exportsASeason()
{
    QTemporaryDir dir;
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 0, 0);
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20030305.BWL")));
    GameDayBytes d2;
    d2.player(1, "Meier", 1, 0, 0, 0, 0).player(2, "Kurz", 1, 250, 0, 0);
    QVERIFY(d2.writeTo(dir.filePath("Bowling_20030312.BWL")));

    const Run r = runProgram({"--season-csv", "2003", dir.path()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out,
             QStringLiteral(
                 "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Bezahlt;Hinweis\n"
                 "Meier;1;0;1;150;150,0;0;0;4,00;\n"
                 "Kurz;1;0;0;250;250,0;0;0;1,00;\n"
                 "\n"
                 "Spieltag;Kassenstand\n"
                 "05.03.2003;3,00\n"
                 "12.03.2003;2,00\n"
                 "Gesamt;5,00\n"));
}

void TestCommandLine::damagedFilesFail_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("out");
    QTest::newRow("one game day") << "--export-csv" << QString();
    // The season's table is still written, without the day it could not read.
    QTest::newRow("season") << "--season-csv"
                            << "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;"
                               "Bezahlt;Hinweis\n\nSpieltag;Kassenstand\nGesamt;0,00\n";
}

void TestCommandLine::damagedFilesFail()
{
    QFETCH(QString, command);
    QFETCH(QString, out);
    QTemporaryDir dir;
    GameDayBytes damaged;
    damaged.bytes.append('\0');
    QVERIFY(damaged.writeTo(dir.filePath("Bowling_20030305.BWL")));

    const Run r = command == "--export-csv" ? runProgram({command, dir.filePath("Bowling_20030305.BWL")})
                                            : runProgram({command, "2003", dir.path()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.contains(QStringLiteral("Bowling_20030305.BWL: Datendatei nicht korrekt !")),
             qPrintable(r.err));
}

void TestCommandLine::seasonNamesWhatItLeftOut()
{
    QTemporaryDir dir;
    GameDayBytes d1;
    d1.player(1, "Meier", 1, 150, 0, 0);
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20030305.BWL")));
    GameDayBytes copy;
    copy.player(1, "Meier", 1, 250, 0, 0);
    QVERIFY(copy.writeTo(dir.filePath("bowling_20030305.bwl")));
    GameDayBytes damaged;
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir.filePath("Bowling_20030312.BWL")));
    QVERIFY(d1.writeTo(dir.filePath("Bowling_20031301.BWL")));
    GameDayBytes d2;
    d2.player(1, "Meier", 1, 200, 0, 0);
    QVERIFY(d2.writeTo(dir.filePath("Bowling_20030319.BWL")));

    const Run r = runProgram({"--season-csv", "2003", dir.path()});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out,
             QStringLiteral(
                 "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Bezahlt;Hinweis\n"
                 "Meier;2;0;0;350;175,0;0;0;5,00;\n"
                 "\n"
                 "Spieltag;Kassenstand\n"
                 "05.03.2003;3,00\n"
                 "19.03.2003;2,00\n"
                 "Gesamt;5,00\n"));
    const QString folder = QDir(dir.path()).absolutePath() + QLatin1Char('/');
    QCOMPARE(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList(
                 {"kegloria: " + folder +
                      "bowling_20030305.bwl: Spieltag 05.03.2003 doppelt, gezählt ist Bowling_20030305.BWL",
                  "kegloria: " + folder + "Bowling_20030312.BWL: Datendatei nicht korrekt !",
                  "kegloria: " + folder + "Bowling_20031301.BWL: Dateiname ohne gültiges Datum"}));
}

void TestCommandLine::wrongArgumentsShowUsage()
{
    const Run r = runProgram({"--season-csv"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(QStringLiteral("Aufruf: kegloria")));
    const Run y = runProgram({"--season-csv", "zwei", "/tmp"});
    QCOMPARE(y.exitCode, 2);
    QVERIFY(y.err.contains(QStringLiteral("'zwei' ist kein gültiges Jahr")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
