#include "GameDayDues.h"

#include "CashBox.h"
#include "GameDayFile.h"
#include "TextProcedures.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace
{

bool isUntouchedSlot(const GameDay& day, int n)
{
    const PlayerSlot& p = day.player(n);
    return p.Name == DefaultPlayerName(n) && p.Participation == 1 && ResultSum(day, n) == 0;
}

} // namespace

std::vector<MemberDue> DuesOfGameDay(GameDay day)
{
    const CashBoxResult result = ComputeCashBox(day);
    std::vector<MemberDue> members;
    for (int n = 1; n <= PlayerCount; ++n) {
        const QString name = TrimBlanks(day.player(n).Name);
        if (name.isEmpty() || isUntouchedSlot(day, n))
            continue;
        auto it =
            std::find_if(members.begin(), members.end(), [&](const MemberDue& m) { return m.Name == name; });
        if (it == members.end())
            members.push_back(MemberDue{name, n, result.AmountDue[n - 1]});
        else
            it->Due += result.AmountDue[n - 1];
    }
    return members;
}

std::map<QDate, QString> GameDayFilesByDate(const QString& folder, std::vector<DuesProblem>* problems)
{
    static const QRegularExpression pattern(QStringLiteral("^bowling_\\d{8}\\.bwl$"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::map<QDate, QString> files;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QDate date = DateFromGameDayFileName(name);
        if (!date.isValid())
            continue;
        const auto [it, added] = files.emplace(date, name);
        if (added)
            continue;
        QString other = name;
        if (name == GameDayFileName(date))
            std::swap(it->second, other);
        if (problems)
            problems->push_back(
                {other, QStringLiteral("Für den %1 gibt es schon die Datei \"%2\"; diese wird "
                                       "nicht gezählt.")
                            .arg(GameDayDateText(date), it->second)});
    }
    return files;
}

FolderDues ReadFolderDues(const QString& folder, RuleVariant variant,
                          const std::function<bool(const QDate&)>& wanted)
{
    FolderDues dues;
    std::vector<DuesProblem> listing;
    const std::map<QDate, QString> files = GameDayFilesByDate(folder, &listing);
    for (const DuesProblem& problem : listing)
        if (wanted(DateFromGameDayFileName(problem.FileName)))
            dues.Problems.push_back(problem);
    const QDir dir(folder);
    for (const auto& [date, name] : files) {
        if (!wanted(date))
            continue;
        const GameDayReadResult read = ReadGameDayFile(dir.filePath(name));
        if (read.Outcome != GameDayReadResult::Accepted) {
            dues.Problems.push_back({name, GameDayReadProblem(read)});
            continue;
        }
        GameDay day;
        day.Variant = variant;
        ApplyVariantDefaults(day, variant);
        ApplyGameDayFileContent(day, read.Content);
        dues.Days.push_back(GameDayDues{date, name, DuesOfGameDay(day)});
    }
    return dues;
}
