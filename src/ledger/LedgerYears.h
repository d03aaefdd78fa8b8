#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// One year of the cash book as stored. A year belongs to the book while it has a payment, an
// entry, a typed opening balance or its closing.
struct LedgerYearRow {
    int Year = 0;
    // Typed opening balance; only the first year of the book has one.
    std::optional<Cents> Opening;
    bool Closed = false;
    QDate ClosedOn;
    // Stored when the year was closed: the opening balance of the year after.
    Cents Closing = 0;
};

// The years of the book in ascending order.
std::optional<std::vector<LedgerYearRow>> LoadLedgerYears(const LedgerDatabase& db, QString* error);

// Whether the figures of the year may change: not when it or a later year is closed, nor when
// it lies before a first year that was started with a typed opening balance. Call inside the
// change's transaction.
bool MayChangeYear(const LedgerDatabase& db, int year, QString* error);

// The year the book begins with ("Kassenbuch beginnen"); 0 while it has not begun.
std::optional<int> BookStartYear(const LedgerDatabase& db, QString* error);

// "Kassenbuch beginnen": the first year of the book and its opening balance. Game days before
// it were settled before the book was kept: nothing of them is open. Once begun, the start stays.
bool BeginBook(LedgerDatabase& db, int year, Cents opening, QString* error);

// Why nothing can be booked before the cashier begins the book, and how to begin it.
QString BookNotBegunMessage();
// Why a game day before the book's first year has nothing open to pay.
QString BeforeBookMessage(const QDate& gameDay, int startYear);

// The one sentence that says where open amounts begin, wherever it is said.
QString BookStartSentence(int startYear);

// Makes the year a year of the book before a payment or entry is stored in it.
bool EnsureLedgerYear(const LedgerDatabase& db, int year, QString* error);

// A year left with nothing of its own no longer belongs to the book.
bool DropLedgerYearIfEmpty(const LedgerDatabase& db, int year, QString* error);

// Dates are stored as "yyyy-MM-dd", which sorts as the dates do.
QString LedgerDateText(const QDate& date);
QDate LedgerDateFromText(const QString& text);
