#include "CashBook.h"
#include "LedgerDatabase.h"
#include "LedgerTestSupport.h"
#include "Accounts.h"
#include "LedgerYears.h"
#include "Payments.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LedgerTest;

namespace
{

// The file as the first version of the ledger wrote it, with a little of everything.
const QStringList Version1File = {
    "PRAGMA application_id = 1262831436",
    "CREATE TABLE cash_year ("
    " year INTEGER PRIMARY KEY CHECK (year BETWEEN 1 AND 9999),"
    " opening_cents INTEGER CHECK (opening_cents IS NULL OR typeof(opening_cents) = 'integer'),"
    " closed_on TEXT,"
    " closing_cents INTEGER CHECK (closing_cents IS NULL OR typeof(closing_cents) = 'integer'),"
    " CHECK ((closed_on IS NULL) = (closing_cents IS NULL)))",
    "CREATE TABLE payment ("
    " game_day TEXT NOT NULL CHECK (game_day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
    " member TEXT NOT NULL CHECK (member <> ''),"
    " year INTEGER NOT NULL REFERENCES cash_year (year),"
    " paid_cents INTEGER NOT NULL CHECK (typeof(paid_cents) = 'integer' AND paid_cents >= 0),"
    " PRIMARY KEY (game_day, member),"
    " CHECK (year = CAST(substr(game_day, 1, 4) AS INTEGER)))",
    "CREATE INDEX payment_year ON payment (year)",
    "CREATE TABLE cash_entry ("
    " id INTEGER PRIMARY KEY,"
    " entry_date TEXT NOT NULL CHECK (entry_date GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
    " year INTEGER NOT NULL REFERENCES cash_year (year),"
    " text TEXT NOT NULL CHECK (text <> ''),"
    " amount_cents INTEGER NOT NULL CHECK (typeof(amount_cents) = 'integer' AND amount_cents <> 0),"
    " CHECK (year = CAST(substr(entry_date, 1, 4) AS INTEGER)))",
    "CREATE INDEX cash_entry_year ON cash_entry (year, entry_date)",
    "CREATE TRIGGER payment_closed_insert BEFORE INSERT ON payment"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER payment_closed_update BEFORE UPDATE ON payment"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER payment_closed_delete BEFORE DELETE ON payment"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER cash_entry_closed_insert BEFORE INSERT ON cash_entry"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER cash_entry_closed_update BEFORE UPDATE ON cash_entry"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER cash_entry_closed_delete BEFORE DELETE ON cash_entry"
    " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
    " BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER cash_year_closed_update BEFORE UPDATE OF opening_cents ON cash_year"
    " WHEN OLD.closed_on IS NOT NULL BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "CREATE TRIGGER cash_year_closed_delete BEFORE DELETE ON cash_year"
    " WHEN OLD.closed_on IS NOT NULL BEGIN SELECT RAISE(ABORT, 'year closed'); END",
    "INSERT INTO cash_year (year, opening_cents) VALUES (2003, 10000)",
    "INSERT INTO payment (game_day, member, year, paid_cents) VALUES ('2003-03-05', 'Meier', 2003, 325)",
    "INSERT INTO payment (game_day, member, year, paid_cents) VALUES ('2003-03-05', 'Müller', 2003, 50)",
    "INSERT INTO cash_entry (entry_date, year, text, amount_cents) VALUES ('2003-03-10', 2003, 'Bahnmiete', "
    "-5000)",
    "PRAGMA user_version = 1",
};

// A whole ledger of the current version with a payment and an entry in it.
QByteArray currentLedgerBytes()
{
    QTemporaryDir dir;
    {
        LedgerDatabase db;
        if (!db.open(dir.path()) || !SetOpeningBalance(db, 2003, 10000, nullptr) ||
            !AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, nullptr))
            return {};
    }
    return readAll(ledgerPath(dir.path()));
}

// An SQLite file made by the statements, on top of the given bytes.
QByteArray sqliteFile(const QStringList& statements, const QByteArray& start = {})
{
    QTemporaryDir dir;
    if (!start.isEmpty()) {
        QFile file(ledgerPath(dir.path()));
        if (!file.open(QIODevice::WriteOnly) || file.write(start) != start.size())
            return {};
    }
    {
        RawConnection raw(ledgerPath(dir.path()));
        if (!raw.execAll(statements))
            return {};
    }
    return readAll(ledgerPath(dir.path()));
}

QString damagedMessage(const QString& path)
{
    return QStringLiteral(
               "Die Kassendatei \"%1\" ist beschädigt; sie wird nicht verändert. Kegloria arbeitet ohne "
               "Zahlungen und Kassenbuch weiter.")
        .arg(path);
}

} // namespace

class TestLedgerDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void newFileGetsNewestSchema();
    void migratesVersion1WithItsData();
    void migratesAFileOfVersion2WithoutLoss();
    void wholeFileCheckedOnlyAfterAnUncleanEnd();
    void refusedFileStaysUntouched_data();
    void refusedFileStaysUntouched();
    void lockedFileIsNotOpened();
    void changeWaitsForNoOtherWriter();
    void readerNeverWrites();
};

void TestLedgerDatabase::newFileGetsNewestSchema()
{
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY2(db.open(dir.path()), qPrintable(db.errorMessage()));
    QCOMPARE(db.status(), LedgerDatabase::Status::Open);
    QCOMPARE(db.versionFound(), 0);
    QCOMPARE(db.filePath(), ledgerPath(dir.path()));
    QSqlQuery q = db.query();
    QVERIFY(q.exec("PRAGMA user_version") && q.next());
    QCOMPARE(q.value(0).toInt(), LedgerSchemaVersion);
    QVERIFY(q.exec("PRAGMA application_id") && q.next());
    QCOMPARE(q.value(0).toInt(), LedgerApplicationId);
    QVERIFY(q.exec("PRAGMA foreign_keys") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q.finish();

    // Opening again finds it as it was left.
    db.close();
    QVERIFY(db.open(dir.path()));
    QCOMPARE(db.versionFound(), LedgerSchemaVersion);
}

void TestLedgerDatabase::migratesVersion1WithItsData()
{
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    {
        RawConnection raw(ledgerPath(dir.path()));
        QVERIFY(raw.execAll(Version1File));
    }

    LedgerDatabase db;
    QVERIFY2(db.open(dir.path()), qPrintable(db.errorMessage()));
    QCOMPARE(db.versionFound(), 1);
    QSqlQuery q = db.query();
    QVERIFY(q.exec("PRAGMA user_version") && q.next());
    QCOMPARE(q.value(0).toInt(), LedgerSchemaVersion);
    q.finish();

    const std::optional<CashBookYear> book = LoadCashBook(db, 2003, nullptr);
    QVERIFY(book);
    QCOMPARE(book->Opening, Cents(10000));
    QVERIFY(book->OpeningTyped);
    QCOMPARE(book->Lines.size(), size_t(2));
    QCOMPARE(book->Lines[0].In, Cents(375));
    QCOMPARE(book->Lines[1].Text, QStringLiteral("Bahnmiete"));
    QCOMPARE(book->Closing, Cents(10000 + 375 - 5000));

    const std::optional<GameDayPayments> day =
        LoadGameDayPayments(db, March5, RuleVariant::PinDifference, nullptr);
    QVERIFY(day);
    QCOMPARE(day->Lines[1].Name, QStringLiteral("Müller"));
    QCOMPARE(day->Lines[1].Paid, Cents(50));
    QCOMPARE(day->Lines[1].Note, QString());

    // What version 2 brought is there to use.
    QVERIFY(
        LedgerTest::payFor(db, March5, "Müller", 105, "Rest bar bezahlt", nullptr));
    QCOMPARE(LoadGameDayPayments(db, March5, RuleVariant::PinDifference, nullptr)->Lines[1].Note,
             QStringLiteral("Rest bar bezahlt"));
}

void TestLedgerDatabase::migratesAFileOfVersion2WithoutLoss()
{
    QTemporaryDir dir;
    const QDir fixture(QStringLiteral(KEGLORIA_TEST_DATA "/ledger-v2"));
    for (const QString& name : fixture.entryList(QDir::Files))
        QVERIFY(QFile::copy(fixture.filePath(name), dir.filePath(name)));
    const QByteArray old = readAll(ledgerPath(dir.path()));

    LedgerDatabase db;
    QVERIFY2(db.open(dir.path()), qPrintable(db.errorMessage()));
    QCOMPARE(db.versionFound(), 2);
    // The old file stays beside the new one, byte for byte.
    QCOMPARE(readAll(ledgerPath(dir.path()) + ".v2"), old);
    QString error;
    QCOMPARE(BookStartYear(db, &error), std::optional<int>(2003));

    // The cash book reads as before: the closed year keeps its figures.
    const std::optional<CashBookYear> y2003 = LoadCashBook(db, 2003, &error);
    QVERIFY2(y2003, qPrintable(error));
    QVERIFY(y2003->Closed);
    QCOMPARE(y2003->Opening, Cents(1000));
    QCOMPARE(y2003->Closing, Cents(75));
    QCOMPARE(y2003->TotalIn, Cents(575));
    const std::optional<CashBookYear> y2004 = LoadCashBook(db, 2004, &error);
    QCOMPARE(y2004->Opening, Cents(75));
    QCOMPARE(y2004->Closing, Cents(75 + 100 + 2000));

    // Every payment is an entry of the journal, for its game day, with its note.
    const std::optional<LedgerAccounts> accounts = LoadAccounts(db, RuleVariant::PinDifference, &error);
    QVERIFY2(accounts, qPrintable(error));
    QStringList names;
    for (const MemberAccount& m : accounts->Members)
        names << m.Name;
    QCOMPARE(names, QStringList({"Meier", "Müller", "Schulz"}));
    const MemberAccount* mueller = accounts->memberOfName("Müller");
    QCOMPARE(mueller->Payments.size(), size_t(1));
    QCOMPARE(mueller->Payments[0].Entry.Note, QStringLiteral("Rest folgt"));
    QCOMPARE(mueller->Payments[0].Entry.ForGameDay, March5);
    QCOMPARE(mueller->dueOn(March5)->Paid, Cents(50));
    QCOMPARE(accounts->memberOfName("Meier")->TotalPaid, Cents(525));
    QCOMPARE(accounts->memberOfName("Schulz")->dueOn(QDate(2004, 1, 7))->Paid, Cents(100));

    // Opened again, nothing is migrated twice.
    db.close();
    QVERIFY(db.open(dir.path()));
    QCOMPARE(db.versionFound(), LedgerSchemaVersion);
    QCOMPARE(readAll(ledgerPath(dir.path()) + ".v2"), old);
}

void TestLedgerDatabase::wholeFileCheckedOnlyAfterAnUncleanEnd()
{
    QTemporaryDir dir;
    const QString marker = ledgerPath(dir.path()) + ".offen";
    {
        LedgerDatabase db;
        QVERIFY(db.open(dir.path()));
        QVERIFY(QFileInfo::exists(marker));
        LedgerDatabase second;
        QVERIFY(second.open(dir.path()));
        second.close();
        // Still one writer open.
        QVERIFY(QFileInfo::exists(marker));
        QString error;
        QVERIFY2(db.check(&error), qPrintable(error));
    }
    QVERIFY(!QFileInfo::exists(marker));
    {
        LedgerDatabase reader;
        QVERIFY(reader.openReadOnly(dir.path()));
        QVERIFY(!QFileInfo::exists(marker));
    }
}

void TestLedgerDatabase::refusedFileStaysUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<LedgerDatabase::Status>("status");
    QTest::addColumn<QString>("message");

    const QByteArray ledger = currentLedgerBytes();
    QVERIFY(ledger.size() > 8192);
    const QString damaged = damagedMessage("%1");

    QTest::newRow("text file") << QByteArray("Datum;Text;Betrag\n05.03.2003;Bahnmiete;-50,00\n")
                               << LedgerDatabase::Status::Damaged << damaged;
    QTest::newRow("SQLite header cut short") << ledger.left(10) << LedgerDatabase::Status::Damaged << damaged;
    QTest::newRow("cut after the first page")
        << ledger.left(4096) << LedgerDatabase::Status::Damaged << damaged;
    QByteArray scrambled = ledger;
    for (int i = 4096; i < 4096 + 64; ++i)
        scrambled[i] = char(0xA5);
    QTest::newRow("scrambled table page") << scrambled << LedgerDatabase::Status::Damaged << damaged;
    // Every statement still runs; only the integrity check sees the index no longer matching.
    QTest::newRow("index out of step with its table")
        << sqliteFile(
               {"PRAGMA writable_schema = ON",
                "UPDATE sqlite_master SET sql = 'CREATE INDEX cash_entry_year ON cash_entry (year, text)'"
                " WHERE name = 'cash_entry_year'"},
               ledger)
        << LedgerDatabase::Status::Damaged << damaged;

    QTest::newRow("newer version")
        << sqliteFile({"PRAGMA application_id = 1262831436", "CREATE TABLE member (name TEXT)",
                       "PRAGMA user_version = 99"})
        << LedgerDatabase::Status::TooNew
        << QStringLiteral(
               "Die Kassendatei \"%1\" stammt von einer neueren Version von Kegloria (Kassendaten "
               "Version 99, dieses Programm kennt bis Version 4); sie wird nicht verändert. Kegloria "
               "arbeitet ohne Zahlungen und Kassenbuch weiter.");
    const QString foreign =
        QStringLiteral("Die Datei \"%1\" gehört nicht zu Kegloria; sie wird nicht verändert. "
                       "Kegloria arbeitet ohne Zahlungen und Kassenbuch weiter.");
    QTest::newRow("another program's database")
        << sqliteFile({"CREATE TABLE contacts (name TEXT)", "INSERT INTO contacts VALUES ('Meier')"})
        << LedgerDatabase::Status::Foreign << foreign;
    QTest::newRow("another program's mark")
        << sqliteFile({"PRAGMA application_id = 1", "PRAGMA user_version = 1"})
        << LedgerDatabase::Status::Foreign << foreign;
}

void TestLedgerDatabase::refusedFileStaysUntouched()
{
    QFETCH(QByteArray, bytes);
    QFETCH(LedgerDatabase::Status, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    const QString path = ledgerPath(dir.path());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // As after a writer that did not end cleanly: the whole file is checked at opening.
    {
        QFile marker(path + ".offen");
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    {
        LedgerDatabase db;
        QVERIFY(!db.open(dir.path()));
        QCOMPARE(db.status(), status);
        QCOMPARE(db.errorMessage(), message.arg(QDir::toNativeSeparators(path)));
        QVERIFY(!db.isOpen());

        // The program goes on without payments: every change is refused with the same message.
        QString error;
        QVERIFY(!AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, &error));
        QCOMPARE(error, db.errorMessage());
        QVERIFY(!RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, &error));
        QCOMPARE(error, db.errorMessage());
        QVERIFY(!LoadOpenAmounts(db, RuleVariant::PinDifference, &error));
        QCOMPARE(error, db.errorMessage());
    }
    QCOMPARE(readAll(path), bytes);
    // Nothing beside it either, and the sign of the unclean end stays for the next opening.
    QCOMPARE(QDir(dir.path()).entryList({LedgerFileName + "*"}, QDir::Files),
             QStringList({LedgerFileName, LedgerFileName + ".offen"}));
}

void TestLedgerDatabase::lockedFileIsNotOpened()
{
    QTemporaryDir dir;
    const QString path = ledgerPath(dir.path());
    {
        LedgerDatabase db;
        QVERIFY(db.open(dir.path()));
        QVERIFY(SetOpeningBalance(db, 2003, 10000, nullptr));
    }
    const QByteArray before = readAll(path);
    {
        RawConnection other(path);
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        LedgerDatabase db;
        QVERIFY(!db.open(dir.path(), 0));
        QCOMPARE(db.status(), LedgerDatabase::Status::Locked);
        QCOMPARE(db.errorMessage(),
                 QStringLiteral("Die Kassendatei \"%1\" ist von einem anderen Programm gesperrt. "
                                "Kegloria arbeitet ohne Zahlungen und Kassenbuch weiter.")
                     .arg(QDir::toNativeSeparators(path)));
        QVERIFY(other.exec("ROLLBACK"));
    }
    QCOMPARE(readAll(path), before);

    LedgerDatabase db;
    QVERIFY(db.open(dir.path(), 0));
    QCOMPARE(LoadCashBook(db, 2003, nullptr)->Opening, Cents(10000));
}

void TestLedgerDatabase::changeWaitsForNoOtherWriter()
{
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(db.open(dir.path(), 0));
    QVERIFY(BeginBook(db, 2003, 0, nullptr));
    QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -5000}, nullptr));
    {
        RawConnection other(db.filePath());
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QVERIFY(other.exec("INSERT INTO cash_entry (entry_date, year, text, amount_cents)"
                           " VALUES ('2003-04-01', 2003, 'Spende', 2000)"));
        QString error;
        QVERIFY(!AddCashEntry(db, {QDate(2003, 5, 1), "Weihnachtsfeier", -8000}, &error));
        QCOMPARE(error,
                 QStringLiteral("Die Kassendatei \"%1\" ist gerade von einem anderen Programm gesperrt. Es "
                                "wurde nichts geändert; bitte später noch einmal versuchen.")
                     .arg(QDir::toNativeSeparators(db.filePath())));
        QVERIFY(other.exec("ROLLBACK"));
    }
    const std::optional<CashBookYear> book = LoadCashBook(db, 2003, nullptr);
    QVERIFY(book);
    QCOMPARE(book->Lines.size(), size_t(1));
    QVERIFY(AddCashEntry(db, {QDate(2003, 5, 1), "Weihnachtsfeier", -8000}, nullptr));
    QCOMPARE(LoadCashBook(db, 2003, nullptr)->Closing, Cents(-13000));
}

// Exports and a second computer read the file and never make, migrate or change it.
void TestLedgerDatabase::readerNeverWrites()
{
    QTemporaryDir dir;
    const QString path = ledgerPath(dir.path());
    LedgerDatabase reader;
    QVERIFY(!reader.openReadOnly(dir.path()));
    QCOMPARE(reader.status(), LedgerDatabase::Status::Missing);
    QCOMPARE(reader.failureReason(),
             QStringLiteral("Im Ordner \"%1\" gibt es keine Kassendatei \"Kegloria-Kasse.sqlite\".")
                 .arg(QDir::toNativeSeparators(dir.path())));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    {
        LedgerDatabase writer;
        QVERIFY(writer.open(dir.path()));
        QVERIFY(SetOpeningBalance(writer, 2003, 10000, nullptr));
    }
    const QByteArray before = readAll(path);
    QVERIFY2(reader.openReadOnly(dir.path()), qPrintable(reader.errorMessage()));
    QVERIFY(reader.isReadOnly());
    QCOMPARE(LoadCashBook(reader, 2003, nullptr)->Opening, Cents(10000));
    QString error;
    QVERIFY(!AddCashEntry(reader, {QDate(2003, 3, 10), "Bahnmiete", -5000}, &error));
    QCOMPARE(error, QStringLiteral("Die Kassendatei \"%1\" ist nur zum Lesen geöffnet; es wurde nichts "
                                   "geändert.")
                        .arg(QDir::toNativeSeparators(path)));
    reader.close();
    QCOMPARE(readAll(path), before);

    // A file of the first version waits for a writer to bring it up to date.
    const QByteArray version1 = sqliteFile(Version1File);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(version1) == version1.size());
    }
    QVERIFY(!reader.openReadOnly(dir.path()));
    QCOMPARE(
        reader.failureReason(),
        QStringLiteral("Die Kassendatei \"%1\" stammt von einer älteren Version von Kegloria (Kassendaten "
                       "Version 1); sie wird erst umgestellt, wenn Kegloria sie zum Schreiben öffnet.")
            .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(readAll(path), version1);
}

QTEST_GUILESS_MAIN(TestLedgerDatabase)
#include "tst_ledgerdatabase.moc"
