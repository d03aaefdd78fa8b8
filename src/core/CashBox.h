#pragma once

#include "GameDay.h"
#include "Money.h"

#include <QString>
#include <array>

struct CashBoxResult {
    // Per player, index 0 = player 1.
    std::array<Cents, PlayerCount> PinMoney{};
    std::array<Cents, PlayerCount> StrikeMoney{};
    std::array<Cents, PlayerCount> FoulMoney{};
    std::array<Cents, PlayerCount> AmountDue{};
    std::array<ParticipationStateKind, PlayerCount> States{};

    // Players taking part with pins above 0.
    int PlayersWithPins = 0;
    int SumPins = 0;
    int SumStrikes = 0;
    int SumFouls = 0;
    int AveragePins = 0;
    int AverageStrikes = 0;
    int AverageFouls = 0;
    // "%3d", or "0" when nobody has pins.
    QString AveragePinsText;
    QString AverageStrikesText;
    QString AverageFoulsText;

    Cents AbsentPinMoney = 0;
    Cents AbsentStrikeMoney = 0;
    Cents AbsentFoulMoney = 0;
    Cents AbsentAmount = 0;
    Cents CashTotal = 0;
};

// What every player pays, from the game day's counts, participation, payment classes and rates.
// Pins above 300 count as 300 (CapPins writes that into the game day).
CashBoxResult ComputeCashBox(const GameDay& day);

// The cash total as shown in the total panel: the money text without leading blanks.
QString CashTotalText(const CashBoxResult& result);
