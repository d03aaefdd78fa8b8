#pragma once

#include "GameDay.h"
#include "Money.h"
#include "Season.h"
#include "Tariffs.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

// What one member owes on one game day. A name that two slots share owes their sum.
struct MemberDue {
    QString Name;
    // The first slot with this name, 1..16.
    int Player = 0;
    Cents Due = 0;
};

// The members of a game day in slot order, each with the amount the day's cash box asks of
// him, named and counted as the season names and counts its players.
std::vector<MemberDue> DuesOfGameDay(GameDay day);

struct GameDayDues {
    QDate Date;
    QString FileName;
    std::vector<MemberDue> Members;
};

using DuesProblem = SeasonProblem;

struct FolderDues {
    std::vector<GameDayDues> Days; // in date order
    std::vector<DuesProblem> Problems;
};

// The game days whose date `wanted` accepts, read and counted as the season reads them (each
// date once), with every member's due under the variant. Files not counted are listed as
// problems.
FolderDues ReadFolderDues(const SeasonFolder& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted);
FolderDues ReadFolderDues(const QString& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted);
