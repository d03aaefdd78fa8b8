/*
 * Writes small folders of game-day files and checks what the season code makes of them:
 * attendance, pins, money, the files it passes over, the newest names and the CSV texts.
 * GameDayBytes builds the raw files, LoadSeason reads those of one year, and compareSeason holds
 * the result against expected lines, both field by field and as CSV. A date counts once however
 * many files carry it, and a damaged file becomes a problem entry without stopping the load. Money
 * is in cents; the expected amounts follow from 2 cents for each pin short of 300, 5 for a strike
 * of others and 10 for a foul, halved for payment class 2.
 */
#include "GameDayBytes.h"
#include "GameDayFile.h"
#include "Season.h"
#include "SheetBuilder.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// File names and their bytes, written into an empty folder.
using Folder = QList<QPair<QString, QByteArray>>;
// Lets the type travel through test data columns. The alias is needed here: the comma inside QPair
// would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(Folder)
Q_DECLARE_METATYPE(ParticipationStateKind)

namespace
{

// The explicit length copies all bytes whatever their values, and the copy outlives the local
// sheet.
QByteArray sheetBytes(const QString& frames)
{
    const ThrowSheetBytes sheet = SheetFromFrames(frames);
    return QByteArray(reinterpret_cast<const char*>(sheet.data()), int(sheet.size()));
}

QByteArray sheetWithoutThrows()
{
    return QByteArray(60, char(ThrowFillByte));
}

// Reports failure to the caller instead of using QVERIFY, which would leave only this helper and
// let the test run on with half a folder. The QFile closes at the end of each round, so the bytes
// are on disk before anything reads them.
bool writeFolder(const QString& dir, const Folder& folder)
{
    for (const auto& [name, bytes] : folder) {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Slots 4..16 named as the program names them when nobody enters a name.
GameDayBytes withDefaultSlots(GameDayBytes day, int strikesOfOthers = 0)
{
    // Overwrites slots 4 to 16, so call it first and set special slots afterwards. Slots 1 to 3
    // are left for the caller. The defaults are full payment, no pins and no fouls, with
    // participation left at its checked default.
    for (int n = 4; n <= 16; ++n)
        day.player(n, "Spieler " + QByteArray::number(n), 1, 0, strikesOfOthers, 0);
    return day;
}

// Expected player lines "Name;present;excused;unexcused;pins;average;strikes;fouls;paid;note"
// and day lines "dd.MM.yyyy;cash": the overview's figures and the CSV must both show them.
void compareSeason(const Season& season, const QStringList& players, const QStringList& days)
{
    // The size comes first because the loop indexes season.Players by the expected lines. A
    // failing QCOMPARE leaves this helper only: the test is marked as failed, but its caller goes
    // on.
    QCOMPARE(int(season.Players.size()), players.size());
    for (int i = 0; i < players.size(); ++i) {
        // Field 8 is the amount, under the heading "Fällig". Fields 9 and 10, under "Bezahlt" and
        // "Offen", are blank in the expected lines, and field 11 holds the note on absences.
        const QStringList f = players.at(i).split(QLatin1Char(';'));
        const SeasonPlayer& p = season.Players[size_t(i)];
        QCOMPARE(p.Name, f.at(0));
        QCOMPARE(p.Present, f.at(1).toInt());
        QCOMPARE(p.Excused, f.at(2).toInt());
        QCOMPARE(p.Unexcused, f.at(3).toInt());
        QCOMPARE(p.Pins, f.at(4).toInt());
        // Dropping the comma turns the text into tenths: "213,3" becomes 2133. The copy is needed
        // because remove() changes its string and the list is const.
        QCOMPARE(p.AveragePinsTenths(), QString(f.at(5)).remove(QLatin1Char(',')).toInt());
        QCOMPARE(p.Strikes, f.at(6).toInt());
        QCOMPARE(p.Fouls, f.at(7).toInt());
        QCOMPARE(MoneyText(p.Paid, MoneyStyle::Csv), f.at(8));
        QCOMPARE(p.TooManyAbsences(), !f.at(11).isEmpty());
    }
    QCOMPARE(int(season.Days.size()), days.size());
    // Added up again from the days, so that the season's own total is checked against its parts
    // and not against itself.
    Cents total = 0;
    for (int i = 0; i < days.size(); ++i) {
        const SeasonDay& d = season.Days[size_t(i)];
        QCOMPARE(d.Date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';') +
                     MoneyText(d.CashTotal, MoneyStyle::Csv),
                 days.at(i));
        total += d.CashTotal;
    }
    QCOMPARE(season.Total, total);

    // Built from the same expected lines as the field checks, so figures and CSV can't drift
    // apart. An empty list is handled separately: joining it gives an empty text, and the line
    // break behind it would then add a blank line that the CSV doesn't have.
    const QString csv =
        QStringLiteral("Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;"
                       "Fouls;Fällig;Bezahlt;Offen;Hinweis\n") +
        (players.isEmpty() ? QString() : players.join(QLatin1Char('\n')) + QLatin1Char('\n')) +
        QStringLiteral("\nSpieltag;Kassenstand\n") +
        (days.isEmpty() ? QString() : days.join(QLatin1Char('\n')) + QLatin1Char('\n')) +
        QStringLiteral("Gesamt;") + MoneyText(total, MoneyStyle::Csv) + QLatin1Char('\n');
    QCOMPARE(SeasonCsv(season), csv);
}

QStringList problemLines(const Season& season)
{
    QStringList lines;
    for (const SeasonProblem& p : season.Problems)
        lines << p.FileName + QStringLiteral(": ") + p.Message;
    return lines;
}

const QByteArray meier("Meier");
// One byte for the ü, as the game-day file stores names in a single-byte encoding; the tests
// expect "Müller" after reading. The hex escape ends by itself, since "l" is no hex digit.
const QByteArray mueller("M\xfcller");
const QByteArray schulz("Schulz");

// Four game days of March 2003, one of them named in lower case, a damaged one,
// and one of another year.
void writeSeasonFolder(const QString& dir)
{
    // The arguments of player() are slot, name, payment class, pins, strikes of others, fouls and
    // participation, which defaults to present. Meier pays 3,00 + 0,15 + 0,10 = 3,25 and Müller
    // half of 2,10. Schulz is unexcused and pays for the averages: 175 pins cost 2,50, and 2.5
    // strikes and 0.5 fouls count as 3 and 1, which gives 2,75. The cash total is 7,05.
    GameDayBytes d1;
    d1.player(1, meier, 1, 150, 3, 1).player(2, mueller, 2, 200, 2, 0).player(4, schulz, 1, 0, 0, 0, 0);
    QVERIFY(d1.writeTo(dir + "/Bowling_20030305.BWL"));

    // Two players without results but still checked are excused and pay nothing, so the day brings
    // only Meier's 2,00.
    GameDayBytes d2;
    d2.player(1, meier, 1, 200, 0, 0).player(2, mueller, 2, 0, 0, 0).player(4, schulz, 1, 0, 0, 0);
    QVERIFY(d2.writeTo(dir + "/Bowling_20030312.BWL"));

    // Only Müller bowls, so the average is his 250 pins. Meier, unexcused, pays the full 1,00 for
    // it, while Müller pays half, 0,50.
    GameDayBytes d3;
    d3.player(1, meier, 1, 0, 0, 0, 0).player(2, mueller, 2, 250, 0, 0).player(4, schulz, 1, 0, 0, 0);
    QVERIFY(d3.writeTo(dir + "/Bowling_20030319.BWL"));

    // The average of 290 and 300 is 295, so Schulz pays 0,10. Meier pays 0,20 and Müller, with a
    // perfect game, nothing.
    GameDayBytes d4;
    d4.player(1, meier, 1, 290, 0, 0).player(2, mueller, 2, 300, 0, 0).player(4, schulz, 1, 0, 0, 0, 0);
    QVERIFY(d4.writeTo(dir + "/bowling_20030326.bwl"));

    GameDayBytes damaged;
    // One missing byte is enough for the file to be refused.
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir + "/Bowling_20030402.BWL"));

    // Must show up among the years but leave the figures of 2003 alone.
    GameDayBytes other;
    other.player(1, meier, 1, 100, 0, 0);
    QVERIFY(other.writeTo(dir + "/Bowling_20040107.BWL"));
}

} // namespace

class TestSeason : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The expected texts below are German, decimal comma
    // included.
    void initTestCase() { setUpGermanTestEnvironment(); }
    void seasonFigures();
    void seasonCsv();
    void presenceOfSeasonAndDay_data();
    void presenceOfSeasonAndDay();
    void attendance_data();
    void attendance();
    void eachDateOnce_data();
    void eachDateOnce();
    void newestNames_data();
    void newestNames();
    void folderListing_data();
    void folderListing();
    void gameDayCsv();
};

void TestSeason::seasonFigures()
{
    QTemporaryDir dir;
    writeSeasonFolder(dir.path());
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(SeasonYears(dir.path()), (std::vector<int>{2003, 2004}));

    // The damaged file of 2 April takes no place among the days; it appears only as a problem. The
    // lower-case file counts like the others and keeps its name as found on disk.
    const Season s = LoadSeason(dir.path(), 2003, RuleVariant::PinDifference);
    QCOMPARE(s.Days.size(), size_t(4));
    QCOMPARE(s.Days[3].FileName, QStringLiteral("bowling_20030326.bwl"));
    QCOMPARE(s.Days[0].CashTotal, Cents(705));
    // The four days bring 705 + 200 + 150 + 30 cents.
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
    // 325 for the first day, 200 for the second, 100 as an unexcused absentee and 20 for the last.
    // His one absence is below the mark, which Schulz passes with four.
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
    // The average divides by the days present, not by the days of the season: Meier's 640 pins
    // over 3 days give 213,3. Schulz was never present and shows 0,0. Players stand in the order
    // in which they were first counted, days in order of date.
    const QString expected = QStringLiteral(
        "Spieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;Fällig;Bezahlt;Offen;Hinweis\n"
        "Meier;3;0;1;640;213,3;3;1;6,45;;;\n"
        "Müller;3;1;0;750;250,0;2;0;1,55;;;\n"
        "Schulz;0;2;2;0;0,0;0;0;2,85;;;mehr als 2 Fehltage\n"
        "\n"
        "Spieltag;Kassenstand\n"
        "05.03.2003;7,05\n"
        "12.03.2003;2,00\n"
        "19.03.2003;1,50\n"
        "26.03.2003;0,30\n"
        "Gesamt;10,85\n");
    QCOMPARE(SeasonCsv(LoadSeason(dir.path(), 2003, RuleVariant::PinDifference)), expected);
}

// The season counts a player present by results of his own; the day's window by any count,
// strikes of others included.
void TestSeason::presenceOfSeasonAndDay_data()
{
    using State = ParticipationStateKind;
    QTest::addColumn<int>("participation");
    QTest::addColumn<int>("pins");
    QTest::addColumn<int>("strikesOfOthers");
    QTest::addColumn<int>("fouls");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<State>("season");
    QTest::addColumn<State>("day");

    QTest::newRow("pins") << 1 << 120 << 0 << 0 << "" << State::Present << State::Present;
    QTest::newRow("a foul only") << 1 << 0 << 0 << 1 << "" << State::Present << State::Present;
    // The sheet alone decides here. Two misses are throws of his own, so the season sees him as
    // present although pins and fouls are zero; the day's window looks at the counts and finds
    // none.
    QTest::newRow("gutter balls only")
        << 1 << 0 << 0 << 0 << "-- --" << State::Present << State::ExcusedAbsence;
    QTest::newRow("strikes of others only")
        << 1 << 0 << 2 << 0 << "" << State::ExcusedAbsence << State::Present;
    QTest::newRow("nothing") << 1 << 0 << 0 << 0 << "" << State::ExcusedAbsence << State::ExcusedAbsence;
    // A cleared participation outranks any result: pins and a filled sheet don't make the player
    // present in either view.
    QTest::newRow("unchecked with pins")
        << 0 << 120 << 0 << 0 << "X 9-" << State::UnexcusedAbsence << State::UnexcusedAbsence;
}

void TestSeason::presenceOfSeasonAndDay()
{
    QFETCH(int, participation);
    QFETCH(QString, frames);
    GameDay day;
    // A reference into the day, so the values set below are also what ParticipationState reads
    // from it by slot number.
    PlayerSlot& p = day.player(1);
    p.Participation = std::uint8_t(participation);
    QFETCH(int, pins);
    QFETCH(int, strikesOfOthers);
    QFETCH(int, fouls);
    p.Pins = pins;
    p.StrikesOfOthers = strikesOfOthers;
    p.Fouls = fouls;
    if (!frames.isEmpty())
        p.ThrowSheet = SheetFromFrames(frames);
    // QTEST fetches the expected value from the named column itself, so these two columns need no
    // QFETCH.
    QTEST(SeasonPresence(p), "season");
    QTEST(ParticipationState(day, 1), "day");
}

void TestSeason::attendance_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<QStringList>("days");

    // Anna, Bernd and Carla bowl; Anna scores a strike each day, which every other slot pays
    // for. On the second day Carla is away with excuse.
    {
        // On the first day Anna pays 3,00, Bernd 3,60 + 0,05 and Carla 4,40 + 0,05, together
        // 11,10. On the second Carla's slot still carries a strike of others, but as an absentee
        // she neither pays for it nor has it counted: her strikes stay at 1. The default slots
        // carry one too and stay out of the season for the same reason.
        GameDayBytes d1 = withDefaultSlots(GameDayBytes(), 1);
        d1.player(1, "Anna", 1, 150, 0, 0).sheet(1, sheetBytes("X 9-"));
        d1.player(2, "Bernd", 1, 120, 1, 0).player(3, "Carla", 1, 80, 1, 0);
        GameDayBytes d2 = withDefaultSlots(GameDayBytes(), 1);
        d2.player(1, "Anna", 1, 160, 0, 0).sheet(1, sheetBytes("X 9-"));
        d2.player(2, "Bernd", 1, 130, 1, 0).player(3, "Carla", 1, 0, 1, 0);
        QTest::newRow("excused") << Folder{{"Bowling_20240110.BWL", d1.bytes},
                                           {"Bowling_20240117.BWL", d2.bytes}}
                                 << QStringList{"Anna;2;0;0;310;155,0;0;0;5,80;;;",
                                                "Bernd;2;0;0;250;125,0;2;0;7,10;;;",
                                                "Carla;1;1;0;80;80,0;1;0;4,45;;;"}
                                 << QStringList{"10.01.2024;11,10", "17.01.2024;6,25"};
    }
    {
        // The same two evenings without strikes, and with Carla unchecked on the second. The
        // average of 160 and 130 is 145 pins, so her absence costs 155 * 2 = 3,10, which with 4,40
        // for the first day makes 7,50.
        GameDayBytes d1 = withDefaultSlots(GameDayBytes());
        d1.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 120, 0, 0).player(3, "Carla", 1, 80, 0, 0);
        GameDayBytes d2 = withDefaultSlots(GameDayBytes());
        d2.player(1, "Anna", 1, 160, 0, 0).player(2, "Bernd", 1, 130, 0, 0).player(3, "Carla", 1, 0, 0, 0, 0);
        QTest::newRow("unexcused") << Folder{{"Bowling_20240110.BWL", d1.bytes},
                                             {"Bowling_20240117.BWL", d2.bytes}}
                                   << QStringList{"Anna;2;0;0;310;155,0;0;0;5,80;;;",
                                                  "Bernd;2;0;0;250;125,0;0;0;7,00;;;",
                                                  "Carla;1;0;1;80;80,0;0;0;7,50;;;"}
                                   << QStringList{"10.01.2024;11,00", "17.01.2024;9,30"};
    }
    {
        // Slot 2 keeps its name but is unchecked and charged; slot 3 keeps its name and
        // plays; slot 4 has no name and plays; the rest are never used.
        GameDayBytes d = withDefaultSlots(GameDayBytes());
        // The three who play average 100 pins, so the absentee in slot 2 pays 4,00. The nameless
        // slot 4 appears under its default name, "Spieler 4". These calls have to follow
        // withDefaultSlots, which would set slot 4 back.
        d.player(1, "Anna", 1, 150, 0, 0).player(2, "Spieler 2", 1, 0, 0, 0, 0);
        d.player(3, "Spieler 3", 1, 100, 0, 0).player(4, QByteArray(), 1, 50, 0, 0);
        QTest::newRow("slots with their own names")
            << Folder{{"Bowling_20240110.BWL", d.bytes}}
            << QStringList{"Anna;1;0;0;150;150,0;0;0;3,00;;;", "Spieler 2;0;0;1;0;0,0;0;0;4,00;;;",
                           "Spieler 3;1;0;0;100;100,0;0;0;4,00;;;", "Spieler 4;1;0;0;50;50,0;0;0;5,00;;;"}
            << QStringList{"10.01.2024;16,00"};
    }
    {
        // Results of one's own without pins: gutter balls, a foul. A sheet taken over
        // without a throw is none.
        GameDayBytes d = withDefaultSlots(GameDayBytes());
        // Being present and being charged are separate matters. Dora and Fritz count as present,
        // yet with no pins they pay nothing, not even for the foul. Erik's sheet holds only fill
        // bytes, so he is excused, and Gerd's 3,60 is the whole cash total.
        d.player(1, "Dora", 1, 0, 0, 0).sheet(1, sheetBytes("-- -- -- -- -- -- -- -- -- --"));
        d.player(2, "Erik", 1, 0, 0, 0).sheet(2, sheetWithoutThrows());
        d.player(3, "Fritz", 1, 0, 0, 1).player(4, "Gerd", 1, 120, 0, 0);
        QTest::newRow("own throws without pins")
            << Folder{{"Bowling_20240110.BWL", d.bytes}}
            << QStringList{"Dora;1;0;0;0;0,0;0;0;0,00;;;", "Erik;0;1;0;0;0,0;0;0;0,00;;;",
                           "Fritz;1;0;0;0;0,0;0;1;0,00;;;", "Gerd;1;0;0;120;120,0;0;0;3,60;;;"}
            << QStringList{"10.01.2024;3,60"};
    }
    {
        // A guest bowls under "Spieler 7" on the first day; on the other days the slot is
        // nobody's and counts for nothing, neither present nor absent. "Spieler 5" is left
        // unchecked on the last day and pays the absent amount: on that day alone he counts.
        GameDayBytes guest = withDefaultSlots(GameDayBytes()), plain = withDefaultSlots(GameDayBytes());
        // Spieler 7 stands before Spieler 5 in the expected lines because he was counted on an
        // earlier day; the slot number doesn't decide. His first day makes no later absences for
        // him, so his line shows one day present and none missed.
        guest.player(1, "Anna", 1, 150, 0, 0)
            .player(2, "Bernd", 1, 100, 0, 0)
            .player(7, "Spieler 7", 1, 90, 0, 0);
        plain.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 100, 0, 0);
        // Copied once plain is complete, so the last day differs only in slot 5. The average of
        // 150 and 100 is 125 pins, which costs Spieler 5 3,50 and lifts the day from 7,00 to
        // 10,50.
        GameDayBytes charged = plain;
        charged.player(5, "Spieler 5", 1, 0, 0, 0, 0);
        QTest::newRow("guest in a slot of its own name")
            << Folder{{"Bowling_20240110.BWL", guest.bytes},
                      {"Bowling_20240117.BWL", plain.bytes},
                      {"Bowling_20240124.BWL", plain.bytes},
                      {"Bowling_20240131.BWL", charged.bytes}}
            << QStringList{"Anna;4;0;0;600;150,0;0;0;12,00;;;", "Bernd;4;0;0;400;100,0;0;0;16,00;;;",
                           "Spieler 7;1;0;0;90;90,0;0;0;4,20;;;", "Spieler 5;0;0;1;0;0,0;0;0;3,50;;;"}
            << QStringList{"10.01.2024;11,20", "17.01.2024;7,00", "24.01.2024;7,00", "31.01.2024;10,50"};
    }
    {
        // Both kinds of absence count towards the mark.
        GameDayBytes present, excused, unexcused;
        // Bernd pays 4,00 when present, nothing on the two excused days, and 3,00 for the
        // unexcused one, where Anna's 150 pins alone form the average. Two excused and one
        // unexcused make three absences, the first number that earns the note.
        present.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 100, 0, 0);
        excused.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 0, 0, 0);
        unexcused.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 1, 0, 0, 0, 0);
        QTest::newRow("more than two absences")
            << Folder{{"Bowling_20240110.BWL", present.bytes},
                      {"Bowling_20240117.BWL", excused.bytes},
                      {"Bowling_20240124.BWL", unexcused.bytes},
                      {"Bowling_20240131.BWL", excused.bytes}}
            << QStringList{"Anna;4;0;0;600;150,0;0;0;12,00;;;",
                           "Bernd;1;2;1;100;100,0;0;0;7,00;;;mehr als 2 Fehltage"}
            << QStringList{"10.01.2024;7,00", "17.01.2024;3,00", "24.01.2024;6,00", "31.01.2024;3,00"};
    }
}

void TestSeason::attendance()
{
    QFETCH(Folder, folder);
    QFETCH(QStringList, players);
    QFETCH(QStringList, days);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), folder));
    const Season season = LoadSeason(dir.path(), 2024, RuleVariant::PinDifference);
    // Checked first: a file that couldn't be read would otherwise show up only as puzzling
    // differences in the figures.
    QCOMPARE(problemLines(season), QStringList());
    compareSeason(season, players, days);
}

void TestSeason::eachDateOnce_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QStringList>("players");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("fileNames");

    // The pin count works as a fingerprint of the file: 100, 150 and 200 pins cost 4,00, 3,00 and
    // 2,00, so the figures reveal which file of a date was counted.
    auto anna = [](int pins) {
        GameDayBytes d;
        d.player(1, "Anna", 1, pins, 0, 0);
        return d.bytes;
    };
    QByteArray damaged = anna(100);
    damaged.chop(1);

    // The exact spelling "Bowling_….BWL" wins, wherever it stands in the list. The others are
    // reported in name order, upper case before lower case. Rows like this one need a file system
    // that tells letter case apart; elsewhere the three names would be one file.
    QTest::newRow("three letter cases")
        << Folder{{"bowling_20240110.bwl", anna(100)},
                  {"BOWLING_20240110.BWL", anna(200)},
                  {"Bowling_20240110.BWL", anna(150)}}
        << QStringList{"Anna;1;0;0;150;150,0;0;0;3,00;;;"} << QStringList{"10.01.2024;3,00"}
        << QStringList{"BOWLING_20240110.BWL: Spieltag 10.01.2024 doppelt, gezählt ist Bowling_20240110.BWL",
                       "bowling_20240110.bwl: Spieltag 10.01.2024 doppelt, gezählt ist Bowling_20240110.BWL"}
        << QStringList{"Bowling_20240110.BWL"};
    // With no file in the preferred spelling, the first in name order is counted, and "B" sorts
    // before "b".
    QTest::newRow("without the program's own name, name order")
        << Folder{{"bowling_20240110.bwl", anna(100)}, {"BOWLING_20240110.BWL", anna(200)}}
        << QStringList{"Anna;1;0;0;200;200,0;0;0;2,00;;;"} << QStringList{"10.01.2024;2,00"}
        << QStringList{"bowling_20240110.bwl: Spieltag 10.01.2024 doppelt, gezählt ist BOWLING_20240110.BWL"}
        << QStringList{"BOWLING_20240110.BWL"};
    // A refused file doesn't use up its date: the next spelling is read and counted. It isn't
    // reported as a duplicate, so the damaged file is the only problem.
    QTest::newRow("the first file of a date damaged")
        << Folder{{"Bowling_20240110.BWL", damaged}, {"bowling_20240110.bwl", anna(100)}}
        << QStringList{"Anna;1;0;0;100;100,0;0;0;4,00;;;"} << QStringList{"10.01.2024;4,00"}
        << QStringList{"Bowling_20240110.BWL: Datendatei nicht korrekt !"}
        << QStringList{"bowling_20240110.bwl"};
    QTest::newRow("a damaged file") << Folder{{"Bowling_20240110.BWL", anna(150)},
                                              {"Bowling_20240117.BWL", damaged + "\0\0"}}
                                    << QStringList{"Anna;1;0;0;150;150,0;0;0;3,00;;;"}
                                    << QStringList{"10.01.2024;3,00"}
                                    << QStringList{"Bowling_20240117.BWL: Datendatei nicht korrekt !"}
                                    << QStringList{"Bowling_20240110.BWL"};
    // Month 13 and the letter O in place of a zero spoil the date, and both names are reported.
    // The .bak and .txt files don't have the form of a game-day name and are passed over without a
    // word.
    QTest::newRow("no valid date in the name")
        << Folder{{"Bowling_20240110.BWL", anna(150)},
                  {"Bowling_20241301.BWL", anna(100)},
                  {"Bowling_2024O117.BWL", anna(100)},
                  {"Bowling_20240110.BWL.bak", anna(100)},
                  {"Notizen.txt", "Kegeln"}}
        << QStringList{"Anna;1;0;0;150;150,0;0;0;3,00;;;"} << QStringList{"10.01.2024;3,00"}
        << QStringList{"Bowling_20241301.BWL: Dateiname ohne gültiges Datum",
                       "Bowling_2024O117.BWL: Dateiname ohne gültiges Datum"}
        << QStringList{"Bowling_20240110.BWL"};
    // Both files are tried, the preferred spelling first, and both are reported. No player and no
    // day remain, though the year is still offered.
    QTest::newRow("only damaged files of a date")
        << Folder{{"Bowling_20240110.BWL", damaged}, {"BOWLING_20240110.BWL", damaged}} << QStringList{}
        << QStringList{}
        << QStringList{"Bowling_20240110.BWL: Datendatei nicht korrekt !",
                       "BOWLING_20240110.BWL: Datendatei nicht korrekt !"}
        << QStringList{};
}

void TestSeason::eachDateOnce()
{
    QFETCH(Folder, folder);
    QFETCH(QStringList, players);
    QFETCH(QStringList, days);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, fileNames);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), folder));
    // Holds for all rows, even the one with nothing but damaged files: the years come from the
    // file names, not from their contents. Names without a valid date add no year.
    QCOMPARE(SeasonYears(dir.path()), (std::vector<int>{2024}));
    const Season season = LoadSeason(dir.path(), 2024, RuleVariant::PinDifference);
    compareSeason(season, players, days);
    // The names of the files actually counted, in the order of their days.
    QStringList used;
    for (const SeasonDay& d : season.Days)
        used << d.FileName;
    QCOMPARE(used, fileNames);
    QCOMPARE(problemLines(season), problems);
}

void TestSeason::newestNames_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("names"); // "name/class" of players 1..3

    GameDayBytes older, newer, other;
    older.player(1, "Anna", 1, 150, 0, 0).player(2, "Bernd", 2, 100, 0, 0).player(3, "Carla", 1, 0, 0, 0);
    // Names are wanted as the file holds them. The default name stays, and the empty one stays
    // empty, whereas the season would show it as "Spieler 3" once that slot counted. Nobody here
    // has results, so names don't depend on attendance.
    newer.player(1, "Dora", 2, 0, 0, 0)
        .player(2, "Spieler 2", 1, 0, 0, 0)
        .player(3, QByteArray(), 1, 0, 0, 0);
    other.player(1, "Erik", 1, 0, 0, 0);
    QByteArray damaged = newer.bytes;
    damaged.chop(1);

    // The newer file is written first, so the order of writing can't be what picks it.
    QTest::newRow("the newest of two years")
        << Folder{{"Bowling_20240110.BWL", newer.bytes}, {"Bowling_20231220.BWL", older.bytes}}
        << "Bowling_20240110.BWL" << QStringList{"Dora/2", "Spieler 2/1", "/1"};
    // The search goes back past a damaged file, across the turn of the year if need be.
    QTest::newRow("the newest damaged: the one before")
        << Folder{{"Bowling_20240117.BWL", damaged}, {"Bowling_20231220.BWL", older.bytes}}
        << "Bowling_20231220.BWL" << QStringList{"Anna/1", "Bernd/2", "Carla/1"};
    QTest::newRow("a date in two letter cases: the file the season counts")
        << Folder{{"bowling_20240110.bwl", other.bytes}, {"Bowling_20240110.BWL", newer.bytes}}
        << "Bowling_20240110.BWL" << QStringList{"Dora/2", "Spieler 2/1", "/1"};
    // An empty file name stands for no result at all. An invalid date doesn't qualify, even though
    // the file's contents are sound.
    QTest::newRow("no game day") << Folder{{"Bowling_20241301.BWL", older.bytes}, {"Notizen.txt", "Kegeln"}}
                                 << QString() << QStringList{};
}

void TestSeason::newestNames()
{
    QFETCH(Folder, folder);
    QFETCH(QString, fileName);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    QVERIFY(writeFolder(dir.path(), folder));
    const std::optional<GameDayNames> newest = NewestGameDayNames(dir.path());
    // Presence and expectation have to agree before anything is read from the optional; the return
    // then ends the row that expects none.
    QCOMPARE(newest.has_value(), !fileName.isEmpty());
    if (!newest)
        return;
    QCOMPARE(newest->FileName, fileName);
    QCOMPARE(newest->Date, DateFromGameDayFileName(fileName));
    QStringList got;
    // Slots count from 1 but the arrays from 0. Only the first three are compared, as many as the
    // row lists.
    for (int n = 0; n < names.size(); ++n)
        got << newest->Names[size_t(n)] + QLatin1Char('/') + newest->PaymentClasses[size_t(n)];
    QCOMPARE(got, names);
}

void TestSeason::folderListing_data()
{
    QTest::addColumn<int>("year"); // 0: every year
    QTest::addColumn<QStringList>("dates");

    // Dates ascend, and one date gathers its files in a single entry: the preferred spelling
    // first, the rest in name order. That is the order in which the season tries them.
    QTest::newRow("every year") << 0
                                << QStringList{
                                       "20231220 Bowling_20231220.BWL", "20240103 bowling_20240103.bwl",
                                       "20240110 Bowling_20240110.BWL BOWLING_20240110.BWL "
                                       "bowling_20240110.bwl",
                                       "20240117 Bowling_20240117.BWL", "20240131 Bowling_20240131.BWL"};
    QTest::newRow("one year") << 2024
                              << QStringList{"20240103 bowling_20240103.bwl",
                                             "20240110 Bowling_20240110.BWL BOWLING_20240110.BWL "
                                             "bowling_20240110.bwl",
                                             "20240117 Bowling_20240117.BWL",
                                             "20240131 Bowling_20240131.BWL"};
    // The dates are empty, but the names without a valid date are still expected below.
    QTest::newRow("a year without game days") << 2022 << QStringList{};
}

void TestSeason::folderListing()
{
    QFETCH(int, year);
    QFETCH(QStringList, dates);
    QTemporaryDir dir;
    // One byte is no valid game day, so these files also show that listing goes by name and never
    // needs readable contents.
    QVERIFY(writeFolder(dir.path(), Folder{{"Bowling_20240117.BWL", "x"},
                                           {"bowling_20240110.bwl", "x"},
                                           {"bowling_20240103.bwl", "x"},
                                           {"Bowling_20240110.BWL", "x"},
                                           {"BOWLING_20240110.BWL", "x"},
                                           {"Bowling_20231220.BWL", "x"},
                                           {"Bowling_2024O117.BWL", "x"},
                                           {"Bowling_20241301.BWL", "x"},
                                           {"Bowling_20240110.BWL.bak", "x"},
                                           {"Bowling_20240110.csv", "x"},
                                           {"Notizen.txt", "x"}}));
    // A folder is no game day, whatever its name, nor is a link that leads nowhere. A link to
    // a file is listed: reading it refuses it, and the season names it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Bowling_20240124.BWL")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Notizen.txt")),
                        dir.filePath(QStringLiteral("Bowling_20240131.BWL"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("fehlt")),
                        dir.filePath(QStringLiteral("Bowling_20240207.BWL"))));

    // Listed for that year alone, or taken from one listing of every year.
    const SeasonFolderFiles everyYear(dir.path());
    // 7 February adds nothing here, because its link has no target.
    QCOMPARE(everyYear.Years(), (std::vector<int>{2023, 2024}));
    // Both ways of getting a listing must agree, so the same checks run over the two results. Year
    // 0 means all years: Listing() takes it as it is, while the direct call uses the overload
    // without a year.
    for (const SeasonFolder& listing :
         {year == 0 ? ListSeasonFolder(dir.path()) : ListSeasonFolder(dir.path(), year),
          everyYear.Listing(year)}) {
        QCOMPARE(listing.Path, dir.path());
        QStringList listed;
        for (const SeasonFolder::DateFiles& d : listing.Dates)
            listed << d.Date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
                          d.FileNames.join(QLatin1Char(' '));
        QCOMPARE(listed, dates);
        // Whatever the year: such a name may stand for a game day of any season.
        QCOMPARE(listing.UndatedFileNames, QStringList({"Bowling_20241301.BWL", "Bowling_2024O117.BWL"}));
    }
}

void TestSeason::gameDayCsv()
{
    GameDay day;
    // The semicolon is also the column separator, so the name has to come out in quotes.
    day.player(1).Name = QStringLiteral("Meier; Hans");
    day.player(1).Pins = 150;
    day.player(1).StrikesOfOthers = 3;
    day.player(1).Fouls = 1;
    day.player(2).PaymentClass = PaymentClassHalf;
    day.player(2).Pins = 200;
    day.player(2).StrikesOfOthers = 2;
    // Absent without excuse, so he pays for the averages of slots 1 and 2. Slot 3, with no
    // results, stays excused and out of the average.
    day.player(4).Participation = 0;
    // Entry 0 is the heading, so the entry number equals the slot number. This works because no
    // name here contains a line break.
    const QStringList lines = GameDayCsv(day).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("Nr;Name;Beitrag;Teilnahme;Pins;Strikes;Fouls;Pins EUR;Strikes EUR;"
                                         "Fouls EUR;Betrag EUR"));
    QCOMPARE(lines.at(1),
             QStringLiteral("1;\"Meier; Hans\";voller Beitrag;Spieler anwesend;150;3;1;3,00;0,15;0,10;3,25"));
    // The single amounts are the full ones, 2,00 and 0,10; only the last column is halved, to
    // 1,05.
    QCOMPARE(lines.at(2),
             QStringLiteral("2;Spieler 2;halber Beitrag;Spieler anwesend;200;2;0;2,00;0,10;0,00;1,05"));
    // The three partial amounts stay at 0,00, and the amount for absence appears in the last
    // column alone.
    QCOMPARE(
        lines.at(4),
        QStringLiteral("4;Spieler 4;voller Beitrag;Spieler fehlt unentschuldigt;0;0;0;0,00;0,00;0,00;2,75"));
    QVERIFY(lines.contains(QStringLiteral("Betrag bei Nichtteilnahme;2,75")));
    // 3,25 + 1,05 + 2,75, the absentee's share included.
    QVERIFY(lines.contains(QStringLiteral("Kassenstand;7,05")));
}

// Runs without a GUI application. The include after it brings in the moc output, which a Q_OBJECT
// class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestSeason)
#include "tst_season.moc"
