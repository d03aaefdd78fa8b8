/*
 * Sets up a game day and derives counts, absence and texts from its player slots. The throw-sheet
 * functions share one walk over the throw cells of both games. AcceptThrowSheet uses them to
 * compare a player's sheet before and after an entry, and moves the difference into the other
 * players' strike counts and the player's own fouls.
 */
#include "GameDay.h"

#include "Counts.h"

#include <algorithm>

GameDay::GameDay()
{
    // Slots are reached by number from 1; player() goes through at(), which throws
    // std::out_of_range for a number outside 1..16.
    for (int n = 1; n <= PlayerCount; ++n)
        player(n).Name = DefaultPlayerName(n);
    ApplyVariantDefaults(*this, Variant);
}

QString DefaultPlayerName(int n)
{
    return (QStringLiteral("Spieler ") + QString::number(n)).left(NameCapacity);
}

bool IsHalfPayer(const PlayerSlot& slot)
{
    return slot.PaymentClass == PaymentClassHalf;
}

QString PaymentClassText(const QString& paymentClass)
{
    return paymentClass == PaymentClassHalf ? QStringLiteral("halber Beitrag")
                                            : QStringLiteral("voller Beitrag");
}

namespace
{

// Throws 1 and 2 of frames 1..9 and throws 1..3 of frame 10, both games.
template <typename F> void forEachThrowByte(const ThrowSheetBytes& sheet, F f)
{
    for (int game = 1; game <= 2; ++game)
        for (int frame = 1; frame <= 10; ++frame)
            for (int t = 1; t <= ThrowsOfFrame(frame); ++t)
                f(sheet[ThrowIndex(game, frame, t)]);
}

int clampedCount(long long value)
{
    return int(std::clamp<long long>(value, 0, MaxCount));
}

} // namespace

int CountThrowSymbol(const ThrowSheetBytes& sheet, char symbol)
{
    int count = 0;
    forEachThrowByte(sheet, [&](std::uint8_t b) { count += (b == std::uint8_t(symbol)); });
    return count;
}

int CountThrowSymbol(const GameDay& day, int player, char symbol)
{
    return CountThrowSymbol(day.player(player).ThrowSheet, symbol);
}

bool HasThrows(const ThrowSheetBytes& sheet)
{
    bool any = false;
    forEachThrowByte(sheet, [&](std::uint8_t b) { any = any || b != 0; });
    return any;
}

bool HasThrows(const GameDay& day, int player)
{
    return HasThrows(day.player(player).ThrowSheet);
}

int ResultSum(const GameDay& day, int player)
{
    const PlayerSlot& p = day.player(player);
    return p.Pins + p.StrikesOfOthers + p.Fouls;
}

ParticipationStateKind ParticipationState(const GameDay& day, int player)
{
    // The flag is tested before the counts: 0 stays an unexcused absence even when pins are
    // entered.
    if (day.player(player).Participation == 0)
        return ParticipationStateKind::UnexcusedAbsence;
    return ResultSum(day, player) < 1 ? ParticipationStateKind::ExcusedAbsence
                                      : ParticipationStateKind::Present;
}

QString ParticipationStateText(ParticipationStateKind state)
{
    switch (state) {
    case ParticipationStateKind::UnexcusedAbsence:
        return QStringLiteral("Spieler fehlt unentschuldigt");
    case ParticipationStateKind::ExcusedAbsence:
        return QStringLiteral("Spieler fehlt entschuldigt");
    case ParticipationStateKind::Present:
        break;
    }
    return QStringLiteral("Spieler anwesend");
}

void AcceptThrowSheet(GameDay& day, int player, const PinEntryOutcome& outcome)
{
    PlayerSlot& slot = day.player(player);
    // The old counts must be taken before the sheet is overwritten below; afterwards the
    // difference could no longer be worked out.
    const bool had = HasThrows(slot.ThrowSheet);
    const int oldStrikes = had ? CountThrowSymbol(slot.ThrowSheet, 'X') : 0;
    const int oldFouls = had ? CountThrowSymbol(slot.ThrowSheet, 'F') : 0;

    if (outcome.ResultCode == PinEntryResult::Accepted) {
        slot.ThrowSheet = outcome.Sheet;
        slot.Pins = outcome.Pins;
    }

    // Without acceptance the sheet is unchanged, so old and new are equal and counts already
    // within 0..65535 keep their values.
    const int newStrikes = CountThrowSymbol(slot.ThrowSheet, 'X');
    const int newFouls = CountThrowSymbol(slot.ThrowSheet, 'F');

    // A count lowered by hand below what a correction takes away stops at 0:
    // counts are never negative.
    for (int i = 1; i <= PlayerCount; ++i) {
        if (i == player)
            continue;
        PlayerSlot& other = day.player(i);
        // A sheet corrected from 2 strikes to 3 turns another player's 5 into 5 - 2 + 3 = 6. With
        // a count of 1 and 3 strikes taken away, 1 - 3 + 0 = -2 is stored as 0. The 64-bit sum
        // keeps this step from overflowing.
        other.StrikesOfOthers = clampedCount(qint64(other.StrikesOfOthers) - oldStrikes + newStrikes);
    }
    slot.Fouls = clampedCount(qint64(slot.Fouls) - oldFouls + newFouls);
}
