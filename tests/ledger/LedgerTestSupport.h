/*
 * Sets up the data and the database access that the ledger tests share: game day files with known
 * dues, a plain SQLite connection beside the ledger's own, and a shortcut for recording a payment.
 * A test writes the files to a temporary directory, opens the ledger there and compares its
 * amounts with the dues listed at the writer. The helpers report failure by their return value, so
 * the calling test has to check it.
 */
#pragma once

#include "GameDayBytes.h"
#include "LedgerDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QString>

namespace LedgerTest
{

const QByteArray Meier("Meier");
// The ü is the single Latin-1 byte FC. The escape ends at the l, which is no hex digit; a
// following letter from a to f would be read as part of it.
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
    // A last extra 0 marks the absent player, Schulz here and Meier on the 19th; Müller's 2 in
    // third place goes with the half dues.
    GameDayBytes d1;
    d1.player(1, Meier, 1, 150, 3, 1).player(2, Mueller, 2, 200, 2, 0).player(4, Schulz, 1, 0, 0, 0, 0);
    GameDayBytes d2;
    d2.player(1, Meier, 1, 200, 0, 0).player(2, Mueller, 2, 0, 0, 0).player(4, Schulz, 1, 0, 0, 0);
    GameDayBytes d3;
    d3.player(1, Meier, 1, 0, 0, 0, 0).player(2, Mueller, 2, 250, 0, 0).player(4, Schulz, 1, 0, 0, 0);
    return d1.writeTo(dir + "/Bowling_20030305.BWL") && d2.writeTo(dir + "/Bowling_20030312.BWL") &&
           d3.writeTo(dir + "/Bowling_20030319.BWL");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString ledgerPath(const QString& dir)
{
    return QDir(dir).filePath(LedgerFileName);
}

inline void setUpLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace LedgerTest

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace LedgerTest
{

// A second connection to a file, as another program would hold it.
class RawConnection
{
public:
    // The object's address makes the connection name unique among living objects, so several can
    // be open at once.
    explicit RawConnection(const QString& path) : m_name(QStringLiteral("raw-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        // A lock held by the ledger then makes a statement fail at once instead of waiting.
        exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would share the connection name, and the first destructor would remove the connection
    // under the other.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    // Stops at the first failure; statements before it stay in effect unless the list opened a
    // transaction itself.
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

namespace LedgerTest
{

// A payment for that game day, received on the day itself.
inline bool payFor(LedgerDatabase& db, const QDate& gameDay, const QString& name, Cents amount, const QString& note,
                   QString* error)
{
    PaymentInput p;
    p.Name = name;
    p.Received = gameDay;
    p.ForGameDay = gameDay;
    p.Amount = amount;
    p.Note = note;
    // Any outcome other than Recorded counts as failure.
    return RecordPayment(db, p, RuleVariant::PinDifference, error) == PaymentOutcome::Recorded;
}

} // namespace LedgerTest
