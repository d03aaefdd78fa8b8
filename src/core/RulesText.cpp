/*
 * Builds the club rules as a list of text lines for one rule variant. RulesLines takes the
 * variant's row of the tariff table, writes point 1 to suit the variant and appends points 2 to 7,
 * which differ only in their amounts. The two RuleAmount functions format those amounts for the
 * end of a line and for the middle of a sentence.
 */
#include "RulesText.h"

// With a decimal comma, 5 cents give "     0,05  EUR.": four blanks of indent, then the amount
// padded to five characters, then the full stop.
QString RuleAmountLong(Cents value)
{
    return QStringLiteral("    ") + MoneyText(value, MoneyStyle::Rule) + QLatin1Char('.');
}

// 50 cents give " 0,50  EUR ". The padding and the last blank belong to the text, so the sentences
// around it add no blanks of their own for them.
QString RuleAmountShort(Cents value)
{
    return MoneyText(value, MoneyStyle::Rule) + QLatin1Char(' ');
}

QStringList RulesLines(RuleVariant variant)
{
    const TariffRow& rates = TariffTableRow(variant);
    QStringList lines;

    if (variant == RuleVariant::Placement) {
        // Rates are whole cents, so the factor is the pin rate in cents.
        const QString k = QString::number(rates.PinRate);
        // "+" binds tighter than "<<": the pieces joined by "+" make one line of the list, and
        // each "<<" starts the next. Moving a piece across a "<<" changes the line breaks. A blank
        // line is a single space.
        lines << QStringLiteral("1. Jeder anwesende Spieler bezahlt das ") + k + QStringLiteral("-fache (") +
                     CurrencyText + QStringLiteral(") des Ergebnisses in ")
              << QStringLiteral(
                     "    umgekehrter Reihenfolge der Platzierung. Das heißt, der Erste zahlt das ") +
                     k + QStringLiteral("-fache ")
              << QStringLiteral("    des Ergebnisses des Letzten, der Zweite zahlt das ") + k +
                     QStringLiteral("-fache des Ergebnisses ")
              << QStringLiteral("    des Vorletzten usw..  Der Letzte zahlt das ") + k +
                     QStringLiteral("-fache des Ergebnisses des Ersten. ")
              << QStringLiteral(" ");
    } else {
        // Taken for each variant but Placement. The amount stands on a line of its own here, hence
        // the long form.
        lines << QStringLiteral(
                     "1. In jeder Spielrunde sind maximal 300 Pins erreichbar. Nach jeder Spielrunde ")
              << QStringLiteral("    bezahlt jeder anwesende Spieler für jeden Pin Differenz zum Maximalwert "
                                "(300 Pins) ")
              << RuleAmountLong(rates.PinRate) << QStringLiteral(" ");
    }

    // The amounts for strike, foul and violation follow the table, but the other figures are plain
    // text: the 2 free absences, the half for players without income and the 300 pins above. A
    // change to the calculation does not reach them; they have to be edited by hand.
    lines << QStringLiteral(
                 "2. Jeder Spieler darf maximal 2 Spieltage pro Spieljahr entschuldigt fehlen. Diese ")
          << QStringLiteral(
                 "    beiden Spieltage werden nicht berechnet. Ab der 3. Nichtteilnahme eines Spielers ")
          << QStringLiteral(
                 "    pro Spieljahr erfolgt für den betreffenden Spieler eine Berechnung auf Basis der ")
          << QStringLiteral("    Durchschnittswerte des jeweiligen Spieltages. ") << QStringLiteral(" ")
          << QStringLiteral(
                 "3. Erzielt ein Spieler einen Strike, bezahlen alle anderen Mitspieler einen festen Betrag ")
          << QStringLiteral("    von ") + RuleAmountShort(rates.StrikeRate) +
                 QStringLiteral(". Der Spieler, der den Strike erzielt hat, bezahlt nichts. Nicht ")
          << QStringLiteral("    anwesende Spieler werden nach Punkt 2 berechnet. ") << QStringLiteral(" ")
          << QStringLiteral(
                 "4. Erzielt ein Spieler ein Foul bzw. einen Gutter, bezahlt dieser Spieler einen festen ")
          << QStringLiteral("    Betrag von ") + RuleAmountShort(rates.FoulRate) +
                 QStringLiteral(". Alle anderen Mitspieler werden nicht berechnet. Nicht ")
          << QStringLiteral("    anwesende Spieler werden nach Punkt 2 berechnet. ") << QStringLiteral(" ")
          << QStringLiteral("5. Spieler, die einen Regelverstoß begehen, werden mit einem festen Betrag ")
          << QStringLiteral("    von ") + RuleAmountShort(rates.ViolationFee) +
                 QStringLiteral(" zur Kasse gebeten. ")
          << QStringLiteral(" ")
          << QStringLiteral("6. Spieler ohne eigenes Einkommen bezahlen nur die Hälfte des errechneten ")
          << QStringLiteral("    Betrages eines Spieltages. ") << QStringLiteral(" ")
          << QStringLiteral("7. Gewertet werden die Ergebnisse von 1 kompletten Spielrunde. Strikes und ")
          << QStringLiteral("    Fouls aus anderen Bowling-Spielen werden nicht berechnet. ")
          << QStringLiteral(" ") << QStringLiteral("    E N D E ") << QStringLiteral(" ");
    return lines;
}
