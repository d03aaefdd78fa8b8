#pragma once

#include "GameDayDues.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class LedgerDatabase;

// A game day of the book as its file was last read.
struct BookDay {
    QDate Date;
    QString FileName;
    // False once its file is gone: its dues are then no longer owed, and what was paid for it
    // stays in the journal.
    bool Present = true;
    std::vector<MemberDue> Members;
    // Names that more than one slot of the day carries.
    QStringList SharedNames;
};

// A member's due that differs from what the ledger had recorded for that day.
struct DueChange {
    QDate Date;
    QString Name;
    Cents Before = 0;
    Cents After = 0;
    // The day's file is gone.
    bool DayMissing = false;
};

struct BookDues {
    // The year the book begins with; 0 while it has not begun, and then nothing is open.
    int StartYear = 0;
    // Invalid: Days holds every game day of the book; otherwise the days from this one on.
    QDate From;
    std::vector<BookDay> Days; // ascending
    std::vector<DuesProblem> Problems;
    std::vector<DueChange> Changes;
};

// The dues of every game day of the book (from its first year on). Each day's dues are kept in
// the ledger and read from its file again only when the file changed; a writer keeps what it
// read, a reader only uses it. Changes against the ledger's record are listed. With `from`, only
// the days from that one on are given when no file changed since the dues were last stored.
std::optional<BookDues> ReadBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from = {});
std::optional<BookDues> ReadBookDues(LedgerDatabase& db, RuleVariant variant, QString* error);
// The days from `from` on, as ReadBookDues(folder listed now) gives them. The files are looked at
// only when the folder's game-day entries changed since the last look in this program; a file
// written over in place by another program is seen at the next whole read.
std::optional<BookDues> ReadBookDuesFrom(LedgerDatabase& db, RuleVariant variant, const QDate& from,
                                         QString* error);
