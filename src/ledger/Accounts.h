#pragma once

#include "BookDues.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// One entry of the payments journal. Entries are only ever added: taking a payment back adds
// an entry that names it.
struct JournalEntry {
    qint64 Id = 0;
    QDate Received;
    qint64 MemberId = 0;
    // Positive for a payment, negative for taking one back.
    Cents Amount = 0;
    QString Note;
    // The game day the cashier chose; invalid: the oldest open dues first.
    QDate ForGameDay;
    // The payment this entry takes back; 0 for a payment.
    qint64 Cancels = 0;
    // A payment that was taken back later.
    bool Cancelled = false;
};

// In SQL over "payment_entry p": true for an entry that a later one takes back.
inline const QString TakenBackSql = QStringLiteral("EXISTS (SELECT 1 FROM payment_entry c WHERE c.cancels = p.id)");

// One game day's due of a member and how much of it is paid.
struct DueState {
    QDate Date;
    QString FileName;
    // The name he stands under in that day's file.
    QString Name;
    Cents Due = 0;
    Cents Paid = 0;
    // The day's file is gone: nothing is owed for it any more.
    bool Missing = false;

    Cents Open() const { return Due - Paid; }
};

// What a payment settled: the game days its money went to.
struct Settlement {
    QDate Date;
    Cents Amount = 0;
};

struct AccountPayment {
    JournalEntry Entry;
    std::vector<Settlement> Settles;
    // What no due took: credit for the dues to come.
    Cents Unsettled = 0;
};

struct MemberAccount {
    // 0 for a name the ledger has not met yet.
    qint64 MemberId = 0;
    QString Name;
    std::vector<DueState> Dues;           // in date order
    std::vector<AccountPayment> Payments; // in journal order
    Cents TotalDue = 0;
    // Money received, less what was taken back.
    Cents TotalPaid = 0;
    // Open dues of the game days before the first of Dues, in an account loaded from a later day.
    Cents OpenEarlier = 0;
    // His journal entries in all (Payments may hold only some) and the newest of them.
    int EntryCount = 0;
    qint64 LastEntry = 0;

    // What he owes; negative when he has credit ("Guthaben").
    Cents Balance() const { return TotalDue - TotalPaid; }
    Cents Open() const { return Balance() > 0 ? Balance() : 0; }
    Cents Credit() const { return Balance() < 0 ? -Balance() : 0; }
    const DueState* dueOn(const QDate& date) const;
    // Open dues of game days before that date.
    Cents OpenBefore(const QDate& date) const;
};

// Settles the payments against the dues: a payment first goes to the game day the cashier
// chose, then every payment to the oldest open dues; what is left is credit. Taken-back payments
// settle nothing.
void SettleAccount(MemberAccount& account);

struct LedgerAccounts {
    int StartYear = 0;
    // Invalid: every due and payment of the book. Otherwise the dues of the days from this one on
    // and the payments chosen for them, with each member's totals and what was open before.
    QDate From;
    // The rule variant the dues were computed under.
    int Variant = 0;
    std::vector<MemberAccount> Members; // German order
    std::vector<BookDay> Days;
    std::vector<DuesProblem> Problems;
    std::vector<DueChange> Changes;

    const MemberAccount* memberOfName(const QString& gameDayName, const QDate& date = {}) const;
    const MemberAccount* member(qint64 memberId) const;
    Cents TotalDue() const;
    Cents TotalPaid() const;
};

// Every member's account from the book's game days and the journal.
std::optional<LedgerAccounts> LoadAccounts(LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, QString* error);
std::optional<LedgerAccounts> LoadAccounts(LedgerDatabase& db, RuleVariant variant, QString* error);

// The accounts from that game day on (see LedgerAccounts::From), at a cost that does not grow with
// the years of the book. A day after every game day gives the totals alone.
std::optional<LedgerAccounts> LoadAccountsFrom(LedgerDatabase& db, const SeasonFolder& folder,
                                               RuleVariant variant, const QDate& from, QString* error);
std::optional<LedgerAccounts> LoadAccountsFrom(LedgerDatabase& db, RuleVariant variant, const QDate& from,
                                               QString* error);
// After every game day: for the totals alone.
QDate AfterEveryGameDay();

// One line of a member's statement ("Mitgliedskonto"): his dues and payments in date order,
// with the balance he owes after each (negative: credit).
struct StatementLine {
    QDate Date;
    QString Text;
    Cents Due = 0;
    Cents Paid = 0;
    Cents Balance = 0;
    // The payment to take back; 0 for a due or an entry that takes one back.
    qint64 PaymentId = 0;
};
std::vector<StatementLine> AccountStatement(const MemberAccount& account, const std::vector<BookDay>& days);
