#include "GameDayBytes.h"
#include "Season.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const QByteArray meier("Meier");
const QByteArray mueller("M\xfcller");
const QByteArray schulz("Schulz");

// Four game days of March 2003, one of them named in lower case, a damaged one,
// and one of another year.
void writeSeasonFolder(const QString& dir)
{
    GameDayBytes d1;
    d1.player(1, meier, 1, 150, 3, 1).player(2, mueller, 2, 200, 2, 0).player(4, schulz, 1, 0, 0, 0, 0);
    QVERIFY(d1.writeTo(dir + "/Bowling_20030305.BWL"));

    GameDayBytes d2;
    d2.player(1, meier, 1, 200, 0, 0).player(2, mueller, 2, 0, 0, 0).player(4, schulz, 1, 0, 0, 0);
    QVERIFY(d2.writeTo(dir + "/Bowling_20030312.BWL"));

    GameDayBytes d3;
    d3.player(1, meier, 1, 0, 0, 0, 0).player(2, mueller, 2, 250, 0, 0).player(4, schulz, 1, 0, 0, 0);
    QVERIFY(d3.writeTo(dir + "/Bowling_20030319.BWL"));

    GameDayBytes d4;
    d4.player(1, meier, 1, 290, 0, 0).player(2, mueller, 2, 300, 0, 0).player(4, schulz, 1, 0, 0, 0, 0);
    QVERIFY(d4.writeTo(dir + "/bowling_20030326.bwl"));

    GameDayBytes damaged;
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir + "/Bowling_20030402.BWL"));

    GameDayBytes other;
    other.player(1, meier, 1, 100, 0, 0);
    QVERIFY(other.writeTo(dir + "/Bowling_20040107.BWL"));
}

} // namespace

class TestSeason : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void seasonFigures();
    void seasonCsv();
    void gameDayCsv();
};

void TestSeason::seasonFigures()
{
    QTemporaryDir dir;
    writeSeasonFolder(dir.path());
    QCOMPARE(SeasonYears(dir.path()), (std::vector<int>{2003, 2004}));

    const Season s = LoadSeason(dir.path(), 2003, RuleVariant::PinDifference);
    QCOMPARE(s.Days.size(), size_t(4));
    QCOMPARE(s.Days[3].FileName, QStringLiteral("bowling_20030326.bwl"));
    QCOMPARE(s.Days[0].CashTotal, Cents(705));
    QCOMPARE(s.Total, Cents(1085));
    QCOMPARE(s.Problems.size(), size_t(1));
    QCOMPARE(s.Problems[0].FileName, QStringLiteral("Bowling_20030402.BWL"));
    QCOMPARE(s.Problems[0].Message, QStringLiteral("Datendatei nicht korrekt !"));

    QCOMPARE(s.Players.size(), size_t(3));
    const SeasonPlayer& m = s.Players[0];
    QCOMPARE(m.Name, QStringLiteral("Meier"));
    QCOMPARE(m.Present, 3);
    QCOMPARE(m.Excused, 0);
    QCOMPARE(m.Unexcused, 1);
    QCOMPARE(m.Pins, 640);
    QCOMPARE(m.Paid, Cents(645));
    QVERIFY(!m.TooManyAbsences());
    const SeasonPlayer& schulz = s.Players[2];
    QCOMPARE(schulz.Excused, 2);
    QCOMPARE(schulz.Unexcused, 2);
    QVERIFY(schulz.TooManyAbsences());
}

void TestSeason::seasonCsv()
{
    QTemporaryDir dir;
    writeSeasonFolder(dir.path());
    const QString expected = QStringLiteral(
        "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Bezahlt;Hinweis\n"
        "Meier;3;0;1;640;213,3;3;1;6,45;\n"
        "Müller;3;1;0;750;250,0;2;0;1,55;\n"
        "Schulz;0;2;2;0;0,0;0;0;2,85;mehr als 2 Fehltage\n"
        "\n"
        "Spieltag;Kassenstand\n"
        "05.03.2003;7,05\n"
        "12.03.2003;2,00\n"
        "19.03.2003;1,50\n"
        "26.03.2003;0,30\n"
        "Gesamt;10,85\n");
    QCOMPARE(SeasonCsv(LoadSeason(dir.path(), 2003, RuleVariant::PinDifference)), expected);
}

void TestSeason::gameDayCsv()
{
    GameDay day;
    day.player(1).Name = QStringLiteral("Meier; Hans");
    day.player(1).Pins = 150;
    day.player(1).StrikesOfOthers = 3;
    day.player(1).Fouls = 1;
    day.player(2).PaymentClass = PaymentClassHalf;
    day.player(2).Pins = 200;
    day.player(2).StrikesOfOthers = 2;
    day.player(4).Participation = 0;
    const QStringList lines = GameDayCsv(day).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("Nr;Name;Beitrag;Teilnahme;Pins;Strikes;Fouls;Pins EUR;Strikes EUR;"
                                         "Fouls EUR;Betrag EUR"));
    QCOMPARE(lines.at(1),
             QStringLiteral("1;\"Meier; Hans\";voller Beitrag;Spieler anwesend;150;3;1;3,00;0,15;0,10;3,25"));
    QCOMPARE(lines.at(2),
             QStringLiteral("2;Spieler 2;halber Beitrag;Spieler anwesend;200;2;0;2,00;0,10;0,00;1,05"));
    QCOMPARE(
        lines.at(4),
        QStringLiteral("4;Spieler 4;voller Beitrag;Spieler fehlt unentschuldigt;0;0;0;0,00;0,00;0,00;2,75"));
    QVERIFY(lines.contains(QStringLiteral("Betrag bei Nichtteilnahme;2,75")));
    QVERIFY(lines.contains(QStringLiteral("Kassenstand;7,05")));
}

QTEST_GUILESS_MAIN(TestSeason)
#include "tst_season.moc"
