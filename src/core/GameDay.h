#pragma once

#include "Tariffs.h"

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int PlayerCount = 16;
inline constexpr int ThrowSheetSize = 60;
inline constexpr int NameCapacity = 15;
// Marks a throw position that holds no throw in an accepted sheet.
inline constexpr std::uint8_t ThrowFillByte = 20;

// Two games of ten frames of three positions; see ThrowIndex.
using ThrowSheetBytes = std::array<std::uint8_t, ThrowSheetSize>;

// Byte index of game (1 = A, 2 = B), frame 1..10, throw 1..3.
constexpr int ThrowIndex(int game, int frame, int throwNo)
{
    return 30 * (game - 1) + 3 * (frame - 1) + (throwNo - 1);
}

inline const QString PaymentClassFull = QStringLiteral("1");
inline const QString PaymentClassHalf = QStringLiteral("2");

struct PlayerSlot {
    QString Name;
    QString PaymentClass = PaymentClassFull;
    // 1 = takes part (present or excused), 0 = absent without excuse.
    std::uint8_t Participation = 1;
    ThrowSheetBytes ThrowSheet{};
    int Pins = 0;
    int StrikesOfOthers = 0;
    int Fouls = 0;
};

struct GameDay {
    GameDay();

    // "dd.MM.yyyy" of the last loaded file, or empty.
    QString GameDayDate;
    std::array<PlayerSlot, PlayerCount> Players;
    TariffSet Tariffs;
    RuleVariant Variant = RuleVariant::PinDifference;

    // Players are numbered 1..16.
    PlayerSlot& player(int n) { return Players.at(n - 1); }
    const PlayerSlot& player(int n) const { return Players.at(n - 1); }
};

// "1" or "2"; anything else (a damaged file can bring it) is treated as full payment.
bool IsHalfPayer(const PlayerSlot& slot);
// "voller Beitrag" / "halber Beitrag"
QString PaymentClassText(const QString& paymentClass);

QString DefaultPlayerName(int n);

int CountThrowSymbol(const ThrowSheetBytes& sheet, char symbol);
int CountThrowSymbol(const GameDay& day, int player, char symbol);
bool HasThrows(const ThrowSheetBytes& sheet);
bool HasThrows(const GameDay& day, int player);
int ResultSum(const GameDay& day, int player);

enum class ParticipationStateKind {
    UnexcusedAbsence,
    ExcusedAbsence,
    Present,
};

ParticipationStateKind ParticipationState(const GameDay& day, int player);
QString ParticipationStateText(ParticipationStateKind state);

// What the pin-entry dialog hands back: 1 = accepted ("Übernehmen"), 2 = closed.
struct PinEntryOutcome {
    int ResultCode = 2;
    int Pins = 0;
    ThrowSheetBytes Sheet{};
};

// Takes over an accepted sheet and pin total and carries the strike and foul
// differences of the player's sheet into the counts of all players.
void AcceptThrowSheet(GameDay& day, int player, const PinEntryOutcome& outcome);
