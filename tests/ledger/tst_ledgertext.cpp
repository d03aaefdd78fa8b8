#include "LedgerTestSupport.h"
#include "LedgerText.h"

#include <QTest>

using namespace LedgerTest;

class TestLedgerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpLocale(); }
    void typedAmounts_data();
    void typedAmounts();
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
    QTest::newRow("thousands without decimals") << "1.234" << qint64(-1);
    QTest::newRow("comma alone at the end") << "12," << qint64(-1);
    QTest::newRow("too large") << "10000000" << qint64(-1);
    QTest::newRow("two amounts") << "3,25 4,00" << qint64(-1);
}

void TestLedgerText::typedAmounts()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<Cents> parsed = ParseMoneyText(text);
    if (cents < 0)
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
    else
        QCOMPARE(parsed, std::optional<Cents>(cents));
    QCOMPARE(NotAnAmountMessage("drei"),
             QStringLiteral("'drei' ist kein gültiger Betrag (zum Beispiel 12,50)."));
}

QTEST_GUILESS_MAIN(TestLedgerText)
#include "tst_ledgertext.moc"
