#pragma once

#include <QString>
#include <optional>

struct GameDay;
struct PlayerSlot;

// The largest count a cell and the game-day file hold.
inline constexpr int MaxCount = 65535;
// The most pins a player can score on a game day; more count as this.
inline constexpr int MaxPins = 300;

// A count as typed into a cell: the value, or the German refusal to show.
struct CountParse {
    std::optional<int> Value;
    QString Refusal;
};

// Blanks and other unprintable characters are dropped and nothing left counts 0; anything else
// must be a whole number 0..65535, or it is refused with "'<text>' ist kein gültiger
// Integerwert." and what to type instead.
CountParse ParseCount(const QString& text);

// The player's pins as the cash box counts them: never above 300.
int CountedPins(const PlayerSlot& player);

// Pins above 300 become 300 in the game day itself, as the cashier then sees and saves them.
// Runs wherever counts change: a typed count, an accepted sheet, a load.
void CapPins(GameDay& day);
