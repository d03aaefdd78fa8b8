#pragma once

#include "Accounts.h"
#include "GameDayDues.h"
#include "Money.h"
#include "Tariffs.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// What a member owes always comes from the saved game days; what he paid from the journal of
// payments, each a dated entry that is never overwritten.

// One member in the payments of a game day.
struct PaymentLine {
    // The member's first slot on the day.
    int Player = 0;
    // As the day's file names him.
    QString Name;
    qint64 MemberId = 0;
    Cents Due = 0;
    // What of the day's due is paid.
    Cents Paid = 0;
    // Open dues of his earlier game days.
    Cents OpenEarlier = 0;
    // Money of his not taken by any due.
    Cents Credit = 0;
    // The newest note of his payments for the day.
    QString Note;

    Cents Open() const { return Due - Paid; }
};

struct GameDayPayments {
    QDate Date;
    QString FileName;
    // The day's members in slot order.
    std::vector<PaymentLine> Lines;
    // Why no payment can be recorded for the day now; empty while one can.
    QString Refusal;
    // Names that two slots of the day share: their dues are one member's.
    QStringList SharedNames;
    std::vector<DuesProblem> Problems;
};

// The payments of the game day saved for that date, from accounts loaded already.
std::optional<GameDayPayments> GameDayPaymentsOf(const LedgerDatabase& db, const LedgerAccounts& accounts,
                                                 const QDate& gameDay, QString* error);
std::optional<GameDayPayments> LoadGameDayPayments(LedgerDatabase& db, const QDate& gameDay,
                                                   RuleVariant variant, QString* error);

struct PaymentInput {
    // A member by his identity, or else by a name of his (a game day's name met for the first
    // time makes him a member).
    qint64 MemberId = 0;
    QString Name;
    // The day the money came: its year books it.
    QDate Received;
    Cents Amount = 0;
    QString Note;
    // The game day it is for; invalid: the oldest open dues first.
    QDate ForGameDay;
    // More than is open is kept as credit ("Guthaben") only when the cashier said so.
    bool AsCredit = false;
};

enum class PaymentOutcome {
    Recorded,
    Refused,
    // More than is open: nothing recorded; asks the cashier about credit.
    WouldBeCredit,
};

PaymentOutcome RecordPayment(LedgerDatabase& db, const PaymentInput& payment, RuleVariant variant,
                             QString* message);

// Paid in full: the open due of that game day, for that day, received on `received`.
bool RecordFullPayment(LedgerDatabase& db, const QDate& gameDay, const QString& name, const QDate& received,
                       RuleVariant variant, QString* error);

// Takes a payment back on that date: an entry of its own, the payment stays in the history.
// The member's newest payment that can still be taken back; found->Id is 0 when there is none.
bool LastCancellablePayment(const LedgerDatabase& db, qint64 memberId, JournalEntry* found, QString* error);
bool CancelPayment(LedgerDatabase& db, qint64 paymentId, const QDate& on, QString* error);

struct MemberOpenAmount {
    qint64 MemberId = 0;
    QString Name;
    Cents Due = 0;
    Cents Paid = 0;

    // Negative for credit.
    Cents Open() const { return Due - Paid; }
};

struct OpenAmounts {
    // The book's first year; 0 while it has not begun: then nothing is open.
    int FirstYear = 0;
    // German order.
    std::vector<MemberOpenAmount> Members;
    Cents TotalDue = 0;
    Cents TotalPaid = 0;
    std::vector<DuesProblem> Problems;

    Cents TotalOpen() const { return TotalDue - TotalPaid; }
};

OpenAmounts OpenAmountsOf(const LedgerAccounts& accounts);
std::optional<OpenAmounts> LoadOpenAmounts(LedgerDatabase& db, RuleVariant variant, QString* error);
std::optional<OpenAmounts> LoadOpenAmounts(LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, QString* error);

// Fills in what each player of the season paid for its game days. Where the book begins after
// the season's year, the ledger tells nothing and the players keep no amount.
void AddSeasonPayments(Season& season, const LedgerAccounts& accounts);

// Per name of the year's game days: what was paid for that year's game days.
struct SeasonPaid {
    QString Name;
    Cents Paid = 0;
};
std::vector<SeasonPaid> PaidForYear(const LedgerAccounts& accounts, int year);
