#pragma once

#include "CashBox.h"
#include "GameDay.h"

#include <QDate>
#include <QString>
#include <vector>

struct SeasonPlayer {
    QString Name;
    int Present = 0;
    int Excused = 0;
    int Unexcused = 0;
    int Pins = 0;
    int Strikes = 0;
    int Fouls = 0;
    Cents Paid = 0;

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

struct SeasonProblem {
    QString FileName;
    QString Message;
};

struct Season {
    int Year = 0;
    std::vector<SeasonPlayer> Players; // in the order they first appear
    std::vector<SeasonDay> Days;       // in date order
    std::vector<SeasonProblem> Problems;
    Cents Total = 0;
};

// Years for which the folder holds game-day files, ascending.
std::vector<int> SeasonYears(const QString& folder);

// Reads every game-day file of the year in the folder and recomputes each day's amounts
// from its own counts and rates under the given variant. Files that cannot be read are
// listed in Problems and left out of the figures.
Season LoadSeason(const QString& folder, int year, RuleVariant variant);

// Adds one game day (its rates and counts already in place) to the season.
void AddGameDayToSeason(Season& season, const QDate& date, const QString& fileName, GameDay day);

// Semicolon-separated, decimal comma, one line a player, then one line a game day and the total.
QString SeasonCsv(const Season& season);

// One game day: per player the counts, the three money values and the amount due, then the totals.
QString GameDayCsv(GameDay day);

// "7,05": cents with a decimal comma, as spreadsheets on German systems read them.
QString CsvMoney(Cents cents);
