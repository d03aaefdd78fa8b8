#pragma once

#include "Money.h"

#include <QString>

// "3,25 EUR": a money value inside a message.
QString MoneyText(Cents cents);

// Without line breaks and other control characters: fit for one line of the book or a CSV
// field.
bool IsSingleLineText(const QString& text);

// Puts the message into *error (when asked for) and gives false.
bool Refuse(QString* error, const QString& message);

// The text as stored: without surrounding white space, and never NULL in the database.
QString StoredText(const QString& text);
