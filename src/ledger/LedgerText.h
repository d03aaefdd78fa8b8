#pragma once

#include "Money.h"

#include <QString>
#include <optional>

// "3,25 EUR": a money value inside a message.
QString MoneyText(Cents cents);

// Without line breaks and other control characters: fit for one line of the book or a CSV
// field.
bool IsSingleLineText(const QString& text);

// Puts the message into *error (when asked for) and gives false.
bool Refuse(QString* error, const QString& message);

// The text as stored: without surrounding white space, and never NULL in the database.
QString StoredText(const QString& text);

// A typed amount: "12", "12,5", "12,50" or "12.50", "1.234,50", with or without "EUR" or "€";
// at most 9.999.999,99. Anything else, a sign or a third decimal included, gives nothing.
std::optional<Cents> ParseMoneyText(const QString& text);

// "'abc' ist kein gültiger Betrag (zum Beispiel 12,50)."
QString NotAnAmountMessage(const QString& text);
