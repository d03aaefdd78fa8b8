#include "Money.h"

#include "Tariffs.h"

#include <QLocale>

QString FormatFixed2(Cents cents, int width)
{
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-cents) : quint64(cents);
    QString text = QString::number(magnitude / 100) + QLocale().decimalPoint() +
                   QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(width, QLatin1Char(' '));
}

QString FormatMoney(Cents cents)
{
    return FormatFixed2(cents, 7) + QLatin1Char(' ') + CurrencyText;
}

Cents DivideRoundHalfEven(Cents value, Cents divisor)
{
    Q_ASSERT(divisor > 0);
    Cents quotient = value / divisor;
    Cents remainder = value % divisor;
    if (remainder < 0) {
        remainder += divisor;
        quotient -= 1;
    }
    const Cents twice = 2 * remainder;
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        quotient += 1;
    return quotient;
}
