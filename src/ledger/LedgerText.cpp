#include "LedgerText.h"

#include "TextProcedures.h"

#include <QLocale>
#include <QRegularExpression>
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

std::optional<Cents> ParseMoneyText(const QString& text)
{
    static const QRegularExpression amount(
        QStringLiteral("^(\\d{1,7}|\\d{1,3}(?:\\.\\d{3}){1,2}(?=,))(?:[.,](\\d{1,2}))?$"));
    QString plain = text.trimmed();
    for (const QString& currency : {QStringLiteral("EUR"), QStringLiteral("€")})
        if (plain.endsWith(currency, Qt::CaseInsensitive)) {
            plain.chop(currency.size());
            plain = plain.trimmed();
        }
    const QRegularExpressionMatch m = amount.match(plain);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char('.'));
    const QString fraction = m.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole.toLongLong() * 100 + fraction.toLongLong();
}

QString NotAnAmountMessage(const QString& text)
{
    return QStringLiteral("'%1' ist kein gültiger Betrag (zum Beispiel %2).")
        .arg(text, QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("50"));
}
