/*
 * Scores sheets written in bowling notation and checks pins, strikes, spares, fouls, running
 * totals and result texts. SheetFromFrames turns the notation into throw bytes, PinValuesFromSheet
 * derives a pin value for each throw, and ScoreGame and FrameTotals need both, plus the number of
 * the game. The sheet holds two games of 30 bytes, scored independently of each other.
 */
#include "Scoring.h"
#include "SheetBuilder.h"
#include "ThrowRules.h"

#include <QTest>

class TestScoring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scoresGames_data();
    void scoresGames();
    void runningTotals();
    void gameBIsScoredApart();
    void pinValuesFollowTheEntryRules();
    void resultTexts();
};

void TestScoring::scoresGames_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("pins");
    QTest::addColumn<int>("strikes");
    QTest::addColumn<int>("spares");
    QTest::addColumn<int>("fouls");

    QTest::newRow("worked example") << "X 7/ 9- X X 8- F9 X 7/ XX9" << 180 << 6 << 2 << 1;
    QTest::newRow("perfect game") << "X X X X X X X X X XXX" << 300 << 12 << 0 << 0;
    QTest::newRow("all spares") << "5/ 5/ 5/ 5/ 5/ 5/ 5/ 5/ 5/ 5/5" << 150 << 0 << 10 << 0;
    QTest::newRow("nines") << "9- 9- 9- 9- 9- 9- 9- 9- 9- 9-" << 90 << 0 << 0 << 0;
    QTest::newRow("all misses") << "-- -- -- -- -- -- -- -- -- --" << 0 << 0 << 0 << 0;
    QTest::newRow("all fouls") << "FF FF FF FF FF FF FF FF FF FF" << 0 << 0 << 0 << 20;
    // A spare may follow a foul: 10 plus the next 5 makes 15, and the second frame adds 5, giving
    // 20.
    QTest::newRow("foul then spare") << "F/ 5- -- -- -- -- -- -- -- --" << 20 << 0 << 1 << 1;
    QTest::newRow("zeros left empty") << "00 00 00 00 00 00 00 00 00 00" << 0 << 0 << 0 << 0;
    QTest::newRow("untouched game") << "" << 0 << 0 << 0 << 0;
    QTest::newRow("first frame strike only") << "X" << 10 << 1 << 0 << 0;
    // The seven counts twice, as bonus and in its own frame: 17 + 7 = 24. An unfinished game is
    // scored with the throws it has.
    QTest::newRow("strike then seven") << "X 7" << 24 << 1 << 0 << 0;
    // Frame 9 takes both throws of frame 10 as bonus, 10 + 10 + 7 = 27, and frame 10 adds 17.
    QTest::newRow("frame 9 strike, frame 10 X then 7") << "-- -- -- -- -- -- -- -- X X7" << 44 << 2 << 0 << 0;
    QTest::newRow("frame 10 X 7 5 at face value") << "-- -- -- -- -- -- -- -- -- X75" << 22 << 1 << 0 << 0;
}

void TestScoring::scoresGames()
{
    QFETCH(QString, frames);
    QFETCH(int, pins);
    QFETCH(int, strikes);
    QFETCH(int, spares);
    QFETCH(int, fouls);
    const ThrowSheetBytes sheet = SheetFromFrames(frames);
    const PinValueBytes values = PinValuesFromSheet(sheet);
    const GameCounters c = ScoreGame(sheet, values, 1);
    QCOMPARE(c.GamePins, pins);
    QCOMPARE(c.GameStrikes, strikes);
    QCOMPARE(c.GameSpares, spares);
    QCOMPARE(c.GameFouls, fouls);
    // Scoring keeps no state between calls.
    QCOMPARE(ScoreGame(sheet, values, 1).GamePins, pins);
    // The last running total equals the game's pins even when later frames are unplayed.
    QCOMPARE(FrameTotals(sheet, values, 1).back(), pins);
}

void TestScoring::runningTotals()
{
    const ThrowSheetBytes sheet = SheetFromFrames("X 7/ 9- X X 8- F9 X 7/ XX9");
    const auto totals = FrameTotals(sheet, PinValuesFromSheet(sheet), 1);
    // Frame 4 adds 10 + 10 + 8 = 28, from 48 to 76. Frame 10 adds 10 + 10 + 9 = 29, from 151 to
    // 180.
    const std::array<int, 10> expected{20, 39, 48, 76, 94, 102, 111, 131, 151, 180};
    QCOMPARE(totals, expected);
}

void TestScoring::gameBIsScoredApart()
{
    ThrowSheetBytes sheet = SheetFromFrames("X X X X X X X X X XXX", 2);
    // Empties the first game's half before the pin values are derived, so they match the sheet.
    for (int i = 0; i < 30; ++i)
        sheet[i] = ThrowFillByte;
    const PinValueBytes values = PinValuesFromSheet(sheet);
    QCOMPARE(ScoreGame(sheet, values, 1).GamePins, 0);
    QCOMPARE(ScoreGame(sheet, values, 2).GamePins, 300);
}

void TestScoring::pinValuesFollowTheEntryRules()
{
    const ThrowSheetBytes sheet = SheetFromFrames("X 7/ F9 -- -- -- -- -- -- XX9");
    const PinValueBytes v = PinValuesFromSheet(sheet);
    // ThrowIndex takes game, frame and throw. The spare after 7 holds 3, and a foul holds 0
    // without lowering the 9 after it.
    QCOMPARE(int(v[ThrowIndex(1, 1, 1)]), 10);
    QCOMPARE(int(v[ThrowIndex(1, 2, 2)]), 3);
    QCOMPARE(int(v[ThrowIndex(1, 3, 1)]), 0);
    QCOMPARE(int(v[ThrowIndex(1, 3, 2)]), 9);
    // An X after an X in frame 10 holds 10 minus the previous value.
    QCOMPARE(int(v[ThrowIndex(1, 10, 2)]), 0);
    QCOMPARE(int(v[ThrowIndex(1, 10, 3)]), 9);
}

void TestScoring::resultTexts()
{
    // The counters are given as pins, strikes, spares, fouls. The plural stays even for one foul.
    const ScoreTexts t = ResultTexts(GameCounters{180, 6, 2, 1}, GameCounters{});
    QCOMPARE(t.PinsA, QStringLiteral("180"));
    QCOMPARE(t.PinsB, QStringLiteral("0"));
    QCOMPARE(t.PinsBoth, QStringLiteral("180"));
    QCOMPARE(t.Strikes, QStringLiteral("6 Strikes"));
    QCOMPARE(t.Spares, QStringLiteral("2 Spares"));
    QCOMPARE(t.Fouls, QStringLiteral("1 Fouls"));
}

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
