#pragma once

#include "GameDayDues.h"
#include "Money.h"
#include "Tariffs.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// A game day is known by the date of its file, a member by his name. What is due always comes
// from the game-day file as it is now; the ledger stores only what was paid.

// One member in the payments of a game day.
struct PaymentLine {
    // The member's first slot on the day; 0 for a payment whose name the day no longer has.
    int Player = 0;
    QString Name;
    Cents Due = 0;
    Cents Paid = 0;
    QString Note;
    // Due minus paid over the game days of the book before this one; negative is a credit.
    Cents OpenEarlier = 0;

    Cents Open() const { return Due - Paid; }
};

struct GameDayPayments {
    QDate Date;
    QString FileName;
    // The day's members in slot order, then payments stored under names the day lacks.
    std::vector<PaymentLine> Lines;
    // Why the day's payments can no longer change (its year or a later one is closed); empty
    // while they can.
    QString Refusal;
    // Earlier game-day files that could not be read and so count nothing in OpenEarlier.
    std::vector<DuesProblem> Problems;
};

// The payments of the game day saved for that date. Reads the game-day files of the book up
// to that date once each.
std::optional<GameDayPayments> LoadGameDayPayments(const LedgerDatabase& db, const QDate& gameDay,
                                                   RuleVariant variant, QString* error);

// Paid in full: what the member paid for the day becomes what is due from him that day. His
// note stays, and so does an amount already recorded above the due (the day was corrected
// after he paid): money received is never taken out of the book by this call.
bool RecordFullPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, RuleVariant variant,
                       QString* error);

// Sets what the member has paid for the day (a part payment, or a correction) and the note.
// More than is due is refused: a slip of the keyboard must not turn into a credit.
bool RecordPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, Cents paid,
                   const QString& note, RuleVariant variant, QString* error);

// Forgets the member's payment for the day, also one under a name the day no longer has.
bool ClearPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, QString* error);

struct MemberOpenAmount {
    QString Name;
    Cents Due = 0;
    Cents Paid = 0;

    // Negative when the member has paid more than is due now (a corrected game day).
    Cents Open() const { return Due - Paid; }
};

struct OpenAmounts {
    // The book's first year; game days before it were settled before the book was kept and
    // count nothing. 0 while the book is empty: then nothing counts.
    int FirstYear = 0;
    // Game days before this date only; invalid for all game days.
    QDate Before;
    // Alphabetical by name in the default locale.
    std::vector<MemberOpenAmount> Members;
    Cents TotalDue = 0;
    Cents TotalPaid = 0;
    std::vector<DuesProblem> Problems;

    Cents TotalOpen() const { return TotalDue - TotalPaid; }
};

// Due, paid and open per member over the game days of the book, or only over those before
// `before` when it is valid. Reads each game-day file once.
std::optional<OpenAmounts> LoadOpenAmounts(const LedgerDatabase& db, RuleVariant variant, const QDate& before,
                                           QString* error);
// The same from a listing of the ledger's folder made already.
std::optional<OpenAmounts> LoadOpenAmounts(const LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, const QDate& before, QString* error);
