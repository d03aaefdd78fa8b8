#pragma once

#include "Tariffs.h"
#include "ThrowSheet.h"

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int PlayerCount = 16;
inline constexpr int NameCapacity = 15;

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

// Takes over an accepted sheet and pin total and carries the strike and foul
// differences of the player's sheet into the counts of all players.
void AcceptThrowSheet(GameDay& day, int player, const PinEntryOutcome& outcome);
