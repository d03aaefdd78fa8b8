#include "Season.h"

#include "Counts.h"
#include "Csv.h"
#include "GameDayFile.h"
#include "TextProcedures.h"
#include "ThrowRules.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>

namespace
{

SeasonReadHook readHook;

void noteRead(const QString& path)
{
    if (readHook)
        readHook(path);
}

// "Bowling_" + eight characters + ".BWL", in any letter case: what the cashier saved or
// copied in, whether or not the eight characters make a date.
bool looksLikeGameDayFile(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^bowling_.{8}\\.bwl$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QString tenthsText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QString line(const QStringList& fields)
{
    return fields.join(QLatin1Char(';')) + QLatin1Char('\n');
}

// Results of the player's own: pins, fouls, or any throw in his sheet (a gutter ball too).
// Strikes of others say nothing about whether he played.
bool hasOwnResults(const PlayerSlot& p)
{
    if (p.Pins > 0 || p.Fouls > 0)
        return true;
    for (int game = 1; game <= 2; ++game)
        for (int frame = 1; frame <= 10; ++frame)
            for (int t = 1; t <= ThrowsOfFrame(frame); ++t)
                if (IsThrowMark(p.ThrowSheet[ThrowIndex(game, frame, t)]))
                    return true;
    return false;
}

ParticipationStateKind seasonState(const PlayerSlot& p)
{
    if (p.Participation == 0)
        return ParticipationStateKind::UnexcusedAbsence;
    return hasOwnResults(p) ? ParticipationStateKind::Present : ParticipationStateKind::ExcusedAbsence;
}

// A season player while the days are added: whether he only ever was an untouched slot.
struct PlayerTally {
    SeasonPlayer Player;
    bool DefaultNameOnly = true;
};

void addGameDay(Season& season, std::vector<PlayerTally>& tallies, const QDate& date, const QString& fileName,
                const GameDay& day)
{
    const CashBoxResult result = ComputeCashBox(day);
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        // A slot without a name is the slot's own player, as the main window shows it.
        QString name = TrimBlanks(p.Name);
        if (name.isEmpty())
            name = DefaultPlayerName(n);
        auto it = std::find_if(tallies.begin(), tallies.end(),
                               [&](const PlayerTally& t) { return t.Player.Name == name; });
        if (it == tallies.end()) {
            tallies.emplace_back();
            tallies.back().Player.Name = name;
            it = tallies.end() - 1;
        }
        it->DefaultNameOnly = it->DefaultNameOnly && name == DefaultPlayerName(n);
        SeasonPlayer& s = it->Player;
        const ParticipationStateKind state = seasonState(p);
        const int pins = CountedPins(p);
        switch (state) {
        case ParticipationStateKind::Present:
            ++s.Present;
            s.Pins += pins;
            s.Strikes += p.StrikesOfOthers;
            s.Fouls += p.Fouls;
            break;
        case ParticipationStateKind::ExcusedAbsence:
            ++s.Excused;
            break;
        case ParticipationStateKind::UnexcusedAbsence:
            ++s.Unexcused;
            break;
        }
        s.Paid += result.AmountDue[n - 1];
        s.Days.push_back(
            {date, state, state == ParticipationStateKind::Present ? pins : 0, result.AmountDue[n - 1]});
    }
    season.Days.push_back(SeasonDay{date, fileName, result.CashTotal});
    season.Total += result.CashTotal;
}

// A slot nobody played in all season and that was never named is no player; one that
// was charged (left unchecked) stays, so that the players' payments add up to the total.
bool isListed(const PlayerTally& t)
{
    return !t.DefaultNameOnly || t.Player.Present > 0 || t.Player.Paid != 0;
}

void listPlayers(Season& season, std::vector<PlayerTally>& tallies)
{
    for (PlayerTally& t : tallies)
        if (isListed(t))
            season.Players.push_back(std::move(t.Player));
}

struct ReadOutcome {
    std::optional<GameDayFileContent> Content;
    QString Problem;
};

ReadOutcome readGameDay(const QString& path)
{
    noteRead(path);
    const GameDayReadResult read = ReadGameDayFile(path);
    if (read.Outcome != GameDayReadResult::Accepted)
        return {{}, GameDayReadProblem(read)};
    return {read.Content, {}};
}

} // namespace

int SeasonPlayer::AveragePinsTenths() const
{
    if (Present == 0)
        return 0;
    return int((20LL * Pins + Present) / (2LL * Present));
}

void SetSeasonReadHookForTesting(SeasonReadHook hook)
{
    readHook = std::move(hook);
}

SeasonFolder ListSeasonFolder(const QString& folder)
{
    SeasonFolder listing;
    listing.Path = folder;
    noteRead(folder);
    std::map<QDate, QStringList> byDate;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        if (!looksLikeGameDayFile(name))
            continue;
        const QDate date = DateFromGameDayFileName(name);
        if (date.isValid())
            byDate[date].append(name);
        else
            listing.UndatedFileNames.append(name);
    }
    for (auto& [date, names] : byDate) {
        // The name the program itself writes wins; the rest stay in name order.
        const QString own = GameDayFileName(date);
        std::sort(names.begin(), names.end());
        std::stable_partition(names.begin(), names.end(), [&](const QString& n) { return n == own; });
        listing.Dates.push_back({date, names});
    }
    std::sort(listing.UndatedFileNames.begin(), listing.UndatedFileNames.end());
    return listing;
}

std::vector<int> SeasonYears(const SeasonFolder& folder)
{
    std::set<int> years;
    for (const SeasonFolder::DateFiles& d : folder.Dates)
        years.insert(d.Date.year());
    return {years.begin(), years.end()};
}

std::vector<int> SeasonYears(const QString& folder)
{
    return SeasonYears(ListSeasonFolder(folder));
}

Season LoadSeason(const SeasonFolder& folder, int year, RuleVariant variant)
{
    Season season;
    season.Year = year;
    std::vector<PlayerTally> tallies;
    const QDir dir(folder.Path);
    for (const SeasonFolder::DateFiles& d : folder.Dates) {
        if (d.Date.year() != year)
            continue;
        QString used;
        for (const QString& name : d.FileNames) {
            if (!used.isEmpty()) {
                season.Problems.push_back(
                    {name, QStringLiteral("Spieltag %1 doppelt, gezählt ist %2")
                               .arg(d.Date.toString(QStringLiteral("dd.MM.yyyy")), used)});
                continue;
            }
            const ReadOutcome read = readGameDay(dir.filePath(name));
            if (!read.Content) {
                season.Problems.push_back({name, read.Problem});
                continue;
            }
            GameDay day;
            day.Variant = variant;
            ApplyVariantDefaults(day, variant);
            ApplyGameDayFileContent(day, *read.Content);
            addGameDay(season, tallies, d.Date, name, day);
            used = name;
        }
    }
    // Such a file may belong to any season: each of them names it.
    for (const QString& name : folder.UndatedFileNames)
        season.Problems.push_back({name, QStringLiteral("Dateiname ohne gültiges Datum")});
    listPlayers(season, tallies);
    return season;
}

Season SeasonOfGameDays(int year, const std::vector<std::pair<QDate, GameDay>>& days)
{
    Season season;
    season.Year = year;
    std::vector<PlayerTally> tallies;
    for (const auto& [date, day] : days)
        addGameDay(season, tallies, date, GameDayFileName(date), day);
    listPlayers(season, tallies);
    return season;
}

Season LoadSeason(const QString& folder, int year, RuleVariant variant)
{
    return LoadSeason(ListSeasonFolder(folder), year, variant);
}

std::optional<GameDayNames> NewestGameDayNames(const QString& folder)
{
    const SeasonFolder listing = ListSeasonFolder(folder);
    const QDir dir(folder);
    for (auto d = listing.Dates.rbegin(); d != listing.Dates.rend(); ++d) {
        for (const QString& name : d->FileNames) {
            const ReadOutcome read = readGameDay(dir.filePath(name));
            if (!read.Content)
                continue;
            GameDayNames names{d->Date, name, {}, {}};
            for (int n = 0; n < PlayerCount; ++n) {
                names.Names[size_t(n)] = read.Content->Players[size_t(n)].Name;
                names.PaymentClasses[size_t(n)] = read.Content->Players[size_t(n)].PaymentClass;
            }
            return names;
        }
    }
    return std::nullopt;
}

QString CsvMoney(Cents cents)
{
    // Digit by digit from the end: a season's tables hold thousands of amounts.
    quint64 rest = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    char text[24];
    char* const end = text + sizeof text;
    char* digit = end;
    for (int i = 0; i < 2; ++i, rest /= 10)
        *--digit = char('0' + rest % 10);
    *--digit = ',';
    do {
        *--digit = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (cents < 0)
        *--digit = '-';
    return QString::fromLatin1(digit, end - digit);
}

QString SeasonCsv(const Season& season)
{
    QString csv = line({QStringLiteral("Spieler"), QStringLiteral("Anwesend"), QStringLiteral("Entschuldigt"),
                        QStringLiteral("Unentschuldigt"), QStringLiteral("Pins"), QStringLiteral("Schnitt"),
                        QStringLiteral("Strikes"), QStringLiteral("Fouls"), QStringLiteral("Bezahlt"),
                        QStringLiteral("Hinweis")});
    for (const SeasonPlayer& p : season.Players)
        csv += line({CsvField(p.Name), QString::number(p.Present), QString::number(p.Excused),
                     QString::number(p.Unexcused), QString::number(p.Pins), tenthsText(p.AveragePinsTenths()),
                     QString::number(p.Strikes), QString::number(p.Fouls), CsvMoney(p.Paid),
                     p.TooManyAbsences() ? QStringLiteral("mehr als 2 Fehltage") : QString()});
    csv += QLatin1Char('\n');
    csv += line({QStringLiteral("Spieltag"), QStringLiteral("Kassenstand")});
    for (const SeasonDay& d : season.Days)
        csv += line({d.Date.toString(QStringLiteral("dd.MM.yyyy")), CsvMoney(d.CashTotal)});
    csv += line({QStringLiteral("Gesamt"), CsvMoney(season.Total)});
    return csv;
}

QString GameDayCsv(const GameDay& day)
{
    const CashBoxResult r = ComputeCashBox(day);
    QString csv = line({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Beitrag"),
                        QStringLiteral("Teilnahme"), QStringLiteral("Pins"), QStringLiteral("Strikes"),
                        QStringLiteral("Fouls"), QStringLiteral("Pins EUR"), QStringLiteral("Strikes EUR"),
                        QStringLiteral("Fouls EUR"), QStringLiteral("Betrag EUR")});
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        csv += line({QString::number(n), CsvField(p.Name), PaymentClassText(p.PaymentClass),
                     ParticipationStateText(r.States[n - 1]), QString::number(CountedPins(p)),
                     QString::number(p.StrikesOfOthers), QString::number(p.Fouls),
                     CsvMoney(r.PinMoney[n - 1]), CsvMoney(r.StrikeMoney[n - 1]),
                     CsvMoney(r.FoulMoney[n - 1]), CsvMoney(r.AmountDue[n - 1])});
    }
    csv += QLatin1Char('\n');
    csv += line({QStringLiteral("Durchschnitt"), TrimBlanks(r.AveragePinsText),
                 TrimBlanks(r.AverageStrikesText), TrimBlanks(r.AverageFoulsText)});
    csv += line({QStringLiteral("Betrag bei Nichtteilnahme"), CsvMoney(r.AbsentAmount)});
    csv += line({QStringLiteral("Kassenstand"), CsvMoney(r.CashTotal)});
    return csv;
}
