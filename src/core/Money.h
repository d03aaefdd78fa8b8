#pragma once

#include <QString>
#include <QtGlobal>

// Money is held in whole cents; every rate is a whole number of cents.
using Cents = qint64;

// A cent amount as a number with two decimals, right-aligned in at least `width`
// characters, with the decimal separator of the default locale ("%*.2f").
QString FormatFixed2(Cents cents, int width);

// The one money text of the program: "%7.2f " followed by the currency text.
QString FormatMoney(Cents cents);

// Halves go to the even cent, as the half payer's division requires.
Cents DivideRoundHalfEven(Cents value, Cents divisor);
