#pragma once

#include <array>
#include <cstdint>

inline constexpr int ThrowSheetSize = 60;
// Marks a throw position that holds no throw in an accepted sheet.
inline constexpr std::uint8_t ThrowFillByte = 20;

// Two games of ten frames of three positions; see ThrowIndex.
using ThrowSheetBytes = std::array<std::uint8_t, ThrowSheetSize>;
// Pins of every throw position (0..10), in the layout of the throw sheet.
using PinValueBytes = std::array<std::uint8_t, ThrowSheetSize>;

// Byte index of game (1 = A, 2 = B), frame 1..10, throw 1..3.
constexpr int ThrowIndex(int game, int frame, int throwNo)
{
    return 30 * (game - 1) + 3 * (frame - 1) + (throwNo - 1);
}

// Frames 1..9 have two throws, frame 10 three.
constexpr int ThrowsOfFrame(int frame)
{
    return frame == 10 ? 3 : 2;
}

// How the pin-entry dialog was closed.
enum class PinEntryResult : int {
    Accepted = 1, // "Übernehmen"
    Closed = 2,   // the close box: nothing handed back
};

// What the pin-entry dialog hands back.
struct PinEntryOutcome {
    PinEntryResult ResultCode = PinEntryResult::Closed;
    int Pins = 0;
    ThrowSheetBytes Sheet{};
};
