// What opening the ledger file tells when it cannot: an empty file, a write cut off by a crash,
// and SQLite's failures, always in German and with the real reason.
#include "LedgerTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace LedgerTest;

class TestLedgerOpening : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void emptyFileIsRefusedAndLeftAsItIs();
    void readerAfterACrashInsideACommitReadsTheStateBefore();
    void sqliteFailuresAreToldInGerman_data();
    void sqliteFailuresAreToldInGerman();
};

void TestLedgerOpening::emptyFileIsRefusedAndLeftAsItIs()
{
    QTemporaryDir dir;
    QFile empty(ledgerPath(dir.path()));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const bool reader : {false, true}) {
        LedgerDatabase db;
        QVERIFY(!(reader ? db.openForReading(dir.path()) : db.open(dir.path())));
        QCOMPARE(db.status(), LedgerDatabase::Status::Damaged);
        QVERIFY2(db.failureReason().startsWith(QStringLiteral("Die Kassendatei \"%1\" ist leer (0 Bytes)")
                                                   .arg(QDir::toNativeSeparators(ledgerPath(dir.path())))),
                 qPrintable(db.failureReason()));
        QCOMPARE(QFileInfo(ledgerPath(dir.path())).size(), 0);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{LedgerFileName});
}

void TestLedgerOpening::readerAfterACrashInsideACommitReadsTheStateBefore()
{
    QTemporaryDir dir;
    QTemporaryDir crashed;
    {
        LedgerDatabase writer;
        QVERIFY2(writer.open(dir.path()), qPrintable(writer.errorMessage()));
        QSqlQuery q = writer.query();
        // A small cache spills the change into the file before its commit: the state a crash
        // inside the commit leaves, taken as a copy of the file and its journal.
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = 2")));
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE filler (x BLOB)")));
        for (int i = 0; i < 200; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO filler VALUES (randomblob(2000))")));
        const QString journal = ledgerPath(dir.path()) + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);
        QVERIFY(QFile::copy(ledgerPath(dir.path()), ledgerPath(crashed.path())));
        QVERIFY(QFile::copy(journal, ledgerPath(crashed.path()) + QStringLiteral("-journal")));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    }
    const QByteArray before = readAll(ledgerPath(crashed.path()));
    const QByteArray journalBefore = readAll(ledgerPath(crashed.path()) + QStringLiteral("-journal"));
    {
        // The reader reads the state before the cut-off change, from a copy of its own, and is told.
        LedgerDatabase reader;
        QVERIFY2(reader.openForReading(crashed.path()), qPrintable(reader.errorMessage()));
        QCOMPARE(reader.readingNote(),
                 QStringLiteral(
                     "Die Kassendatei \"%1\" wurde beim Schreiben unterbrochen, etwa durch einen "
                     "Absturz. Gezeigt wird der Stand vor der unterbrochenen Änderung; die Datei selbst "
                     "bringt Kegloria in Ordnung, sobald es sie zum Schreiben öffnet.")
                     .arg(QDir::toNativeSeparators(ledgerPath(crashed.path()))));
        QVERIFY(reader.isReadOnly());
        QSqlQuery q = reader.query();
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'filler'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM cash_year")) && q.next());
        QString error;
        QVERIFY(!BeginBook(reader, 2003, 0, &error));
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO cash_year (year) VALUES (2003)")));
    }
    // The folder as the crash left it: the file and its journal untouched, nothing beside them.
    QCOMPARE(readAll(ledgerPath(crashed.path())), before);
    QCOMPARE(readAll(ledgerPath(crashed.path()) + QStringLiteral("-journal")), journalBefore);
    QCOMPARE(QDir(crashed.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({LedgerFileName, LedgerFileName + QStringLiteral("-journal")}));
    // A writer takes the cut-off change back; readers read again, without the filler.
    {
        LedgerDatabase writer;
        QVERIFY2(writer.open(crashed.path()), qPrintable(writer.errorMessage()));
    }
    LedgerDatabase reader;
    QVERIFY2(reader.openForReading(crashed.path()), qPrintable(reader.errorMessage()));
    QSqlQuery q = reader.query();
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'filler'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestLedgerOpening::sqliteFailuresAreToldInGerman_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("disk I/O error") << "10"
                                    << "disk I/O error"
                                    << "Ein-/Ausgabefehler";
    QTest::newRow("extended I/O error") << "266"
                                        << "disk I/O error"
                                        << "Ein-/Ausgabefehler";
    QTest::newRow("cannot open") << "14"
                                 << "unable to open database file"
                                 << "lässt sich nicht öffnen";
    QTest::newRow("locking protocol") << "15"
                                      << "locking protocol"
                                      << "sperrt Dateien nicht zuverlässig";
    QTest::newRow("rule of the file") << "1811"
                                      << "year closed"
                                      << "verstößt gegen eine Regel";
    QTest::newRow("unknown") << "99"
                             << "something else"
                             << "Fehler 99 von SQLite";
}

void TestLedgerOpening::sqliteFailuresAreToldInGerman()
{
    QFETCH(QString, code);
    QFETCH(QString, english);
    QFETCH(QString, german);
    LedgerDatabase db;
    const QString message = db.failureMessage(
        QSqlError(QStringLiteral("Unable to execute statement"), english, QSqlError::StatementError, code));
    QVERIFY2(message.contains(german), qPrintable(message));
    QVERIFY2(!message.contains(english) && !message.contains(QStringLiteral("Unable")), qPrintable(message));
    QVERIFY(message.endsWith(QLatin1Char('.')) && !message.endsWith(QStringLiteral("..")));
}

QTEST_GUILESS_MAIN(TestLedgerOpening)
#include "tst_ledgeropening.moc"
