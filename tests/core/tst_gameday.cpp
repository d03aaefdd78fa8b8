/*
 * Checks the in-memory game day: its defaults, how throw sheets are counted, and how accepting a
 * sheet changes the players' counts. Accepting is the central step, because one player's strikes
 * are added to the counts of the others, and entering that player again must shift those counts by
 * the difference alone. The remaining tests cover the helpers for typed numbers, name texts and
 * German dates. Each test starts from its own fresh day, so no state passes between them.
 */
#include "Counts.h"
#include "GameDay.h"
#include "SheetBuilder.h"
#include "TextProcedures.h"
#include "TestEnvironment.h"

#include <QLocale>
#include <QTest>

class TestGameDay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void startUpDefaults();
    void countsThrowSymbols();
    void participationStates();
    void acceptThrowSheet();
    void cancelledEntryChangesNothing();
    void correctionsNeverGoNegative();
    void typedCounts_data();
    void typedCounts();
    void textProcedures_data();
    void textProcedures();
    void monthNames();
};

void TestGameDay::startUpDefaults()
{
    const GameDay day;
    QVERIFY(day.GameDayDate.isEmpty());
    QCOMPARE(day.Variant, RuleVariant::PinDifference);
    QCOMPARE(day.Tariffs.PinRate, Cents(2));
    QCOMPARE(day.Tariffs.StrikeRate, Cents(5));
    QCOMPARE(day.Tariffs.FoulRate, Cents(10));
    // Players are numbered from 1 up to and including PlayerCount.
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        QCOMPARE(p.Name, QStringLiteral("Spieler %1").arg(n));
        QCOMPARE(p.PaymentClass, QStringLiteral("1"));
        QCOMPARE(int(p.Participation), 1);
        QVERIFY(!HasThrows(day, n));
        // Participation 1 without any result reads as excused absence, so an untouched slot never
        // counts as present.
        QCOMPARE(ParticipationStateText(ParticipationState(day, n)),
                 QStringLiteral("Spieler fehlt entschuldigt"));
    }
}

void TestGameDay::countsThrowSymbols()
{
    GameDay day;
    ThrowSheetBytes& sheet = day.player(1).ThrowSheet;
    sheet[ThrowIndex(2, 10, 1)] = 'X';
    sheet[ThrowIndex(2, 10, 2)] = 'X';
    sheet[ThrowIndex(2, 10, 3)] = 'X';
    sheet[ThrowIndex(1, 5, 3)] = 'X'; // no throw position in frames 1..9
    sheet[ThrowIndex(1, 2, 2)] = 'F';
    // Four X were set, but the one at the third position of frame 5 is ignored, which leaves 3.
    // Frame 10 may use all three positions.
    QCOMPARE(CountThrowSymbol(day, 1, 'X'), 3);
    QCOMPARE(CountThrowSymbol(day, 1, 'F'), 1);
    QVERIFY(HasThrows(day, 1));

    // A sheet holding only the fill byte (an accepted entry without pins) has throws.
    day.player(2).ThrowSheet.fill(ThrowFillByte);
    // Accepting an entry without pins must still differ from never having entered one, and the
    // fill byte makes that difference.
    QVERIFY(HasThrows(day, 2));
    // A stray byte at an unused position is not a throw.
    day.player(3).ThrowSheet[ThrowIndex(1, 4, 3)] = 'X';
    QVERIFY(!HasThrows(day, 3));
}

void TestGameDay::participationStates()
{
    GameDay day;
    day.player(1).StrikesOfOthers = 1; // a strike of another player makes him present
    // Participation 0 wins over the 200 pins set next: the player still reads as absent without
    // excuse.
    day.player(2).Participation = 0;
    day.player(2).Pins = 200;
    QCOMPARE(ParticipationStateText(ParticipationState(day, 1)), QStringLiteral("Spieler anwesend"));
    QCOMPARE(ParticipationStateText(ParticipationState(day, 2)),
             QStringLiteral("Spieler fehlt unentschuldigt"));
    QCOMPARE(ParticipationStateText(ParticipationState(day, 3)),
             QStringLiteral("Spieler fehlt entschuldigt"));
    // The single strike of another player is the sole non-zero count here, so the sum is 1.
    QCOMPARE(ResultSum(day, 1), 1);
}

// Follows one player through a first entry and a replacement, watching the player's own slot and
// the others.
void TestGameDay::acceptThrowSheet()
{
    GameDay day;
    day.player(5).StrikesOfOthers = 7; // typed by hand; carried forward

    // Four strikes and one foul. The 131 pins are stored as handed over; they are not recounted
    // from the sheet.
    PinEntryOutcome four{PinEntryResult::Accepted, 131, SheetFromFrames("X X X X -- -- -- -- -- F-")};
    AcceptThrowSheet(day, 3, four);
    QCOMPARE(day.player(3).Pins, 131);
    QCOMPARE(day.player(3).ThrowSheet, four.Sheet);
    // A player's own strikes do not go into the player's own count.
    QCOMPARE(day.player(3).StrikesOfOthers, 0);
    QCOMPARE(day.player(3).Fouls, 1);
    QCOMPARE(day.player(1).StrikesOfOthers, 4);
    // 7 typed by hand plus 4 from the sheet gives 11, so accepting adds to the count instead of
    // setting it.
    QCOMPARE(day.player(5).StrikesOfOthers, 11);
    QCOMPARE(day.player(16).StrikesOfOthers, 4);

    // Entering the player again with two strikes lowers every other player's count by 2.
    PinEntryOutcome two{PinEntryResult::Accepted, 60, SheetFromFrames("X X -- -- -- -- -- -- -- --")};
    AcceptThrowSheet(day, 3, two);
    QCOMPARE(day.player(3).Pins, 60);
    // The new sheet has no foul, so the one from the first entry is taken back.
    QCOMPARE(day.player(3).Fouls, 0);
    QCOMPARE(day.player(1).StrikesOfOthers, 2);
    // 11 minus the 4 old strikes plus the 2 new ones gives 9, and the 7 typed by hand survives
    // inside it.
    QCOMPARE(day.player(5).StrikesOfOthers, 9);
    QCOMPARE(day.player(3).StrikesOfOthers, 0);
}

void TestGameDay::cancelledEntryChangesNothing()
{
    GameDay day;
    AcceptThrowSheet(
        day, 2,
        PinEntryOutcome{PinEntryResult::Accepted, 30, SheetFromFrames("X F- -- -- -- -- -- -- -- --")});
    // A full copy to compare with, taken after a real entry so that the counts are not all zero.
    const GameDay before = day;
    // The closed outcome carries a sheet full of strikes on purpose: the result must decide, not
    // the sheet.
    PinEntryOutcome closed{PinEntryResult::Closed, 0, SheetFromFrames("X X X X X X X X X XXX")};
    AcceptThrowSheet(day, 2, closed);
    // All players are compared, because an entry accepted by mistake would also change the others.
    for (int n = 1; n <= PlayerCount; ++n) {
        QCOMPARE(day.player(n).Pins, before.player(n).Pins);
        QCOMPARE(day.player(n).StrikesOfOthers, before.player(n).StrikesOfOthers);
        QCOMPARE(day.player(n).Fouls, before.player(n).Fouls);
        QCOMPARE(day.player(n).ThrowSheet, before.player(n).ThrowSheet);
    }
}

void TestGameDay::correctionsNeverGoNegative()
{
    GameDay day;
    // Gives each other player 2 strikes and player 1 one foul.
    AcceptThrowSheet(
        day, 1,
        PinEntryOutcome{PinEntryResult::Accepted, 60, SheetFromFrames("X X F- -- -- -- -- -- -- --")});
    // The next entry has no strikes and takes 2 back. From 0 that would be -2, so the count has to
    // stop at 0; for the foul it is 0 - 1. Player 3, left alone, goes from 2 to 0 in the normal
    // way.
    day.player(2).StrikesOfOthers = 0; // lowered by hand below what the sheet gave
    day.player(1).Fouls = 0;
    AcceptThrowSheet(
        day, 1,
        PinEntryOutcome{PinEntryResult::Accepted, 0, SheetFromFrames("-- -- -- -- -- -- -- -- -- --")});
    QCOMPARE(day.player(2).StrikesOfOthers, 0);
    QCOMPARE(day.player(1).Fouls, 0);
    QCOMPARE(day.player(3).StrikesOfOthers, 0);
}

void TestGameDay::typedCounts_data()
{
    QTest::addColumn<QString>("typed");
    // -1 marks a refused input. It cannot be mistaken for a count, as accepted values run from 0
    // to 65535.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("number") << "200" << 200 << "";
    QTest::newRow("largest count") << "65535" << 65535 << "";
    QTest::newRow("empty counts 0") << "" << 0 << "";
    QTest::newRow("blanks only count 0") << "   " << 0 << "";
    // Blanks are dropped inside the number as well, so the two digits join to 12.
    QTest::newRow("blanks between digits") << " 1 2 " << 12 << "";
    QTest::newRow("letters")
        << "abc" << -1
        << "'abc' ist kein gültiger Integerwert."
           "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt wieder den Wert von vorher.";
    QTest::newRow("negative")
        << "-5" << -1
        << "'-5' ist kein gültiger Integerwert."
           "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt wieder den Wert von vorher.";
    QTest::newRow("decimal")
        << "1,5" << -1
        << "'1,5' ist kein gültiger Integerwert."
           "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt wieder den Wert von vorher.";
    // Too large a number is refused with the same text as letters; it is neither cut to 65535 nor
    // wrapped round.
    QTest::newRow("above 65535")
        << "70000" << -1
        << "'70000' ist kein gültiger Integerwert."
           "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt wieder den Wert von vorher.";
    // The blanks are still there in the quoted text, so the message must use the input from before
    // blanks are removed.
    QTest::newRow("refusal names the text as typed")
        << " 7 x" << -1
        << "' 7 x' ist kein gültiger Integerwert."
           "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt wieder den Wert von vorher.";
}

void TestGameDay::typedCounts()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, refusal);
    const CountParse parsed = ParseCount(typed);
    // An empty Value becomes -1 to match the table.
    QCOMPARE(parsed.Value.value_or(-1), value);
    QCOMPARE(parsed.Refusal, refusal);
}

void TestGameDay::textProcedures_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("printable");
    QTest::addColumn<QString>("spread");

    // Trimming removes the outer blanks alone, the printable form drops the inner ones too, and
    // spreading puts a blank after each character. The 15 characters become 30, and the two inner
    // blanks plus the one after the s show as five.
    QTest::newRow("name with blanks") << "  Hans  Meier  "
                                      << "Hans  Meier"
                                      << "HansMeier"
                                      << "    H a n s     M e i e r     ";
    QTest::newRow("digits with blanks") << " 1 2 3 "
                                        << "1 2 3"
                                        << "123"
                                        << "  1   2   3   ";
    // Trimming leaves the tab, since it removes blanks and not white space in general. The
    // printable form loses both the tab and the ü.
    QTest::newRow("umlaut and tab") << QStringLiteral("\tMüller ") << QStringLiteral("\tMüller")
                                    << QStringLiteral("Mller") << QStringLiteral("\t M ü l l e r   ");
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << ""
                                 << "      ";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    // The last letter gets its blank as well, so the result ends in one.
    QTest::newRow("two letters") << "ab"
                                 << "ab"
                                 << "ab"
                                 << "a b ";
}

void TestGameDay::textProcedures()
{
    QFETCH(QString, input);
    QFETCH(QString, trimmed);
    QFETCH(QString, printable);
    QFETCH(QString, spread);
    QCOMPARE(TrimBlanks(input), trimmed);
    QCOMPARE(KeepPrintable(input), printable);
    QCOMPARE(SpreadLetters(input), spread);
}

void TestGameDay::monthNames()
{
    QCOMPARE(MonthName(3), QStringLiteral("März"));
    QCOMPARE(MonthName(1), QStringLiteral("Januar"));
    QCOMPARE(MonthName(12), QStringLiteral("Dezember"));
    // Numbers outside 1 to 12 give a placeholder, also below zero, so callers need no range check
    // of their own.
    QCOMPARE(MonthName(0), QStringLiteral("???"));
    QCOMPARE(MonthName(13), QStringLiteral("???"));
    QCOMPARE(MonthName(-1), QStringLiteral("???"));
    // A default-constructed QLocale is a copy of the current default, kept here to restore it at
    // the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The names must stay German under an English default locale, so they cannot come from that
    // default.
    QCOMPARE(MonthName(3), QStringLiteral("März"));
    // The day is written without a leading zero.
    QCOMPARE(LongGermanDate(QDate(2003, 3, 5)), QStringLiteral("5. März 2003"));
    QCOMPARE(LongGermanDate(QDate(2024, 12, 24)), QStringLiteral("24. Dezember 2024"));
    // The default locale belongs to the whole process, so the English one must not outlast this
    // test.
    QLocale::setDefault(before);
}

QTEST_GUILESS_MAIN(TestGameDay)
#include "tst_gameday.moc"
