/*
 * Tests how the cash box turns a day's pins, strikes and fouls into cents owed, and how cents are
 * written as text. Compact setup strings become a GameDay through dayFrom, ComputeCashBox
 * evaluates it, and the results are compared with amounts worked out by hand. Tables of rows feed
 * amountsDue, placementRanking and moneyTexts, while the other tests build their day inline. Setup
 * strings count players from 1 but result arrays from 0, so player 4 is found at index 3. The
 * default locale is shared by the whole process, and moneyTexts switches it for each row.
 */
#include "CashBox.h"
#include "Counts.h"
#include "TestEnvironment.h"

#include <QLocale>
#include <QTest>

namespace
{

// One player per entry: "n=pins/strikes/fouls", then "h" for a half payer, "a" for an
// unexcused absence. Players not named take part with zero counts.
GameDay dayFrom(const QString& setup, RuleVariant variant)
{
    GameDay day;
    day.Variant = variant;
    ApplyVariantDefaults(day, variant);
    for (const QString& entry : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        PlayerSlot& p = day.player(parts.at(0).toInt());
        // value() yields an empty string past the end and toInt() turns that into 0, so "1=150"
        // means 150 pins with no strikes and no fouls.
        const QStringList fields = parts.at(1).split(QLatin1Char('/'));
        p.Pins = fields.value(0).toInt();
        p.StrikesOfOthers = fields.value(1).toInt();
        p.Fouls = fields.value(2).toInt();
        // Flags are only looked for from the fourth field on, so all three counts must be written
        // out before an "h" or "a". Both may be given, as in "2=0/0/0/h/a".
        for (const QString& flag : fields.mid(3)) {
            if (flag == QLatin1String("h"))
                p.PaymentClass = PaymentClassHalf;
            if (flag == QLatin1String("a"))
                p.Participation = 0;
        }
    }
    return day;
}

using CentsList = QList<Cents>;

CentsList allPlayers(Cents value)
{
    // The parentheses matter: they ask for PlayerCount copies of the value, whereas braces could
    // be taken as a list of just two elements.
    return CentsList(PlayerCount, value);
}

} // namespace

// The data tables store and fetch column values by their metatype, which is why both types are
// declared, outside the anonymous namespace.
Q_DECLARE_METATYPE(RuleVariant)
Q_DECLARE_METATYPE(MoneyStyle)

class TestCashBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once, ahead of the first test function.
    void initTestCase() { setUpGermanTestEnvironment(); }
    void amountsDue_data();
    void amountsDue();
    void placementRanking_data();
    void placementRanking();
    void averagesAndAbsentMoney();
    void noPlayerWithPins();
    void pinsAreCappedInTheGameDay();
    void strayPaymentClassPaysFull();
    void participationStates();
    void moneyTexts_data();
    void moneyTexts();
};

void TestCashBox::amountsDue_data()
{
    QTest::addColumn<RuleVariant>("variant");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<CentsList>("amounts");
    QTest::addColumn<Cents>("total");

    // Player 1 is 150 short of 300 at 2 cents a pin, plus 3 strikes at 5 and 1 foul at 10: 300 +
    // 15 + 10 = 325. Player 2 owes half of 200 + 10, so 105. Absent player 4 pays on the rounded
    // averages of 175 pins, 3 strikes and 1 foul: 250 + 15 + 10 = 275.
    CentsList example = allPlayers(0);
    example[0] = 325;
    example[1] = 105;
    example[3] = 275;
    QTest::newRow("variant 1 example day")
        << RuleVariant::PinDifference << "1=150/3/1 2=200/2/0/h 4=0/0/0/a" << example << Cents(705);

    // Here 2 cents are due per pin, with the best and the lowest player swapping pins: player 2
    // pays on 100, player 3 on 200 and player 1 on his own 150. The 13 absent players pay on the
    // average of 150, so 300 each, and 900 + 3900 = 4800.
    CentsList placement = allPlayers(300);
    placement[0] = 300;
    placement[1] = 200;
    placement[2] = 400;
    QString absent;
    for (int n = 4; n <= 16; ++n)
        absent += QStringLiteral(" %1=0/0/0/a").arg(n);
    // The + binds tighter than <<, so the column receives one joined string. Each absent entry
    // brings its own leading space as separator.
    QTest::newRow("variant 2 example day")
        << RuleVariant::Placement << "1=150 2=200 3=100" + absent << placement << Cents(4800);

    CentsList half = allPlayers(0);
    half[0] = 162; // 3,25 EUR halved: 162.5 cents go to the even 162
    QTest::newRow("half payer rounds to even")
        << RuleVariant::PinDifference << "1=150/3/1/h" << half << Cents(162);

    // 151 missing pins cost 302, and with 15 for strikes and 10 for the foul that makes 327.
    // Together with the row above this tells rounding to even apart from always rounding down or
    // up.
    CentsList halfUp = allPlayers(0);
    halfUp[0] = 164; // 3,27 EUR halved: 163.5 cents go to the even 164
    QTest::newRow("half payer rounds up to even")
        << RuleVariant::PinDifference << "1=149/3/1/h" << halfUp << Cents(164);

    CentsList noPins = allPlayers(0);
    QTest::newRow("no pins, strikes and fouls are free")
        << RuleVariant::PinDifference << "1=0/7/3" << noPins << Cents(0);

    // Only player 1 has pins, so the average is his 100 and the full absent amount is 400 before
    // halving.
    CentsList halfAbsent = allPlayers(0);
    halfAbsent[0] = 400; // 100 pins: 200 short of 300
    halfAbsent[1] = 200; // absent half payer pays half of 4,00
    QTest::newRow("absent half payer pays half")
        << RuleVariant::PinDifference << "1=100 2=0/0/0/h/a" << halfAbsent << Cents(600);

    // dayFrom doesn't cap pins, so the calculation really receives 301. The one pin too many must
    // not turn into a credit of 2 cents.
    CentsList capped = allPlayers(0);
    QTest::newRow("301 pins pay nothing for pins")
        << RuleVariant::PinDifference << "1=301" << capped << Cents(0);
}

void TestCashBox::amountsDue()
{
    QFETCH(RuleVariant, variant);
    QFETCH(QString, setup);
    QFETCH(CentsList, amounts);
    QFETCH(Cents, total);

    GameDay day = dayFrom(setup, variant);
    const CashBoxResult r = ComputeCashBox(day);
    // Comparing whole lists also catches money charged to a player the row doesn't mention.
    QCOMPARE(CentsList(r.AmountDue.begin(), r.AmountDue.end()), amounts);
    QCOMPARE(r.CashTotal, total);
    // Running it again gives the same.
    QCOMPARE(ComputeCashBox(day).CashTotal, total);
}

// Three players are ranked by pins, then strikes, then fouls, then number. The lowest pays 2 cents
// for each of the best's pins, the middle one for his own, and the best for the lowest's.
void TestCashBox::placementRanking_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<CentsList>("pinMoney");

    // Everybody else is absent without excuse; they pay no pin money.
    QString rest;
    for (int n = 4; n <= 16; ++n)
        rest += QStringLiteral(" %1=0/0/0/a").arg(n);

    CentsList zero = allPlayers(0);
    zero[0] = 400; // 0 pins ranks lowest and pays on the best's 200
    zero[1] = 200;
    zero[2] = 0;
    QTest::newRow("participant with 0 pins ranks lowest") << "1=0 2=100 3=200" + rest << zero;

    CentsList ties = allPlayers(0);
    ties[1] = 400; // 100 pins, 1 strike: lowest
    ties[0] = 200; // 100 pins, 2 strikes: middle, pays on himself
    ties[2] = 200; // best pays on the lowest
    QTest::newRow("tie ordered by strikes") << "1=100/2 2=100/1 3=200" + rest << ties;

    CentsList fouls = allPlayers(0);
    fouls[0] = 400; // fewer fouls ranks lower
    fouls[1] = 200;
    fouls[2] = 200;
    QTest::newRow("tie ordered by fouls") << "1=100/1/0 2=100/1/3 3=200" + rest << fouls;

    CentsList number = allPlayers(0);
    number[0] = 400; // same counts: the lower number ranks lower
    number[1] = 200;
    number[2] = 200;
    QTest::newRow("tie ordered by player number") << "1=100/1/1 2=100/1/1 3=200" + rest << number;

    // Compared as text, "150" would sort before "20"; this row demands a numeric order.
    CentsList big = allPlayers(0);
    big[1] = 400; // 20 strikes rank below 150 strikes, also past two digits
    big[0] = 200;
    big[2] = 200;
    QTest::newRow("counts of 100 and more") << "1=100/150 2=100/20 3=200" + rest << big;
}

void TestCashBox::placementRanking()
{
    QFETCH(QString, setup);
    QFETCH(CentsList, pinMoney);
    GameDay day = dayFrom(setup, RuleVariant::Placement);
    const CashBoxResult r = ComputeCashBox(day);
    // Looks at pin money alone, because absent players still owe an amount in this variant and
    // would blur the ranking.
    QCOMPARE(CentsList(r.PinMoney.begin(), r.PinMoney.end()), pinMoney);
}

// Averages divide by the 2 players with pins, not by everyone: 350 / 2 = 175, 5 / 2 = 2.5 and 1 /
// 2 = 0.5. Strike and foul averages are padded to three characters, and the absent money uses the
// rounded values.
void TestCashBox::averagesAndAbsentMoney()
{
    GameDay day = dayFrom("1=150/3/1 2=200/2/0/h 4=0/0/0/a", RuleVariant::PinDifference);
    const CashBoxResult r = ComputeCashBox(day);
    QCOMPARE(r.PlayersWithPins, 2);
    QCOMPARE(r.SumPins, 350);
    QCOMPARE(r.SumStrikes, 5);
    QCOMPARE(r.SumFouls, 1);
    QCOMPARE(r.AveragePinsText, QStringLiteral("175"));
    QCOMPARE(r.AverageStrikesText, QStringLiteral("  3")); // 2.5 rounds up
    QCOMPARE(r.AverageFoulsText, QStringLiteral("  1"));   // 0.5 rounds up
    QCOMPARE(r.AbsentPinMoney, Cents(250));
    QCOMPARE(r.AbsentStrikeMoney, Cents(15));
    QCOMPARE(r.AbsentFoulMoney, Cents(10));
    QCOMPARE(r.AbsentAmount, Cents(275));
    QCOMPARE(r.PinMoney[0], Cents(300));
    QCOMPARE(r.StrikeMoney[0], Cents(15));
    QCOMPARE(r.FoulMoney[0], Cents(10));
    QCOMPARE(CashTotalText(r), QStringLiteral("7,05 EUR"));
}

// With nobody to average over, the texts are a bare "0" without padding and absence is free.
// Charging on an average of 0 pins would instead cost 300 * 2 = 600 cents.
void TestCashBox::noPlayerWithPins()
{
    GameDay day = dayFrom("1=0/4/2 5=0/0/0/a", RuleVariant::PinDifference);
    const CashBoxResult r = ComputeCashBox(day);
    QCOMPARE(r.AveragePinsText, QStringLiteral("0"));
    QCOMPARE(r.AverageStrikesText, QStringLiteral("0"));
    QCOMPARE(r.AverageFoulsText, QStringLiteral("0"));
    QCOMPARE(r.AbsentAmount, Cents(0));
    QCOMPARE(r.AmountDue[4], Cents(0));
    QCOMPARE(r.CashTotal, Cents(0));
}

// CapPins changes the day itself, so the stored pins are checked rather than an amount.
void TestCashBox::pinsAreCappedInTheGameDay()
{
    GameDay day = dayFrom("1=301 2=65535", RuleVariant::PinDifference);
    CapPins(day);
    QCOMPARE(day.player(1).Pins, 300);
    QCOMPARE(day.player(2).Pins, 300);
}

// Anything other than the half class must be charged the full 325, not the halved 162.
void TestCashBox::strayPaymentClassPaysFull()
{
    for (const QString& stray : {QStringLiteral("0"), QStringLiteral("7"), QString()}) {
        GameDay day = dayFrom("1=150/3/1", RuleVariant::PinDifference);
        day.player(1).PaymentClass = stray;
        QCOMPARE(ComputeCashBox(day).AmountDue[0], Cents(325));
    }
}

// Player 2 isn't named in the setup. Zero counts without the "a" flag come out as an excused
// absence, so only player 3 counts as unexcused.
void TestCashBox::participationStates()
{
    GameDay day = dayFrom("1=150 3=0/0/0/a", RuleVariant::PinDifference);
    const CashBoxResult r = ComputeCashBox(day);
    QCOMPARE(r.States[0], ParticipationStateKind::Present);
    QCOMPARE(r.States[1], ParticipationStateKind::ExcusedAbsence);
    QCOMPARE(r.States[2], ParticipationStateKind::UnexcusedAbsence);
}

// Grid pads the number to 7 characters, minus sign included, and Rule to 5 with two spaces before
// EUR. Longer numbers widen the text instead of being cut. Csv keeps the decimal comma under
// either locale, while the other styles follow the default one.
void TestCashBox::moneyTexts_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<MoneyStyle>("style");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("text");

    QTest::newRow("grid zero") << qint64(0) << MoneyStyle::Grid << true << "   0,00 EUR";
    QTest::newRow("grid") << qint64(560) << MoneyStyle::Grid << true << "   5,60 EUR";
    QTest::newRow("grid fills its width") << qint64(123456) << MoneyStyle::Grid << true << "1234,56 EUR";
    QTest::newRow("grid wider than its width")
        << qint64(12345678) << MoneyStyle::Grid << true << "123456,78 EUR";
    QTest::newRow("grid negative") << qint64(-325) << MoneyStyle::Grid << true << "  -3,25 EUR";
    QTest::newRow("grid English") << qint64(705) << MoneyStyle::Grid << false << "   7.05 EUR";
    QTest::newRow("plain") << qint64(325) << MoneyStyle::Plain << true << "3,25 EUR";
    QTest::newRow("plain cents") << qint64(7) << MoneyStyle::Plain << true << "0,07 EUR";
    QTest::newRow("plain negative") << qint64(-4625) << MoneyStyle::Plain << true << "-46,25 EUR";
    QTest::newRow("plain largest book amount")
        << qint64(999999999) << MoneyStyle::Plain << true << "9999999,99 EUR";
    QTest::newRow("plain English") << qint64(325) << MoneyStyle::Plain << false << "3.25 EUR";
    QTest::newRow("number") << qint64(1250) << MoneyStyle::Number << true << "12,50";
    QTest::newRow("number English") << qint64(1250) << MoneyStyle::Number << false << "12.50";
    QTest::newRow("csv") << qint64(325) << MoneyStyle::Csv << true << "3,25";
    QTest::newRow("csv keeps its comma in English") << qint64(-4625) << MoneyStyle::Csv << false << "-46,25";
    QTest::newRow("rule") << qint64(2) << MoneyStyle::Rule << true << " 0,02  EUR";
    QTest::newRow("rule wide") << qint64(12345) << MoneyStyle::Rule << true << "123,45  EUR";
    QTest::newRow("rule English") << qint64(50) << MoneyStyle::Rule << false << " 0.50  EUR";
}

void TestCashBox::moneyTexts()
{
    QFETCH(qint64, cents);
    QFETCH(MoneyStyle, style);
    QFETCH(bool, german);
    QFETCH(QString, text);
    // Must come before MoneyText, which picks the decimal separator from the default locale.
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany)
                               : QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(MoneyText(cents, style), text);
    // Nothing for zero, the same text otherwise.
    QCOMPARE(MoneyTextOrEmpty(cents, style), cents != 0 ? text : QString());
    // Puts German back for whatever runs next in this process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCashBox)
#include "tst_cashbox.moc"
