#pragma once

#include "GameDayBytes.h"
#include "LedgerDatabase.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QString>

namespace LedgerTest
{

const QByteArray Meier("Meier");
const QByteArray Mueller("M\xfcller");
const QByteArray Schulz("Schulz");

inline const QDate March5(2003, 3, 5);
inline const QDate March12(2003, 3, 12);
inline const QDate March19(2003, 3, 19);

// Three game days of March 2003, as the players' dues go (rates 2, 5, 10 cents):
//   05.03.  Meier 3,25  Müller (half) 1,05  Schulz absent 2,75
//   12.03.  Meier 2,00  Müller 0,00         Schulz 0,00
//   19.03.  Meier absent 1,00  Müller (half) 0,50  Schulz 0,00
inline bool writeMarch2003(const QString& dir)
{
    GameDayBytes d1;
    d1.player(1, Meier, 1, 150, 3, 1).player(2, Mueller, 2, 200, 2, 0).player(4, Schulz, 1, 0, 0, 0, 0);
    GameDayBytes d2;
    d2.player(1, Meier, 1, 200, 0, 0).player(2, Mueller, 2, 0, 0, 0).player(4, Schulz, 1, 0, 0, 0);
    GameDayBytes d3;
    d3.player(1, Meier, 1, 0, 0, 0, 0).player(2, Mueller, 2, 250, 0, 0).player(4, Schulz, 1, 0, 0, 0);
    return d1.writeTo(dir + "/Bowling_20030305.BWL") && d2.writeTo(dir + "/Bowling_20030312.BWL") &&
           d3.writeTo(dir + "/Bowling_20030319.BWL");
}

inline QString ledgerPath(const QString& dir)
{
    return QDir(dir).filePath(LedgerFileName);
}

} // namespace LedgerTest

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace LedgerTest
{

// A second connection to a file, as another program would hold it.
class RawConnection
{
public:
    explicit RawConnection(const QString& path) : m_name(QStringLiteral("raw-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    bool execAll(const QStringList& statements)
    {
        for (const QString& sql : statements)
            if (!exec(sql))
                return false;
        return true;
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
};

} // namespace LedgerTest

#include "LedgerYears.h"
#include "Payments.h"

#include <QCoreApplication>
#include <QTest>

namespace LedgerTest
{

// The folder of the throw-away PostgreSQL cluster when the tests run on the club server
// (postgresql-cluster.sh); unset, they run on SQLite files.
inline QString serverState()
{
    return qEnvironmentVariable("KEGLORIA_TEST_POSTGRESQL");
}

inline bool onServer()
{
    return !serverState().isEmpty();
}

// The test cluster's server with one of its databases; the password as the user would type it.
inline LedgerServer testServer(const QString& database)
{
    const QString state = serverState();
    LedgerServer server;
    server.Host = QStringLiteral("127.0.0.1");
    server.Port = QString::fromLatin1(readAll(state + QStringLiteral("/port"))).trimmed().toInt();
    server.User = QStringLiteral("kegloria");
    server.Password = QString::fromLatin1(readAll(state + QStringLiteral("/password"))).trimmed();
    server.Database = database;
    return server;
}

// Runs statements on one of the cluster's databases, past the program; false when one fails,
// else the first value of the last one in *value.
inline bool onDatabase(const QString& database, const QStringList& statements, QVariant* value = nullptr)
{
    const QString name = QStringLiteral("kegloria-test-direct");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const LedgerServer server = testServer(database);
        db.setHostName(server.Host);
        db.setPort(server.Port);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        db.setDatabaseName(server.Database);
        ok = db.open();
        if (!ok)
            qWarning("maintenance connection: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        for (const QString& sql : statements)
            if (ok && !q.exec(sql)) {
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                ok = false;
            }
        if (ok && value)
            *value = q.next() ? q.value(0) : QVariant();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// On the server, each test starts with an empty database of its own, as a new temporary
// folder gives it an empty ledger file. Called from each test's init().
inline void freshLedger()
{
    static int counter = 0;
    if (!onServer())
        return;
    const QString name = QStringLiteral("kegloria_%1_%2_%3")
                             .arg(QCoreApplication::applicationName().toLower())
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    QVERIFY(onDatabase(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE %1").arg(name)}));
    LedgerDatabase::useServer(testServer(name));
}

// The ledger as a whole: the file's bytes, or every row of the server's tables.
inline QString ledgerState(const LedgerDatabase& db, const QString& dir)
{
    if (!onServer())
        return QString::fromLatin1(readAll(ledgerPath(dir)).toBase64());
    QString state;
    QSqlQuery q = db.query();
    for (const char* table : {"book_start", "cash_year", "cash_entry", "member", "member_name",
                              "payment_entry", "game_day", "due", "account_total", "account_day", "account_state"}) {
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table))))
            return q.lastError().text();
        state += QLatin1String(table) + QLatin1Char('\n');
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                state += q.value(i).toString() +
                         (i + 1 < q.record().count() ? QLatin1Char(';') : QLatin1Char('\n'));
    }
    return state;
}

} // namespace LedgerTest

namespace LedgerTest
{

// A payment for that game day, received on the day itself.
inline bool payFor(LedgerDatabase& db, const QDate& gameDay, const QString& name, Cents amount,
                   const QString& note, QString* error)
{
    PaymentInput p;
    p.Name = name;
    p.Received = gameDay;
    p.ForGameDay = gameDay;
    p.Amount = amount;
    p.Note = note;
    return RecordPayment(db, p, RuleVariant::PinDifference, error) == PaymentOutcome::Recorded;
}

} // namespace LedgerTest
