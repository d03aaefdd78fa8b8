// libFuzzer target for game-day files and for everything that consumes a read game day:
// the cash box, the game day's CSV, the season figures and CSV, and the scoring behind the
// stored-game view. Any bytes, any size, decoded from memory: no files and no application
// object per input.
//
// Every input is decoded and its cash box computed; its first byte, the length of the
// version text, which the reader ignores, picks one of the costlier consumers, so that each
// of them is driven by coverage-guided inputs while a run still executes tens of thousands
// of inputs a second.
#include "CashBox.h"
#include "Csv.h"
#include "GameDayFile.h"
#include "Scoring.h"
#include "Season.h"
#include "ThrowRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A field a spreadsheet reads as the one text it is: a line break, semicolon or quote only
// inside quotes with inner quotes doubled, and never the start of a formula (a plain number
// stays as it is).
void checkCsvField(const QString& text)
{
    const QString field = CsvField(text);
    check(!field.contains(QChar(0)));
    QStringView inner = field;
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        inner = inner.sliced(1, inner.size() - 2);
    else
        check(!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('\n')) &&
              !field.contains(QLatin1Char('\r')) && !field.contains(QLatin1Char('"')));
    check(!inner.contains(QLatin1String("\"")) || inner.count(QLatin1Char('"')) % 2 == 0);
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    check(inner.isEmpty() || !QStringLiteral("=+-@\t\r").contains(inner.front()) ||
          (inner == text && number.match(text).hasMatch()));
}

// Whatever loads must save again and load to the same content.
void checkRoundTrip(const GameDayFileContent& content, const GameDay& day)
{
    QString error;
    const std::optional<QByteArray> again = EncodeGameDayFile(day, QStringLiteral("1.0.0.1"), &error);
    check(again.has_value() && again->size() == GameDayFileSize);
    const std::optional<GameDayFileContent> back = DecodeGameDayFile(*again);
    check(back.has_value());
    check(back->Participation == content.Participation);
    check(back->Players == content.Players);
    if (content.HasRates)
        check(back->PinRate == content.PinRate && back->StrikeRate == content.StrikeRate &&
              back->FoulRate == content.FoulRate);
}

// The exports of one game day: the CSV table with every name quoted safely.
void checkDayCsv(const GameDay& day)
{
    for (const PlayerSlot& p : day.Players)
        checkCsvField(p.Name);
    check(!GameDayCsv(day).contains(QChar(0)));
}

// The season overview with this game day: its figures add up to the day's cash box.
void checkSeason(const GameDay& day, const CashBoxResult& cash)
{
    const Season season = SeasonOfGameDays(2003, {{QDate(2003, 3, 5), day}});
    check(season.Total == cash.CashTotal);
    check(season.Days.size() == 1 && season.Players.size() <= size_t(PlayerCount));
    for (const SeasonPlayer& p : season.Players)
        check(p.Present + p.Excused + p.Unexcused >= 1 && p.Paid >= 0);
    check(!SeasonCsv(season).contains(QChar(0)));
}

// The stored-game view and the pin-entry dialog's totals.
void checkScoring(const GameDay& day)
{
    for (const PlayerSlot& p : day.Players) {
        if (!HasThrows(p.ThrowSheet))
            continue;
        const PinValueBytes values = PinValuesFromSheet(p.ThrowSheet);
        const GameCounters gameA = ScoreGame(p.ThrowSheet, values, 1);
        check(FrameTotals(p.ThrowSheet, values, 1)[9] == gameA.GamePins);
        ResultTexts(gameA, ScoreGame(p.ThrowSheet, values, 2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* const bytes = reinterpret_cast<const char*>(data);
    const QByteArray input = QByteArray::fromRawData(bytes, qsizetype(size));
    // The reader takes exactly 1980 bytes and nothing else; the rest of the program also sees
    // every other input cut or padded to 1980 bytes, as most mutations change the size.
    std::optional<GameDayFileContent> content = DecodeGameDayFile(input);
    check(content.has_value() == (size == std::size_t(GameDayFileSize)));
    if (!content) {
        QByteArray sized = input.left(GameDayFileSize);
        sized.resize(GameDayFileSize, '\0');
        content = DecodeGameDayFile(sized);
        check(content.has_value());
    }

    // The file does not hold the variant: the last input byte picks one, so both are covered.
    static const GameDay fresh;
    GameDay day = fresh;
    day.Variant = size > 0 && (data[size - 1] & 1) ? RuleVariant::Placement : RuleVariant::PinDifference;
    ApplyVariantDefaults(day, day.Variant);
    ApplyGameDayFileContent(day, *content);

    const CashBoxResult cash = ComputeCashBox(day);
    for (Cents due : cash.AmountDue)
        check(due >= 0);

    switch (size > 0 ? data[0] % 4 : 0) {
    case 0:
        checkRoundTrip(*content, day);
        break;
    case 1:
        checkDayCsv(day);
        break;
    case 2:
        checkSeason(day, cash);
        break;
    default:
        checkScoring(day);
        break;
    }
    return 0;
}
