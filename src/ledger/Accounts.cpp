/*
 * Builds members' accounts by matching the dues of the game days with the payments journal, and
 * turns an account into a statement. Two paths lead to the same LedgerAccounts. LoadAccounts reads
 * the whole book and settles it in SettleAccount. LoadAccountsFrom reads the dues from one day on
 * and takes what came before from the stored totals, which settleFrom condenses into a small
 * account for the same SettleAccount. The second path falls back to the first when no valid day is
 * given, when a reader finds no totals, or when the dues come back for the whole book.
 */
#include "Accounts.h"

#include "AccountTotals.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "LedgerYears.h"
#include "Members.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

// The pointer leads into Dues and holds as long as that vector is not changed. Of several dues on
// one date the first is returned.
const DueState* MemberAccount::dueOn(const QDate& date) const
{
    for (const DueState& d : Dues)
        if (d.Date == date)
            return &d;
    return nullptr;
}

// OpenEarlier stands for the days that were not loaded and comes in undivided, so in an account
// loaded from a later day the date should not lie before that day.
Cents MemberAccount::OpenBefore(const QDate& date) const
{
    Cents open = OpenEarlier;
    for (const DueState& d : Dues)
        if (d.Date < date)
            open += d.Open();
    return open;
}

// Works in two passes over a list of what is left of each payment: chosen days first, then the
// oldest open dues. Dues must be in date order. Paid, Settles, Unsettled and both totals are set
// afresh, so calling it again gives the same result.
void SettleAccount(MemberAccount& account)
{
    account.TotalDue = 0;
    account.TotalPaid = 0;
    for (DueState& d : account.Dues) {
        d.Paid = 0;
        account.TotalDue += d.Due;
    }
    std::vector<Cents> left;
    left.reserve(account.Payments.size());
    for (AccountPayment& p : account.Payments) {
        p.Settles.clear();
        account.TotalPaid += p.Entry.Amount;
        // A taken-back payment and the entry that takes it back have no money to hand out, yet
        // both count in TotalPaid, where +500 and -500 cancel out.
        left.push_back(p.Entry.Cancelled || p.Entry.Cancels != 0 ? 0 : p.Entry.Amount);
    }
    // A book of many years holds thousands of dues and payments a member: every step below
    // walks each list once.
    auto settle = [&](size_t i, DueState& d) {
        const Cents amount = std::min(left[i], d.Open());
        // Stops when the payment is used up or the due is already covered, so that no empty
        // settlement is recorded.
        if (amount <= 0)
            return;
        d.Paid += amount;
        left[i] -= amount;
        AccountPayment& p = account.Payments[i];
        // Two dues on one date, met one after the other, become a single settlement of that date.
        if (!p.Settles.empty() && p.Settles.back().Date == d.Date)
            p.Settles.back().Amount += amount;
        else
            p.Settles.push_back({d.Date, amount});
    };
    const auto byDate = [](const DueState& d, const QDate& date) { return d.Date < date; };
    // This pass has to finish for all payments before the next begins. Otherwise an earlier
    // payment without a day could take up the due that a later one was chosen for.
    for (size_t i = 0; i < account.Payments.size(); ++i) {
        const QDate chosen = account.Payments[i].Entry.ForGameDay;
        if (!chosen.isValid())
            continue;
        // The search relies on the date order of Dues and the loop covers several dues on the
        // chosen date. Money beyond them stays in left and joins the second pass.
        for (auto d = std::lower_bound(account.Dues.begin(), account.Dues.end(), chosen, byDate);
             d != account.Dues.end() && d->Date == chosen && left[i] > 0; ++d)
            settle(i, *d);
    }
    // The position is shared by all payments and moves only forward. With dues of 300 and 500, a
    // payment of 400 without a day and one of 500 chosen for the second day, the first pass covers
    // the second due. Here the 400 pays the 300, steps over the covered due and keeps 100 as
    // credit.
    size_t oldest = 0;
    for (size_t i = 0; i < account.Payments.size(); ++i)
        while (left[i] > 0 && oldest < account.Dues.size()) {
            // After this call either the payment is used up or the due is covered, so the loop
            // ends or moves on.
            settle(i, account.Dues[oldest]);
            if (account.Dues[oldest].Open() <= 0)
                ++oldest;
        }
    for (size_t i = 0; i < account.Payments.size(); ++i) {
        account.Payments[i].Unsettled = left[i];
        // The chosen day was recorded first, though the rest of the money may have gone to earlier
        // days.
        std::sort(account.Payments[i].Settles.begin(), account.Payments[i].Settles.end(),
                  [](const Settlement& a, const Settlement& b) { return a.Date < b.Date; });
    }
}

const MemberAccount* LedgerAccounts::member(qint64 memberId) const
{
    for (const MemberAccount& m : Members)
        if (m.MemberId == memberId)
            return &m;
    return nullptr;
}

// With a date, the name is compared with the one in that day's file, which may differ from the
// member's present name. If nobody matches there, present names decide.
const MemberAccount* LedgerAccounts::memberOfName(const QString& gameDayName, const QDate& date) const
{
    for (const MemberAccount& m : Members) {
        if (date.isValid()) {
            if (const DueState* d = m.dueOn(date); d && d->Name == gameDayName)
                return &m;
        } else if (m.Name == gameDayName) {
            return &m;
        }
    }
    // The second call passes no date, so it goes no deeper.
    if (date.isValid())
        return memberOfName(gameDayName);
    return nullptr;
}

// Adds up sums of the whole book even when the accounts were loaded from a later day, because
// settleFrom copies the stored totals.
Cents LedgerAccounts::TotalDue() const
{
    Cents total = 0;
    for (const MemberAccount& m : Members)
        total += m.TotalDue;
    return total;
}

Cents LedgerAccounts::TotalPaid() const
{
    Cents total = 0;
    for (const MemberAccount& m : Members)
        total += m.TotalPaid;
    return total;
}

std::optional<LedgerAccounts> LoadAccounts(LedgerDatabase& db, RuleVariant variant, QString* error)
{
    return LoadAccounts(db, ListSeasonFolder(db.folder()), variant, error);
}

namespace
{

// The journal in its order, "WHERE …" as given.
QString journalSql(const QString& where)
{
    // The column order is what journalEntry reads by position, and the alias p is what
    // TakenBackSql refers to. The id settles the order of entries received on the same date.
    return QStringLiteral("SELECT id, received_on, member_id, amount_cents, note, for_game_day, cancels, %1"
                          " FROM payment_entry p %2 ORDER BY received_on, id")
        .arg(TakenBackSql, where);
}

JournalEntry journalEntry(const QSqlQuery& q)
{
    JournalEntry e;
    e.Id = q.value(0).toLongLong();
    e.Received = LedgerDateFromText(q.value(1).toString());
    e.MemberId = q.value(2).toLongLong();
    e.Amount = q.value(3).toLongLong();
    e.Note = q.value(4).toString();
    // A null leaves the date invalid, which SettleAccount reads as no day chosen.
    if (!q.value(5).isNull())
        e.ForGameDay = LedgerDateFromText(q.value(5).toString());
    e.Cancels = q.value(6).isNull() ? 0 : q.value(6).toLongLong();
    e.Cancelled = q.value(7).toBool();
    return e;
}

// Every member with his dues of the book's days (as far as they are given), by identity; names
// not met yet count as members of their own until the cashier says otherwise.
struct AccountsByKey {
    std::map<qint64, MemberAccount> ById;
    std::map<QString, MemberAccount> ByUnknownName;

    // Dues are appended in the order of the days given, so those must be in date order for
    // SettleAccount. Members without a due get an account too; the callers decide whether it is
    // listed.
    AccountsByKey(const std::vector<Member>& members, const std::vector<BookDay>& days)
    {
        for (const Member& m : members) {
            MemberAccount& a = ById[m.Id];
            a.MemberId = m.Id;
            a.Name = m.Name;
        }
        for (const BookDay& day : days)
            for (const MemberDue& due : day.Members) {
                // An id of 0 means that no member bears this name, and the due goes to an account
                // kept under the name itself.
                const qint64 id = MemberOfName(members, due.Name);
                MemberAccount& a = id != 0 ? ById[id] : ByUnknownName[due.Name];
                if (id == 0)
                    a.Name = due.Name;
                // A day whose file is gone stays in the list with a due of 0, so the statement can
                // still mention it.
                a.Dues.push_back(
                    DueState{day.Date, day.FileName, due.Name, day.Present ? due.Due : 0, 0, !day.Present});
            }
    }
};

// Takes the problems and changes out of dues but leaves Days there, since the callers still build
// the accounts from them and move them last.
LedgerAccounts accountsOf(BookDues& dues, RuleVariant variant)
{
    LedgerAccounts accounts;
    accounts.StartYear = dues.StartYear;
    accounts.Variant = int(variant);
    accounts.From = dues.From;
    accounts.Problems = std::move(dues.Problems);
    accounts.Changes = std::move(dues.Changes);
    return accounts;
}

// Equal names keep the order in which they were added.
void sortMembers(LedgerAccounts& accounts)
{
    std::stable_sort(accounts.Members.begin(), accounts.Members.end(),
                     [](const MemberAccount& a, const MemberAccount& b) { return NameLess(a.Name, b.Name); });
}

// Needs the dues of the whole book, as it reads the journal without a condition and settles from
// nothing.
std::optional<LedgerAccounts> completeAccounts(LedgerDatabase& db, BookDues&& dues,
                                               const std::vector<Member>& members, RuleVariant variant,
                                               QString* error)
{
    LedgerAccounts accounts = accountsOf(dues, variant);
    AccountsByKey byKey(members, dues.Days);
    QSqlQuery q = db.query();
    if (!db.run(q, journalSql(QString()), {}, error))
        return std::nullopt;
    while (q.next()) {
        const JournalEntry e = journalEntry(q);
        MemberAccount& a = byKey.ById[e.MemberId];
        a.Payments.push_back(AccountPayment{e, {}, 0});
        a.EntryCount += 1;
        a.LastEntry = std::max(a.LastEntry, e.Id);
    }
    for (auto& [id, a] : byKey.ById) {
        SettleAccount(a);
        // A member with neither dues nor entries is left out. Unknown names need no such test,
        // since a due is what creates them.
        if (!a.Dues.empty() || !a.Payments.empty())
            accounts.Members.push_back(std::move(a));
    }
    for (auto& [name, a] : byKey.ByUnknownName) {
        SettleAccount(a);
        accounts.Members.push_back(std::move(a));
    }
    sortMembers(accounts);
    accounts.Days = std::move(dues.Days);
    return accounts;
}

// A member's dues from a later day on, settled as SettleAccount settles the whole account: the
// days before take the money not chosen for a day first, up to what they leave open.
void settleFrom(MemberAccount& a, const AccountTotal& total, const std::vector<AccountDay>& days)
{
    Cents due = 0, settled = 0;
    MemberAccount part;
    part.Dues = a.Dues;
    for (const AccountDay& d : days) {
        due += d.Due;
        // Money chosen beyond a day's due is not counted here. With 1500 chosen for a due of 1000,
        // the other 500 remains part of the free money below.
        settled += d.SettledByChoice();
        if (d.SettledByChoice() > 0) {
            JournalEntry chosen;
            chosen.Amount = d.SettledByChoice();
            chosen.ForGameDay = d.Date;
            part.Payments.push_back({chosen, {}, 0});
        }
    }
    // Open before the day, money chosen for no day aside, and that money.
    const Cents openBefore = (total.Due - total.SettledByChoice) - (due - settled);
    const Cents free = total.Paid - total.SettledByChoice;
    if (free > openBefore) {
        JournalEntry rest;
        rest.Amount = free - openBefore;
        part.Payments.push_back({rest, {}, 0});
    }
    SettleAccount(part);
    for (size_t i = 0; i < a.Dues.size(); ++i)
        a.Dues[i].Paid = part.Dues[i].Paid;
    // If the free money falls short, the remainder is still open: 3000 open against 2000 free
    // leaves 1000.
    a.OpenEarlier = std::max<Cents>(0, openBefore - free);
    a.TotalDue = total.Due;
    a.TotalPaid = total.Paid;
    a.EntryCount = total.Entries;
    a.LastEntry = total.LastEntry;
}

} // namespace

QDate AfterEveryGameDay()
{
    // It has to be a valid date, because an invalid one makes loadAccountsFrom read the whole
    // book.
    return QDate(9999, 12, 31);
}

std::optional<LedgerAccounts> LoadAccounts(LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, QString* error)
{
    std::optional<BookDues> dues = ReadBookDues(db, folder, variant, error);
    if (!dues)
        return std::nullopt;
    const std::optional<std::vector<Member>> members = LoadMembers(db, error);
    if (!members)
        return std::nullopt;
    return completeAccounts(db, std::move(*dues), *members, variant, error);
}

namespace
{
// Declared ahead for the two public overloads; a null folder means that the caller has no listing.
std::optional<LedgerAccounts> loadAccountsFrom(LedgerDatabase& db, const SeasonFolder* folder,
                                               RuleVariant variant, const QDate& from, QString* error);
} // namespace

std::optional<LedgerAccounts> LoadAccountsFrom(LedgerDatabase& db, RuleVariant variant, const QDate& from,
                                               QString* error)
{
    return loadAccountsFrom(db, nullptr, variant, from, error);
}

std::optional<LedgerAccounts> LoadAccountsFrom(LedgerDatabase& db, const SeasonFolder& folder,
                                               RuleVariant variant, const QDate& from, QString* error)
{
    return loadAccountsFrom(db, &folder, variant, from, error);
}

namespace
{

// Without a listing, the folder is listed only when its game days changed.
std::optional<LedgerAccounts> loadAccountsFrom(LedgerDatabase& db, const SeasonFolder* folder,
                                               RuleVariant variant, const QDate& from, QString* error)
{
    auto whole = [&] {
        return folder ? LoadAccounts(db, *folder, variant, error) : LoadAccounts(db, variant, error);
    };
    if (!from.isValid())
        return whole();
    const std::optional<bool> built = AccountTotalsBuilt(db, error);
    // An empty result is a failed query, while false means that the totals have yet to be made.
    if (!built)
        return std::nullopt;
    if (!*built) {
        // A reader cannot make the totals: it reads everything, as before.
        if (db.isReadOnly())
            return whole();
        // Runs as a change of its own, completed before the dues are read.
        if (!db.change([&](QString* e) { return RebuildAccountTotals(db, e); }, error))
            return std::nullopt;
    }
    std::optional<BookDues> dues = folder ? ReadBookDues(db, *folder, variant, error, from)
                                          : ReadBookDuesFrom(db, variant, from, error);
    if (!dues)
        return std::nullopt;
    const std::optional<std::vector<Member>> members = LoadMembers(db, error);
    if (!members)
        return std::nullopt;
    // A file changed: everything was read anyway.
    if (!dues->From.isValid())
        return completeAccounts(db, std::move(*dues), *members, variant, error);

    const std::optional<AccountTotals> totals = LoadAccountTotals(db, from, error);
    if (!totals)
        return std::nullopt;
    LedgerAccounts accounts = accountsOf(*dues, variant);
    AccountsByKey byKey(*members, dues->Days);
    QSqlQuery q = db.query();
    // Payments without a chosen day have a null here and do not match. Their money still counts,
    // through the totals.
    if (!db.run(q, journalSql(QStringLiteral("WHERE for_game_day >= ?")), {LedgerDateText(from)}, error))
        return std::nullopt;
    while (q.next()) {
        const JournalEntry e = journalEntry(q);
        byKey.ById[e.MemberId].Payments.push_back(AccountPayment{e, {}, 0});
    }
    // Static because daysOf returns a reference, which must outlive the call for members without
    // days in the range.
    static const std::vector<AccountDay> noDays;
    auto daysOf = [&](const QString& key) -> const std::vector<AccountDay>& {
        const auto it = totals->Days.find(key);
        return it != totals->Days.end() ? it->second : noDays;
    };
    // The totals decide who is listed, so a member whose dues all lie before the day still appears
    // with his balance.
    for (const auto& [key, total] : totals->Totals) {
        if (total.Days == 0 && total.Entries == 0)
            continue;
        MemberAccount* a = nullptr;
        if (total.MemberId != 0) {
            const auto it = byKey.ById.find(total.MemberId);
            if (it == byKey.ById.end())
                continue;
            a = &it->second;
        } else {
            // Creates the account if the name owes nothing from the day on, which is why the name
            // is set here as well.
            a = &byKey.ByUnknownName[total.Name];
            a->Name = total.Name;
        }
        settleFrom(*a, total, daysOf(key));
        accounts.Members.push_back(std::move(*a));
    }
    sortMembers(accounts);
    accounts.Days = std::move(dues->Days);
    return accounts;
}

} // namespace

// The balance starts at zero, so the last line agrees with the account's Balance() when the
// account was loaded whole.
std::vector<StatementLine> AccountStatement(const MemberAccount& account, const std::vector<BookDay>& days)
{
    auto dayMissing = [&](const QDate& date) {
        for (const BookDay& d : days)
            if (d.Date == date)
                return !d.Present;
        // A date the book does not list at all is not reported as missing.
        return false;
    };
    std::vector<StatementLine> lines;
    for (const DueState& d : account.Dues) {
        StatementLine line;
        line.Date = d.Date;
        line.Text =
            d.Missing
                ? QStringLiteral("Spieltag vom %1 (Datei fehlt, nichts fällig)").arg(GameDayDateText(d.Date))
                : QStringLiteral("Spieltag vom %1").arg(GameDayDateText(d.Date));
        // Shows the name from that day's file where it differs from the account's name.
        if (d.Name != account.Name)
            line.Text += QStringLiteral(" als %1").arg(d.Name);
        line.Due = d.Due;
        lines.push_back(line);
    }
    for (const AccountPayment& p : account.Payments) {
        StatementLine line;
        line.Date = p.Entry.Received;
        if (p.Entry.Cancels != 0) {
            QDate original;
            for (const AccountPayment& o : account.Payments)
                if (o.Entry.Id == p.Entry.Cancels)
                    original = o.Entry.Received;
            line.Text = QStringLiteral("Zahlung vom %1 zurückgenommen").arg(GameDayDateText(original));
        } else {
            line.Text = QStringLiteral("Zahlung");
            if (p.Entry.ForGameDay.isValid())
                line.Text +=
                    dayMissing(p.Entry.ForGameDay)
                        ? QStringLiteral(" für Spieltag %1 (Spieltag fehlt)")
                              .arg(GameDayDateText(p.Entry.ForGameDay))
                        : QStringLiteral(" für Spieltag %1").arg(GameDayDateText(p.Entry.ForGameDay));
            if (p.Entry.Cancelled)
                line.Text += QStringLiteral(" (zurückgenommen)");
            else
                line.PaymentId = p.Entry.Id;
            if (!p.Entry.Note.isEmpty())
                line.Text += QStringLiteral(": ") + p.Entry.Note;
        }
        // Negative for an entry that takes a payment back, so the balance rises again: a due of
        // 500, a payment of 300 and its return give 500, 200 and 500.
        line.Paid = p.Entry.Amount;
        lines.push_back(line);
    }
    // Dues before payments on one date; each kind keeps its own order.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const StatementLine& a, const StatementLine& b) { return a.Date < b.Date; });
    Cents balance = 0;
    for (StatementLine& line : lines) {
        balance += line.Due - line.Paid;
        line.Balance = balance;
    }
    return lines;
}
