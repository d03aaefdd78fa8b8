/*
 * Reduces the cash box result of a game day to one due per player name, and does this for each day
 * of a season folder that the caller wants; files that could not be counted come back as problems
 * beside the days.
 */
#include "GameDayDues.h"

#include "CashBox.h"

#include <algorithm>

std::vector<MemberDue> DuesOfGameDay(GameDay day)
{
    const CashBoxResult result = ComputeCashBox(day);
    std::vector<MemberDue> members;
    for (int n = 1; n <= PlayerCount; ++n) {
        const Cents due = result.AmountDue[n - 1];
        if (IsUnusedSlot(day, n, due))
            continue;
        const QString name = SlotPlayerName(day, n);
        // Slots 2 and 5 under one name with 300 and 150 cents end as a single entry with Player 2
        // and Due 450.
        auto it =
            std::find_if(members.begin(), members.end(), [&](const MemberDue& m) { return m.Name == name; });
        if (it == members.end())
            members.push_back(MemberDue{name, n, due});
        else
            it->Due += due;
    }
    return members;
}

FolderDues ReadFolderDues(const SeasonFolder& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted)
{
    FolderDues dues;
    ReadCountedGameDays(
        folder, variant, wanted,
        [&](CountedGameDay& d) {
            dues.Days.push_back(GameDayDues{d.Date, d.FileName, DuesOfGameDay(std::move(d.Day))});
        },
        dues.Problems);
    return dues;
}

FolderDues ReadFolderDues(const QString& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted)
{
    return ReadFolderDues(ListSeasonFolder(folder), variant, wanted);
}
