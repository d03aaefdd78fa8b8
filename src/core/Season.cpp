/*
 * Gathers the game-day files of a folder into a season: who played, who was absent, pins and
 * money. SeasonFolderFiles lists the names and sorts them by date, Listing groups them, and
 * ReadCountedGameDays opens them and passes one file per date to a callback; for LoadSeason that
 * is addGameDay, which adds the day to the players' sums. The list of years comes from the names
 * alone, without opening a file. The CSV functions turn a finished season or a single day into
 * text. The only state shared between calls is the read hook for tests.
 */
#include "Season.h"

#include "CheckedFile.h"
#include "Counts.h"
#include "Csv.h"
#include "GameDayFile.h"
#include "TextProcedures.h"
#include "ThrowRules.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <iterator>

namespace
{

// One for the whole program. While it is set it hears of each folder listed and each game-day file
// about to be read; empty means nobody listens.
SeasonReadHook readHook;

void noteRead(const QString& path)
{
    if (readHook)
        readHook(path);
}

// 1667 gives "166,7". Meant for values from 0 up: a negative one would put a second minus sign
// after the comma.
QString tenthsText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// The separator is a semicolon because the amounts and averages contain a decimal comma.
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

// Adds one day to the sums. Players are matched by name and not by slot, so someone who changes
// seats keeps a single entry, and two spellings make two players. New players are appended, which
// leaves the list in order of first appearance.
void addGameDay(Season& season, const QDate& date, const QString& fileName, const GameDay& day)
{
    const CashBoxResult result = ComputeCashBox(day);
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        const QString name = SlotPlayerName(day, n);
        // A slot under its default name is a guest's seat, nobody's on the days it stays
        // empty: those days are no absences of anyone, and a slot never used is no player.
        if (IsUnusedSlot(day, n, result.AmountDue[n - 1]))
            continue;
        std::vector<SeasonPlayer>& players = season.Players;
        auto it = std::find_if(players.begin(), players.end(),
                               [&](const SeasonPlayer& s) { return s.Name == name; });
        if (it == players.end()) {
            players.emplace_back();
            players.back().Name = name;
            // Appending may move the vector's storage, so the iterator found before is no longer
            // usable and is taken anew.
            it = players.end() - 1;
        }
        SeasonPlayer& s = *it;
        const ParticipationStateKind state = SeasonPresence(p);
        const int pins = CountedPins(p);
        switch (state) {
        case ParticipationStateKind::Present:
            ++s.Present;
            // Pins, strikes and fouls count only for days present. The average divides by the same
            // days, so an absence does not lower it.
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
        // Outside the switch on purpose of the sum: an absent player may owe an amount too. Paid
        // is thus the total of the amounts due, not of money received.
        s.Paid += result.AmountDue[n - 1];
        s.Days.push_back(
            {date, state, state == ParticipationStateKind::Present ? pins : 0, result.AmountDue[n - 1]});
    }
    // The day is entered even if all its slots were skipped, so it still shows in the list of days
    // and its cash in the total.
    season.Days.push_back(SeasonDay{date, fileName, result.CashTotal});
    season.Total += result.CashTotal;
}

// Holds either the content or the German reason why there is none; callers test Content.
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

// A participation of 0 decides alone, whatever results the slot holds. With any other value the
// player's own results tell presence from excused absence.
ParticipationStateKind SeasonPresence(const PlayerSlot& player)
{
    if (player.Participation == 0)
        return ParticipationStateKind::UnexcusedAbsence;
    return hasOwnResults(player) ? ParticipationStateKind::Present : ParticipationStateKind::ExcusedAbsence;
}

int SeasonPlayer::AveragePinsTenths() const
{
    if (Present == 0)
        return 0;
    // Tenths of a pin, with halves rounded up, in whole numbers: 500 pins in 3 games days give
    // (10000 + 3) / 6 = 1667, and 41 pins in 4 days, exactly 10.25, give (820 + 4) / 8 = 103. The
    // 64-bit factors keep the product from overflowing an int.
    return int((20LL * Pins + Present) / (2LL * Present));
}

void SetSeasonReadHookForTesting(SeasonReadHook hook)
{
    readHook = std::move(hook);
}

SeasonFolder ListSeasonFolder(const QString& folder)
{
    return SeasonFolderFiles(folder).Listing(0);
}

// The year is given twice: the constructor drops other years while it reads the names, and Listing
// cuts its range to the same year. Year 0 means all years.
SeasonFolder ListSeasonFolder(const QString& folder, int year)
{
    return SeasonFolderFiles(folder, year).Listing(year);
}

SeasonFolderFiles::SeasonFolderFiles(const QString& folder, int year) : m_path(folder)
{
    // The folder is listed here once; Years and Listing then work on the sorted vectors without
    // going back to the disk.
    noteRead(folder);
    VisitFileNamesInFolder(folder, [](const QString& name) { return IsGameDayFileName(name); }, [&](QString&& name) {
        const QDate date = DateFromGameDayFileName(name);
        // Names without a valid date are kept whatever the year, so that they can be reported as
        // problems later.
        if (!date.isValid()) {
            m_undatedFileNames.append(std::move(name));
            return;
        }
        if (year != 0 && date.year() != year)
            return;
        // The digits of a valid date are the ones its own name is written with.
        if (name.startsWith(u"Bowling_") && name.endsWith(u".BWL"))
            m_ownNameDays.push_back(date.toJulianDay());
        else
            m_otherFiles.push_back({date.toJulianDay(), std::move(name)});
    });
    // Years and Listing search these vectors by halves and merge them, which gives wrong results
    // unless they are sorted by day.
    std::sort(m_undatedFileNames.begin(), m_undatedFileNames.end());
    std::sort(m_ownNameDays.begin(), m_ownNameDays.end());
    std::sort(m_otherFiles.begin(), m_otherFiles.end(), [](const OtherFile& a, const OtherFile& b) {
        return a.Day != b.Day ? a.Day < b.Day : a.Name < b.Name;
    });
}

namespace
{

qint64 firstDayOf(int year)
{
    return QDate(year, 1, 1).toJulianDay();
}

// The years of days in ascending order, one step a year rather than one a day.
template <typename Days, typename DayOf> std::vector<int> yearsOf(const Days& days, DayOf dayOf)
{
    std::vector<int> years;
    // Takes the year of the current day, then jumps by binary search to the first day of a later
    // year. Days in 2021, 2021 and 2023 take two rounds and give 2021 and 2023. As that day lies
    // after the current one, each round moves on.
    for (auto d = days.begin(); d != days.end();) {
        const int year = QDate::fromJulianDay(std::invoke(dayOf, *d)).year();
        years.push_back(year);
        d = std::ranges::lower_bound(d, days.end(), firstDayOf(year + 1), {}, dayOf);
    }
    return years;
}

} // namespace

std::vector<int> SeasonFolderFiles::Years() const
{
    const std::vector<int> own = yearsOf(m_ownNameDays, std::identity());
    const std::vector<int> others = yearsOf(m_otherFiles, &OtherFile::Day);
    std::vector<int> years;
    // Both lists ascend without repeats, as set_union needs here; a year found in both appears
    // once.
    std::ranges::set_union(own, others, std::back_inserter(years));
    return years;
}

SeasonFolder SeasonFolderFiles::Listing(int year) const
{
    SeasonFolder listing;
    listing.Path = m_path;
    listing.UndatedFileNames = m_undatedFileNames;
    auto own = m_ownNameDays.begin(), ownEnd = m_ownNameDays.end();
    auto other = m_otherFiles.begin(), otherEnd = m_otherFiles.end();
    // Narrows both ranges to the days from 1 January of the year up to, but not including, 1
    // January of the next.
    if (year != 0) {
        own = std::ranges::lower_bound(own, ownEnd, firstDayOf(year));
        ownEnd = std::ranges::lower_bound(own, ownEnd, firstDayOf(year + 1));
        other = std::ranges::lower_bound(other, otherEnd, firstDayOf(year), {}, &OtherFile::Day);
        otherEnd = std::ranges::lower_bound(other, otherEnd, firstDayOf(year + 1), {}, &OtherFile::Day);
    }
    while (own != ownEnd || other != otherEnd) {
        // Merges the two sorted ranges: the earlier of the two next days becomes the next date. If
        // one range has run out, the other decides; the loop condition ensures that they have not
        // both ended.
        const qint64 day = other == otherEnd || (own != ownEnd && *own <= other->Day) ? *own : other->Day;
        SeasonFolder::DateFiles files{QDate::fromJulianDay(day), {}};
        // The name the program itself writes first, the others in name order.
        if (own != ownEnd && *own == day) {
            files.FileNames.append(GameDayFileName(files.Date));
            ++own;
        }
        for (; other != otherEnd && other->Day == day; ++other)
            files.FileNames.append(other->Name);
        listing.Dates.push_back(std::move(files));
    }
    return listing;
}

std::vector<int> SeasonYears(const QString& folder)
{
    return SeasonFolderFiles(folder).Years();
}

void ReadCountedGameDays(const SeasonFolder& folder, RuleVariant variant,
                         const std::function<bool(const QDate&)>& wanted,
                         const std::function<void(CountedGameDay&)>& use,
                         std::vector<SeasonProblem>& problems)
{
    // Files of one date are tried in the order of the listing until one can be read. If the first
    // is damaged, the second is readable and a third follows, the first is reported with its
    // reason, the second counts and the third is reported as a duplicate without being opened.
    // Dates that are not wanted are passed over without a report.
    const QDir dir(folder.Path);
    CountedGameDay counted;
    for (const SeasonFolder::DateFiles& d : folder.Dates) {
        if (!wanted(d.Date))
            continue;
        QString used;
        for (const QString& name : d.FileNames) {
            if (!used.isEmpty()) {
                problems.push_back({name, QStringLiteral("Spieltag %1 doppelt, gezählt ist %2")
                                              .arg(GameDayDateText(d.Date), used)});
                continue;
            }
            const ReadOutcome read = readGameDay(dir.filePath(name));
            if (!read.Content) {
                problems.push_back({name, read.Problem});
                continue;
            }
            counted.Date = d.Date;
            counted.FileName = name;
            // The same object serves all files, and the callback may change it. It is therefore
            // reset each time, so that nothing of the previous day carries over. The defaults of
            // the variant come before the file's content, which must have the last word.
            counted.Day = GameDay();
            counted.Day.Variant = variant;
            ApplyVariantDefaults(counted.Day, variant);
            ApplyGameDayFileContent(counted.Day, *read.Content);
            use(counted);
            used = name;
        }
    }
    // Reported on each call, whatever dates are wanted: without a date there is no telling where
    // they belong.
    for (const QString& name : folder.UndatedFileNames)
        problems.push_back({name, QStringLiteral("Dateiname ohne gültiges Datum")});
}

// Also the key by which a season matches players, so blanks around a name do not make a second
// player.
QString SlotPlayerName(const GameDay& day, int n)
{
    const QString name = TrimBlanks(day.player(n).Name);
    return name.isEmpty() ? DefaultPlayerName(n) : name;
}

bool IsUnusedSlot(const GameDay& day, int n, Cents due)
{
    // All three must hold. A slot with its default name still counts as a player once it has
    // results or owes an amount, and a named player's absence is kept even if it costs nothing.
    return due == 0 && SeasonPresence(day.player(n)) != ParticipationStateKind::Present &&
           SlotPlayerName(day, n) == DefaultPlayerName(n);
}

Season LoadSeason(const SeasonFolder& folder, int year, RuleVariant variant)
{
    Season season;
    season.Year = year;
    // The year is tested again because a listing passed in may cover the whole folder. The listing
    // ascends by date, and so do the season's days.
    ReadCountedGameDays(
        folder, variant, [year](const QDate& date) { return date.year() == year; },
        [&](CountedGameDay& d) { addGameDay(season, d.Date, d.FileName, d.Day); }, season.Problems);
    return season;
}

Season SeasonOfGameDays(int year, const std::vector<std::pair<QDate, GameDay>>& days)
{
    // Needs no files: the days come from memory, get the file names the program would give them
    // and are added in the order received.
    Season season;
    season.Year = year;
    for (auto [date, day] : days)
        addGameDay(season, date, GameDayFileName(date), day);
    return season;
}

Season LoadSeason(const QString& folder, int year, RuleVariant variant)
{
    return LoadSeason(ListSeasonFolder(folder, year), year, variant);
}

std::optional<GameDayNames> NewestGameDayNames(const QString& folder)
{
    const SeasonFolder listing = ListSeasonFolder(folder);
    const QDir dir(folder);
    // From the newest date backwards, but within a date in the listing's order, the same one in
    // which ReadCountedGameDays picks its file. Files that cannot be read are skipped without a
    // report; nothing is returned if none can be read.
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

QString SeasonCsv(const Season& season)
{
    QString csv = line({QStringLiteral("Spieler"), QStringLiteral("Anwesend"), QStringLiteral("Entschuldigt"),
                        QStringLiteral("Unentschuldigt"), QStringLiteral("Pins"), QStringLiteral("Schnitt"),
                        QStringLiteral("Strikes"), QStringLiteral("Fouls"), QStringLiteral("Fällig"),
                        QStringLiteral("Bezahlt"), QStringLiteral("Offen"), QStringLiteral("Hinweis")});
    // The due column shows Paid, the sum of the amounts due; the paid and open columns come from
    // Received. With 12,50 due and 10,00 received, 2,50 is open. Without a Received value both
    // stay empty, which is different from a received 0,00.
    for (const SeasonPlayer& p : season.Players)
        csv += line({CsvField(p.Name), QString::number(p.Present), QString::number(p.Excused),
                     QString::number(p.Unexcused), QString::number(p.Pins), tenthsText(p.AveragePinsTenths()),
                     QString::number(p.Strikes), QString::number(p.Fouls), MoneyText(p.Paid, MoneyStyle::Csv),
                     p.Received ? MoneyText(*p.Received, MoneyStyle::Csv) : QString(),
                     p.Received ? MoneyText(p.Paid - *p.Received, MoneyStyle::Csv) : QString(),
                     p.TooManyAbsences() ? QStringLiteral("mehr als 2 Fehltage") : QString()});
    // An empty line sets off the second table, which has columns of its own.
    csv += QLatin1Char('\n');
    csv += line({QStringLiteral("Spieltag"), QStringLiteral("Kassenstand")});
    for (const SeasonDay& d : season.Days)
        csv += line({GameDayDateText(d.Date), MoneyText(d.CashTotal, MoneyStyle::Csv)});
    csv += line({QStringLiteral("Gesamt"), MoneyText(season.Total, MoneyStyle::Csv)});
    return csv;
}

QString GameDayCsv(const GameDay& day)
{
    // States, money and averages come from this one calculation, so the rows and the totals below
    // them match. Its arrays start at 0, the slots at 1.
    const CashBoxResult r = ComputeCashBox(day);
    QString csv = line({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Beitrag"),
                        QStringLiteral("Teilnahme"), QStringLiteral("Pins"), QStringLiteral("Strikes"),
                        QStringLiteral("Fouls"), QStringLiteral("Pins EUR"), QStringLiteral("Strikes EUR"),
                        QStringLiteral("Fouls EUR"), QStringLiteral("Betrag EUR")});
    // Unlike in the season, unused slots get a row too, and the name is the one in the slot,
    // without the default for an empty one.
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        csv += line(
            {QString::number(n), CsvField(p.Name), PaymentClassText(p.PaymentClass),
             ParticipationStateText(r.States[n - 1]), QString::number(CountedPins(p)),
             QString::number(p.StrikesOfOthers), QString::number(p.Fouls),
             MoneyText(r.PinMoney[n - 1], MoneyStyle::Csv), MoneyText(r.StrikeMoney[n - 1], MoneyStyle::Csv),
             MoneyText(r.FoulMoney[n - 1], MoneyStyle::Csv), MoneyText(r.AmountDue[n - 1], MoneyStyle::Csv)});
    }
    csv += QLatin1Char('\n');
    // The averages arrive as finished texts padded with blanks, which are removed for the table.
    csv += line({QStringLiteral("Durchschnitt"), TrimBlanks(r.AveragePinsText),
                 TrimBlanks(r.AverageStrikesText), TrimBlanks(r.AverageFoulsText)});
    csv += line({QStringLiteral("Betrag bei Nichtteilnahme"), MoneyText(r.AbsentAmount, MoneyStyle::Csv)});
    csv += line({QStringLiteral("Kassenstand"), MoneyText(r.CashTotal, MoneyStyle::Csv)});
    return csv;
}
