#include "Season.h"

#include "Csv.h"
#include "GameDayFile.h"
#include "TextProcedures.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace
{

// Game-day files in name order, whatever the letter case of the name.
QStringList gameDayFiles(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^bowling_\\d{8}\\.bwl$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : entries)
        if (pattern.match(name).hasMatch())
            names.append(name);
    return names;
}

QString tenthsText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QString line(const QStringList& fields)
{
    return fields.join(QLatin1Char(';')) + QLatin1Char('\n');
}

// An unused slot: still named "Spieler n", taking part, nothing counted.
bool isUnusedSlot(const GameDay& day, int n)
{
    const PlayerSlot& p = day.player(n);
    return TrimBlanks(p.Name).isEmpty() ||
           (p.Name == DefaultPlayerName(n) && p.Participation == 1 && ResultSum(day, n) == 0);
}

} // namespace

int SeasonPlayer::AveragePinsTenths() const
{
    if (Present == 0)
        return 0;
    return int((20LL * Pins + Present) / (2LL * Present));
}

std::vector<int> SeasonYears(const QString& folder)
{
    std::set<int> years;
    for (const QString& name : gameDayFiles(folder)) {
        const QDate date = DateFromGameDayFileName(name);
        if (date.isValid())
            years.insert(date.year());
    }
    return {years.begin(), years.end()};
}

void AddGameDayToSeason(Season& season, const QDate& date, const QString& fileName, GameDay day)
{
    const CashBoxResult result = ComputeCashBox(day);
    for (int n = 1; n <= PlayerCount; ++n) {
        if (isUnusedSlot(day, n))
            continue;
        const PlayerSlot& p = day.player(n);
        const QString name = TrimBlanks(p.Name);
        auto it = std::find_if(season.Players.begin(), season.Players.end(),
                               [&](const SeasonPlayer& s) { return s.Name == name; });
        if (it == season.Players.end()) {
            season.Players.push_back(SeasonPlayer{name});
            it = season.Players.end() - 1;
        }
        switch (result.States[n - 1]) {
        case ParticipationStateKind::Present:
            ++it->Present;
            it->Pins += p.Pins;
            it->Strikes += p.StrikesOfOthers;
            it->Fouls += p.Fouls;
            break;
        case ParticipationStateKind::ExcusedAbsence:
            ++it->Excused;
            break;
        case ParticipationStateKind::UnexcusedAbsence:
            ++it->Unexcused;
            break;
        }
        it->Paid += result.AmountDue[n - 1];
    }
    season.Days.push_back(SeasonDay{date, fileName, result.CashTotal});
    season.Total += result.CashTotal;
}

Season LoadSeason(const QString& folder, int year, RuleVariant variant)
{
    Season season;
    season.Year = year;
    const QDir dir(folder);
    for (const QString& name : gameDayFiles(folder)) {
        const QDate date = DateFromGameDayFileName(name);
        if (!date.isValid() || date.year() != year)
            continue;
        const GameDayReadResult read = ReadGameDayFile(dir.filePath(name));
        if (read.Outcome != GameDayReadResult::Accepted) {
            season.Problems.push_back({name, GameDayReadProblem(read)});
            continue;
        }
        GameDay day;
        day.Variant = variant;
        ApplyVariantDefaults(day, variant);
        ApplyGameDayFileContent(day, read.Content);
        AddGameDayToSeason(season, date, name, day);
    }
    return season;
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

QString GameDayCsv(GameDay day)
{
    const CashBoxResult r = ComputeCashBox(day);
    QString csv = line({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Beitrag"),
                        QStringLiteral("Teilnahme"), QStringLiteral("Pins"), QStringLiteral("Strikes"),
                        QStringLiteral("Fouls"), QStringLiteral("Pins EUR"), QStringLiteral("Strikes EUR"),
                        QStringLiteral("Fouls EUR"), QStringLiteral("Betrag EUR")});
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        csv += line({QString::number(n), CsvField(p.Name), PaymentClassText(p.PaymentClass),
                     ParticipationStateText(r.States[n - 1]), QString::number(p.Pins),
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
