/*
 * Tests the ledger's text conversions with tables of rows: typed amounts, and dates as stored
 * text. Qt Test calls a _data slot first and then the slot of the same name once per row, where
 * QFETCH picks the row's columns by name. Refused input is part of both tables, marked by -1 or by
 * an invalid QDate.
 */
#include "LedgerTestSupport.h"
#include "LedgerText.h"
#include "LedgerYears.h"

#include <QTest>

using namespace LedgerTest;

class TestLedgerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void typedAmounts_data();
    void typedAmounts();
    void storedDates_data();
    void storedDates();
};

void TestLedgerText::typedAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // -1: refused

    QTest::newRow("whole euros") << "12" << qint64(1200);
    QTest::newRow("decimal comma") << "3,25" << qint64(325);
    QTest::newRow("one decimal") << "3,5" << qint64(350);
    QTest::newRow("decimal point") << "3.25" << qint64(325);
    QTest::newRow("blanks and currency") << "  1,05 EUR " << qint64(105);
    QTest::newRow("euro sign") << "1,05€" << qint64(105);
    QTest::newRow("nothing paid") << "0" << qint64(0);
    QTest::newRow("thousands") << "1.234,50" << qint64(123450);
    QTest::newRow("largest") << "9.999.999,99" << qint64(999999999);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("letters") << "drei" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("three decimals") << "1,234" << qint64(-1);
    // A point is a decimal mark in "3.25" and a thousands mark in "1.234,50". Here it could mean
    // 1,234 or 1234 euros, so the text must be refused rather than guessed at.
    QTest::newRow("thousands without decimals") << "1.234" << qint64(-1);
    QTest::newRow("comma alone at the end") << "12," << qint64(-1);
    // One cent above the largest row: 10000000 euros are 1000000000 cents.
    QTest::newRow("too large") << "10000000" << qint64(-1);
    QTest::newRow("two amounts") << "3,25 4,00" << qint64(-1);
}

void TestLedgerText::typedAmounts()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<Cents> parsed = ParseMoneyText(text);
    // value_or(0) puts the wrongly accepted amount into the failure message.
    if (cents < 0)
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
    else
        QCOMPARE(parsed, std::optional<Cents>(cents));
    QCOMPARE(NotAnAmountMessage("drei"),
             QStringLiteral("'drei' ist kein gültiger Betrag (zum Beispiel 12,50)."));
}

void TestLedgerText::storedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("a date") << "2003-03-05" << QDate(2003, 3, 5);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("no such day") << "2003-02-29" << QDate();
    QTest::newRow("month 13") << "2003-13-01" << QDate();
    QTest::newRow("short month") << "2003-3-05" << QDate();
    QTest::newRow("letters") << "2003-0a-05" << QDate();
    QTest::newRow("other separator") << "2003.03.05" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestLedgerText::storedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(LedgerDateFromText(text), date);
    // Refused texts have no date to write back, so the round trip is checked for valid ones alone.
    if (date.isValid())
        QCOMPARE(LedgerDateText(date), text);
}

QTEST_GUILESS_MAIN(TestLedgerText)
#include "tst_ledgertext.moc"
