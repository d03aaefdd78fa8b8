/*
 * Tests and trims text before it is stored, and hands refusal messages back to callers.
 */
#include "LedgerText.h"

#include <algorithm>

bool IsSingleLineText(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        // The two separators have Unicode categories of their own, so the control test alone would
        // miss them.
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

bool Refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString StoredText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A null QString would be bound as SQL NULL.
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

QString NotAnAmountMessage(const QString& text)
{
    return QStringLiteral("'%1' ist kein gültiger Betrag (zum Beispiel %2).")
        .arg(text, MoneyText(1250, MoneyStyle::Number));
}
