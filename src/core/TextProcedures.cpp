/*
 * Small stateless helpers that trim, filter and space out text and put months and dates into
 * German words.
 */
#include "TextProcedures.h"

#include <QDate>
#include <QLocale>

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The end is cut first, so a text of blanks alone shrinks to end 0 and the second loop stops
    // at once with an empty result.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    return text.mid(begin, end - begin);
}

QString KeepPrintable(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Blanks and umlauts go as well: "a ü1" becomes "a1".
    for (const QChar c : text)
        if (c.unicode() > 32 && c.unicode() < 127)
            result.append(c);
    return result;
}

QString SpreadLetters(const QString& text)
{
    QString result;
    // Two places a character, the last one included: "AB" becomes "A B ".
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        result.append(c);
        result.append(QLatin1Char(' '));
    }
    return result;
}

QString MonthName(int month)
{
    if (month < 1 || month > 12)
        return QStringLiteral("???");
    // Shown among German texts: German whatever the desktop's language.
    return QLocale(QLocale::German, QLocale::Germany).monthName(month, QLocale::LongFormat);
}

QString LongGermanDate(const QDate& date)
{
    // Shown among German texts: German whatever the desktop's language.
    return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("d. MMMM yyyy"));
}
