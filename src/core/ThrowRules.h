#pragma once

#include "ThrowSheet.h"

#include <QChar>
#include <QString>
#include <cstdint>

// The input rules of a game's throws: what a typed key becomes in which field, what a field
// stores when it is left, what a stored mark is worth, and which throw is due next.

// A field that holds nothing (a key not allowed there turns into it).
inline constexpr QChar BlankMark = QLatin1Char(' ');

// The mark that a key typed into the field of frame 1..10, throw 1..3 becomes, lower case as
// upper case: "0" shows as "-"; a digit on a second throw that completes the frame to 10 is a
// spare "/", one that would go above 10 is refused (in frame 10 only when the first throw was no
// strike); "/" only on a second throw; "X" on a first throw, on the third of frame 10 and on the
// second of frame 10 after a strike; anything not allowed becomes BlankMark.
// `firstThrowPins` is the pin value that the frame's first throw holds.
QChar AllowedMark(QChar typed, int frame, int throwNo, int firstThrowPins);

// The mark a field stores when it is left: its first character, "0" when it holds nothing
// printable or something that is no mark.
char MarkOfLeftField(const QString& text);

// Pins of a stored mark: 10 for a strike on a first throw; for a spare, and for a strike on
// throw 2 or 3 of frame 10, the rest of 10 after the previous throw's pins; a digit's value;
// 0 for "-", "F" and anything else.
int PinValueOfMark(char mark, int throwNo, int previousThrowPins);

// Pin values as the input rules store them for the marks of a sheet.
PinValueBytes PinValuesFromSheet(const ThrowSheetBytes& sheet);

// A sheet byte that holds a throw: neither 0 (nothing ever accepted) nor the fill byte.
bool IsThrowMark(std::uint8_t byte);

// Where the entry goes on after a field is left.
struct ThrowStep {
    // The throw due next; 0 when the game is complete.
    int Frame = 0;
    int Throw = 0;
    // A strike in frames 1..9 closes its frame: its second field is out of use.
    bool ClosesFrame = false;
    // Frame 10 has no third throw: its third field is out of use.
    bool ClosesThirdThrow = false;

    bool gameComplete() const { return Frame == 0; }
};

// The step after leaving throw `throwNo` of `frame` with `mark`; `frame10First` is the mark
// stored for frame 10's first throw.
ThrowStep StepAfterThrow(int frame, int throwNo, char mark, char frame10First);
