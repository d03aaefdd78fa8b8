/*
 * Keeps a cash book by year: reads a year with its running balance, writes single entries, sets
 * the first opening balance, and closes or reopens years. An opening balance is carried forward
 * from the earlier ledger years, taking the stored closing of a closed year and adding up the
 * movements of an open one. Members' payments are only read here, grouped by day; the entries in
 * cash_entry are what these functions add, change and remove. Writers validate their input first,
 * then do the year checks and the write inside one db.change callback, where a false return
 * reports failure. Balances are signed cents throughout.
 */
#include "CashBook.h"

#include "LedgerDatabase.h"
#include "LedgerText.h"
#include "LedgerYears.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace
{

const QString PaymentsText = QStringLiteral("Zahlungen der Mitglieder");

// The balance a year starts with and where it comes from. FromYear is the earlier year it was
// carried over from, 0 when there is none; Typed is set only when the amount was entered by hand
// for the year itself.
struct Opening {
    Cents Amount = 0;
    int FromYear = 0;
    bool Typed = false;
};

// Payments and entries of every year before `untilYear`, and of that year itself.
std::optional<std::map<int, Cents>> movements(const LedgerDatabase& db, int untilYear, QString* error)
{
    QSqlQuery q = db.query();
    // UNION ALL matters: a plain UNION would merge equal rows, so two payments of 500 cents in the
    // same year would count once. A year without movements gets no row and so is absent from the
    // map.
    if (!db.run(q,
                QStringLiteral("SELECT year, SUM(amount) FROM ("
                               " SELECT year, amount_cents AS amount FROM payment_entry"
                               " UNION ALL SELECT year, amount_cents FROM cash_entry) AS movement"
                               " WHERE year <= ? GROUP BY year"),
                {untilYear}, error))
        return std::nullopt;
    std::map<int, Cents> sums;
    while (q.next())
        sums[q.value(0).toInt()] = q.value(1).toLongLong();
    return sums;
}

// Walks the years before `year` and carries the balance along; `rows` must be ascending, since the
// loop stops at the first year not before it. With 2021 closed at 50000 and 2022 open with
// movements of 12000, the opening of 2023 is 62000 and FromYear is 2022. Movements of an earlier
// year that has no row are not counted.
Opening openingOf(const std::vector<LedgerYearRow>& rows, const std::map<int, Cents>& sums, int year)
{
    Opening opening;
    bool first = true;
    Cents balance = 0;
    for (const LedgerYearRow& row : rows) {
        if (row.Year >= year)
            break;
        // A closed year's stored closing replaces whatever was carried so far, so its movements
        // are not added up again.
        if (row.Closed) {
            balance = row.Closing;
        } else {
            // A typed opening counts only for the first row; in later open years it is ignored in
            // favour of the carried balance.
            const Cents start = first ? row.Opening.value_or(0) : balance;
            const auto sum = sums.find(row.Year);
            balance = start + (sum != sums.end() ? sum->second : 0);
        }
        opening.FromYear = row.Year;
        first = false;
    }
    // An earlier year wins over a typed opening: the year's own figure is looked at only when no
    // row precedes it. Without either, the amount stays 0.
    if (opening.FromYear != 0) {
        opening.Amount = balance;
        return opening;
    }
    const auto own =
        std::find_if(rows.begin(), rows.end(), [&](const LedgerYearRow& r) { return r.Year == year; });
    if (own != rows.end() && own->Opening) {
        opening.Amount = *own->Opening;
        opening.Typed = true;
    }
    return opening;
}

// Opening plus the year's own movements. `movements` includes `year` here, but openingOf stops
// before that year, so its sum is added exactly once.
std::optional<Cents> closingOf(const LedgerDatabase& db, int year, QString* error)
{
    const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, error);
    if (!rows)
        return std::nullopt;
    const std::optional<std::map<int, Cents>> sums = movements(db, year, error);
    if (!sums)
        return std::nullopt;
    const auto own = sums->find(year);
    return openingOf(*rows, *sums, year).Amount + (own != sums->end() ? own->second : 0);
}

// The limit applies in both directions and is itself allowed. Zero passes, because an opening
// balance may be zero; checkEntry refuses it for entries.
bool checkAmount(Cents amount, QString* error)
{
    if (amount > MaxCashAmount || amount < -MaxCashAmount)
        return Refuse(error, QStringLiteral("Der Betrag ist zu groß; höchstens %1 sind möglich.")
                                 .arg(MoneyText(MaxCashAmount, MoneyStyle::Plain)));
    return true;
}

// Keeping years at 1 or above leaves 0 free to mean "no year" in Opening::FromYear and in the
// checks below.
bool checkYear(int year, QString* error)
{
    if (year < 1 || year > 9999)
        return Refuse(error, QStringLiteral("'%1' ist kein gültiges Jahr").arg(year));
    return true;
}

bool checkEntry(const CashEntry& entry, QString* error)
{
    // checkYear gets no error target, so an out-of-range year is reported with the entry's own
    // message about the date.
    if (!entry.Date.isValid() || !checkYear(entry.Date.year(), nullptr))
        return Refuse(error, QStringLiteral("Der Eintrag braucht ein gültiges Datum."));
    if (entry.Text.trimmed().isEmpty())
        return Refuse(error, QStringLiteral("Der Eintrag braucht einen Text."));
    if (!IsSingleLineText(entry.Text))
        return Refuse(error,
                      QStringLiteral("Der Text darf keine Zeilenumbrüche oder Steuerzeichen enthalten."));
    if (entry.Amount == 0)
        return Refuse(error, QStringLiteral("Der Eintrag braucht einen Betrag."));
    return checkAmount(entry.Amount, error);
}

// The year of a stored entry, or false when there is none of that id.
bool entryYear(const LedgerDatabase& db, qint64 entryId, int* year, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT year FROM cash_entry WHERE id = ?"), {entryId}, error))
        return false;
    if (!q.next())
        return Refuse(error, QStringLiteral("Diesen Eintrag gibt es nicht mehr."));
    *year = q.value(0).toInt();
    return true;
}

} // namespace

std::optional<std::vector<int>> CashBookYears(const LedgerDatabase& db, QString* error)
{
    const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, error);
    if (!rows)
        return std::nullopt;
    std::vector<int> years;
    for (const LedgerYearRow& row : *rows)
        years.push_back(row.Year);
    return years;
}

// Builds the year from its opening and its sorted lines. A year without a ledger row can still be
// loaded: it takes its opening from the years before and its closed state is left as initialised.
std::optional<CashBookYear> LoadCashBook(const LedgerDatabase& db, int year, QString* error)
{
    const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, error);
    if (!rows)
        return std::nullopt;
    // Only the years before are needed for the opening; the year's own movements come in as lines
    // below.
    const std::optional<std::map<int, Cents>> sums = movements(db, year - 1, error);
    if (!sums)
        return std::nullopt;

    CashBookYear book;
    book.Year = year;
    const Opening opening = openingOf(*rows, *sums, year);
    book.Opening = opening.Amount;
    book.OpeningFromYear = opening.FromYear;
    book.OpeningTyped = opening.Typed;
    for (const LedgerYearRow& row : *rows)
        if (row.Year == year) {
            book.Closed = row.Closed;
            book.ClosedOn = row.ClosedOn;
        }

    QSqlQuery q = db.query();
    // One line per day of receipt. Payments that cancel out on a day, such as 2500 and -2500,
    // leave no line.
    if (!db.run(q,
                QStringLiteral("SELECT received_on, SUM(amount_cents) FROM payment_entry WHERE year = ?"
                               " GROUP BY received_on HAVING SUM(amount_cents) <> 0 ORDER BY received_on"),
                {year}, error))
        return std::nullopt;
    while (q.next()) {
        CashBookLine line;
        line.Type = CashBookLine::Kind::Payments;
        line.Date = LedgerDateFromText(q.value(0).toString());
        line.Text = PaymentsText;
        const Cents amount = q.value(1).toLongLong();
        // A day on which more was paid back than received, say -700 in sum, appears as 700 going
        // out; both columns hold positive amounts.
        if (amount > 0)
            line.In = amount;
        else
            line.Out = -amount;
        book.Lines.push_back(line);
    }
    if (!db.run(q,
                QStringLiteral("SELECT id, entry_date, text, amount_cents FROM cash_entry WHERE year = ?"
                               " ORDER BY entry_date, id"),
                {year}, error))
        return std::nullopt;
    while (q.next()) {
        CashBookLine line;
        line.EntryId = q.value(0).toLongLong();
        line.Date = LedgerDateFromText(q.value(1).toString());
        line.Text = q.value(2).toString();
        // The sign of the stored amount picks the column, as for the payments above.
        const Cents amount = q.value(3).toLongLong();
        if (amount > 0)
            line.In = amount;
        else
            line.Out = -amount;
        book.Lines.push_back(line);
    }
    // Both lists come sorted; a stable sort by date keeps the income ahead on its date.
    std::stable_sort(book.Lines.begin(), book.Lines.end(),
                     [](const CashBookLine& a, const CashBookLine& b) { return a.Date < b.Date; });

    // Runs only after the sort, as a line's balance depends on those ahead of it. From an opening
    // of 10000, 2500 in and then 800 out give balances of 12500 and 11700.
    Cents balance = book.Opening;
    for (CashBookLine& line : book.Lines) {
        balance += line.In - line.Out;
        line.Balance = balance;
        book.TotalIn += line.In;
        book.TotalOut += line.Out;
    }
    // The sum of the lines, also for a closed year; the stored closing is not consulted here. With
    // no lines it equals the opening.
    book.Closing = balance;
    return book;
}

// Returns the id of the new row, or nothing when the entry is refused or cannot be stored.
std::optional<qint64> AddCashEntry(LedgerDatabase& db, const CashEntry& entry, QString* error)
{
    if (!checkEntry(entry, error))
        return std::nullopt;
    const int year = entry.Date.year();
    qint64 id = 0;
    const bool added = db.change(
        [&](QString* failure) {
            QSqlQuery q = db.query();
            // The permission check comes first, so a refused year is not given a ledger row.
            if (!MayChangeYear(db, year, failure) || !EnsureLedgerYear(db, year, failure))
                return false;
            const std::optional<qint64> made =
                db.insert(q,
                          QStringLiteral("INSERT INTO cash_entry (entry_date, year, text, amount_cents)"
                                         " VALUES (?, ?, ?, ?)"),
                          {LedgerDateText(entry.Date), year, StoredText(entry.Text), entry.Amount}, failure);
            // The 0 never reaches the caller: a failed insert also returns false, and the function
            // then returns nothing.
            id = made.value_or(0);
            return made.has_value();
        },
        error);
    if (!added)
        return std::nullopt;
    return id;
}

// An entry may move to another year by its new date, which alters the balances of both, so both
// must be open to change. Moving one from 2022 to 2023 needs a row for 2023 before the update.
bool ChangeCashEntry(LedgerDatabase& db, qint64 entryId, const CashEntry& entry, QString* error)
{
    if (!checkEntry(entry, error))
        return false;
    const int year = entry.Date.year();
    return db.change(
        [&](QString* failure) {
            int oldYear = 0;
            QSqlQuery q = db.query();
            // The chain stops at the first failure. The old year can be tested for emptiness only
            // after the update, while the entry still counts towards it before.
            return entryYear(db, entryId, &oldYear, failure) && MayChangeYear(db, oldYear, failure) &&
                   MayChangeYear(db, year, failure) && EnsureLedgerYear(db, year, failure) &&
                   db.run(q,
                          QStringLiteral(
                              "UPDATE cash_entry SET entry_date = ?, year = ?, text = ?, amount_cents = ?"
                              " WHERE id = ?"),
                          {LedgerDateText(entry.Date), year, StoredText(entry.Text), entry.Amount, entryId},
                          failure) &&
                   DropLedgerYearIfEmpty(db, oldYear, failure);
        },
        error);
}

bool RemoveCashEntry(LedgerDatabase& db, qint64 entryId, QString* error)
{
    return db.change(
        [&](QString* failure) {
            int year = 0;
            QSqlQuery q = db.query();
            // The year is read from the stored row before the delete, as it cannot be looked up
            // afterwards.
            return entryYear(db, entryId, &year, failure) && MayChangeYear(db, year, failure) &&
                   db.run(q, QStringLiteral("DELETE FROM cash_entry WHERE id = ?"), {entryId}, failure) &&
                   DropLedgerYearIfEmpty(db, year, failure);
        },
        error);
}

// Sets the balance the book starts from. Once a year has an earlier one in the ledger, its opening
// is derived and cannot be typed.
bool SetOpeningBalance(LedgerDatabase& db, int year, Cents opening, QString* error)
{
    if (!checkYear(year, error) || !checkAmount(opening, error))
        return false;
    // The first opening balance typed begins the book.
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return false;
    if (*start == 0)
        return BeginBook(db, year, opening, error);
    return db.change(
        [&](QString* failure) {
            if (!MayChangeYear(db, year, failure))
                return false;
            const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, failure);
            if (!rows)
                return false;
            // Ends up as the nearest earlier year, given ascending rows: with 2022 and 2023
            // present, setting 2024 is refused naming 2023.
            int earlier = 0;
            for (const LedgerYearRow& row : *rows)
                if (row.Year < year)
                    earlier = row.Year;
            if (earlier != 0)
                return Refuse(failure, QStringLiteral("Der Anfangsbestand von %1 ist der Endbestand von %2.")
                                           .arg(year)
                                           .arg(earlier));
            QSqlQuery q = db.query();
            // The conflict branch touches only the opening, leaving the other columns of an
            // existing row as they are.
            return db.run(
                q,
                QStringLiteral("INSERT INTO cash_year (year, opening_cents) VALUES (?, ?)"
                               " ON CONFLICT (year) DO UPDATE SET opening_cents = excluded.opening_cents"),
                {year, opening}, failure);
        },
        error);
}

// Freezes the year's closing balance, which openingOf then uses for the years after it. Years are
// closed in order, so the figure rests on a closed predecessor or on the start of the book.
bool CloseYear(LedgerDatabase& db, int year, const QDate& closedOn, QString* error)
{
    if (!checkYear(year, error))
        return false;
    if (!closedOn.isValid())
        return Refuse(error, QStringLiteral("Der Jahresabschluss braucht ein gültiges Datum."));
    return db.change(
        [&](QString* failure) {
            const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, failure);
            if (!rows)
                return false;
            // Points into `rows`, so it is valid only while that vector lives unchanged. After the
            // loop it is the nearest earlier year, or null for the first one.
            const LedgerYearRow* before = nullptr;
            for (const LedgerYearRow& row : *rows) {
                // Tested ahead of MayChangeYear so that closing twice gets this specific message.
                if (row.Year == year && row.Closed)
                    return Refuse(failure,
                                  QStringLiteral("Das Jahr %1 ist bereits abgeschlossen.").arg(year));
                if (row.Year < year)
                    before = &row;
            }
            if (!MayChangeYear(db, year, failure))
                return false;
            if (before && !before->Closed)
                return Refuse(
                    failure,
                    QStringLiteral("Zuerst muss das Jahr %1 abgeschlossen werden.").arg(before->Year));
            // Calculated before the row is written, from the movements as they stand within this
            // change.
            const std::optional<Cents> closing = closingOf(db, year, failure);
            QSqlQuery q = db.query();
            // `closing` is tested first because the arguments dereference it. On conflict the
            // typed opening of the year is kept.
            return closing &&
                   db.run(q,
                          QStringLiteral(
                              "INSERT INTO cash_year (year, closed_on, closing_cents) VALUES (?, ?, ?)"
                              " ON CONFLICT (year) DO UPDATE SET closed_on = excluded.closed_on,"
                              " closing_cents = excluded.closing_cents"),
                          {year, LedgerDateText(closedOn), *closing}, failure);
        },
        error);
}

namespace
{

// False with the reason when the year is not closed or a later year is.
bool mayReopen(const LedgerDatabase& db, int year, QString* failure)
{
    const std::optional<std::vector<LedgerYearRow>> rows = LoadLedgerYears(db, failure);
    if (!rows)
        return false;
    // A year without a row stays "not closed" and is refused below.
    bool closed = false;
    int lastClosed = 0;
    for (const LedgerYearRow& row : *rows) {
        if (row.Year == year)
            closed = row.Closed;
        // The last closed year in ascending rows is the latest one. If 2022 and 2023 are closed,
        // reopening 2022 is refused naming 2023, whose stored closing was built on that of 2022.
        if (row.Closed)
            lastClosed = row.Year;
    }
    if (!closed)
        return Refuse(failure, QStringLiteral("Das Jahr %1 ist nicht abgeschlossen.").arg(year));
    if (lastClosed > year)
        return Refuse(failure,
                      QStringLiteral("Zuerst muss das Jahr %1 wieder geöffnet werden.").arg(lastClosed));
    return true;
}

} // namespace

// Tells ahead of time why a year cannot be reopened, using the same check as ReopenYear; empty
// when nothing stands against it.
QString ReopenYearRefusal(const LedgerDatabase& db, int year)
{
    QString refusal;
    // The returned flag is not needed, as the text itself is the answer.
    mayReopen(db, year, &refusal);
    return refusal;
}

bool ReopenYear(LedgerDatabase& db, int year, QString* error)
{
    return db.change(
        [&](QString* failure) {
            // Checked again inside the change, so the write does not depend on an earlier call of
            // ReopenYearRefusal.
            if (!mayReopen(db, year, failure))
                return false;
            QSqlQuery q = db.query();
            // Date and closing are cleared together, after which the balance is again added up
            // from the movements. A typed opening stays in the row, which is then dropped if the
            // year counts as empty.
            return db.run(q,
                          QStringLiteral(
                              "UPDATE cash_year SET closed_on = NULL, closing_cents = NULL WHERE year = ?"),
                          {year}, failure) &&
                   DropLedgerYearIfEmpty(db, year, failure);
        },
        error);
}
