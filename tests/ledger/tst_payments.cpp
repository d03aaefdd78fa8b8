#include "CashBook.h"
#include "LedgerDatabase.h"
#include "LedgerTestSupport.h"
#include "Payments.h"
#include "Season.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTest;

namespace
{

constexpr RuleVariant Variant = RuleVariant::PinDifference;

struct Expected {
    QString Name;
    Cents Due;
    Cents Paid;
};

void compareOpenAmounts(const OpenAmounts& open, const std::vector<Expected>& expected)
{
    QCOMPARE(open.Members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(open.Members[i].Name, expected[i].Name);
        QCOMPARE(open.Members[i].Due, expected[i].Due);
        QCOMPARE(open.Members[i].Paid, expected[i].Paid);
    }
}

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpLocale(); }
    void paymentsAndOpenAmounts();
    void gameDaysBeforeTheBookCountNothing();
    void refusedPaymentChangesNothing_data();
    void refusedPaymentChangesNothing();
    void paymentUnderANameTheDayLost();
    void unreadableAndDoubledFilesAreListed();
    void gameDaysCountAsInTheSeason();
};

void TestPayments::paymentsAndOpenAmounts()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));

    // Nothing recorded yet: the book has not begun and nothing is open.
    std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, {}, nullptr);
    QVERIFY(open);
    QCOMPARE(open->FirstYear, 0);
    QVERIFY(open->Members.empty());

    QString error;
    QVERIFY2(RecordFullPayment(db, March5, "Meier", Variant, &error), qPrintable(error));
    QVERIFY2(RecordPayment(db, March5, "Müller", 50, "Rest folgt", Variant, &error), qPrintable(error));

    std::optional<GameDayPayments> day = LoadGameDayPayments(db, March5, Variant, &error);
    QVERIFY2(day, qPrintable(error));
    QCOMPARE(day->FileName, QStringLiteral("Bowling_20030305.BWL"));
    QCOMPARE(day->Lines.size(), size_t(3));
    QCOMPARE(day->Lines[0].Player, 1);
    QCOMPARE(day->Lines[0].Name, QStringLiteral("Meier"));
    QCOMPARE(day->Lines[0].Due, Cents(325));
    QCOMPARE(day->Lines[0].Paid, Cents(325));
    QCOMPARE(day->Lines[0].Open(), Cents(0));
    QCOMPARE(day->Lines[1].Player, 2);
    QCOMPARE(day->Lines[1].Due, Cents(105));
    QCOMPARE(day->Lines[1].Paid, Cents(50));
    QCOMPARE(day->Lines[1].Note, QStringLiteral("Rest folgt"));
    QCOMPARE(day->Lines[1].Open(), Cents(55));
    QCOMPARE(day->Lines[2].Player, 4);
    QCOMPARE(day->Lines[2].Name, QStringLiteral("Schulz"));
    QCOMPARE(day->Lines[2].Due, Cents(275));
    QCOMPARE(day->Lines[2].Paid, Cents(0));
    QVERIFY(day->Refusal.isEmpty());

    // A week later the dialog shows what is still open from the 5th beside the day's dues.
    day = LoadGameDayPayments(db, March12, Variant, &error);
    QVERIFY2(day, qPrintable(error));
    QCOMPARE(day->Lines[0].Due, Cents(200));
    QCOMPARE(day->Lines[0].OpenEarlier, Cents(0));
    QCOMPARE(day->Lines[1].Due, Cents(0));
    QCOMPARE(day->Lines[1].OpenEarlier, Cents(55));
    QCOMPARE(day->Lines[2].OpenEarlier, Cents(275));

    open = LoadOpenAmounts(db, Variant, {}, &error);
    QVERIFY2(open, qPrintable(error));
    QCOMPARE(open->FirstYear, 2003);
    compareOpenAmounts(*open, {{"Meier", 625, 325}, {"Müller", 155, 50}, {"Schulz", 275, 0}});
    QCOMPARE(open->TotalOpen(), Cents(1055 - 375));
    QVERIFY(open->Problems.empty());

    open = LoadOpenAmounts(db, Variant, March19, &error);
    QVERIFY2(open, qPrintable(error));
    compareOpenAmounts(*open, {{"Meier", 525, 325}, {"Müller", 105, 50}, {"Schulz", 275, 0}});

    // The rest of the part payment, a full payment of nothing due, and a payment taken back.
    QVERIFY(RecordPayment(db, March5, "Müller", 105, QString(), Variant, &error));
    QVERIFY(RecordFullPayment(db, March12, "Müller", Variant, &error));
    QVERIFY(ClearPayment(db, March5, "Meier", &error));
    open = LoadOpenAmounts(db, Variant, {}, &error);
    compareOpenAmounts(*open, {{"Meier", 625, 0}, {"Müller", 155, 105}, {"Schulz", 275, 0}});
    day = LoadGameDayPayments(db, March5, Variant, &error);
    QCOMPARE(day->Lines[1].Note, QString());

    // Every payment taken back: the year leaves the book again.
    QVERIFY(ClearPayment(db, March5, "Müller", &error));
    QVERIFY(ClearPayment(db, March12, "Müller", &error));
    QCOMPARE(CashBookYears(db, &error), std::vector<int>{});
}

void TestPayments::gameDaysBeforeTheBookCountNothing()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    GameDayBytes old;
    old.player(1, Meier, 1, 100, 0, 0);
    QVERIFY(old.writeTo(dir.path() + "/Bowling_20021204.BWL"));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));

    QVERIFY(RecordFullPayment(db, March5, "Meier", Variant, nullptr));
    std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, {}, nullptr);
    QCOMPARE(open->FirstYear, 2003);
    QCOMPARE(open->Members[0].Due, Cents(625));

    // A payment for the old game day takes its year into the book.
    QString error;
    QVERIFY2(RecordPayment(db, QDate(2002, 12, 4), "Meier", 100, QString(), Variant, &error),
             qPrintable(error));
    open = LoadOpenAmounts(db, Variant, {}, nullptr);
    QCOMPARE(open->FirstYear, 2002);
    compareOpenAmounts(*open, {{"Meier", 625 + 400, 425}, {"Müller", 155, 0}, {"Schulz", 275, 0}});
}

void TestPayments::refusedPaymentChangesNothing_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("full");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");

    QTest::newRow("more than due")
        << March5 << "Müller" << false << qint64(106) << QString()
        << "Am Spieltag vom 05.03.2003 sind für Müller nur 1,05 EUR fällig; 1,06 EUR "
           "können nicht eingetragen werden.";
    QTest::newRow("negative") << March5 << "Müller" << false << qint64(-5) << QString()
                              << "Ein bezahlter Betrag kann nicht negativ sein.";
    QTest::newRow("note of two lines") << March5 << "Müller" << false << qint64(50) << "Rest\nfolgt"
                                       << "Die Notiz darf keine Zeilenumbrüche oder Steuerzeichen enthalten.";
    QTest::newRow("no such player") << March5 << "Maier" << true << qint64(0) << QString()
                                    << "Am Spieltag vom 05.03.2003 gibt es keinen Spieler \"Maier\".";
    QTest::newRow("no name") << March5 << "  " << true << qint64(0) << QString()
                             << "Am Spieltag vom 05.03.2003 gibt es keinen Spieler \"\".";
    QTest::newRow("no game day") << QDate(2003, 3, 6) << "Meier" << true << qint64(0) << QString()
                                 << "Für den 06.03.2003 ist kein Spieltag gespeichert.";
    QTest::newRow("damaged game day") << QDate(2003, 4, 2) << "Meier" << true << qint64(0) << QString()
                                      << "Bowling_20030402.BWL: Datendatei nicht korrekt !";
}

void TestPayments::refusedPaymentChangesNothing()
{
    QFETCH(QDate, date);
    QFETCH(QString, member);
    QFETCH(bool, full);
    QFETCH(qint64, paid);
    QFETCH(QString, note);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    GameDayBytes damaged;
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir.path() + "/Bowling_20030402.BWL"));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    const QByteArray before = fileBytes(db.filePath());

    QString error;
    QVERIFY(full ? !RecordFullPayment(db, date, member, Variant, &error)
                 : !RecordPayment(db, date, member, paid, note, Variant, &error));
    QCOMPARE(error, message);
    db.close();
    QCOMPARE(fileBytes(ledgerPath(dir.path())), before);
}

void TestPayments::paymentUnderANameTheDayLost()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(RecordFullPayment(db, March5, "Meier", Variant, nullptr));

    // The day is corrected afterwards: Meier was in fact Maier.
    GameDayBytes corrected;
    corrected.player(1, "Maier", 1, 150, 3, 1)
        .player(2, Mueller, 2, 200, 2, 0)
        .player(4, Schulz, 1, 0, 0, 0, 0);
    QVERIFY(corrected.writeTo(dir.path() + "/Bowling_20030305.BWL"));

    const std::optional<GameDayPayments> day = LoadGameDayPayments(db, March5, Variant, nullptr);
    QVERIFY(day);
    QCOMPARE(day->Lines.size(), size_t(4));
    QCOMPARE(day->Lines[0].Name, QStringLiteral("Maier"));
    QCOMPARE(day->Lines[0].Paid, Cents(0));
    QCOMPARE(day->Lines[3].Player, 0);
    QCOMPARE(day->Lines[3].Name, QStringLiteral("Meier"));
    QCOMPARE(day->Lines[3].Due, Cents(0));
    QCOMPARE(day->Lines[3].Paid, Cents(325));

    // The money stays counted: Meier has paid more than is due from him now.
    std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, {}, nullptr);
    compareOpenAmounts(*open,
                       {{"Maier", 325, 0}, {"Meier", 300, 325}, {"Müller", 155, 0}, {"Schulz", 275, 0}});
    QCOMPARE(open->Members[1].Open(), Cents(-25));

    // Paid in full once more does not take the 3,25 EUR received out of the book.
    GameDayBytes lower;
    lower.player(1, Meier, 1, 200, 0, 0).player(2, "Maier", 1, 150, 3, 1);
    QVERIFY(lower.writeTo(dir.path() + "/Bowling_20030305.BWL"));
    QString error;
    QVERIFY2(RecordFullPayment(db, March5, "Meier", Variant, &error), qPrintable(error));
    QCOMPARE(LoadGameDayPayments(db, March5, Variant, nullptr)->Lines[0].Paid, Cents(325));
    QVERIFY(!RecordPayment(db, March5, "Meier", 325, QString(), Variant, &error));
    QVERIFY2(RecordPayment(db, March5, "Meier", 200, QString(), Variant, &error), qPrintable(error));
    QCOMPARE(LoadGameDayPayments(db, March5, Variant, nullptr)->Lines[0].Paid, Cents(200));

    QVERIFY2(ClearPayment(db, March5, "Meier", &error), qPrintable(error));
    QVERIFY(corrected.writeTo(dir.path() + "/Bowling_20030305.BWL"));
    QCOMPARE(LoadGameDayPayments(db, March5, Variant, nullptr)->Lines.size(), size_t(3));
}

void TestPayments::unreadableAndDoubledFilesAreListed()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    GameDayBytes damaged;
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir.path() + "/Bowling_20030402.BWL"));
    // Written elsewhere under the same date; the program's own name wins.
    GameDayBytes other;
    other.player(1, Meier, 1, 100, 0, 0);
    QVERIFY(other.writeTo(dir.path() + "/BOWLING_20030312.BWL"));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(RecordFullPayment(db, March5, "Meier", Variant, nullptr));

    const std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, {}, nullptr);
    QVERIFY(open);
    QCOMPARE(open->Members[0].Due, Cents(625));
    QCOMPARE(open->Problems.size(), size_t(2));
    QCOMPARE(open->Problems[0].FileName, QStringLiteral("BOWLING_20030312.BWL"));
    QCOMPARE(open->Problems[0].Message,
             QStringLiteral("Spieltag 12.03.2003 doppelt, gezählt ist Bowling_20030312.BWL"));
    QCOMPARE(open->Problems[1].FileName, QStringLiteral("Bowling_20030402.BWL"));
    QCOMPARE(open->Problems[1].Message, QStringLiteral("Datendatei nicht korrekt !"));

    // Earlier days of the dialog: only what lies before the day.
    const std::optional<GameDayPayments> day = LoadGameDayPayments(db, March19, Variant, nullptr);
    QCOMPARE(day->Problems.size(), size_t(1));
}

// One reading of the folder for both: the first readable file of a date, an unnamed slot as
// "Spieler n", an unused slot left out.
void TestPayments::gameDaysCountAsInTheSeason()
{
    QTemporaryDir dir;
    GameDayBytes damaged;
    damaged.bytes.chop(1);
    QVERIFY(damaged.writeTo(dir.path() + "/Bowling_20030305.BWL"));
    GameDayBytes copy;
    copy.player(1, Meier, 1, 150, 3, 1)
        .player(5, QByteArray(), 1, 0, 0, 0, 0)
        .player(6, "Spieler 6", 1, 0, 2, 0);
    QVERIFY(copy.writeTo(dir.path() + "/bowling_20030305.bwl"));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));

    QString error;
    const std::optional<GameDayPayments> day = LoadGameDayPayments(db, March5, Variant, &error);
    QVERIFY2(day, qPrintable(error));
    QCOMPARE(day->FileName, QStringLiteral("bowling_20030305.bwl"));
    QStringList dues;
    for (const PaymentLine& line : day->Lines)
        dues << QStringLiteral("%1 %2=%3").arg(line.Player).arg(line.Name).arg(line.Due);
    QCOMPARE(dues, QStringList({"1 Meier=325", "5 Spieler 5=335"}));

    const Season season = LoadSeason(dir.path(), 2003, Variant);
    QStringList paid;
    for (const SeasonPlayer& p : season.Players)
        paid << QStringLiteral("%1=%2").arg(p.Name).arg(p.Paid);
    QCOMPARE(paid, QStringList({"Meier=325", "Spieler 5=335"}));

    QVERIFY(RecordFullPayment(db, March5, "Spieler 5", Variant, &error));
    const std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, {}, &error);
    QVERIFY2(open, qPrintable(error));
    QCOMPARE(open->Problems.size(), size_t(1));
    QCOMPARE(open->Problems[0].FileName, season.Problems.at(0).FileName);
    QCOMPARE(open->Problems[0].Message, season.Problems.at(0).Message);
}

QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
