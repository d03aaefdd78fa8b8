// The ledger on the club's PostgreSQL server: its address, its schema made by the same migrations,
// and what the user is told when the server refuses. Needs KEGLORIA_TEST_POSTGRESQL (see
// postgresql-cluster.sh) for all but the address.
#include "LedgerTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace LedgerTest;

Q_DECLARE_METATYPE(LedgerServer)

class TestLedgerServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init() { freshLedger(); }
    void cleanup() { LedgerDatabase::useServer({}); }
    void addresses_data();
    void addresses();
    void newDatabaseGetsTheSchemaOfTheMigrations();
    void foreignDatabaseIsLeftAlone();
    void refusedLoginIsTold_data();
    void refusedLoginIsTold();
    void readerNeverChangesTheServer();
};

void TestLedgerServer::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    const QString bad = QStringLiteral("'%1' ist keine gültige Adresse eines Vereinsservers; erwartet wird "
                                       "postgresql://BENUTZER@RECHNER:PORT/DATENBANK.");
    QTest::newRow("whole") << "postgresql://kasse@vereinsheim:5433/kegeln"
                           << "postgresql://kasse@vereinsheim:5433/kegeln" << QString();
    QTest::newRow("default port") << "postgresql://kasse@192.168.1.20/kegeln"
                                  << "postgresql://kasse@192.168.1.20:5432/kegeln" << QString();
    QTest::newRow("short scheme") << "postgres://kasse@vereinsheim/kegeln"
                                  << "postgresql://kasse@vereinsheim:5432/kegeln" << QString();
    QTest::newRow("no database") << "postgresql://kasse@vereinsheim:5432/" << QString()
                                 << bad.arg("postgresql://kasse@vereinsheim:5432/");
    QTest::newRow("a folder") << "/home/kasse/Kegeln" << QString() << bad.arg("/home/kasse/Kegeln");
    QTest::newRow("bad port") << "postgresql://kasse@vereinsheim:x/kegeln" << QString()
                              << bad.arg("postgresql://kasse@vereinsheim:x/kegeln");
    QTest::newRow("password")
        << "postgresql://kasse:geheim@vereinsheim/kegeln" << QString()
        << "Das Passwort gehört nicht in die Adresse des Vereinsservers (es stünde sonst in "
           "der Befehlsgeschichte); es wird aus PGPASSWORD oder ~/.pgpass gelesen.";
}

void TestLedgerServer::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QString message;
    const std::optional<LedgerServer> server = ParseLedgerServerAddress(address, &message);
    QCOMPARE(message, error);
    QCOMPARE(server.has_value(), error.isEmpty());
    if (server)
        QCOMPARE(server->address(), shown);
}

void TestLedgerServer::newDatabaseGetsTheSchemaOfTheMigrations()
{
    if (!onServer())
        QSKIP("needs the test cluster (KEGLORIA_TEST_POSTGRESQL)");
    QTemporaryDir dir;
    {
        LedgerDatabase db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorMessage()));
        QVERIFY(db.isOnServer());
        QCOMPARE(db.versionFound(), 0);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT application_id, version FROM kegloria_ledger") && q.next());
        QCOMPARE(q.value(0).toInt(), LedgerApplicationId);
        QCOMPARE(q.value(1).toInt(), LedgerSchemaVersion);
        QVERIFY(!q.next());
        // The tables of the newest schema, and none of the older ones left over.
        QVERIFY(
            q.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                   " ORDER BY table_name"));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables, QStringList({"account_day", "account_state", "account_total", "book_start", "cash_entry",
                                      "cash_year", "due", "game_day", "kegloria_ledger", "member", "member_name",
                                      "payment_entry"}));
        // The journal is only ever added to, on the server as in the file.
        QString error;
        QVERIFY(BeginBook(db, 2003, 0, &error));
        QVERIFY(writeMarch2003(dir.path()));
        QVERIFY2(payFor(db, March5, "Meier", 325, QString(), &error), qPrintable(error));
        QVERIFY(!q.exec("UPDATE payment_entry SET amount_cents = 1"));
        QVERIFY(!q.exec("DELETE FROM payment_entry"));
        QVERIFY(q.exec("SELECT sum(amount_cents) FROM payment_entry") && q.next());
        QCOMPARE(q.value(0).toLongLong(), 325);
    }
    // Opened again, nothing is migrated twice.
    LedgerDatabase again;
    QVERIFY2(again.open(dir.path()), qPrintable(again.errorMessage()));
    QCOMPARE(again.versionFound(), LedgerSchemaVersion);
}

void TestLedgerServer::foreignDatabaseIsLeftAlone()
{
    if (!onServer())
        QSKIP("needs the test cluster (KEGLORIA_TEST_POSTGRESQL)");
    const LedgerServer server = LedgerDatabase::server();
    // Another program's table in the database.
    QVERIFY(onDatabase(server.Database,
                       {"CREATE TABLE contacts (name TEXT)", "INSERT INTO contacts VALUES ('Meier')"}));
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(!db.open(dir.path()));
    QCOMPARE(db.status(), LedgerDatabase::Status::Foreign);
    QCOMPARE(
        db.failureReason(),
        QStringLiteral("Die Datenbank \"%1\" auf dem Vereinsserver gehört nicht zu Kegloria; sie wird nicht "
                       "verändert. Bitte eine leere Datenbank für Kegloria anlegen.")
            .arg(server.address()));
    QVariant tables;
    QVERIFY(onDatabase(
        server.Database,
        {"SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"}, &tables));
    QCOMPARE(tables.toInt(), 1);
}

void TestLedgerServer::refusedLoginIsTold_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "password" << int(LedgerDatabase::Status::LoginFailed)
                                    << "Benutzername oder Passwort werden nicht angenommen";
    QTest::newRow("unknown database") << "database" << int(LedgerDatabase::Status::Unavailable)
                                      << "die Datenbank oder der Benutzer ist dort nicht angelegt";
    QTest::newRow("nobody listening")
        << "port" << int(LedgerDatabase::Status::Unavailable)
        << "der Server ist nicht erreichbar (Rechnername, Port und Netz prüfen)";
}

void TestLedgerServer::refusedLoginIsTold()
{
    if (!onServer())
        QSKIP("needs the test cluster (KEGLORIA_TEST_POSTGRESQL)");
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, reason);
    LedgerServer server = LedgerDatabase::server();
    if (change == "password")
        server.Password = "falsch";
    else if (change == "database")
        server.Database = "gibt_es_nicht";
    else
        server.Port = 1;
    LedgerDatabase::useServer(server);
    QTemporaryDir dir;
    LedgerDatabase db;
    QVERIFY(!db.open(dir.path()));
    QCOMPARE(int(db.status()), status);
    QCOMPARE(db.failureReason(), QStringLiteral("Der Vereinsserver \"%1\" nimmt die Verbindung nicht an: %2.")
                                     .arg(server.address(), reason));
}

void TestLedgerServer::readerNeverChangesTheServer()
{
    if (!onServer())
        QSKIP("needs the test cluster (KEGLORIA_TEST_POSTGRESQL)");
    QTemporaryDir dir;
    QVERIFY(writeMarch2003(dir.path()));
    LedgerDatabase reader;
    // An empty database is not made into a ledger by a reader; it shows the dues with nothing paid.
    QVERIFY(!reader.openReadOnly(dir.path()));
    QCOMPARE(reader.status(), LedgerDatabase::Status::Missing);
    QVERIFY(reader.openForReading(dir.path()));
    {
        LedgerDatabase writer;
        QVERIFY2(writer.open(dir.path()), qPrintable(writer.errorMessage()));
        QVERIFY(BeginBook(writer, 2003, 0, nullptr));
    }
    QVERIFY2(reader.openReadOnly(dir.path()), qPrintable(reader.errorMessage()));
    QString error;
    QVERIFY(!payFor(reader, March5, "Meier", 325, QString(), &error));
    QCOMPARE(error,
             QStringLiteral("Die Kasse auf dem Vereinsserver \"%1\" ist nur zum Lesen geöffnet; es wurde "
                            "nichts geändert.")
                 .arg(LedgerDatabase::server().address()));
    // Not even a statement past the program's own checks.
    QSqlQuery q = reader.query();
    QVERIFY(!q.exec("INSERT INTO member (name) VALUES ('Meier')"));
    QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("25006"));
}

QTEST_GUILESS_MAIN(TestLedgerServer)
#include "tst_ledgerserver.moc"
