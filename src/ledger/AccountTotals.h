#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class LedgerDatabase;

// Every member's running totals, kept in the ledger beside the journal, so that opening "Kasse"
// or recording a payment costs the same after twenty years as after one. A member's account
// follows from three sums and his dues from a given day on (see SettleFrom in Accounts.cpp):
// what he owes in all, what he paid in all, and the part of each day's due that payments chosen
// for that very day settle. Each game day keeps, per member, its due and the money chosen for
// it; a change to a day or to the journal refreshes that day and the member's totals in the
// same transaction.

// A member by his identity, or a game-day name the ledger has not met yet.
QString AccountKeyOfMember(qint64 memberId);
QString AccountKeyOfName(const QString& name);

struct AccountTotal {
    qint64 MemberId = 0; // 0 for a name not met yet
    QString Name;        // that name; empty for a member
    Cents Due = 0;       // every due of the book
    Cents Paid = 0;      // every journal entry, payments less what was taken back
    // Of the dues, what payments chosen for their own game day settle.
    Cents SettledByChoice = 0;
    int Days = 0;    // game days with a due of his
    int Entries = 0; // journal entries
    qint64 LastEntry = 0;
};

// The ledger's cells of one member on one game day.
struct AccountDay {
    QDate Date;
    Cents Due = 0;
    // Money chosen for this day by payments not taken back.
    Cents Chosen = 0;
    Cents SettledByChoice() const { return Chosen < Due ? Chosen : Due; }
};

// Whether the totals are there; false after a migration or a change that asks for a rebuild.
std::optional<bool> AccountTotalsBuilt(const LedgerDatabase& db, QString* error);
// Inside a change: every total and day made again from the dues and the journal.
bool RebuildAccountTotals(const LedgerDatabase& db, QString* error);
// Inside a change: the days refreshed from the dues and the journal, the totals by the difference.
bool RefreshAccountDays(const LedgerDatabase& db, const std::vector<QDate>& days, QString* error);
// Inside a change: the days on which that name owes, after it became a member's.
bool RefreshAccountDaysOfName(const LedgerDatabase& db, const QString& name, QString* error);
// Inside a change: a new journal entry of the member.
bool AddAccountEntry(const LedgerDatabase& db, qint64 memberId, Cents amount, qint64 entryId,
                     const QDate& forGameDay, QString* error);

// The files' digest under which the dues were last stored complete; empty when unknown.
std::optional<QByteArray> StoredFilesDigest(const LedgerDatabase& db, QString* error);
bool StoreFilesDigest(const LedgerDatabase& db, const QByteArray& digest, QString* error);

struct AccountTotals {
    std::map<QString, AccountTotal> Totals; // by key
    // From the day asked for on, in date order, by key.
    std::map<QString, std::vector<AccountDay>> Days;
};
std::optional<AccountTotals> LoadAccountTotals(const LedgerDatabase& db, const QDate& from, QString* error);
