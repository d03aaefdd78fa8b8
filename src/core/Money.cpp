/*
 * Formats amounts held as whole cents, reads typed amounts back into cents and divides with
 * rounding. MoneyText picks one of two formatters: fixed2 uses the locale's decimal separator,
 * csvNumber always a comma. No floating point is involved, so amounts stay exact.
 */
#include "Money.h"

#include "Tariffs.h"

#include <QLocale>
#include <QRegularExpression>

namespace
{

// Two decimals with the default locale's separator, right-aligned in `width` ("%*.2f").
QString fixed2(Cents cents, int width)
{
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit a signed one.
    const quint64 magnitude = negative ? 0 - quint64(cents) : quint64(cents);
    QString text = QString::number(magnitude / 100) + QLocale().decimalPoint() +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(width, QLatin1Char(' '));
}

// Digit by digit from the end: a season's tables hold thousands of amounts.
QString csvNumber(Cents cents)
{
    quint64 rest = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    // Enough for the 20 digits of the largest quint64 plus comma and minus sign.
    char text[24];
    char* const end = text + sizeof text;
    char* digit = end;
    for (int i = 0; i < 2; ++i, rest /= 10)
        *--digit = char('0' + rest % 10);
    *--digit = ',';
    // Runs at least once, so 5 cents become "0,05" and not ",05".
    do {
        *--digit = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (cents < 0)
        *--digit = '-';
    return QString::fromLatin1(digit, end - digit);
}

} // namespace

QString MoneyText(Cents cents, MoneyStyle style)
{
    switch (style) {
    case MoneyStyle::Grid:
        return fixed2(cents, 7) + QLatin1Char(' ') + CurrencyText;
    case MoneyStyle::Plain:
        return fixed2(cents, 0) + QLatin1Char(' ') + CurrencyText;
    case MoneyStyle::Number:
        return fixed2(cents, 0);
    case MoneyStyle::Csv:
        return csvNumber(cents);
    case MoneyStyle::Rule:
        return fixed2(cents, 5) + QStringLiteral("  ") + CurrencyText;
    }
    return fixed2(cents, 0);
}

QString MoneyTextOrEmpty(Cents cents, MoneyStyle style)
{
    return cents != 0 ? MoneyText(cents, style) : QString();
}

std::optional<Cents> ParseMoneyText(const QString& text)
{
    // Dots group thousands only when a comma follows: "1.234,50" is 123450 cents, "12.5" is 1250,
    // and "1.234" is refused as ambiguous. A minus sign never matches.
    static const QRegularExpression amount(
        QStringLiteral("^(\\d{1,7}|\\d{1,3}(?:\\.\\d{3}){1,2}(?=,))(?:[.,](\\d{1,2}))?$"));
    QString plain = text.trimmed();
    for (const QString& currency : {CurrencyText, QStringLiteral("€")})
        if (plain.endsWith(currency, Qt::CaseInsensitive)) {
            plain.chop(currency.size());
            plain = plain.trimmed();
        }
    const QRegularExpressionMatch m = amount.match(plain);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char('.'));
    // Padded on the right, because "12,5" means 50 cents, not 5; a missing fraction becomes "00".
    const QString fraction = m.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole.toLongLong() * 100 + fraction.toLongLong();
}

Cents DivideRoundHalfEven(Cents value, Cents divisor)
{
    Q_ASSERT(divisor > 0);
    Cents quotient = value / divisor;
    Cents remainder = value % divisor;
    // C++ division truncates towards zero. This step moves to the floor, so the remainder lies in
    // 0..divisor-1 for negative values too.
    if (remainder < 0) {
        remainder += divisor;
        quotient -= 1;
    }
    const Cents twice = 2 * remainder;
    // A tie goes to the even quotient: 5 / 2 stays 2 and 7 / 2 becomes 4. For -7 / 2 the floor
    // step gives -4 with remainder 1, a tie that stays at -4.
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        quotient += 1;
    return quotient;
}
