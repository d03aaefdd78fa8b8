// Several programs writing the same ledger at once: separate processes, as on separate computers.
// Runs on SQLite and, with KEGLORIA_TEST_POSTGRESQL set, on the club server.
#include "LedgerTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace LedgerTest;

namespace
{

const RuleVariant Variant = RuleVariant::PinDifference;

// The child: records `count` payments of one cent for a member on a game day, one change each,
// and prints one line per payment: "ok" or the message it was given.
int writePayments(const QStringList& args)
{
    // main() has taken off the program name and the switch, so the arguments are folder, member,
    // count and server database, in the order the parent lists them.
    const QString folder = args.at(0);
    const QString name = args.at(1);
    const int count = args.at(2).toInt();
    // The child is a process of its own and doesn't share the server setting made in the parent.
    // The database name therefore comes as an argument, empty on SQLite, and is set before open().
    if (!args.at(3).isEmpty())
        LedgerDatabase::useServer(testServer(args.at(3)));
    LedgerDatabase db;
    if (!db.open(folder, 30000)) {
        std::printf("open: %s\n", qPrintable(db.errorMessage()));
        // The parent compares the first line with "ready", so the "open:" text appears in its
        // failure message.
        return 2;
    }
    // Both children begin together, once both have opened the ledger.
    std::printf("ready\n");
    // Standard output to a pipe is buffered. Without the flush the parent would wait for "ready"
    // until its timeout while this process waits for "go".
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    for (int i = 0; i < count; ++i) {
        PaymentInput p;
        p.Name = name;
        p.Received = March5;
        p.ForGameDay = March5;
        p.Amount = 1;
        QString error;
        const bool ok = RecordPayment(db, p, Variant, &error) == PaymentOutcome::Recorded;
        // simplified() turns line breaks in a message into blanks, so that one payment stays one
        // line; the parent counts the lines.
        std::printf("%s\n", ok ? "ok" : qPrintable(error.simplified()));
        std::fflush(stdout);
    }
    // Refused payments don't change the exit code; the parent judges them by their lines.
    return 0;
}

// The parent's own view of the ledger. db is declared after dir and so is destroyed first, before
// the temporary folder is removed.
struct Book {
    QTemporaryDir dir;
    LedgerDatabase db;

    Book()
    {
        writeMarch2003(dir.path());
        if (!db.open(dir.path()) || !BeginBook(db, 2003, 0, nullptr))
            qFatal("book: %s", qPrintable(db.errorMessage()));
    }
    Cents paid(const QString& name)
    {
        QString error;
        const std::optional<LedgerAccounts> accounts = LoadAccounts(db, Variant, &error);
        if (!accounts)
            qFatal("accounts: %s", qPrintable(error));
        const MemberAccount* a = accounts->memberOfName(name);
        return a ? a->TotalPaid : 0;
    }
};

} // namespace

class TestLedgerWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init() { freshLedger(); }
    void twoProgramsWriteAtOnce_data();
    void twoProgramsWriteAtOnce();
    void paymentOnWhatChangedMeanwhileIsTold();
};

void TestLedgerWriters::twoProgramsWriteAtOnce_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("different members") << "Meier"
                                       << "Müller";
    QTest::newRow("the same member") << "Meier"
                                     << "Meier";
}

void TestLedgerWriters::twoProgramsWriteAtOnce()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    Book book;
    const int count = 20;
    const QString database = onServer() ? LedgerDatabase::server().Database : QString();
    QProcess children[2];
    const QString names[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        children[i].setProgram(QCoreApplication::applicationFilePath());
        // Together with the program name these are the six arguments main() looks for.
        children[i].setArguments({QStringLiteral("--write-payments"), book.dir.path(), names[i],
                                  QString::number(count), database});
        children[i].start();
    }
    // Both children are started before the first wait, and neither gets "go" until both are ready,
    // so that their payments can overlap.
    for (QProcess& child : children) {
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 30000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    }
    for (QProcess& child : children)
        child.write("go\n");
    int recorded[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        QVERIFY(children[i].waitForFinished(120000));
        QCOMPARE(children[i].exitCode(), 0);
        const QList<QByteArray> lines = children[i].readAllStandardOutput().trimmed().split('\n');
        // "ready" was read above, so what is left is one line per payment, recorded or refused.
        QCOMPARE(lines.size(), count);
        for (const QByteArray& line : lines) {
            if (line == "ok") {
                ++recorded[i];
                continue;
            }
            // Only a payment for the same member may be refused, and it is told why.
            QVERIFY2(first == second, line.constData());
            QVERIFY2(line.contains("anderen Rechner") || line.contains("gesperrt"), line.constData());
        }
    }
    if (first != second) {
        QCOMPARE(recorded[0], count);
        QCOMPARE(recorded[1], count);
        QCOMPARE(book.paid(first), Cents(count));
        QCOMPARE(book.paid(second), Cents(count));
    } else {
        // Nothing lost and nothing twice: the ledger holds exactly what was reported recorded.
        QVERIFY(recorded[0] + recorded[1] > 0);
        // A child pays one cent at a time, so 20 and 13 recorded payments must make 33 cents.
        QCOMPARE(book.paid(first), Cents(recorded[0] + recorded[1]));
    }
}

void TestLedgerWriters::paymentOnWhatChangedMeanwhileIsTold()
{
    Book book;
    QString error;
    const std::optional<LedgerAccounts> seen = LoadAccounts(book.db, Variant, &error);
    QVERIFY2(seen, qPrintable(error));
    // Another program records for Meier after this one looked at his account.
    {
        LedgerDatabase other;
        QVERIFY2(other.open(book.dir.path()), qPrintable(other.errorMessage()));
        QVERIFY2(payFor(other, March5, "Meier", 100, QString(), &error), qPrintable(error));
    }
    const MemberAccount* meier = seen->memberOfName("Meier");
    QVERIFY(meier);
    const std::optional<LedgerAccounts> now = LoadAccounts(book.db, Variant, &error);
    const qint64 id = now->memberOfName("Meier")->MemberId;
    // Count 0 and last entry 0 describe the journal as it was first seen. It now has one entry, so
    // the lock fails and change() with it.
    QVERIFY(!book.db.change([&](QString* e) { return book.db.lockMemberJournal(id, 0, 0, e); }, &error));
    QCOMPARE(error,
             QStringLiteral("Für dieses Mitglied wurde eben an einem anderen Rechner eine Zahlung "
                            "eingetragen. Es wurde nichts geändert; bitte die Beträge ansehen und noch "
                            "einmal eintragen."));
    const AccountPayment& last = now->memberOfName("Meier")->Payments.back();
    // With the present count of 1 and the id of that entry the same lock succeeds. Neither change
    // records a payment, so 100 cents remain paid.
    QVERIFY2(book.db.change([&](QString* e) { return book.db.lockMemberJournal(id, 1, last.Entry.Id, e); },
                            &error),
             qPrintable(error));
    QCOMPARE(book.paid("Meier"), Cents(100));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The switch is looked at before Qt Test sees the arguments, since this program is also the
    // child its own test starts.
    if (args.size() == 6 && args.at(1) == QLatin1String("--write-payments"))
        return writePayments(args.mid(2));
    TestLedgerWriters test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledgerwriters.moc"
