#include "LedgerText.h"

#include "TextProcedures.h"

#include <algorithm>

QString MoneyText(Cents cents)
{
    return TrimBlanks(FormatMoney(cents));
}

bool IsSingleLineText(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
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
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}
