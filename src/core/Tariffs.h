#pragma once

#include "Money.h"

#include <QString>
#include <array>

struct GameDay;

enum class RuleVariant : int {
    PinDifference = 1,
    Placement = 2,
};

// The money rates in force, in cents per unit counted.
struct TariffSet {
    Cents PinRate = 2;
    Cents StrikeRate = 5;
    Cents FoulRate = 10;
    // Only the value change dialog uses it; never charged, never saved.
    Cents ViolationFee = 0;
};

struct TariffRow {
    Cents PinRate;
    Cents StrikeRate;
    Cents FoulRate;
    Cents ViolationFee;
};

// Standard rates of variants 1 and 2 (index 0 and 1).
inline constexpr std::array<TariffRow, 2> TariffTable{{{2, 5, 10, 10}, {2, 5, 10, 10}}};

const TariffRow& TariffTableRow(RuleVariant variant);

// Titles of the grid columns and, by the same index, of the rates.
inline const std::array<QString, 6> ColumnTitles{QStringLiteral("NAME"),    QStringLiteral("PINS"),
                                                 QStringLiteral("STRIKES"), QStringLiteral("FOULS"),
                                                 QStringLiteral("BETRAG"),  QStringLiteral("VERSTOSS")};

// What the value change dialog changes, by the index of its title in ColumnTitles.
enum class RateKind : int {
    Name = 0,     // no rate
    Pins = 1,     // PinRate
    Strikes = 2,  // StrikeRate
    Fouls = 3,    // FoulRate
    Betrag = 4,   // no rate
    Verstoss = 5, // ViolationFee
};

inline const QString CurrencyText = QStringLiteral("EUR");

// Sets the three charged rates to the variant's standard values (the fee stays).
void ApplyVariantDefaults(GameDay& day, RuleVariant variant);
