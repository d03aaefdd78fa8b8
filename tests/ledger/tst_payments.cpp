/*
 * Tests how payments settle the dues of game days, from the first entry to statement, cash book
 * and closed years. A typical test lets March2003Book write a folder of game day files and begin
 * the book, records payments through pay(), then loads accounts() anew and compares amounts in
 * cents. Loading also stores the dues it finds in the ledger, so tests that compare ledgerState()
 * before and after load the accounts first. The last tests change the folder and the journal and
 * require LoadAccountsFrom(), which starts at a given day, to agree with LoadAccounts(), which
 * covers the whole.
 */
#include "Accounts.h"
#include "CashBook.h"
#include "LedgerDatabase.h"
#include "LedgerTestSupport.h"
#include "LedgerYears.h"
#include "Members.h"
#include "Payments.h"
#include "Season.h"

#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTest;

namespace
{

constexpr RuleVariant Variant = RuleVariant::PinDifference;

// Without forDay the date stays null, and the payment settles the oldest dues first. AsCredit
// keeps its default here; a test that allows overpaying sets it on the result.
PaymentInput payment(const QString& name, const QDate& received, Cents amount, const QDate& forDay = {})
{
    PaymentInput p;
    p.Name = name;
    p.Received = received;
    p.Amount = amount;
    p.ForGameDay = forDay;
    return p;
}

// Returns a reference into accounts, so the caller keeps the LedgerAccounts in a variable and
// fetches the account again after assigning a new one to it. An unknown name ends the test
// program, as there would be nothing to compare.
const MemberAccount& accountOf(const LedgerAccounts& accounts, const QString& name)
{
    const MemberAccount* a = accounts.memberOfName(name);
    if (!a)
        qFatal("no account for %s", qPrintable(name));
    return *a;
}

// -1 means that nothing is due on that day, which keeps it apart from 0, a due with no payment
// yet.
Cents paidOn(const LedgerAccounts& accounts, const QString& name, const QDate& day)
{
    const DueState* d = accountOf(accounts, name).dueOn(day);
    return d ? d->Paid : -1;
}

// March 2003 (see LedgerTestSupport.h), the book begun with 2003.
struct March2003Book {
    QTemporaryDir dir;
    LedgerDatabase db;
    // Holds the message of the last call that reported one; tests pass it to their own ledger
    // calls as well.
    QString error;

    March2003Book()
    {
        writeMarch2003(dir.path());
        db.open(dir.path());
        BeginBook(db, 2003, 0, &error);
    }
    // Loads afresh on each call and returns a copy, so earlier results keep their old amounts.
    // Loading has an effect too: a changed due is reported in Changes once and then kept, so a
    // second call no longer shows it.
    LedgerAccounts accounts()
    {
        std::optional<LedgerAccounts> a = LoadAccounts(db, Variant, &error);
        if (!a)
            qFatal("accounts: %s", qPrintable(error));
        return *a;
    }
    PaymentOutcome pay(const PaymentInput& p) { return RecordPayment(db, p, Variant, &error); }
};

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init() { freshLedger(); }
    void nothingIsOpenBeforeTheBookBegins();
    void partPaymentsAddUp();
    void oldestDuesFirstUnlessADayIsChosen();
    void overpayingOnlyAsConfirmedCredit();
    void oldDebtPaidAfterItsYearWasClosed();
    void takingBackIsKeptInTheHistory();
    void renamedMemberKeepsHisAccount();
    void paidDaySavedAgainIsToldAndTurnsIntoCredit();
    void deletedPaidDayStaysVisible();
    void refusedPaymentChangesNothing_data();
    void refusedPaymentChangesNothing();
    void sharedNameOfTwoSlotsIsReported();
    void namesInGermanOrder();
    void duesAreKeptAndReadAgainOnlyWhenTheFileChanges();
    void accountFromADaySeesEveryChangeOfTheFolder_data();
    void accountFromADaySeesEveryChangeOfTheFolder();
    void runningTotalsAgreeWithTheWholeAccount();
};

void TestPayments::nothingIsOpenBeforeTheBookBegins()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase db;
    QVERIFY(db.open(dir.path()));
    QString error;
    std::optional<OpenAmounts> open = LoadOpenAmounts(db, Variant, &error);
    QVERIFY2(open, qPrintable(error));
    QCOMPARE(open->FirstYear, 0);
    QVERIFY(open->Members.empty());
    // No payment before the book begins, and the refusal says what to do.
    QVERIFY(!RecordFullPayment(db, March5, "Meier", March5, Variant, &error));
    QVERIFY2(error.contains(QStringLiteral("Kassenbuch beginnen")), qPrintable(error));

    // Begun with 2004: the game days of 2003 were settled before the book was kept.
    QVERIFY2(BeginBook(db, 2004, 1000, &error), qPrintable(error));
    open = LoadOpenAmounts(db, Variant, &error);
    QCOMPARE(open->FirstYear, 2004);
    QVERIFY(open->Members.empty());
    // The money comes in 2004, within the book, but the chosen game day lies in 2003. The day
    // alone is reason enough to refuse.
    QCOMPARE(RecordPayment(db, payment("Meier", QDate(2004, 1, 5), 325, March5), Variant, &error),
             PaymentOutcome::Refused);
    QVERIFY2(error.contains(QStringLiteral("vor dem Beginn des Kassenbuchs (2004)")), qPrintable(error));
    QVERIFY(!BeginBook(db, 2003, 0, &error));
    QCOMPARE(BookStartYear(db, &error), std::optional<int>(2004));
}

void TestPayments::partPaymentsAddUp()
{
    March2003Book book;
    QCOMPARE(book.pay(payment("Müller", March5, 50, March5)), PaymentOutcome::Recorded);
    QCOMPARE(book.pay(payment("Müller", March12, 30, March5)), PaymentOutcome::Recorded);
    LedgerAccounts accounts = book.accounts();
    const MemberAccount& mueller = accountOf(accounts, "Müller");
    QCOMPARE(mueller.Payments.size(), size_t(2));
    QCOMPARE(paidOn(accounts, "Müller", March5), Cents(80));
    // 1,05 for 05.03. and 0,50 for 12.03. make 155 cents; after 50 and 30 paid, 75 are open.
    QCOMPARE(mueller.TotalDue, Cents(105 + 50));
    QCOMPARE(mueller.Open(), Cents(155 - 80));

    const std::optional<GameDayPayments> day = GameDayPaymentsOf(book.db, accounts, March5, &book.error);
    QVERIFY2(day, qPrintable(book.error));
    QCOMPARE(day->Lines.size(), size_t(3));
    QCOMPARE(day->Lines[1].Name, QStringLiteral("Müller"));
    QCOMPARE(day->Lines[1].Paid, Cents(80));
    QCOMPARE(day->Lines[1].Open(), Cents(25));
    // Income is booked on the day the money came.
    const std::optional<CashBookYear> cash = LoadCashBook(book.db, 2003, &book.error);
    // Both payments settle the same due of 05.03., yet they make two lines, since they came in on
    // two days.
    QCOMPARE(cash->Lines.size(), size_t(2));
    QCOMPARE(cash->Lines[0].Date, March5);
    QCOMPARE(cash->Lines[0].In, Cents(50));
    QCOMPARE(cash->Lines[1].Date, March12);
    QCOMPARE(cash->Lines[1].In, Cents(30));
}

void TestPayments::oldestDuesFirstUnlessADayIsChosen()
{
    March2003Book book;
    // Meier owes 3,25 (05.03.), 2,00 (12.03.) and 1,00 (19.03.).
    QCOMPARE(book.pay(payment("Meier", March19, 100, March19)), PaymentOutcome::Recorded);
    // No day is chosen: 325 go to 05.03. and the remaining 75 to 12.03., where 125 of the 200 stay
    // open. 19.03. is already paid by the first payment.
    QCOMPARE(book.pay(payment("Meier", March19, 400)), PaymentOutcome::Recorded);
    const LedgerAccounts accounts = book.accounts();
    QCOMPARE(paidOn(accounts, "Meier", March5), Cents(325));
    QCOMPARE(paidOn(accounts, "Meier", March12), Cents(75));
    QCOMPARE(paidOn(accounts, "Meier", March19), Cents(100));
    const MemberAccount& meier = accountOf(accounts, "Meier");
    QCOMPARE(meier.Payments[1].Settles.size(), size_t(2));
    QCOMPARE(meier.Payments[1].Settles[0].Date, March5);
    QCOMPARE(meier.Payments[1].Settles[1].Amount, Cents(75));
    QCOMPARE(meier.Open(), Cents(125));
}

void TestPayments::overpayingOnlyAsConfirmedCredit()
{
    March2003Book book;
    // The dues are stored by this load, before the snapshot is taken. Otherwise the refused
    // payment's own reading could change the ledger, and the comparison would fail though no
    // payment was recorded.
    book.accounts();
    const QString before = ledgerState(book.db, book.dir.path());
    // Müller owes 1,55 in all.
    QCOMPARE(book.pay(payment("Müller", March19, 200)), PaymentOutcome::WouldBeCredit);
    QVERIFY2(book.error.contains(QStringLiteral("0,45 EUR als Guthaben")), qPrintable(book.error));
    QCOMPARE(ledgerState(book.db, book.dir.path()), before);

    PaymentInput credit = payment("Müller", March19, 200);
    credit.AsCredit = true;
    QCOMPARE(book.pay(credit), PaymentOutcome::Recorded);
    LedgerAccounts accounts = book.accounts();
    QCOMPARE(accountOf(accounts, "Müller").Credit(), Cents(45));
    QCOMPARE(accountOf(accounts, "Müller").Open(), Cents(0));

    // The credit pays his next dues.
    GameDayBytes next;
    next.player(1, Meier, 1, 300, 0, 0).player(2, Mueller, 2, 100, 0, 0);
    QVERIFY(next.writeTo(book.dir.path() + "/Bowling_20030326.BWL"));
    accounts = book.accounts();
    const MemberAccount& mueller = accountOf(accounts, "Müller");
    QVERIFY(mueller.dueOn(QDate(2003, 3, 26)));
    const Cents due = mueller.dueOn(QDate(2003, 3, 26))->Due;
    // Guards the two checks below: only a due above 45 uses up the whole credit, so that Paid is
    // exactly 45 and the rest is open.
    QVERIFY(due > 45);
    QCOMPARE(paidOn(accounts, "Müller", QDate(2003, 3, 26)), Cents(45));
    QCOMPARE(mueller.Open(), due - 45);
}

// Keeps two views apart: the account books the money to the due of 2003, the cash book to 2004,
// the year it came in. A closed year must therefore stay as it was while its dues can still be
// paid.
void TestPayments::oldDebtPaidAfterItsYearWasClosed()
{
    March2003Book book;
    QVERIFY2(CloseYear(book.db, 2003, QDate(2004, 1, 2), &book.error), qPrintable(book.error));
    const std::optional<CashBookYear> closedBefore = LoadCashBook(book.db, 2003, &book.error);

    // Schulz pays his 2,75 of 05.03.2003 in January 2004.
    QCOMPARE(book.pay(payment("Schulz", QDate(2004, 1, 10), 275, March5)), PaymentOutcome::Recorded);
    const LedgerAccounts accounts = book.accounts();
    QCOMPARE(paidOn(accounts, "Schulz", March5), Cents(275));
    QCOMPARE(accountOf(accounts, "Schulz").Open(), Cents(0));

    const std::optional<CashBookYear> closed = LoadCashBook(book.db, 2003, &book.error);
    QCOMPARE(closed->Closing, closedBefore->Closing);
    QCOMPARE(closed->Lines.size(), closedBefore->Lines.size());
    const std::optional<CashBookYear> open = LoadCashBook(book.db, 2004, &book.error);
    QCOMPARE(open->Lines.size(), size_t(1));
    QCOMPARE(open->Lines[0].In, Cents(275));
    QCOMPARE(open->Lines[0].Text, QStringLiteral("Zahlungen der Mitglieder"));

    // Money received in the closed year is refused.
    QCOMPARE(book.pay(payment("Meier", QDate(2003, 12, 30), 10)), PaymentOutcome::Refused);
    QVERIFY2(book.error.contains(QStringLiteral("abgeschlossen")), qPrintable(book.error));
}

void TestPayments::takingBackIsKeptInTheHistory()
{
    March2003Book book;
    QVERIFY(RecordFullPayment(book.db, March5, "Meier", March5, Variant, &book.error));
    LedgerAccounts accounts = book.accounts();
    const qint64 id = accountOf(accounts, "Meier").Payments.at(0).Entry.Id;
    QVERIFY2(CancelPayment(book.db, id, March12, &book.error), qPrintable(book.error));
    QVERIFY(!CancelPayment(book.db, id, March12, &book.error));
    QCOMPARE(book.error, QStringLiteral("Diese Zahlung ist schon zurückgenommen."));

    accounts = book.accounts();
    const MemberAccount& meier = accountOf(accounts, "Meier");
    // Taking back adds an entry to the journal and leaves the payment in place, so there are two
    // entries whose amounts cancel out: 325 - 325 = 0.
    QCOMPARE(meier.Payments.size(), size_t(2));
    QCOMPARE(meier.TotalPaid, Cents(0));
    QCOMPARE(paidOn(accounts, "Meier", March5), Cents(0));
    const std::vector<StatementLine> statement = AccountStatement(meier, accounts.Days);
    QStringList texts;
    for (const StatementLine& l : statement)
        texts << l.Text;
    // The statement runs by date: the taking back of 12.03. follows that day's game, a week after
    // the payment it belongs to, and the payment's own line is marked.
    QCOMPARE(texts,
             QStringList({"Spieltag vom 05.03.2003", "Zahlung für Spieltag 05.03.2003 (zurückgenommen)",
                          "Spieltag vom 12.03.2003", "Zahlung vom 05.03.2003 zurückgenommen",
                          "Spieltag vom 19.03.2003"}));
    QCOMPARE(statement.back().Balance, Cents(625));
    // The cash book shows the money leaving on the day it was taken back.
    const std::optional<CashBookYear> cash = LoadCashBook(book.db, 2003, &book.error);
    QCOMPARE(cash->Lines.size(), size_t(2));
    QCOMPARE(cash->Lines[1].Out, Cents(325));
}

void TestPayments::renamedMemberKeepsHisAccount()
{
    March2003Book book;
    QVERIFY(RecordFullPayment(book.db, March5, "Meier", March5, Variant, &book.error));
    // The next game day names him differently.
    GameDayBytes renamed;
    renamed.player(1, "Meier-Lena", 1, 200, 0, 0)
        .player(2, Mueller, 2, 0, 0, 0)
        .player(4, Schulz, 1, 0, 0, 0);
    QVERIFY(renamed.writeTo(book.dir.path() + "/Bowling_20030312.BWL"));

    std::optional<std::vector<Member>> members = LoadMembers(book.db, &book.error);
    // Müller has paid nothing yet: he too is a name the ledger has not met as a member.
    QCOMPARE(UnknownNames(*members, {"Meier-Lena", "Müller", "Meier"}),
             QStringList({"Meier-Lena", "Müller"}));
    // Meier has an id since his payment above made him a member; 0 would mean a name without one.
    const qint64 meier = MemberOfName(*members, "Meier");
    QVERIFY(meier != 0);
    QVERIFY2(AssignMemberName(book.db, "Meier-Lena", meier, &book.error), qPrintable(book.error));
    QVERIFY(!AssignMemberName(book.db, "Meier-Lena", 0, &book.error));

    const LedgerAccounts accounts = book.accounts();
    const MemberAccount& account = accountOf(accounts, "Meier-Lena");
    QCOMPARE(account.MemberId, meier);
    QCOMPARE(account.Dues.size(), size_t(3));
    QCOMPARE(account.TotalDue, Cents(325 + 200 + 100));
    QCOMPARE(account.TotalPaid, Cents(325));
    QVERIFY(!accounts.memberOfName("Meier"));
    // The old name alone finds nothing; together with a day on which he bore it, it leads to the
    // very same account, as the equal addresses show.
    QCOMPARE(accounts.memberOfName("Meier", March5), &account);
}

void TestPayments::paidDaySavedAgainIsToldAndTurnsIntoCredit()
{
    March2003Book book;
    QVERIFY(RecordFullPayment(book.db, March5, "Meier", March5, Variant, &book.error));
    // This load comes before the file is changed: the ledger then knows 3,25 as the due, which
    // Changes later gives as Before.
    QVERIFY(book.accounts().Changes.empty());
    // 05.03. saved again with fewer pins for Meier: 1,61 instead of 3,25.
    GameDayBytes again;
    again.player(1, Meier, 1, 150, 3, 1).player(2, Mueller, 2, 200, 2, 0).player(4, Schulz, 1, 0, 0, 0, 0);
    again.put16(110 * 2 + 18, 190);
    QVERIFY(again.writeTo(book.dir.path() + "/Bowling_20030305.BWL"));
    LedgerAccounts accounts = book.accounts();
    // The absent Schulz pays by the day's average, so his due changes too.
    QCOMPARE(accounts.Changes.size(), size_t(2));
    QCOMPARE(accounts.Changes[0].Name, QStringLiteral("Meier"));
    QCOMPARE(accounts.Changes[0].Before, Cents(325));
    QCOMPARE(accounts.Changes[1].Name, QStringLiteral("Schulz"));
    // Taken from the report instead of written as a number, so the checks below test how the
    // payment is shared out, not how the due is computed.
    const Cents now = accounts.Changes[0].After;
    QVERIFY(now < 325);
    // Told once: the ledger keeps what it read.
    QVERIFY(book.accounts().Changes.empty());
    // Never below zero: what he paid over the new due settles his next game day.
    QCOMPARE(paidOn(accounts, "Meier", March5), now);
    // With the 1,61 named above, 325 - 161 = 164 of his payment move on to 12.03. and cover part
    // of the 200 due there. His open amount is then 161 + 300 - 325 = 136.
    QCOMPARE(paidOn(accounts, "Meier", March12), 325 - now);
    QCOMPARE(accountOf(accounts, "Meier").Open(), Cents(now + 200 + 100 - 325));
}

void TestPayments::deletedPaidDayStaysVisible()
{
    March2003Book book;
    QVERIFY(RecordFullPayment(book.db, March5, "Schulz", March5, Variant, &book.error));
    QVERIFY(book.accounts().Changes.empty());
    QVERIFY(QFile::remove(book.dir.path() + "/Bowling_20030305.BWL"));
    const LedgerAccounts accounts = book.accounts();
    // All three members had a due on the deleted day, so three changes are reported although
    // Schulz alone had paid.
    QCOMPARE(accounts.Changes.size(), size_t(3));
    QVERIFY(accounts.Changes[0].DayMissing);
    const MemberAccount& schulz = accountOf(accounts, "Schulz");
    // The payment outlives the day it was made for: with nothing due any more, the whole 275
    // become credit.
    QCOMPARE(schulz.TotalPaid, Cents(275));
    QCOMPARE(schulz.TotalDue, Cents(0));
    QCOMPARE(schulz.Credit(), Cents(275));
    const std::vector<StatementLine> statement = AccountStatement(schulz, accounts.Days);
    QCOMPARE(statement.at(0).Text, QStringLiteral("Spieltag vom 05.03.2003 (Datei fehlt, nichts fällig)"));
    QCOMPARE(statement.at(1).Text, QStringLiteral("Zahlung für Spieltag 05.03.2003 (Spieltag fehlt)"));
    QCOMPARE(statement.at(1).Paid, Cents(275));
}

void TestPayments::refusedPaymentChangesNothing_data()
{
    QTest::addColumn<PaymentInput>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << payment("Meier", March5, 0)
                             << "Eine Zahlung braucht einen Betrag über 0,00 EUR.";
    QTest::newRow("negative") << payment("Meier", March5, -5)
                              << "Eine Zahlung braucht einen Betrag über 0,00 EUR.";
    QTest::newRow("too large") << payment("Meier", March5, MaxCashAmount + 1)
                               << "Der Betrag ist zu groß; höchstens 9999999,99 EUR sind möglich.";
    QTest::newRow("no date") << payment("Meier", QDate(), 100)
                             << "Die Zahlung braucht das Datum, an dem das Geld kam.";
    PaymentInput note = payment("Meier", March5, 100);
    note.Note = "Rest\nfolgt";
    QTest::newRow("note with a line break")
        << note << "Die Notiz darf keine Zeilenumbrüche oder Steuerzeichen enthalten.";
    QTest::newRow("unknown member") << payment("Niemand", March5, 100)
                                    << "Ein Mitglied \"Niemand\" hat die Kasse nicht.";
    // 06.03. has no game day; a payment for a chosen day needs a due of that member on it.
    QTest::newRow("day without his due") << payment("Meier", March5, 100, QDate(2003, 3, 6))
                                         << "Am Spieltag vom 06.03.2003 ist für Meier nichts fällig.";
    QTest::newRow("before the book")
        << payment("Meier", QDate(2002, 12, 4), 100)
        << "Das Kassenbuch beginnt mit dem Jahr 2003; für das Jahr 2002 kann nichts "
           "eingetragen werden.";
}

void TestPayments::refusedPaymentChangesNothing()
{
    QFETCH(PaymentInput, input);
    QFETCH(QString, message);
    March2003Book book;
    book.accounts();
    const QString before = ledgerState(book.db, book.dir.path());
    QCOMPARE(book.pay(input), PaymentOutcome::Refused);
    QCOMPARE(book.error, message);
    QCOMPARE(ledgerState(book.db, book.dir.path()), before);
}

void TestPayments::sharedNameOfTwoSlotsIsReported()
{
    March2003Book book;
    GameDayBytes twice;
    twice.player(1, Meier, 1, 150, 3, 1).player(3, Meier, 1, 100, 0, 0);
    QVERIFY(twice.writeTo(book.dir.path() + "/Bowling_20030326.BWL"));
    const LedgerAccounts accounts = book.accounts();
    const std::optional<GameDayPayments> day =
        GameDayPaymentsOf(book.db, accounts, QDate(2003, 3, 26), &book.error);
    QVERIFY(day);
    // Slots 1 and 3 both carry the name Meier on this day; the name is listed once, not once per
    // slot.
    QCOMPARE(day->SharedNames, QStringList{"Meier"});
}

void TestPayments::namesInGermanOrder()
{
    QStringList names{"Uwe", "Ömer", "anna", "Änne", "Zoe", "Anna"};
    // Umlauts count as their base letters, so Ömer comes before Uwe; by character code both umlaut
    // names would follow Zoe. The input has anna before Anna, so the reversed order in the result
    // comes from the sorting.
    SortByName(names);
    QCOMPARE(names, QStringList({"Anna", "anna", "Änne", "Ömer", "Uwe", "Zoe"}));
}

void TestPayments::duesAreKeptAndReadAgainOnlyWhenTheFileChanges()
{
    March2003Book book;
    book.accounts();
    QStringList read;
    // The hook notes the files that loading reports as read. Filtering by ".BWL" leaves out
    // whatever else may be among them.
    SetSeasonReadHookForTesting([&](const QString& path) { read << QFileInfo(path).fileName(); });
    book.accounts();
    QVERIFY2(!read.filter(".BWL").size(), qPrintable(read.join(", ")));
    GameDayBytes changed;
    changed.player(1, Meier, 1, 10, 0, 0);
    QVERIFY(changed.writeTo(book.dir.path() + "/Bowling_20030319.BWL"));
    read.clear();
    book.accounts();
    // The hook refers to the local list, so it has to be removed before the function returns;
    // later loads would write to a list that is gone.
    SetSeasonReadHookForTesting({});
    QCOMPARE(read.filter(".BWL"), QStringList{"Bowling_20030319.BWL"});
}

void TestPayments::accountFromADaySeesEveryChangeOfTheFolder_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a day saved again, same size and time") << "saved";
    QTest::newRow("a new day") << "new";
    QTest::newRow("a day deleted") << "deleted";
    QTest::newRow("a day renamed to a foreign name") << "foreign";
}

// Read from a day on, twice in a row as the Kasse window does, the accounts follow whatever
// happened to the folder's game days in between, even when size and time stay the same.
void TestPayments::accountFromADaySeesEveryChangeOfTheFolder()
{
    QFETCH(QString, change);
    March2003Book book;
    QCOMPARE(book.pay(payment("Meier", March12, 100)), PaymentOutcome::Recorded);
    auto dueOfAll = [](const LedgerAccounts& accounts) {
        Cents due = 0;
        for (const MemberAccount& a : accounts.Members)
            due += a.TotalDue;
        return due;
    };
    const Cents dueBefore = dueOfAll(book.accounts());
    // Anything kept from these loads for the time before March 19 is out of date after the change
    // below, and the next load has to notice.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(LoadAccountsFrom(book.db, Variant, March19, &book.error), qPrintable(book.error));

    const QString march12 = book.dir.path() + "/Bowling_20030312.BWL";
    if (change == "saved") {
        // As the program saves: a new file renamed over the old one, here with the old one's time.
        const QDateTime time = QFileInfo(march12).lastModified();
        GameDayBytes other;
        other.player(1, Meier, 1, 20, 0, 0).player(2, Mueller, 2, 0, 0, 0).player(4, Schulz, 1, 0, 0, 0);
        QSaveFile file(march12);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSaveFile writes to a temporary file until commit(), so march12 still is the old file
        // here. Equal sizes are needed, or the size alone would give the change away.
        QCOMPARE(file.write(other.bytes), QFileInfo(march12).size());
        // Written out before the time is set, since data written later would renew the file's
        // time.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        QVERIFY(file.commit());
        QCOMPARE(QFileInfo(march12).lastModified(), time);
    } else if (change == "new") {
        GameDayBytes day;
        day.player(1, Meier, 1, 0, 0, 0).player(2, Mueller, 2, 200, 0, 0);
        // 26.02. lies before the three known days, so it adds dues to the part that comes before
        // the start of the shortened load.
        QVERIFY(day.writeTo(book.dir.path() + "/Bowling_20030226.BWL"));
    } else if (change == "deleted") {
        QVERIFY(QFile::remove(march12));
    } else {
        QVERIFY(QFile::rename(march12, book.dir.path() + "/Bowling_20030312.BWL.alt"));
    }

    // The shortened load must come first. A whole load stores the new dues in the ledger and would
    // cover up a change that LoadAccountsFrom() had missed.
    const std::optional<LedgerAccounts> part = LoadAccountsFrom(book.db, Variant, March19, &book.error);
    QVERIFY2(part, qPrintable(book.error));
    const LedgerAccounts whole = book.accounts();
    QCOMPARE(part->Members.size(), whole.Members.size());
    for (size_t i = 0; i < whole.Members.size(); ++i) {
        QCOMPARE(part->Members[i].Name, whole.Members[i].Name);
        QCOMPARE(part->Members[i].TotalDue, whole.Members[i].TotalDue);
        QCOMPARE(part->Members[i].OpenBefore(March19), whole.Members[i].OpenBefore(March19));
    }
    // If the change moved no due at all, the comparisons above would hold without proving
    // anything.
    QVERIFY(dueOfAll(whole) != dueBefore);
}

namespace
{

// Where an account read from a later day on differs from the whole account; empty when they agree.
QString disagreement(LedgerDatabase& db, const LedgerAccounts& whole, const QDate& from)
{
    QString error;
    const std::optional<LedgerAccounts> part = LoadAccountsFrom(db, Variant, from, &error);
    if (!part)
        return error;
    // A part with another start was loaded whole, as the message says; it would agree with the
    // whole account without testing the running totals.
    if (part->From != from)
        return QStringLiteral("read whole, not from %1").arg(from.toString(Qt::ISODate));
    if (part->Members.size() != whole.Members.size())
        return QStringLiteral("%1 members instead of %2").arg(part->Members.size()).arg(whole.Members.size());
    for (size_t i = 0; i < whole.Members.size(); ++i) {
        const MemberAccount& w = whole.Members[i];
        const MemberAccount& p = part->Members[i];
        const QString who = w.Name + QLatin1Char(' ') + from.toString(Qt::ISODate) + QLatin1String(": ");
        if (p.Name != w.Name || p.MemberId != w.MemberId)
            return who + QStringLiteral("is %1").arg(p.Name);
        if (p.TotalDue != w.TotalDue || p.TotalPaid != w.TotalPaid)
            return who + QStringLiteral("totals %1/%2 instead of %3/%4")
                             .arg(p.TotalDue).arg(p.TotalPaid).arg(w.TotalDue).arg(w.TotalPaid);
        // Count and last entry must cover the complete journal even with a late start;
        // lockMemberJournal() takes such a pair to notice entries made elsewhere.
        if (p.EntryCount != w.EntryCount || p.LastEntry != w.LastEntry)
            return who + QStringLiteral("journal %1/%2 instead of %3/%4")
                             .arg(p.EntryCount).arg(p.LastEntry).arg(w.EntryCount).arg(w.LastEntry);
        if (p.OpenBefore(from) != w.OpenBefore(from))
            return who + QStringLiteral("open before %1 instead of %2").arg(p.OpenBefore(from)).arg(w.OpenBefore(from));
        // The whole account holds the dues of all days, the part those from its start on. With
        // three dues in March and a start at 12.03. that makes two.
        size_t fromOn = 0;
        for (const DueState& d : w.Dues)
            fromOn += d.Date >= from ? 1 : 0;
        if (p.Dues.size() != fromOn)
            return who + QStringLiteral("%1 dues instead of %2").arg(p.Dues.size()).arg(fromOn);
        for (const DueState& d : p.Dues) {
            // Date and name together identify a due, as one member can have dues under two names.
            // Paid has to match as well: it depends on how much of the money earlier dues have
            // used up, and those lie outside the part.
            const auto same = std::find_if(w.Dues.begin(), w.Dues.end(), [&](const DueState& x) {
                return x.Date == d.Date && x.Name == d.Name;
            });
            if (same == w.Dues.end() || same->Due != d.Due || same->Paid != d.Paid)
                return who + QStringLiteral("%1 paid %2 of %3").arg(d.Date.toString(Qt::ISODate)).arg(d.Paid).arg(d.Due);
        }
    }
    return {};
}

} // namespace

// The running totals kept in the ledger give the same accounts as reading the whole journal, after
// every kind of change: payments with and without a day, credit, taking back, a day saved again
// with other counts, a deleted and a restored day, a new member and a member's new name.
void TestPayments::runningTotalsAgreeWithTheWholeAccount()
{
    March2003Book book;
    const QString dir = book.dir.path();
    const QStringList files{"Bowling_20030305.BWL", "Bowling_20030312.BWL", "Bowling_20030319.BWL"};
    const std::vector<QDate> days{March5, March12, March19};
    // The fixed seed repeats the same steps on each run, so a failing step can be reached again.
    QRandomGenerator random(20261216);
    QDateTime fileTime(QDate(2003, 4, 1), QTime(20, 0));
    auto write = [&](int day, GameDayBytes bytes) {
        const QString path = dir + QLatin1Char('/') + files[day];
        QVERIFY(bytes.writeTo(path));
        // Two writes within one millisecond must still count as a change.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A minute later than the write before, whichever day was written; the clock of the
        // computer plays no part.
        fileTime = fileTime.addSecs(60);
        QVERIFY(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
    };
    QStringList names{"Meier", "Müller", "Schulz"};
    bool renamed = false;
    for (int step = 0; step < 80; ++step) {
        const QString name = names[random.bounded(int(names.size()))];
        const int day = random.bounded(3);
        QString what;
        switch (random.bounded(7)) {
        case 0:
        case 1: {
            PaymentInput p = payment(name, March19, 1 + random.bounded(400));
            p.AsCredit = random.bounded(2) == 0;
            what = QStringLiteral("pay %1 %2").arg(name).arg(p.Amount);
            // The outcome is left open: refused, recorded or held back as unconfirmed credit, the
            // two ways of loading must agree afterwards.
            book.pay(p);
            break;
        }
        case 2:
        case 3: {
            PaymentInput p = payment(name, March19, 1 + random.bounded(300), days[size_t(day)]);
            p.AsCredit = true;
            what = QStringLiteral("pay %1 %2 for %3").arg(name).arg(p.Amount).arg(day);
            book.pay(p);
            break;
        }
        case 4: {
            const std::optional<std::vector<Member>> members = LoadMembers(book.db, &book.error);
            QVERIFY(members);
            JournalEntry last;
            const qint64 id = MemberOfName(*members, name);
            QVERIFY(LastCancellablePayment(book.db, id, &last, &book.error));
            what = QStringLiteral("take back %1").arg(last.Id);
            // There is nothing to take back while the name isn't a member yet (id 0) or no payment
            // is left that can be cancelled (last.Id 0).
            if (id != 0 && last.Id != 0)
                QVERIFY2(CancelPayment(book.db, last.Id, March19, &book.error), qPrintable(book.error));
            break;
        }
        case 5: {
            GameDayBytes bytes;
            // After step 40 the saved day carries the new name, while a restored day below still
            // says Meier. Both names can then occur side by side in one folder.
            bytes.player(1, renamed ? QByteArray("Meier-Lena") : Meier, 1, random.bounded(300), random.bounded(3), 0)
                .player(2, Mueller, 2, random.bounded(300), 0, random.bounded(2))
                .player(4, Schulz, 1, random.bounded(300), 0, 0, random.bounded(2));
            what = QStringLiteral("save day %1 again").arg(day);
            write(day, bytes);
            break;
        }
        case 6:
            // The state of the folder decides: a day that is there is deleted, a missing one is
            // written anew, so a later draw can bring a deleted day back.
            if (QFile::exists(dir + QLatin1Char('/') + files[day])) {
                what = QStringLiteral("delete day %1").arg(day);
                QVERIFY(QFile::remove(dir + QLatin1Char('/') + files[day]));
            } else {
                what = QStringLiteral("restore day %1").arg(day);
                GameDayBytes bytes;
                bytes.player(1, Meier, 1, 100, 1, 0).player(2, Mueller, 2, 50, 0, 0);
                write(day, bytes);
            }
            break;
        }
        // Done once, halfway through the 80 steps and after this step's random change. The list of
        // names keeps the old one, so later payments are still made out to Meier.
        if (step == 40) {
            // Meier plays as Meier-Lena from now on, and the cashier says who that is.
            renamed = true;
            GameDayBytes bytes;
            bytes.player(1, "Meier-Lena", 1, 120, 0, 0).player(4, Schulz, 1, 10, 0, 0);
            write(2, bytes);
            book.accounts();
            const std::optional<std::vector<Member>> members = LoadMembers(book.db, &book.error);
            QVERIFY(members);
            QVERIFY2(AssignMemberName(book.db, "Meier-Lena", MemberOfName(*members, "Meier"), &book.error),
                     qPrintable(book.error));
            what += QStringLiteral(", Meier-Lena is Meier");
        }
        const LedgerAccounts whole = book.accounts();
        // 05.03. is the earliest of the three days, so that part must hold each due in full; the
        // later the start, the more comes from the running totals.
        for (const QDate& from : {March5, March12, March19, AfterEveryGameDay()}) {
            const QString differs = disagreement(book.db, whole, from);
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, differs)));
        }
    }
}

// No window is needed, so a QCoreApplication is enough. The moc file has to be included below
// because a class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
