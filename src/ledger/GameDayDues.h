#pragma once

#include "GameDay.h"
#include "Money.h"
#include "Tariffs.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <vector>

// What one member owes on one game day. A name that two slots share owes their sum.
struct MemberDue {
    QString Name;
    // The first slot with this name, 1..16.
    int Player = 0;
    Cents Due = 0;
};

// The members of a game day in slot order, each with the amount the day's cash box asks of
// him. Slots without a name and untouched slots ("Spieler n", taking part, nothing counted)
// are no members.
std::vector<MemberDue> DuesOfGameDay(GameDay day);

struct GameDayDues {
    QDate Date;
    QString FileName;
    std::vector<MemberDue> Members;
};

struct DuesProblem {
    QString FileName;
    QString Message;
};

struct FolderDues {
    std::vector<GameDayDues> Days; // in date order
    std::vector<DuesProblem> Problems;
};

// The game-day files of the folder by date. Where two names give one date (they differ in
// letter case), the name the program writes wins and the other is listed as a problem.
std::map<QDate, QString> GameDayFilesByDate(const QString& folder, std::vector<DuesProblem>* problems);

// Reads the game days whose date `wanted` accepts, each file once, and works out every
// member's due under the variant, as the season does. Unreadable files are listed as problems
// and count nothing.
FolderDues ReadFolderDues(const QString& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted);
