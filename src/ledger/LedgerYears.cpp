#include "LedgerYears.h"

#include "LedgerDatabase.h"
#include "LedgerText.h"

#include <QSqlQuery>

std::optional<std::vector<LedgerYearRow>> LoadLedgerYears(const LedgerDatabase& db, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral(
                    "SELECT year, opening_cents, closed_on, closing_cents FROM cash_year ORDER BY year"),
                {}, error))
        return std::nullopt;
    std::vector<LedgerYearRow> rows;
    while (q.next()) {
        LedgerYearRow row;
        row.Year = q.value(0).toInt();
        if (!q.value(1).isNull())
            row.Opening = q.value(1).toLongLong();
        row.Closed = !q.value(2).isNull();
        row.ClosedOn = LedgerDateFromText(q.value(2).toString());
        row.Closing = q.value(3).toLongLong();
        rows.push_back(row);
    }
    return rows;
}

bool MayChangeYear(const LedgerDatabase& db, int year, QString* error)
{
    const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, error);
    if (!rows)
        return false;
    for (const LedgerYearRow& row : *rows) {
        if (row.Year == year && row.Closed)
            return Refuse(
                error, QStringLiteral("Das Jahr %1 ist abgeschlossen (Jahresabschluss) und kann nicht mehr "
                                      "geändert werden.")
                           .arg(year));
        if (row.Year > year && row.Closed)
            return Refuse(error, QStringLiteral(
                                     "Das Jahr %1 ist abgeschlossen (Jahresabschluss); im Jahr %2 davor kann "
                                     "nichts mehr geändert werden.")
                                     .arg(row.Year)
                                     .arg(year));
    }
    if (!rows->empty() && year < rows->front().Year && rows->front().Opening)
        return Refuse(
            error, QStringLiteral("Das Kassenbuch beginnt mit dem Jahr %1 und seinem Anfangsbestand; für das "
                                  "Jahr %2 kann nichts eingetragen werden.")
                       .arg(rows->front().Year)
                       .arg(year));
    return true;
}

bool EnsureLedgerYear(const LedgerDatabase& db, int year, QString* error)
{
    QSqlQuery q = db.query();
    return db.run(q, QStringLiteral("INSERT OR IGNORE INTO cash_year (year) VALUES (?)"), {year}, error);
}

bool DropLedgerYearIfEmpty(const LedgerDatabase& db, int year, QString* error)
{
    QSqlQuery q = db.query();
    return db.run(q,
                  QStringLiteral("DELETE FROM cash_year WHERE year = ? AND opening_cents IS NULL"
                                 " AND closed_on IS NULL"
                                 " AND NOT EXISTS (SELECT 1 FROM payment WHERE year = ?)"
                                 " AND NOT EXISTS (SELECT 1 FROM cash_entry WHERE year = ?)"),
                  {year, year, year}, error);
}

QString LedgerDateText(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QDate LedgerDateFromText(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}
