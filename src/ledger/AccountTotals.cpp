/*
 * Keeps running account sums in the database, so that balances need not be added up from all dues
 * and payments each time. Every account has one row of totals and one row per game day; the day
 * rows remember what has already been counted, so a refresh works out a day anew and adds only the
 * difference to the totals. A rebuild empties both tables, fills them from the book and marks them
 * as built. Until that mark is set, the refreshing functions leave the tables alone and report
 * success, because the next rebuild counts everything.
 */
#include "AccountTotals.h"

#include "Accounts.h"

#include "LedgerDatabase.h"
#include "LedgerText.h"
#include "LedgerYears.h"

#include <QSqlError>
#include <QSqlQuery>
#include <set>

QString AccountKeyOfMember(qint64 memberId)
{
    return QLatin1Char('#') + QString::number(memberId);
}

// The first character tells the two sorts of key apart: member 7 is "#7", while a person whose
// name is "#7" is "=#7". LoadAccountTotals() takes the keys apart again by it.
QString AccountKeyOfName(const QString& name)
{
    return QLatin1Char('=') + name;
}

namespace
{

// One account on one game day, in cents: what was due and what payments chose for that day.
struct Cell {
    Cents Due = 0;
    Cents Chosen = 0;
    // A choice settles no more than the day's due: with 500 due and 800 chosen, 500 are settled;
    // with 300 chosen, 300.
    Cents settled() const { return Chosen < Due ? Chosen : Due; }
};

// The member id comes from the left join on member_name and is null when the name belongs to no
// member; the dues then stay under the name itself.
QString keyOf(const QVariant& memberId, const QString& name)
{
    return memberId.isNull() ? AccountKeyOfName(name) : AccountKeyOfMember(memberId.toLongLong());
}

// What payments not taken back chose for game days: "member_id, for_game_day, sum". The unary
// plus keeps SQLite from going through every payment by the index of the taken-back ones.
const QString ChosenSql = QStringLiteral(
    "SELECT member_id, for_game_day, sum(amount_cents) FROM payment_entry p"
    " WHERE for_game_day %1 AND +cancels IS NULL AND NOT ") + TakenBackSql +
    QStringLiteral(" GROUP BY member_id, for_game_day");

// The dues of game days from the book's start: "game_day, name, member_id, due, present".
const QString DuesSql = QStringLiteral(
    "SELECT d.game_day, d.name, n.member_id, d.due_cents, g.present FROM due d"
    " JOIN game_day g ON g.game_day = d.game_day LEFT JOIN member_name n ON n.name = d.name"
    " WHERE d.game_day %1");

// Adds to the account's totals instead of replacing them: callers pass differences, which may be
// negative, and a missing row starts with the values passed. Only last_entry is not added but kept
// at the higher number, so a refresh of days can pass 0 and leave it as it is.
bool upsertTotal(const LedgerDatabase& db, QSqlQuery& q, const QString& key, Cents due, Cents paid, Cents settled,
                 int days, int entries, qint64 lastEntry, QString* error)
{
    return db.run(q,
                  QStringLiteral("INSERT INTO account_total (key, due_cents, paid_cents, settled_cents, days,"
                                 " entries, last_entry) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (key) DO UPDATE"
                                 " SET due_cents = account_total.due_cents + excluded.due_cents,"
                                 " paid_cents = account_total.paid_cents + excluded.paid_cents,"
                                 " settled_cents = account_total.settled_cents + excluded.settled_cents,"
                                 " days = account_total.days + excluded.days,"
                                 " entries = account_total.entries + excluded.entries,"
                                 " last_entry = CASE WHEN excluded.last_entry > account_total.last_entry"
                                 " THEN excluded.last_entry ELSE account_total.last_entry END"),
                  {key, due, paid, settled, days, entries, lastEntry}, error);
}

// Only `onlyKey`'s cell when given: a payment touches its member alone, whose journal row lock
// keeps two computers from counting each other's change twice.
bool refreshDay(const LedgerDatabase& db, const QDate& day, int startYear, const QString& onlyKey,
                QString* error)
{
    const QString date = LedgerDateText(day);
    QSqlQuery q = db.query();
    // "before" is what the totals already contain for this day, "after" what the book says now.
    std::map<QString, Cell> before, after;
    if (!db.run(q, QStringLiteral("SELECT key, due_cents, chosen_cents FROM account_day WHERE game_day = ?"),
                {date}, error))
        return false;
    while (q.next())
        before[q.value(0).toString()] = {q.value(1).toLongLong(), q.value(2).toLongLong()};
    // Without a start year, or for a day before it, "after" stays empty, and any rows stored for
    // the day are taken out again below.
    if (startYear != 0 && day.year() >= startYear) {
        if (!db.run(q, DuesSql.arg(QStringLiteral("= ?")), {date}, error))
            return false;
        // Dues are added up because several names can belong to one member: 300 and 200 under two
        // names of member 7 give "#7" a due of 500. Someone who was not present gets a cell with a
        // due of 0, which still counts as a day.
        while (q.next())
            after[keyOf(q.value(2), q.value(1).toString())].Due +=
                q.value(4).toInt() != 0 ? q.value(3).toLongLong() : 0;
        if (!db.run(q, ChosenSql.arg(QStringLiteral("= ?")), {date}, error))
            return false;
        // A choice for a day on which the member has no due row is passed over, so it settles
        // nothing. The query has already summed by member, hence the plain assignment.
        while (q.next())
            if (const auto cell = after.find(AccountKeyOfMember(q.value(0).toLongLong())); cell != after.end())
                cell->second.Chosen = q.value(2).toLongLong();
    }
    q.finish();
    // Keys from both sides are needed: one only in "before" has to be removed, one only in "after"
    // has to be added.
    std::set<QString> keys;
    for (const auto& [key, cell] : before)
        keys.insert(key);
    for (const auto& [key, cell] : after)
        keys.insert(key);
    for (const QString& key : keys) {
        if (!onlyKey.isEmpty() && key != onlyKey)
            continue;
        const auto was = before.find(key);
        const auto is = after.find(key);
        const Cell old = was != before.end() ? was->second : Cell{};
        const Cell now = is != after.end() ? is->second : Cell{};
        // Equal amounts alone are not enough to skip: a new cell with nothing due and nothing
        // chosen equals an empty one, yet its row and its day must still be counted.
        if (was != before.end() && is != after.end() && old.Due == now.Due && old.Chosen == now.Chosen)
            continue;
        // +1 for a new cell, -1 for one that has gone, 0 for a changed one.
        const int days = (is != after.end() ? 1 : 0) - (was != before.end() ? 1 : 0);
        // The settled part is compared after capping: with 500 due, a choice raised from 300 to
        // 800 adds 200, not 500. Paid sum and entry count are 0 here, since only payments change
        // them.
        if (!upsertTotal(db, q, key, now.Due - old.Due, 0, now.settled() - old.settled(), days, 0, 0, error))
            return false;
        // The day row must follow the totals in every case, or the next refresh would count the
        // same difference again.
        if (is == after.end()) {
            if (!db.run(q, QStringLiteral("DELETE FROM account_day WHERE key = ? AND game_day = ?"), {key, date},
                        error))
                return false;
        } else if (!db.run(q,
                           QStringLiteral("INSERT INTO account_day (key, game_day, due_cents, chosen_cents)"
                                          " VALUES (?, ?, ?, ?) ON CONFLICT (key, game_day) DO UPDATE"
                                          " SET due_cents = excluded.due_cents,"
                                          " chosen_cents = excluded.chosen_cents"),
                           {key, date, now.Due, now.Chosen}, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Gives no value when the query fails, and false when there is no state row yet.
std::optional<bool> AccountTotalsBuilt(const LedgerDatabase& db, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT built FROM account_state WHERE id = 1"), {}, error))
        return std::nullopt;
    return q.next() && q.value(0).toInt() != 0;
}

// Computes all accounts in memory first and then writes them. With a start year of 0 there are no
// game days to count, and only the payments enter the totals.
bool RebuildAccountTotals(const LedgerDatabase& db, QString* error)
{
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return false;
    QSqlQuery q = db.query();
    // upsertTotal() adds to what it finds, so the old totals must be gone before the new ones are
    // written.
    if (!db.run(q, QStringLiteral("DELETE FROM account_day"), {}, error) ||
        !db.run(q, QStringLiteral("DELETE FROM account_total"), {}, error))
        return false;
    std::map<QString, std::map<QString, Cell>> cells; // key, date text
    if (*start != 0) {
        if (!db.run(q, DuesSql.arg(QStringLiteral(">= ?")), {LedgerDateText(QDate(*start, 1, 1))}, error))
            return false;
        while (q.next())
            cells[keyOf(q.value(2), q.value(1).toString())][q.value(0).toString()].Due +=
                q.value(4).toInt() != 0 ? q.value(3).toLongLong() : 0;
        // This reads the choices for all game days, also those before the start; they find no cell
        // below and drop out.
        if (!db.run(q, ChosenSql.arg(QStringLiteral("IS NOT NULL")), {}, error))
            return false;
        while (q.next()) {
            const auto member = cells.find(AccountKeyOfMember(q.value(0).toLongLong()));
            if (member == cells.end())
                continue;
            if (const auto cell = member->second.find(q.value(1).toString()); cell != member->second.end())
                cell->second.Chosen = q.value(2).toLongLong();
        }
    }
    std::map<QString, AccountTotal> totals;
    for (const auto& [key, days] : cells) {
        AccountTotal& t = totals[key];
        for (const auto& [date, cell] : days) {
            t.Due += cell.Due;
            t.SettledByChoice += cell.settled();
            ++t.Days;
        }
    }
    // Every payment entry counts here, whatever day it was meant for and whether or not it chose
    // one. A member with payments but no dues gets a total with 0 days.
    if (!db.run(q,
                QStringLiteral("SELECT member_id, sum(amount_cents), count(*), max(id) FROM payment_entry"
                               " GROUP BY member_id"),
                {}, error))
        return false;
    while (q.next()) {
        AccountTotal& t = totals[AccountKeyOfMember(q.value(0).toLongLong())];
        t.Paid = q.value(1).toLongLong();
        t.Entries = q.value(2).toInt();
        t.LastEntry = q.value(3).toLongLong();
    }
    // Thousands of rows after a migration: one statement prepared once.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO account_day (key, game_day, due_cents, chosen_cents) VALUES (?, ?, ?, ?)")))
        return Refuse(error, db.failureMessage(q.lastError()));
    // Rows are written with the uncapped choice, because a later change of the due needs it to
    // work out the settled part anew.
    for (const auto& [key, days] : cells)
        for (const auto& [date, cell] : days) {
            q.bindValue(0, key);
            q.bindValue(1, date);
            q.bindValue(2, cell.Due);
            q.bindValue(3, cell.Chosen);
            if (!q.exec())
                return Refuse(error, db.failureMessage(q.lastError()));
        }
    for (const auto& [key, t] : totals)
        if (!upsertTotal(db, q, key, t.Due, t.Paid, t.SettledByChoice, t.Days, t.Entries, t.LastEntry, error))
            return false;
    // The mark comes last, once both tables are filled. A row that exists already keeps its files
    // digest; a new one starts with an empty digest.
    return db.run(q,
                  QStringLiteral("INSERT INTO account_state (id, built, files_digest) VALUES (1, 1, '')"
                                 " ON CONFLICT (id) DO UPDATE SET built = 1"),
                  {}, error);
}

// Brings the given game days up to date after the book has changed; the new dues and payments must
// be stored before the call. Up to 64 days are refreshed one by one, from 65 on everything is
// rebuilt. A day listed twice is harmless, as the second pass finds its row equal and skips it.
bool RefreshAccountDays(const LedgerDatabase& db, const std::vector<QDate>& days, QString* error)
{
    if (days.empty())
        return true;
    // On the club server two computers may store the same changed days at once: the second waits
    // here and then reads what the first kept, so that no difference is counted twice.
    QSqlQuery q = db.query();
    // Postgres holds a row lock until the transaction ends, so the caller's transaction has to
    // span the whole refresh for the wait to work.
    if (!db.run(q,
                db.dialect() == LedgerDatabase::Dialect::Postgres
                    ? QStringLiteral("SELECT built FROM account_state WHERE id = 1 FOR UPDATE")
                    : QStringLiteral("SELECT built FROM account_state WHERE id = 1"),
                {}, error))
        return false;
    if (!q.next() || q.value(0).toInt() == 0)
        return true; // made whole at the next rebuild
    q.finish();
    // A book read for the first time: one rebuild rather than a thousand small steps.
    if (days.size() > 64)
        return RebuildAccountTotals(db, error);
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return false;
    for (const QDate& day : days)
        if (!refreshDay(db, day, *start, QString(), error))
            return false;
    return true;
}

// For a change in whom a name belongs to. The new link must be stored first: each day is then
// worked out with it, and a due moves from "=name" to "#id", or back, with both totals corrected.
bool RefreshAccountDaysOfName(const LedgerDatabase& db, const QString& name, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT game_day FROM due WHERE name = ? ORDER BY game_day"), {name}, error))
        return false;
    // The days are collected before the refresh, which runs queries of its own.
    std::vector<QDate> days;
    while (q.next())
        days.push_back(LedgerDateFromText(q.value(0).toString()));
    q.finish();
    return RefreshAccountDays(db, days, error);
}

// Counts one new payment entry. The entry must already be in payment_entry, since refreshDay()
// reads the chosen sum from there, and the call must come once per entry, because the amount is
// added to the paid sum each time.
bool AddAccountEntry(const LedgerDatabase& db, qint64 memberId, Cents amount, qint64 entryId,
                     const QDate& forGameDay, QString* error)
{
    const std::optional<bool> built = AccountTotalsBuilt(db, error);
    if (!built)
        return false;
    // Nothing is lost by leaving here: a rebuild reads all payment entries, this one included.
    if (!*built)
        return true;
    const QString key = AccountKeyOfMember(memberId);
    QSqlQuery q = db.query();
    if (!upsertTotal(db, q, key, 0, amount, 0, 0, 1, entryId, error))
        return false;
    // An invalid date means that the payment chose no game day, so only the paid sum and the entry
    // count change.
    if (!forGameDay.isValid())
        return true;
    const std::optional<int> start = BookStartYear(db, error);
    return start && refreshDay(db, forGameDay, *start, key, error);
}

// No value means that the query failed; an empty digest comes back when the totals are not built
// or none was stored.
std::optional<QByteArray> StoredFilesDigest(const LedgerDatabase& db, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT files_digest FROM account_state WHERE id = 1 AND built = 1"), {},
                error))
        return std::nullopt;
    return q.next() ? q.value(0).toString().toLatin1() : QByteArray();
}

// Only updates, so the state row must exist: a rebuild has to come first, or the digest is not
// kept.
bool StoreFilesDigest(const LedgerDatabase& db, const QByteArray& digest, QString* error)
{
    QSqlQuery q = db.query();
    return db.run(q, QStringLiteral("UPDATE account_state SET files_digest = ? WHERE id = 1"),
                  {QString::fromLatin1(digest)}, error);
}

// The date limits only the day rows; the totals cover the whole book whatever it is. Day rows
// arrive sorted, so each account's list runs from the oldest day to the newest.
std::optional<AccountTotals> LoadAccountTotals(const LedgerDatabase& db, const QDate& from, QString* error)
{
    AccountTotals all;
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral("SELECT key, due_cents, paid_cents, settled_cents, days, entries, last_entry"
                               " FROM account_total"),
                {}, error))
        return std::nullopt;
    while (q.next()) {
        const QString key = q.value(0).toString();
        AccountTotal& t = all.Totals[key];
        // Either the member id or the name is filled, depending on the sort of key; the other
        // keeps its initial value.
        if (key.startsWith(QLatin1Char('#')))
            t.MemberId = QStringView(key).mid(1).toLongLong();
        else
            t.Name = key.mid(1);
        t.Due = q.value(1).toLongLong();
        t.Paid = q.value(2).toLongLong();
        t.SettledByChoice = q.value(3).toLongLong();
        t.Days = q.value(4).toInt();
        t.Entries = q.value(5).toInt();
        t.LastEntry = q.value(6).toLongLong();
    }
    if (!db.run(q,
                QStringLiteral("SELECT key, game_day, due_cents, chosen_cents FROM account_day"
                               " WHERE game_day >= ? ORDER BY game_day"),
                {LedgerDateText(from)}, error))
        return std::nullopt;
    while (q.next())
        all.Days[q.value(0).toString()].push_back(
            {LedgerDateFromText(q.value(1).toString()), q.value(2).toLongLong(), q.value(3).toLongLong()});
    return all;
}
