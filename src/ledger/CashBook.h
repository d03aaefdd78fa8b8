#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// What the cashier types into the book: lane rent, the outing, a donation.
struct CashEntry {
    QDate Date;
    QString Text;
    // Money in is positive, money out negative.
    Cents Amount = 0;
};

// Largest amount of one entry or opening balance: 9.999.999,99 EUR.
inline constexpr Cents MaxCashAmount = 999'999'999;

struct CashBookLine {
    enum class Kind {
        // The members' payments received on one date, less what was taken back that day.
        Payments,
        Entry,
    };
    Kind Type = Kind::Entry;
    QDate Date;
    QString Text;
    Cents In = 0;
    Cents Out = 0;
    // After this line.
    Cents Balance = 0;
    // The entry to change or remove; 0 for the members' payments.
    qint64 EntryId = 0;
};

struct CashBookYear {
    int Year = 0;
    Cents Opening = 0;
    // The year whose closing balance opens this one; 0 for the first year of the book.
    int OpeningFromYear = 0;
    // The first year's opening balance was typed.
    bool OpeningTyped = false;
    // In date order; on one date the members' payments come before typed entries.
    std::vector<CashBookLine> Lines;
    Cents TotalIn = 0;
    Cents TotalOut = 0;
    Cents Closing = 0;
    // "Jahresabschluss": nothing of the year can change until it is reopened.
    bool Closed = false;
    QDate ClosedOn;
};

// The years of the book, ascending.
std::optional<std::vector<int>> CashBookYears(const LedgerDatabase& db, QString* error);

// The book of one year: opening balance, every line with its running balance, closing balance.
std::optional<CashBookYear> LoadCashBook(const LedgerDatabase& db, int year, QString* error);

// Each gives false (std::nullopt) and a German message in *error, having changed nothing, for
// bad input, a closed year or a failure of the file.
std::optional<qint64> AddCashEntry(LedgerDatabase& db, const CashEntry& entry, QString* error);
bool ChangeCashEntry(LedgerDatabase& db, qint64 entryId, const CashEntry& entry, QString* error);
bool RemoveCashEntry(LedgerDatabase& db, qint64 entryId, QString* error);

// Only the first year of the book has a typed opening balance; every later year opens with the
// closing balance of the year before. On a book not begun yet it begins the book with that year.
bool SetOpeningBalance(LedgerDatabase& db, int year, Cents opening, QString* error);

// "Jahresabschluss": keeps the closing balance, which opens the next year, and refuses every
// change of the year from then on. The year before must be closed first.
bool CloseYear(LedgerDatabase& db, int year, const QDate& closedOn, QString* error);

// Takes the closing back; a later closed year must be reopened first.
bool ReopenYear(LedgerDatabase& db, int year, QString* error);
// Why ReopenYear would refuse the year now, in German; empty when it can be reopened.
QString ReopenYearRefusal(const LedgerDatabase& db, int year);
