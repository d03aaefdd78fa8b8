#pragma once

#include "Money.h"

#include <QString>
#include <optional>

// Without line breaks and other control characters: fit for one line of the book or a CSV
// field.
bool IsSingleLineText(const QString& text);

// Puts the message into *error (when asked for) and gives false.
bool Refuse(QString* error, const QString& message);

// The text as stored: without surrounding white space, and never NULL in the database.
QString StoredText(const QString& text);

// "'abc' ist kein gültiger Betrag (zum Beispiel 12,50)."
QString NotAnAmountMessage(const QString& text);
