/*
 * Compares the two CSV exports, the cash book of a year and the members' open amounts, with their
 * complete text. A small book of known payments and entries is filled first, then exported before
 * and after closing 2003, so separators, quoting, number format and line order are all fixed by
 * the expected strings.
 */
#include "CashBook.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "LedgerTestSupport.h"
#include "Payments.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTest;

class TestLedgerCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init() { freshLedger(); }
    void exports();
};

void TestLedgerCsv::exports()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(SetOpeningBalance(db, 2003, 10000, nullptr));
    QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
    // A part payment: 50 of the 105 cents due. With Meier's 325 it makes the 3,75 of the day.
    QVERIFY(LedgerTest::payFor(db, March5, "Müller", 50, "Rest folgt", nullptr));
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Miete \"Bahn 3\"; März", -5000}, nullptr));
    QVERIFY(AddCashEntry(db, {QDate(2004, 1, 15), "Weihnachtsfeier", -10000}, nullptr));

    // The entry's text holds a semicolon and quotes, so the field is quoted and its quotes
    // doubled. The balance runs 100,00 + 3,75 - 50,00 = 53,75.
    QCOMPARE(CashBookCsv(*LoadCashBook(db, 2003, nullptr)),
             QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                            "01.01.2003;Anfangsbestand;;;100,00\n"
                            "05.03.2003;Zahlungen der Mitglieder;3,75;;103,75\n"
                            "10.03.2003;\"Miete \"\"Bahn 3\"\"; März\";;50,00;53,75\n"
                            "31.12.2003;Endbestand (vorläufig);;;53,75\n"));
    QVERIFY(CloseYear(db, 2003, QDate(2004, 1, 20), nullptr));
    QVERIFY(CashBookCsv(*LoadCashBook(db, 2003, nullptr)).endsWith("\n31.12.2003;Endbestand;;;53,75\n"));
    QCOMPARE(CashBookCsv(*LoadCashBook(db, 2004, nullptr)),
             QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                            "01.01.2004;Anfangsbestand;;;53,75\n"
                            "15.01.2004;Weihnachtsfeier;;100,00;-46,25\n"
                            "31.12.2004;Endbestand (vorläufig);;;-46,25\n"));

    // Dues count all three game days, paid or not: Müller owes 1,05 + 0,00 + 0,50 = 1,55, and 0,50
    // paid leaves 1,05.
    QCOMPARE(OpenAmountsCsv(*LoadOpenAmounts(db, RuleVariant::PinDifference, nullptr)),
             QStringLiteral("Mitglied;Fällig;Bezahlt;Offen\n"
                            "Meier;6,25;3,25;3,00\n"
                            "Müller;1,55;0,50;1,05\n"
                            "Schulz;2,75;0,00;2,75\n"
                            "Gesamt;10,55;3,75;6,80\n"));
}

QTEST_GUILESS_MAIN(TestLedgerCsv)
#include "tst_ledgercsv.moc"
