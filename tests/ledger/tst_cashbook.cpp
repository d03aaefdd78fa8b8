/*
 * Checks the cash book year by year: its lines and running balances, the balance carried into the
 * next year, and what closing a year forbids. Most tests open a ledger in a temporary directory,
 * begin the book with 2003, change it through the cash book functions and load it again to
 * compare. Amounts are in cents, and typed entries carry a sign: income is positive, expense
 * negative. Refusals are compared by their exact German message, so a change refused for the wrong
 * reason fails too.
 */
#include "CashBook.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "Accounts.h"
#include "LedgerTestSupport.h"
#include "LedgerYears.h"
#include "Payments.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTest;

namespace
{

constexpr RuleVariant Variant = RuleVariant::PinDifference;

// Ids of the two entries that the tests change, move or remove later; 0 means not filled yet.
struct Book {
    qint64 LaneRent2003 = 0;
    qint64 LaneRent2004 = 0;
};

// 2003 opened with 100,00 EUR, two game days paid, three typed entries; one entry in 2004.
void fillBook(LedgerDatabase& db, Book& book)
{
    // The QVERIFY macros return only from this helper, so after a failure the caller still goes on
    // with a partly filled book. The entries are deliberately not typed in date order, which lets
    // the tests see that the book sorts them.
    QString error;
    QVERIFY2(SetOpeningBalance(db, 2003, 10000, &error), qPrintable(error));
    QVERIFY2(RecordFullPayment(db, March5, "Meier", March5, Variant, &error), qPrintable(error));
    QVERIFY2(RecordFullPayment(db, March5, "Müller", March5, Variant, &error), qPrintable(error));
    QVERIFY2(RecordFullPayment(db, March12, "Meier", March12, Variant, &error), qPrintable(error));
    QVERIFY(AddCashEntry(db, {March5, "Kegelkugel", -1500}, &error));
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 1), "Spende Sparkasse", 2000}, &error));
    const std::optional<qint64> rent =
        AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete März", -5000}, &error);
    QVERIFY2(rent, qPrintable(error));
    book.LaneRent2003 = *rent;
    const std::optional<qint64> rent2004 =
        AddCashEntry(db, {QDate(2004, 1, 15), "Bahnmiete Januar", -5000}, &error);
    QVERIFY2(rent2004, qPrintable(error));
    book.LaneRent2004 = *rent2004;
}

struct Line {
    QDate Date;
    QString Text;
    Cents In;
    Cents Out;
    Cents Balance;
};

void compareLines(const CashBookYear& book, const std::vector<Line>& expected)
{
    // The sizes are compared first because a failed QCOMPARE returns here, before the loop could
    // index past the shorter list.
    QCOMPARE(book.Lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(book.Lines[i].Date, expected[i].Date);
        QCOMPARE(book.Lines[i].Text, expected[i].Text);
        QCOMPARE(book.Lines[i].In, expected[i].In);
        QCOMPARE(book.Lines[i].Out, expected[i].Out);
        QCOMPARE(book.Lines[i].Balance, expected[i].Balance);
    }
}

QString bookCsv(const LedgerDatabase& db, int year)
{
    // The CSV text serves as a snapshot of a whole year: lines, balances and whether the closing
    // balance is provisional. A year that can't be loaded gives an empty string.
    const std::optional<CashBookYear> book = LoadCashBook(db, year, nullptr);
    return book ? CashBookCsv(*book) : QString();
}

// One value for each attempt to change the closed year 2003; the data rows pair it with the
// message expected.
enum class Change {
    AddEntry,
    ChangeEntry,
    MoveEntryOut,
    MoveEntryIn,
    RemoveEntry,
    RecordPayment,
    ChangePayment,
    ClearPayment,
    OpeningBalance,
    EntryInYearBefore,
    CloseAgain,
};

} // namespace

// Needed for the enum to be a test data column. It has to stand outside any namespace and before
// the first use of the type in a column.
Q_DECLARE_METATYPE(Change)

class TestCashBook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init() { freshLedger(); }
    void balancesAndCarryOver();
    void closedYearRefusesChanges_data();
    void closedYearRefusesChanges();
    void closedYearGuardedInTheFile();
    void openingBalanceOnlyForTheFirstYear();
    void entryMovesBetweenYears();
    void badEntryRefused_data();
    void badEntryRefused();
};

// Follows one book through its life: open, closed year by year, reopened in reverse order and
// changed again. Later checks build on the balances of the earlier ones, so the order of the steps
// matters.
void TestCashBook::balancesAndCarryOver()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    Book ids;
    fillBook(db, ids);

    QString error;
    std::optional<CashBookYear> book = LoadCashBook(db, 2003, &error);
    QVERIFY2(book, qPrintable(error));
    // The typed 100,00 EUR replaces the 0 the book began with. An opening year of 0 means that the
    // balance comes from no earlier year.
    QCOMPARE(book->Opening, Cents(10000));
    QVERIFY(book->OpeningTyped);
    QCOMPARE(book->OpeningFromYear, 0);
    // On the game day's date its income comes before what was typed for that date.
    compareLines(*book, {{QDate(2003, 3, 1), "Spende Sparkasse", 2000, 0, 12000},
                         {March5, "Zahlungen der Mitglieder", 430, 0, 12430},
                         {March5, "Kegelkugel", 0, 1500, 10930},
                         {QDate(2003, 3, 10), "Bahnmiete März", 0, 5000, 5930},
                         {March12, "Zahlungen der Mitglieder", 200, 0, 6130}});
    QCOMPARE(book->Lines[1].Type, CashBookLine::Kind::Payments);
    // The payments of one day are summed into one line, Meier's 325 and Müller's 105 cents making
    // 430. No single typed entry stands behind it, hence the id 0.
    QCOMPARE(book->Lines[1].EntryId, qint64(0));
    QCOMPARE(book->Lines[3].Type, CashBookLine::Kind::Entry);
    QCOMPARE(book->Lines[3].EntryId, ids.LaneRent2003);
    // 2000 + 430 + 200 come in and 1500 + 5000 go out, so the closing balance is 10000 + 2630 -
    // 6500 = 6130.
    QCOMPARE(book->TotalIn, Cents(2630));
    QCOMPARE(book->TotalOut, Cents(6500));
    QCOMPARE(book->Closing, Cents(6130));
    QVERIFY(!book->Closed);

    // Before the closing the next year already opens with the balance so far.
    book = LoadCashBook(db, 2004, &error);
    QCOMPARE(book->Opening, Cents(6130));
    QCOMPARE(book->OpeningFromYear, 2003);
    QVERIFY(!book->OpeningTyped);
    // The carried 6130 less the lane rent of 5000 for January 2004.
    QCOMPARE(book->Closing, Cents(1130));

    // Years close in order, since the opening balance of 2004 could still move while 2003 is open.
    QVERIFY(!CloseYear(db, 2004, QDate(2005, 1, 10), &error));
    QCOMPARE(error, QStringLiteral("Zuerst muss das Jahr 2003 abgeschlossen werden."));
    QVERIFY2(CloseYear(db, 2003, QDate(2004, 1, 20), &error), qPrintable(error));
    book = LoadCashBook(db, 2003, &error);
    QVERIFY(book->Closed);
    QCOMPARE(book->ClosedOn, QDate(2004, 1, 20));
    QCOMPARE(book->Closing, Cents(6130));
    QVERIFY2(CloseYear(db, 2004, QDate(2005, 1, 10), &error), qPrintable(error));

    // A year without any line opens and closes with the balance carried over.
    book = LoadCashBook(db, 2005, &error);
    QCOMPARE(book->Opening, Cents(1130));
    QCOMPARE(book->OpeningFromYear, 2004);
    QCOMPARE(book->Closing, Cents(1130));
    // 2005 could be loaded just now but is not listed, as nothing is booked in it.
    QCOMPARE(CashBookYears(db, &error), (std::vector<int>{2003, 2004}));

    // Reopening goes back from the latest closed year.
    QVERIFY(!ReopenYear(db, 2003, &error));
    QCOMPARE(error, QStringLiteral("Zuerst muss das Jahr 2004 wieder geöffnet werden."));
    QVERIFY2(ReopenYear(db, 2004, &error), qPrintable(error));
    QVERIFY2(ReopenYear(db, 2003, &error), qPrintable(error));
    QVERIFY(!ReopenYear(db, 2003, &error));
    QCOMPARE(error, QStringLiteral("Das Jahr 2003 ist nicht abgeschlossen."));
    // Müller's 50 cents raise 2003 from 6130 to 6180, and 2004 opens with the new amount without
    // any further call: the carried balance follows the year before as long as both are open.
    QVERIFY2(RecordFullPayment(db, March19, "Müller", March19, Variant, &error), qPrintable(error));
    QCOMPARE(LoadCashBook(db, 2003, &error)->Closing, Cents(6180));
    QCOMPARE(LoadCashBook(db, 2004, &error)->Opening, Cents(6180));
}

void TestCashBook::closedYearRefusesChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    const QString closed = QStringLiteral(
        "Das Jahr 2003 ist abgeschlossen (Jahresabschluss) und kann nicht mehr geändert werden.");
    QTest::newRow("new entry") << Change::AddEntry << closed;
    QTest::newRow("entry changed") << Change::ChangeEntry << closed;
    QTest::newRow("entry moved out") << Change::MoveEntryOut << closed;
    QTest::newRow("entry moved in") << Change::MoveEntryIn << closed;
    QTest::newRow("entry removed") << Change::RemoveEntry << closed;
    QTest::newRow("late payment") << Change::RecordPayment << closed;
    QTest::newRow("payment changed") << Change::ChangePayment << closed;
    QTest::newRow("payment cleared") << Change::ClearPayment << closed;
    QTest::newRow("opening balance") << Change::OpeningBalance << closed;
    QTest::newRow("year before")
        << Change::EntryInYearBefore
        << "Das Jahr 2003 ist abgeschlossen (Jahresabschluss); im Jahr 2002 davor kann "
           "nichts mehr geändert werden.";
    QTest::newRow("closed again") << Change::CloseAgain << "Das Jahr 2003 ist bereits abgeschlossen.";
}

// Closes 2003, tries one change and expects three things: the refusal, its message, and both years
// the same as before. 2004 is compared as well because a half-done move would show there.
void TestCashBook::closedYearRefusesChanges()
{
    QFETCH(Change, change);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    Book ids;
    fillBook(db, ids);
    QVERIFY(CloseYear(db, 2003, QDate(2004, 1, 20), nullptr));
    const QString before2003 = bookCsv(db, 2003);
    const QString before2004 = bookCsv(db, 2004);
    const std::optional<GameDayPayments> paymentsBefore = LoadGameDayPayments(db, March5, Variant, nullptr);
    QVERIFY(paymentsBefore);
    // Money for its game days can still come in a later year.
    QCOMPARE(paymentsBefore->Refusal, QString());

    QString error;
    // Starts as true so that a case that forgets to set it fails at the check after the switch.
    bool done = true;
    switch (change) {
    case Change::AddEntry:
        done = AddCashEntry(db, {QDate(2003, 6, 1), "Spende", 1000}, &error).has_value();
        break;
    case Change::ChangeEntry:
        done = ChangeCashEntry(db, ids.LaneRent2003, {QDate(2003, 3, 10), "Bahnmiete März", -4000}, &error);
        break;
    case Change::MoveEntryOut:
        // Moving out is refused although the target year 2004 is open, because the entry would
        // leave the closed year and alter its balance.
        done = ChangeCashEntry(db, ids.LaneRent2003, {QDate(2004, 1, 2), "Bahnmiete März", -5000}, &error);
        break;
    case Change::MoveEntryIn:
        // The other direction: the entry is in the open year, but its new date falls into the
        // closed one.
        done =
            ChangeCashEntry(db, ids.LaneRent2004, {QDate(2003, 12, 30), "Bahnmiete Januar", -5000}, &error);
        break;
    case Change::RemoveEntry:
        done = RemoveCashEntry(db, ids.LaneRent2003, &error);
        break;
    case Change::RecordPayment:
        done = RecordFullPayment(db, March19, "Müller", March19, Variant, &error);
        break;
    case Change::ChangePayment:
        // Meier has already paid his 325 cents for this day; another amount received on that date
        // would alter the closed year.
        done = LedgerTest::payFor(db, March5, "Meier", 100, QString(), &error);
        break;
    case Change::ClearPayment:
        done = CancelPayment(db, LoadAccounts(db, Variant, nullptr)->memberOfName("Meier")->Payments.at(0).Entry.Id,
                             March19, &error);
        break;
    case Change::OpeningBalance:
        done = SetOpeningBalance(db, 2003, 0, &error);
        break;
    case Change::EntryInYearBefore:
        // 2002 lies before the book's first year as well, but once 2003 is closed the message
        // about the closing is the one given.
        done = AddCashEntry(db, {QDate(2002, 12, 31), "Nachtrag", 1000}, &error).has_value();
        break;
    case Change::CloseAgain:
        // Another closing date is passed on purpose: the last check of this test shows that the
        // first one, 20.01.2004, is kept.
        done = CloseYear(db, 2003, QDate(2004, 2, 1), &error);
        break;
    }
    QVERIFY(!done);
    QCOMPARE(error, message);
    QCOMPARE(bookCsv(db, 2003), before2003);
    QCOMPARE(bookCsv(db, 2004), before2004);
    QCOMPARE(LoadCashBook(db, 2003, nullptr)->ClosedOn, QDate(2004, 1, 20));
}

// Sends plain SQL past the cash book functions, so only the rules in the database file itself can
// refuse it.
void TestCashBook::closedYearGuardedInTheFile()
{
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, nullptr));
    QVERIFY(CloseYear(db, 2003, QDate(2004, 1, 20), nullptr));

    // A statement that bypasses the checks still cannot touch the closed year.
    QSqlQuery q = db.query();
    QVERIFY(!q.exec("INSERT INTO cash_entry (entry_date, year, text, amount_cents)"
                    " VALUES ('2003-05-01', 2003, 'Spende', 1000)"));
    // No WHERE is needed, as the one entry and the one year in this file are the closed ones. Each
    // statement has to fail as a whole.
    QVERIFY(!q.exec("UPDATE cash_entry SET amount_cents = -1"));
    QVERIFY(!q.exec("DELETE FROM cash_entry"));
    QVERIFY(!q.exec("UPDATE cash_year SET opening_cents = 0"));
    QVERIFY(!q.exec("DELETE FROM cash_year"));
    // Nor can a payment stand in a year the book does not have.
    QVERIFY(!q.exec(
        "INSERT INTO payment (game_day, member, year, paid_cents) VALUES ('2005-01-05', 'Meier', 2005, 1)"));
    QCOMPARE(LoadCashBook(db, 2003, nullptr)->Closing, Cents(-5000));
}

void TestCashBook::openingBalanceOnlyForTheFirstYear()
{
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QString error;

    // Nothing is booked before the cashier begins the book, and he is told how.
    QVERIFY(!AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, &error));
    QVERIFY2(error.contains("Kassenbuch beginnen"), qPrintable(error));
    // The first opening balance typed begins it with its year.
    QVERIFY2(SetOpeningBalance(db, 2003, 10000, &error), qPrintable(error));
    QCOMPARE(BookStartYear(db, &error), std::optional<int>(2003));
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, &error));
    // 2002 is refused here because the book starts later, not because of a closing.
    QVERIFY(!AddCashEntry(db, {QDate(2002, 12, 1), "Spende", 8000}, &error));
    QCOMPARE(error, QStringLiteral("Das Kassenbuch beginnt mit dem Jahr 2003; für das Jahr 2002 kann nichts "
                                   "eingetragen werden."));
    // While the first year is open its opening balance can be typed again. The new one replaces
    // the old, so the year ends with 9000 - 5000 = 4000.
    QVERIFY2(SetOpeningBalance(db, 2003, 9000, &error), qPrintable(error));
    QVERIFY(!SetOpeningBalance(db, 2004, 100, &error));
    QCOMPARE(error, QStringLiteral("Der Anfangsbestand von 2004 ist der Endbestand von 2003."));
    QCOMPARE(LoadCashBook(db, 2003, &error)->Closing, Cents(4000));
}

void TestCashBook::entryMovesBetweenYears()
{
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    QString error;
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, &error));
    // A wrong year in a date is accepted and makes a year of its own; the years between 2003 and
    // 2030 are not listed.
    const std::optional<qint64> typo =
        AddCashEntry(db, {QDate(2030, 12, 24), "Weihnachtsfeier", -8000}, &error);
    QVERIFY(typo);
    QCOMPARE(CashBookYears(db, &error), (std::vector<int>{2003, 2030}));

    // Date, text and amount change in one call, and the entry keeps its id, which the removal
    // below relies on. The spaces around the text are expected to be cut off.
    QVERIFY2(ChangeCashEntry(db, *typo, {QDate(2003, 12, 24), " Weihnachtsfeier ", -8500}, &error),
             qPrintable(error));
    // With its only entry gone, 2030 disappears from the list.
    QCOMPARE(CashBookYears(db, &error), std::vector<int>{2003});
    std::optional<CashBookYear> book = LoadCashBook(db, 2003, &error);
    compareLines(*book, {{QDate(2003, 3, 10), "Bahnmiete", 0, 5000, -5000},
                         {QDate(2003, 12, 24), "Weihnachtsfeier", 0, 8500, -13500}});

    QVERIFY(RemoveCashEntry(db, *typo, &error));
    QVERIFY(!RemoveCashEntry(db, *typo, &error));
    QCOMPARE(error, QStringLiteral("Diesen Eintrag gibt es nicht mehr."));
    QCOMPARE(LoadCashBook(db, 2003, &error)->Closing, Cents(-5000));
}

void TestCashBook::badEntryRefused_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("no date") << QDate() << "Bahnmiete" << qint64(-5000)
                             << "Der Eintrag braucht ein gültiges Datum.";
    QTest::newRow("no text") << QDate(2003, 3, 10) << "   " << qint64(-5000)
                             << "Der Eintrag braucht einen Text.";
    QTest::newRow("two lines") << QDate(2003, 3, 10) << "Bahn\nmiete" << qint64(-5000)
                               << "Der Text darf keine Zeilenumbrüche oder Steuerzeichen enthalten.";
    QTest::newRow("no amount") << QDate(2003, 3, 10) << "Bahnmiete" << qint64(0)
                               << "Der Eintrag braucht einen Betrag.";
    // One cent over the limit: 1 000 000 000 cents are 10 000 000,00 EUR. The minus sign shows
    // that the limit holds for expenses too.
    QTest::newRow("too much") << QDate(2003, 3, 10) << "Bahnmiete" << qint64(-1'000'000'000)
                              << "Der Betrag ist zu groß; höchstens 9999999,99 EUR sind möglich.";
}

// Each bad value is tried twice, as a new entry and as a change to a good one, since both ways
// must apply the same rules.
void TestCashBook::badEntryRefused()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(qint64, amount);
    QFETCH(QString, message);

    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    const std::optional<qint64> kept = AddCashEntry(db, {QDate(2003, 3, 1), "Spende", 2000}, nullptr);
    QVERIFY(kept);

    QString error;
    QVERIFY(!AddCashEntry(db, {date, text, amount}, &error));
    QCOMPARE(error, message);
    // Cleared so that the message of the first refusal can't pass for that of the second.
    error.clear();
    QVERIFY(!ChangeCashEntry(db, *kept, {date, text, amount}, &error));
    QCOMPARE(error, message);
    // The good entry is still the only line and has its old values, so neither attempt left
    // anything behind.
    compareLines(*LoadCashBook(db, 2003, nullptr), {{QDate(2003, 3, 1), "Spende", 2000, 0, 2000}});
}

QTEST_GUILESS_MAIN(TestCashBook)
#include "tst_cashbook.moc"
