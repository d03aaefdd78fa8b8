/*
 * Turns a typed count into a number or a German refusal, and caps pins at 300: CapPins stores in
 * each slot what CountedPins only computes.
 */
#include "Counts.h"

#include "GameDay.h"
#include "TextProcedures.h"

#include <algorithm>

CountParse ParseCount(const QString& text)
{
    const QString digits = KeepPrintable(text);
    if (digits.isEmpty())
        return {0, QString()};
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    // A number too large for int is refused as well, because toInt then clears ok.
    if (ok && value >= 0 && value <= MaxCount)
        return {value, QString()};
    return {std::nullopt,
            QStringLiteral("'%1' ist kein gültiger Integerwert.\r\rBitte eine ganze Zahl von 0 bis "
                           "65535 eingeben; das Feld zeigt wieder den Wert von vorher.")
                .arg(text)};
}

int CountedPins(const PlayerSlot& player)
{
    return std::clamp(player.Pins, 0, MaxPins);
}

void CapPins(GameDay& day)
{
    for (PlayerSlot& p : day.Players)
        p.Pins = CountedPins(p);
}
