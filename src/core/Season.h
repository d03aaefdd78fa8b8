#pragma once

#include "CashBox.h"
#include "GameDay.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// How the season counts a player's game day: present with results of his own (pins, fouls or
// any throw in his sheet, a gutter ball too), excused when he took part without them. Strikes
// of others say nothing about whether he played, unlike the day's own state
// (ParticipationState), which the main window shows.
ParticipationStateKind SeasonPresence(const PlayerSlot& player);

// How a player took part in one game day of the season, by SeasonPresence.
struct SeasonPlayerDay {
    QDate Date;
    ParticipationStateKind State = ParticipationStateKind::ExcusedAbsence;
    int Pins = 0;
    Cents Paid = 0;
};

struct SeasonPlayer {
    QString Name;
    int Present = 0;
    int Excused = 0;
    int Unexcused = 0;
    int Pins = 0;
    int Strikes = 0;
    int Fouls = 0;
    // What his game days of the season charged him ("Fällig").
    Cents Paid = 0;
    // What the ledger holds as paid for those game days; nothing where the ledger does not tell.
    std::optional<Cents> Received;
    // Every game day the player's name was in, in date order.
    std::vector<SeasonPlayerDay> Days;

    int Absences() const { return Excused + Unexcused; }
    // The club allows two absences a season.
    bool TooManyAbsences() const { return Absences() > 2; }
    // Pins per game day present, in tenths.
    int AveragePinsTenths() const;
};

struct SeasonDay {
    QDate Date;
    QString FileName;
    Cents CashTotal = 0;
};

// A file of the folder that the season did not count, and why.
struct SeasonProblem {
    QString FileName;
    QString Message;
};

struct Season {
    int Year = 0;
    // In the order they first appear; a slot under its default name appears on the first day
    // it is used, and counts only on the days it is used.
    std::vector<SeasonPlayer> Players;
    std::vector<SeasonDay> Days;       // in date order, one a date
    std::vector<SeasonProblem> Problems;
    Cents Total = 0;
};

// The game-day files of a folder from one listing: every file named like a game day in any
// letter case, grouped by date with the preferred file of a date first.
struct SeasonFolder {
    struct DateFiles {
        QDate Date;
        QStringList FileNames; // "Bowling_yyyymmdd.BWL" first, then the others in name order
    };
    QString Path;
    std::vector<DateFiles> Dates; // ascending
    QStringList UndatedFileNames; // the eight characters are no date
};

SeasonFolder ListSeasonFolder(const QString& folder);
// The same with the dated files of that year only; the undated ones may belong to any year.
SeasonFolder ListSeasonFolder(const QString& folder, int year);

// One listing of the folder's game-day files, kept small for a folder of many thousands: a
// file under the name the program gives its date is held by that date alone. The years and
// each year's listing are taken from it without reading the folder again.
class SeasonFolderFiles
{
public:
    // Lists the folder; with a year, only the dated files of that year are kept.
    explicit SeasonFolderFiles(const QString& folder, int year = 0);

    // Years with game-day files, ascending.
    std::vector<int> Years() const;
    // As ListSeasonFolder gives it for that year (0: every year).
    SeasonFolder Listing(int year) const;

private:
    struct OtherFile {
        qint64 Day;
        QString Name;
    };
    QString m_path;
    std::vector<qint64> m_ownNameDays;   // Julian days, ascending
    std::vector<OtherFile> m_otherFiles; // other letter cases: by day, then name
    QStringList m_undatedFileNames;
};

// One game day as it counts: the first readable file of its date, with the rates of the file
// and the variant given. The reader may change it (the cash computation's clean-ups).
struct CountedGameDay {
    QDate Date;
    QString FileName;
    GameDay Day;
};

// Reads each date of the listing that `wanted` accepts once: the first readable of its files
// is handed to `use`, every other file of the date and every unreadable one is listed in
// `problems`, and so is each file whose name holds no date (it may belong to any date).
void ReadCountedGameDays(const SeasonFolder& folder, RuleVariant variant,
                         const std::function<bool(const QDate&)>& wanted,
                         const std::function<void(CountedGameDay&)>& use,
                         std::vector<SeasonProblem>& problems);

// The name a slot counts under: its own, or "Spieler n" when it has none, as the main window
// shows it.
QString SlotPlayerName(const GameDay& day, int n);

// A slot nobody uses on that day: never named, not present and charged nothing. On that day
// it is no player of the season and owes nothing; a slot used on other days counts there.
bool IsUnusedSlot(const GameDay& day, int n, Cents due);

// Years for which the folder holds game-day files, ascending.
std::vector<int> SeasonYears(const QString& folder);

// Reads the game days of the year and recomputes each day's amounts from its own counts
// and rates under the given variant. A date counts once: the first readable of its files
// is used, the others are listed in Problems, as are files that cannot be read and files
// whose name holds no date.
Season LoadSeason(const SeasonFolder& folder, int year, RuleVariant variant);
Season LoadSeason(const QString& folder, int year, RuleVariant variant);
// The same counting for game days already in memory (dates ascending, one a date, rates and
// variant in place), without any file.
Season SeasonOfGameDays(int year, const std::vector<std::pair<QDate, GameDay>>& days);

// The names and payment classes of the newest readable game day of the folder.
struct GameDayNames {
    QDate Date;
    QString FileName;
    std::array<QString, PlayerCount> Names;
    std::array<QString, PlayerCount> PaymentClasses;
};
std::optional<GameDayNames> NewestGameDayNames(const QString& folder);

// Semicolon-separated, decimal comma, one line a player, then one line a game day and the total.
QString SeasonCsv(const Season& season);

// One game day: per player the counts, the three money values and the amount due, then the totals.
QString GameDayCsv(const GameDay& day);

// Tests see every folder listing and every file read that the season makes.
using SeasonReadHook = std::function<void(const QString& path)>;
void SetSeasonReadHookForTesting(SeasonReadHook hook);
