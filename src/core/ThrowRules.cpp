/*
 * Turns typed keys into marks, marks into pin values and a finished throw into the position due
 * next, keeping no state between calls. The caller passes in what earlier throws left: AllowedMark
 * needs the first throw's pins, StepAfterThrow the first mark of frame 10. PinValuesFromSheet
 * applies PinValueOfMark to a whole sheet, so both give a mark the same worth.
 */
#include "ThrowRules.h"

#include "TextProcedures.h"

#include <cstring>

namespace
{

bool isDigitMark(char mark)
{
    return mark >= '0' && mark <= '9';
}

} // namespace

QChar AllowedMark(QChar typed, int frame, int throwNo, int firstThrowPins)
{
    const QChar c = typed.toUpper();
    if (c == QLatin1Char('0'))
        return QLatin1Char('-');
    if (c == QLatin1Char('-') || c == QLatin1Char('F'))
        return c;
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
        if (throwNo != 2)
            return c;
        // After 7 pins a typed 3 makes 10 and becomes "/", while a 4 makes 11 and is refused.
        const int sum = c.digitValue() + firstThrowPins;
        if (sum == 10)
            return QLatin1Char('/');
        // After a strike in frame 10 the second throw starts on a full set.
        if (sum > 10 && !(frame == 10 && firstThrowPins == 10))
            return BlankMark;
        return c;
    }
    if (c == QLatin1Char('/'))
        return throwNo == 2 ? c : BlankMark;
    if (c == QLatin1Char('X')) {
        if (throwNo == 1 || (frame == 10 && throwNo == 3))
            return c;
        if (frame == 10 && firstThrowPins == 10)
            return c;
        return BlankMark;
    }
    return BlankMark;
}

char MarkOfLeftField(const QString& text)
{
    if (KeepPrintable(text).isEmpty())
        return '0';
    const char first = text.at(0).toLatin1();
    // strchr also finds the terminating zero, so the 0 that toLatin1 gives for a character outside
    // Latin-1 must be ruled out first.
    return first != 0 && std::strchr("-0123456789/XF", first) ? first : '0';
}

int PinValueOfMark(char mark, int throwNo, int previousThrowPins)
{
    if (mark == 'X')
        return throwNo == 1 ? 10 : 10 - previousThrowPins;
    if (mark == '/' && throwNo > 1)
        return 10 - previousThrowPins;
    if (isDigitMark(mark))
        return mark - '0';
    return 0;
}

PinValueBytes PinValuesFromSheet(const ThrowSheetBytes& sheet)
{
    PinValueBytes values{};
    for (int game = 1; game <= 2; ++game) {
        for (int f = 1; f <= 10; ++f) {
            for (int t = 1; t <= ThrowsOfFrame(f); ++t) {
                const int i = ThrowIndex(game, f, t);
                // The throws run in order because values[i - 1] must already hold the frame's
                // previous throw: three strikes in frame 10 give 10, 0 and 10.
                const int previous = t > 1 ? values[i - 1] : 0;
                values[i] = std::uint8_t(PinValueOfMark(char(sheet[i]), t, previous));
            }
        }
    }
    return values;
}

bool IsThrowMark(std::uint8_t byte)
{
    return byte != 0 && byte != ThrowFillByte;
}

ThrowStep StepAfterThrow(int frame, int throwNo, char mark, char frame10First)
{
    if (frame < 10) {
        if (throwNo == 1 && mark == 'X')
            return {frame + 1, 1, true, false};
        if (throwNo == 1)
            return {frame, 2, false, false};
        return {frame + 1, 1, false, false};
    }
    if (throwNo == 1)
        return {10, 2, false, false};
    if (throwNo == 2 && (mark == '/' || mark == 'X' || frame10First == 'X'))
        return {10, 3, false, false};
    // Reached after an open second throw or after the third; only the former leaves a third field
    // to close.
    return {0, 0, false, throwNo == 2};
}
