/*
 * Shows what is owed and paid, and writes payments to the journal. The Load functions fetch the
 * accounts and pass them to functions that derive a game day's lines or the open totals from them.
 * RecordPayment checks a payment against such loaded accounts, then writes inside a change, where
 * the lock on the member's journal confirms that the checks still hold. Taking a payment back adds
 * a row with the negative amount instead of altering the old one. Each journal row is followed by
 * AddAccountEntry with the same amount, in the same change.
 */
#include "Payments.h"

#include "AccountTotals.h"
#include "CashBook.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "LedgerText.h"
#include "LedgerYears.h"
#include "Members.h"
#include "TextProcedures.h"

#include <QSqlQuery>
#include <algorithm>

// Ends in one of three ways: a day outside the book gives lines with dues and a Refusal, a day
// that is not saved gives nullopt with an error, and a saved day gives full lines, perhaps with a
// Refusal. A caller must therefore look at Refusal even when a value comes back.
std::optional<GameDayPayments> GameDayPaymentsOf(const LedgerDatabase& db, const LedgerAccounts& accounts,
                                                 const QDate& gameDay, QString* error)
{
    const auto day = std::find_if(accounts.Days.begin(), accounts.Days.end(),
                                  [&](const BookDay& d) { return d.Date == gameDay && d.Present; });
    GameDayPayments payments;
    payments.Date = gameDay;
    payments.Problems = accounts.Problems;
    QString outsideBook;
    // With a book begun in 2024, a game day in 2023 is outside and one in 2024 is not. A start
    // year of 0 means that there is no book yet, so it is handled apart.
    if (accounts.StartYear != 0 && gameDay.year() < accounts.StartYear)
        outsideBook = BeforeBookMessage(gameDay, accounts.StartYear);
    if (accounts.StartYear == 0)
        outsideBook = BookNotBegunMessage();
    if (!outsideBook.isEmpty()) {
        // What the day asks of each player is still worth seeing; nothing of it can be paid here.
        FolderDues dues = ReadFolderDues(db.folder(), RuleVariant(accounts.Variant),
                                         [&](const QDate& d) { return d == gameDay; });
        payments.Refusal = outsideBook;
        // The filter accepts a single date, so the first day is the one asked for. With no such
        // day the result has the Refusal but neither file name nor lines.
        if (!dues.Days.empty()) {
            payments.FileName = dues.Days.front().FileName;
            for (const MemberDue& m : dues.Days.front().Members)
                payments.Lines.push_back(PaymentLine{m.Player, m.Name, 0, m.Due, 0, 0, 0, {}});
        }
        return payments;
    }
    // A file that is there but has a problem is also absent from the days. Its own message then
    // explains more than the general one that nothing is saved.
    if (day == accounts.Days.end()) {
        for (const DuesProblem& p : accounts.Problems)
            if (DateFromGameDayFileName(p.FileName) == gameDay)
                return Refuse(error, p.FileName + QStringLiteral(": ") + p.Message), std::nullopt;
        Refuse(error,
               QStringLiteral("Für den %1 ist kein Spieltag gespeichert.").arg(GameDayDateText(gameDay)));
        return std::nullopt;
    }
    payments.FileName = day->FileName;
    payments.SharedNames = day->SharedNames;
    for (const MemberDue& m : day->Members) {
        PaymentLine line;
        line.Player = m.Player;
        line.Name = m.Name;
        line.Due = m.Due;
        // A name without an account keeps MemberId 0 and nothing paid, so its whole due counts as
        // open.
        if (const MemberAccount* a = accounts.memberOfName(m.Name, gameDay)) {
            line.MemberId = a->MemberId;
            if (const DueState* d = a->dueOn(gameDay))
                line.Paid = d->Paid;
            line.OpenEarlier = a->OpenBefore(gameDay);
            line.Credit = a->Credit();
            // Later matches overwrite earlier ones, so the order of Payments decides which note
            // stays. Entries that were taken back, or that take one back, do not count, nor do
            // payments made without this game day as their purpose.
            for (const AccountPayment& p : a->Payments)
                if (p.Entry.ForGameDay == gameDay && p.Entry.Cancels == 0 && !p.Entry.Cancelled &&
                    !p.Entry.Note.isEmpty())
                    line.Note = p.Entry.Note;
        }
        payments.Lines.push_back(line);
    }
    // Today's year is tested, not the game day's, because a payment is booked in the year the
    // money came: one received in January for a December game day belongs to the new year.
    // RecordPayment tests again with the actual date.
    QString refusal;
    if (!MayChangeYear(db, QDate::currentDate().year(), &refusal))
        payments.Refusal = refusal;
    return payments;
}

std::optional<GameDayPayments> LoadGameDayPayments(LedgerDatabase& db, const QDate& gameDay,
                                                   RuleVariant variant, QString* error)
{
    // An invalid date is replaced before loading, just as RecordPayment does for a payment without
    // a game day.
    const std::optional<LedgerAccounts> accounts =
        LoadAccountsFrom(db, variant, gameDay.isValid() ? gameDay : AfterEveryGameDay(), error);
    if (!accounts)
        return std::nullopt;
    return GameDayPaymentsOf(db, *accounts, gameDay, error);
}

// False means that the query failed. Finding nothing is a success, so callers need to check the id
// as well. Of two payments received on the same day, the one with the higher id is taken.
bool LastCancellablePayment(const LedgerDatabase& db, qint64 memberId, JournalEntry* found, QString* error)
{
    *found = {};
    QSqlQuery q = db.query();
    if (!db.run(q,
                // "+cancels": by the member's index, not through every payment by that of the
                // taken-back ones.
                QStringLiteral("SELECT id, received_on, amount_cents FROM payment_entry p"
                               " WHERE member_id = ? AND +cancels IS NULL AND amount_cents > 0 AND NOT %1"
                               " ORDER BY received_on DESC, id DESC LIMIT 1")
                    .arg(TakenBackSql),
                {memberId}, error))
        return false;
    if (q.next()) {
        // Only these four fields are filled; the others keep their defaults.
        found->Id = q.value(0).toLongLong();
        found->Received = LedgerDateFromText(q.value(1).toString());
        found->MemberId = memberId;
        found->Amount = q.value(2).toLongLong();
    }
    return true;
}

namespace
{

// The checks that need no database, made before the accounts are loaded.
bool checkPayment(const PaymentInput& p, QString* error)
{
    if (!p.Received.isValid())
        return Refuse(error, QStringLiteral("Die Zahlung braucht das Datum, an dem das Geld kam."));
    // Amounts of zero or less are kept out because the sign carries meaning in the journal: a
    // negative row takes a payment back, and CancelPayment accepts only positive ones.
    if (p.Amount <= 0)
        return Refuse(error, QStringLiteral("Eine Zahlung braucht einen Betrag über 0,00 EUR."));
    if (p.Amount > MaxCashAmount)
        return Refuse(error, QStringLiteral("Der Betrag ist zu groß; höchstens %1 sind möglich.")
                                 .arg(MoneyText(MaxCashAmount, MoneyStyle::Plain)));
    if (!IsSingleLineText(p.Note))
        return Refuse(error,
                      QStringLiteral("Die Notiz darf keine Zeilenumbrüche oder Steuerzeichen enthalten."));
    return true;
}

} // namespace

// Checks come first and write nothing; the single change at the end does all the writing.
// WouldBeCredit is a question, not a failure: the caller may repeat the call with AsCredit set,
// and everything is then checked afresh.
PaymentOutcome RecordPayment(LedgerDatabase& db, const PaymentInput& payment, RuleVariant variant,
                             QString* message)
{
    if (!db.checkOpen(message) || !checkPayment(payment, message))
        return PaymentOutcome::Refused;
    const std::optional<LedgerAccounts> accounts = LoadAccountsFrom(
        db, variant, payment.ForGameDay.isValid() ? payment.ForGameDay : AfterEveryGameDay(), message);
    if (!accounts)
        return PaymentOutcome::Refused;
    if (payment.ForGameDay.isValid() && accounts->StartYear != 0 &&
        payment.ForGameDay.year() < accounts->StartYear) {
        Refuse(message, BeforeBookMessage(payment.ForGameDay, accounts->StartYear));
        return PaymentOutcome::Refused;
    }
    const QString name = TrimBlanks(payment.Name);
    // An identity takes precedence; the name is searched only when there is none.
    const MemberAccount* account = payment.MemberId != 0 ? accounts->member(payment.MemberId)
                                                         : accounts->memberOfName(name, payment.ForGameDay);
    if (!account) {
        Refuse(message, QStringLiteral("Ein Mitglied \"%1\" hat die Kasse nicht.").arg(name));
        return PaymentOutcome::Refused;
    }
    if (payment.ForGameDay.isValid()) {
        // Money can be meant for a game day only if the member has a due there that is not marked
        // Missing.
        const DueState* due = account->dueOn(payment.ForGameDay);
        if (!due || due->Missing) {
            Refuse(message, QStringLiteral("Am Spieltag vom %1 ist für %2 nichts fällig.")
                                .arg(GameDayDateText(payment.ForGameDay), account->Name));
            return PaymentOutcome::Refused;
        }
    }
    // Compared with everything the member has open, not just the chosen day. With 5,00 open for
    // that day and 10,00 for others, 15,00 passes without a question; 18,00 would leave 3,00 as
    // credit and asks first.
    if (payment.Amount > account->Open() && !payment.AsCredit) {
        const Cents excess = payment.Amount - account->Open();
        Refuse(message,
               QStringLiteral("Für %1 sind nur %2 offen. Sollen die übrigen %3 als Guthaben eingetragen "
                              "werden? Es wird mit den nächsten Beträgen verrechnet.")
                   .arg(account->Name, MoneyText(account->Open(), MoneyStyle::Plain),
                        MoneyText(excess, MoneyStyle::Plain)));
        return PaymentOutcome::WouldBeCredit;
    }
    const int year = payment.Received.year();
    const bool recorded = db.change(
        [&](QString* failure) {
            // The year is created only once it is known that it may be changed.
            if (!MayChangeYear(db, year, failure) || !EnsureLedgerYear(db, year, failure))
                return false;
            qint64 memberId = account->MemberId;
            // The accounts can hold someone known only by a game day's name. He becomes a member
            // here, inside the change, as MemberForName requires, and only after the payment has
            // passed the checks.
            if (memberId == 0) {
                const std::optional<qint64> made = MemberForName(db, account->Name, failure);
                if (!made)
                    return false;
                memberId = *made;
            }
            // What was checked above must still hold: another computer may have recorded meanwhile.
            if (!db.lockMemberJournal(memberId, account->EntryCount, account->LastEntry, failure))
                return false;
            QSqlQuery q = db.query();
            // The column cancels is not named here: a payment is recognised by its being null. A
            // payment without a game day stores a null there too, not an empty text.
            const std::optional<qint64> id = db.insert(
                q,
                QStringLiteral("INSERT INTO payment_entry (received_on, year, member_id, amount_cents,"
                               " note, for_game_day) VALUES (?, ?, ?, ?, ?, ?)"),
                {LedgerDateText(payment.Received), year, memberId, payment.Amount, StoredText(payment.Note),
                 payment.ForGameDay.isValid() ? QVariant(LedgerDateText(payment.ForGameDay))
                                              : QVariant(QMetaType(QMetaType::QString))},
                failure);
            return id && AddAccountEntry(db, memberId, payment.Amount, *id, payment.ForGameDay, failure);
        },
        message);
    return recorded ? PaymentOutcome::Recorded : PaymentOutcome::Refused;
}

// Takes the amount from the day's line and leaves the recording to RecordPayment, which loads the
// accounts again and repeats its own checks.
bool RecordFullPayment(LedgerDatabase& db, const QDate& gameDay, const QString& name, const QDate& received,
                       RuleVariant variant, QString* error)
{
    const std::optional<GameDayPayments> day = LoadGameDayPayments(db, gameDay, variant, error);
    if (!day)
        return false;
    if (!day->Refusal.isEmpty())
        return Refuse(error, day->Refusal);
    const auto line = std::find_if(day->Lines.begin(), day->Lines.end(),
                                   [&](const PaymentLine& l) { return l.Name == TrimBlanks(name); });
    if (line == day->Lines.end())
        return Refuse(error, QStringLiteral("Am Spieltag vom %1 gibt es keinen Spieler \"%2\".")
                                 .arg(GameDayDateText(gameDay), name));
    // Also catches a due of zero, which would otherwise reach RecordPayment as an amount of zero.
    if (line->Open() <= 0)
        return Refuse(error, QStringLiteral("%1 hat für den Spieltag vom %2 nichts mehr offen.")
                                 .arg(line->Name, GameDayDateText(gameDay)));
    // With 8,00 due and 3,00 paid, the amount is 5,00. AsCredit stays false, so a WouldBeCredit
    // answer comes back as false with its question in `error`.
    PaymentInput p;
    p.MemberId = line->MemberId;
    p.Name = line->Name;
    p.Received = received;
    p.Amount = line->Open();
    p.ForGameDay = gameDay;
    return RecordPayment(db, p, variant, error) == PaymentOutcome::Recorded;
}

// Taking back payment 7 of 15,00 adds a row of -15,00 whose cancels is 7, so the two add up to
// zero.
bool CancelPayment(LedgerDatabase& db, qint64 paymentId, const QDate& on, QString* error)
{
    if (!on.isValid())
        return Refuse(error, QStringLiteral("Das Zurücknehmen braucht ein gültiges Datum."));
    // The entry is booked in the year of the taking back, and only that year must be open to
    // changes; the payment's own year is not asked about.
    const int year = on.year();
    return db.change(
        [&](QString* failure) {
            QSqlQuery q = db.query();
            if (!db.run(q,
                        QStringLiteral("SELECT member_id, amount_cents, cancels, %1,"
                                       " for_game_day FROM payment_entry p WHERE id = ?")
                            .arg(TakenBackSql),
                        {paymentId}, failure))
                return false;
            if (!q.next())
                return Refuse(failure, QStringLiteral("Diese Zahlung gibt es nicht."));
            const qint64 member = q.value(0).toLongLong();
            const Cents amount = q.value(1).toLongLong();
            // A row that itself takes a payment back cannot be taken back; the money has to be
            // recorded as a new payment.
            if (!q.value(2).isNull() || amount <= 0)
                return Refuse(failure, QStringLiteral("Nur eine Zahlung kann zurückgenommen werden."));
            if (q.value(3).toBool())
                return Refuse(failure, QStringLiteral("Diese Zahlung ist schon zurückgenommen."));
            // The new row does not store the game day, but the account entry needs it, so that the
            // amount is withdrawn from the day it was paid for. It is read before finish(), which
            // discards the row.
            const QDate chosenDay = q.value(4).isNull() ? QDate() : LedgerDateFromText(q.value(4).toString());
            q.finish();
            if (!MayChangeYear(db, year, failure) || !EnsureLedgerYear(db, year, failure))
                return false;
            const std::optional<qint64> id = db.insert(
                q,
                QStringLiteral("INSERT INTO payment_entry (received_on, year, member_id, amount_cents,"
                               " note, cancels) VALUES (?, ?, ?, ?, 'zurückgenommen', ?)"),
                {LedgerDateText(on), year, member, -amount, paymentId}, failure);
            return id && AddAccountEntry(db, member, -amount, *id, chosenDay, failure);
        },
        error);
}

// Credit of one member lowers the total. With 10,00 due and 4,00 paid for one, 5,00 due and 7,00
// paid for another, TotalOpen is 4,00, though the first alone owes 6,00.
OpenAmounts OpenAmountsOf(const LedgerAccounts& accounts)
{
    OpenAmounts open;
    open.FirstYear = accounts.StartYear;
    open.Problems = accounts.Problems;
    for (const MemberAccount& a : accounts.Members) {
        open.Members.push_back(MemberOpenAmount{a.MemberId, a.Name, a.TotalDue, a.TotalPaid});
        open.TotalDue += a.TotalDue;
        open.TotalPaid += a.TotalPaid;
    }
    return open;
}

std::optional<OpenAmounts> LoadOpenAmounts(LedgerDatabase& db, RuleVariant variant, QString* error)
{
    const std::optional<LedgerAccounts> accounts = LoadAccountsFrom(db, variant, AfterEveryGameDay(), error);
    if (!accounts)
        return std::nullopt;
    return OpenAmountsOf(*accounts);
}

std::optional<OpenAmounts> LoadOpenAmounts(LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, QString* error)
{
    // Differs from the overload above only in passing on the folder the caller chose.
    const std::optional<LedgerAccounts> accounts = LoadAccountsFrom(db, folder, variant, AfterEveryGameDay(), error);
    if (!accounts)
        return std::nullopt;
    return OpenAmountsOf(*accounts);
}

// The year is that of the game day, not of the money: a payment in January for a December game day
// counts for the old year. Sums are kept per name as the due has it, so a member who played under
// two names in the year gets two entries.
std::vector<SeasonPaid> PaidForYear(const LedgerAccounts& accounts, int year)
{
    std::vector<SeasonPaid> paid;
    for (const MemberAccount& a : accounts.Members)
        for (const DueState& d : a.Dues) {
            if (d.Date.year() != year)
                continue;
            auto it =
                std::find_if(paid.begin(), paid.end(), [&](const SeasonPaid& p) { return p.Name == d.Name; });
            if (it == paid.end())
                paid.push_back({d.Name, d.Paid});
            else
                it->Paid += d.Paid;
        }
    return paid;
}

void AddSeasonPayments(Season& season, const LedgerAccounts& accounts)
{
    // Returns before touching any player, so that "not known to the ledger" stays distinct from an
    // amount of zero.
    if (accounts.StartYear == 0 || season.Year < accounts.StartYear)
        return;
    const std::vector<SeasonPaid> paid = PaidForYear(accounts, season.Year);
    for (SeasonPlayer& p : season.Players) {
        // Set before the search, so that a player without any entry shows zero paid. Names in
        // `paid` are unique, so at most one entry replaces it.
        p.Received = 0;
        for (const SeasonPaid& s : paid)
            if (s.Name == p.Name)
                p.Received = s.Paid;
    }
}
