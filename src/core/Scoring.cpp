/*
 * Scores bowling games from the marks of a throw sheet and the pin values beside them. ScoreGame
 * and FrameTotals both go through frames 1 to 9 with scoreOpenFrame, which looks ahead for
 * bonuses, and finish with scoreLastFrame, which does not. The counters grow along the way, so a
 * frame must be scored once per pass.
 */
#include "Scoring.h"

namespace
{

bool isDigit(std::uint8_t mark)
{
    return mark >= '0' && mark <= '9';
}

// Holds references only, so it must not outlive the sheet and the values it was made from.
struct GameView {
    const ThrowSheetBytes& sheet;
    const PinValueBytes& values;
    int game;
    std::uint8_t mark(int f, int t) const { return sheet[ThrowIndex(game, f, t)]; }
    int value(int f, int t) const { return values[ThrowIndex(game, f, t)]; }
};

// Pins of frame f (1..9) with its bonus; adds to the counters.
int scoreOpenFrame(const GameView& g, int f, GameCounters& c)
{
    int pins = 0;
    for (int t = 1; t <= 2; ++t) {
        const std::uint8_t m = g.mark(f, t);
        if (m == '/') {
            ++c.GameSpares;
            // Throw 1 has already added its own pins: 7, then "/", then a 4 in the next frame give
            // 7 + 3 + 4 = 14.
            pins += (10 - g.value(f, 1)) + g.value(f + 1, 1);
        } else if (isDigit(m)) {
            pins += g.value(f, t);
        } else if (m == 'F') {
            ++c.GameFouls;
        } else if (m == 'X') {
            ++c.GameStrikes;
            pins += 10;
            if (g.mark(f + 1, 1) == 'X') {
                pins += 10;
                // Three strikes in a row make 30. From frame 9 the second bonus throw is throw 2
                // of frame 10, as there is no frame 11.
                if (f <= 8)
                    pins += g.mark(f + 2, 1) == 'X' ? 10 : g.value(f + 2, 1);
                else
                    pins += g.mark(10, 2) == 'X' ? 10 : g.value(10, 2);
            } else {
                // No strike follows, so both bonus throws lie in the next frame: 3 and 4 there
                // make this frame 17.
                pins += g.value(f + 1, 1) + g.value(f + 1, 2);
            }
        }
    }
    return pins;
}

// Throws count for themselves, without a bonus: three strikes give 30, and after nine frames of 30
// the game reaches 300.
int scoreLastFrame(const GameView& g, GameCounters& c)
{
    int pins = 0;
    for (int t = 1; t <= 3; ++t) {
        const std::uint8_t m = g.mark(10, t);
        if (m == 'X') {
            ++c.GameStrikes;
            pins += 10;
        } else if (m == '/') {
            ++c.GameSpares;
            // X, 6, "/" give 10 + 6 + 4 = 20. The test for t keeps a "/" on the first throw from
            // asking for a throw 0.
            pins += 10 - (t > 1 ? g.value(10, t - 1) : 0);
        } else if (isDigit(m)) {
            pins += g.value(10, t);
        } else if (m == 'F') {
            ++c.GameFouls;
        }
    }
    return pins;
}

} // namespace

GameCounters ScoreGame(const ThrowSheetBytes& sheet, const PinValueBytes& pinValues, int game)
{
    const GameView g{sheet, pinValues, game};
    GameCounters c;
    for (int f = 1; f <= 9; ++f)
        c.GamePins += scoreOpenFrame(g, f, c);
    c.GamePins += scoreLastFrame(g, c);
    return c;
}

std::array<int, 10> FrameTotals(const ThrowSheetBytes& sheet, const PinValueBytes& pinValues, int game)
{
    const GameView g{sheet, pinValues, game};
    // Needed by the frame functions only; the counts are dropped.
    GameCounters c;
    std::array<int, 10> totals{};
    int running = 0;
    for (int f = 1; f <= 9; ++f) {
        running += scoreOpenFrame(g, f, c);
        totals[f - 1] = running;
    }
    totals[9] = running + scoreLastFrame(g, c);
    return totals;
}

ScoreTexts ResultTexts(const GameCounters& a, const GameCounters& b)
{
    return ScoreTexts{QString::number(a.GamePins),
                      QString::number(b.GamePins),
                      QString::number(a.GamePins + b.GamePins),
                      QStringLiteral("%1 Strikes").arg(a.GameStrikes + b.GameStrikes),
                      QStringLiteral("%1 Spares").arg(a.GameSpares + b.GameSpares),
                      QStringLiteral("%1 Fouls").arg(a.GameFouls + b.GameFouls)};
}
