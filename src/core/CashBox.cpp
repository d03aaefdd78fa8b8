/*
 * Turns the counts of one game day into the amount due from each player and the cash total.
 * ComputeCashBox works in passes that must keep their order: it reads the counts, sums and prices
 * those taking part, forms averages from the finished sums, and then charges everyone else an
 * absent amount made from these averages. In the result arrays player n stands at index n - 1.
 */
#include "CashBox.h"

#include "Counts.h"
#include "TextProcedures.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{

// The counts of a player as the computation reads them.
struct Counted {
    int Pins = 0;
    int Strikes = 0;
    int Fouls = 0;
};

using CountedPlayers = std::array<Counted, PlayerCount>;

// Whole-number average with halves rounded up (counts are never negative).
int roundedAverage(int sum, int count)
{
    // Adds half the divisor before dividing: 7 over 2 players gives 16 / 4 = 4, 10 over 3 gives 23
    // / 6 = 3. count must not be 0, and the 64-bit factors keep the doubling from overflowing.
    return int((2LL * sum + count) / (2LL * count));
}

QString averageText(int value)
{
    return QStringLiteral("%1").arg(value, 3);
}

void placementPinMoney(const GameDay& day, const CountedPlayers& counts, CashBoxResult& r)
{
    // Ascending by pins, strikes of others, fouls, player number.
    std::vector<int> ranking;
    for (int n = 1; n <= PlayerCount; ++n)
        if (day.player(n).Participation == 1)
            ranking.push_back(n);
    std::sort(ranking.begin(), ranking.end(), [&](int a, int b) {
        const Counted& ca = counts[a - 1];
        const Counted& cb = counts[b - 1];
        // The player number as the last key makes the order unique, so equal counts cannot change
        // places between runs.
        return std::tie(ca.Pins, ca.Strikes, ca.Fouls, a) < std::tie(cb.Pins, cb.Strikes, cb.Fouls, b);
    });
    const size_t m = ranking.size();
    for (size_t k = 0; k < m; ++k) {
        const int a = ranking[k];
        const int b = ranking[m - 1 - k];
        // Each player pays for the pins of his mirror image in the ranking. With 100, 200 and 300
        // pins, the lowest pays for 300, the middle one for his own 200 and the highest for 100.
        r.PinMoney[a - 1] = day.Tariffs.PinRate * counts[b - 1].Pins;
    }
}

} // namespace

CashBoxResult ComputeCashBox(const GameDay& day)
{
    CashBoxResult r;

    CountedPlayers counts;
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        // Negative strikes and fouls count as 0, which the rounding of the averages relies on.
        counts[n - 1] = {CountedPins(p), std::max(p.StrikesOfOthers, 0), std::max(p.Fouls, 0)};
        if (counts[n - 1].Pins > 0 && p.Participation == 1)
            ++r.PlayersWithPins;
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        const Counted& c = counts[n - 1];
        const bool takesPart = day.player(n).Participation == 1;
        if (takesPart) {
            r.SumPins += c.Pins;
            r.SumStrikes += c.Strikes;
            r.SumFouls += c.Fouls;
        }
        if (day.Variant == RuleVariant::PinDifference && takesPart)
            r.PinMoney[n - 1] = day.Tariffs.PinRate * (c.Pins > 0 ? MaxPins - c.Pins : 0);
        // Without pins of his own a player pays nothing for strikes and fouls.
        if (takesPart && c.Pins > 0) {
            r.StrikeMoney[n - 1] = day.Tariffs.StrikeRate * c.Strikes;
            r.FoulMoney[n - 1] = day.Tariffs.FoulRate * c.Fouls;
        }
    }
    if (day.Variant == RuleVariant::Placement)
        placementPinMoney(day, counts, r);

    if (r.PlayersWithPins >= 1) {
        r.AveragePins = roundedAverage(r.SumPins, r.PlayersWithPins);
        r.AverageStrikes = roundedAverage(r.SumStrikes, r.PlayersWithPins);
        r.AverageFouls = roundedAverage(r.SumFouls, r.PlayersWithPins);
        r.AveragePinsText = averageText(r.AveragePins);
        r.AverageStrikesText = averageText(r.AverageStrikes);
        r.AverageFoulsText = averageText(r.AverageFouls);
        // Absent players pay by the difference to MaxPins under either variant.
        r.AbsentPinMoney = r.AveragePins >= 1 ? day.Tariffs.PinRate * (MaxPins - r.AveragePins) : 0;
        r.AbsentStrikeMoney = day.Tariffs.StrikeRate * r.AverageStrikes;
        r.AbsentFoulMoney = day.Tariffs.FoulRate * r.AverageFouls;
        r.AbsentAmount = r.AbsentPinMoney + r.AbsentStrikeMoney + r.AbsentFoulMoney;
    } else {
        r.AveragePinsText = r.AverageStrikesText = r.AverageFoulsText = QStringLiteral("0");
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& p = day.player(n);
        const Cents v = p.Participation == 1 ? r.PinMoney[n - 1] + r.StrikeMoney[n - 1] + r.FoulMoney[n - 1]
                                             : r.AbsentAmount;
        // Halving happens per player before adding, so the total equals the sum of the single
        // amounts.
        r.AmountDue[n - 1] = IsHalfPayer(p) ? DivideRoundHalfEven(v, 2) : v;
        r.CashTotal += r.AmountDue[n - 1];
        r.States[n - 1] = ParticipationState(day, n);
    }
    return r;
}

QString CashTotalText(const CashBoxResult& result)
{
    return MoneyText(result.CashTotal, MoneyStyle::Plain);
}
