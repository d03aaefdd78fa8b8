#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Money is held in whole cents; every rate is a whole number of cents.
using Cents = qint64;

// The forms in which the program writes money, 3,25 EUR in each of them (German locale).
enum class MoneyStyle {
    Grid,   // "   3,25 EUR": "%7.2f EUR", the game day's columns and panels
    Plain,  // "3,25 EUR": inside messages, lists and books
    Number, // "3,25": a value to type over, without the currency
    Csv,    // "3,25": the CSV tables, always with a decimal comma as German spreadsheets read it
    Rule,   // " 3,25  EUR": "%5.2f  EUR", the amounts of the club rules
};

// The one money text of the program. All styles but Csv take the decimal separator of
// the default locale.
QString MoneyText(Cents cents, MoneyStyle style);
// Nothing for zero: a column that shows only what moved.
QString MoneyTextOrEmpty(Cents cents, MoneyStyle style);

// A typed amount: "12", "12,5", "12,50" or "12.50", "1.234,50", with or without "EUR" or "€";
// at most 9.999.999,99. Anything else, a sign or a third decimal included, gives nothing.
std::optional<Cents> ParseMoneyText(const QString& text);

// Halves go to the even cent, as the half payer's division requires.
Cents DivideRoundHalfEven(Cents value, Cents divisor);
