/*
 * Keeps the year rows of the cash book and decides whether a year's figures may still change. The
 * state lies in the database alone: the book_start row with id 1 names the first year, and
 * cash_year holds openings and closings. BeginBook writes both in one transaction, and
 * MayChangeYear reads both afresh on each call. EnsureLedgerYear and DropLedgerYearIfEmpty do not
 * ask MayChangeYear themselves, so a caller has to do that first, within the same change.
 */
#include "LedgerYears.h"

#include "AccountTotals.h"
#include "GameDayFile.h"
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
        // NULL leaves the optional empty, so an opening typed as 0 cents stays distinct from none
        // typed.
        if (!q.value(1).isNull())
            row.Opening = q.value(1).toLongLong();
        row.Closed = !q.value(2).isNull();
        // For a year still open, NULL reads as empty text and gives an invalid date. A NULL
        // closing likewise reads as 0, so check Closed before using either.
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
    // A year without a row passes this loop. Rows ascend, so with 2023 and 2024 closed, a change
    // to 2023 is refused for its own closing, and one to 2022 names 2023.
    for (const LedgerYearRow& row : *rows) {
        if (row.Year == year && row.Closed)
            return Refuse(
                error, QStringLiteral("Das Jahr %1 ist abgeschlossen (Jahresabschluss) und kann nicht mehr "
                                      "geändert werden.")
                           .arg(year));
        // The closing balance stored for a later year would no longer agree with the book if an
        // earlier year changed.
        if (row.Year > year && row.Closed)
            return Refuse(error, QStringLiteral(
                                     "Das Jahr %1 ist abgeschlossen (Jahresabschluss); im Jahr %2 davor kann "
                                     "nichts mehr geändert werden.")
                                     .arg(row.Year)
                                     .arg(year));
    }
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return false;
    // This has to precede the comparison below: no ordinary year is less than 0, so a book not
    // begun would let them through.
    if (*start == 0)
        return Refuse(error, BookNotBegunMessage());
    if (year < *start)
        return Refuse(error,
                      QStringLiteral("Das Kassenbuch beginnt mit dem Jahr %1; für das Jahr %2 kann nichts "
                                     "eingetragen werden.")
                          .arg(*start)
                          .arg(year));
    return true;
}

std::optional<int> BookStartYear(const LedgerDatabase& db, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT year FROM book_start WHERE id = 1"), {}, error))
        return std::nullopt;
    // 0 means no start is recorded, while nullopt means the query failed; callers must keep the
    // two apart.
    return q.next() ? q.value(0).toInt() : 0;
}

bool BeginBook(LedgerDatabase& db, int year, Cents opening, QString* error)
{
    // Year 0 must stay out, because BookStartYear uses it for a book not begun.
    if (year < 1 || year > 9999)
        return Refuse(error, QStringLiteral("'%1' ist kein gültiges Jahr").arg(year));
    return db.change(
        [&](QString* failure) {
            // Read under the write lock that change() holds, so no second start can slip in
            // between this test and the insert.
            const std::optional<int> start = BookStartYear(db, failure);
            if (!start)
                return false;
            if (*start != 0)
                return Refuse(
                    failure,
                    QStringLiteral("Das Kassenbuch hat schon begonnen, mit dem Jahr %1.").arg(*start));
            QSqlQuery q = db.query();
            // The chain stops at the first failure, and the transaction then undoes the earlier
            // steps. Where the year already has a row, only its opening is replaced.
            return db.run(q, QStringLiteral("INSERT INTO book_start (id, year) VALUES (1, ?)"), {year},
                          failure) &&
                   db.run(q,
                          QStringLiteral(
                              "INSERT INTO cash_year (year, opening_cents) VALUES (?, ?)"
                              " ON CONFLICT (year) DO UPDATE SET opening_cents = excluded.opening_cents"),
                          {year, opening}, failure) &&
                   RebuildAccountTotals(db, failure);
        },
        error);
}

QString BookNotBegunMessage()
{
    return QStringLiteral(
        "Das Kassenbuch ist noch nicht begonnen. Bitte zuerst mit \"Kassenbuch beginnen …\" "
        "das erste Jahr und den Anfangsbestand eintragen.");
}

QString BeforeBookMessage(const QDate& gameDay, int startYear)
{
    return QStringLiteral(
               "Der Spieltag vom %1 liegt vor dem Beginn des Kassenbuchs (%2): seine Beträge sind nicht "
               "offen. Geld dafür kann im Kassenbuch als Einnahme eingetragen werden.")
        .arg(GameDayDateText(gameDay))
        .arg(startYear);
}

QString BookStartSentence(int startYear)
{
    if (startYear == 0)
        return QStringLiteral("Offen ist, was seit Beginn des Kassenbuchs fällig und nicht bezahlt ist; das "
                              "Kassenbuch ist noch nicht begonnen.");
    return QStringLiteral("Offen ist, was seit Beginn des Kassenbuchs (%1) fällig und nicht bezahlt ist.")
        .arg(startYear);
}

bool EnsureLedgerYear(const LedgerDatabase& db, int year, QString* error)
{
    QSqlQuery q = db.query();
    // An existing row keeps its opening and closing, so this may run before every booking.
    return db.run(q, QStringLiteral("INSERT INTO cash_year (year) VALUES (?) ON CONFLICT (year) DO NOTHING"),
                  {year}, error);
}

bool DropLedgerYearIfEmpty(const LedgerDatabase& db, int year, QString* error)
{
    QSqlQuery q = db.query();
    // The first year stays even when bare. With no book_start row the comparison yields NULL, and
    // nothing is deleted.
    return db.run(q,
                  QStringLiteral("DELETE FROM cash_year WHERE year = ? AND opening_cents IS NULL"
                                 " AND closed_on IS NULL"
                                 " AND year <> (SELECT year FROM book_start WHERE id = 1)"
                                 " AND NOT EXISTS (SELECT 1 FROM payment_entry WHERE year = ?)"
                                 " AND NOT EXISTS (SELECT 1 FROM cash_entry WHERE year = ?)"),
                  {year, year, year}, error);
}

QString LedgerDateText(const QDate& date)
{
    // An invalid date gives empty text, which LedgerDateFromText turns back into an invalid date.
    return date.toString(Qt::ISODate);
}

QDate LedgerDateFromText(const QString& text)
{
    // Read for every due and payment of a long book: the fixed form is taken apart by hand.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    // For "2024-03-09" the starts 0, 5 and 8 pick out 2024, 3 and 9.
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text.at(i).unicode();
            // Signs, spaces and digits of other scripts are refused too.
            if (c < u'0' || c > u'9')
                return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    // Digits that form no real day, such as 2024-02-30, give an invalid QDate, so callers test
    // isValid() for every kind of bad input.
    return QDate(parts[0], parts[1], parts[2]);
}
