#pragma once

#include "ThrowSheet.h"

#include <QString>
#include <array>

struct GameCounters {
    int GamePins = 0;
    int GameStrikes = 0;
    int GameSpares = 0;
    int GameFouls = 0;
};

// Scores game 1 (A) or 2 (B) of a sheet from its marks and pin values. Throws not
// yet entered count 0, also as a bonus: the total runs with the typing.
GameCounters ScoreGame(const ThrowSheetBytes& sheet, const PinValueBytes& pinValues, int game);

// Running total after each frame 1..10 of a game (index 0 = frame 1).
std::array<int, 10> FrameTotals(const ThrowSheetBytes& sheet, const PinValueBytes& pinValues, int game);

// The texts of the pin panels and count labels of the pin-entry dialog.
struct ScoreTexts {
    QString PinsA;
    QString PinsB;
    QString PinsBoth;
    QString Strikes;
    QString Spares;
    QString Fouls;
};

ScoreTexts ResultTexts(const GameCounters& gameA, const GameCounters& gameB);
