#pragma once

#include <QDate>
#include <QString>

// Without leading and trailing blanks (only code 32 counts as blank).
QString TrimBlanks(const QString& text);
// Only the characters of code 33..126.
QString KeepPrintable(const QString& text);
// Every character followed by one blank.
QString SpreadLetters(const QString& text);
// Full German month name for 1..12, else "???".
QString MonthName(int month);
// "5. März 2003".
QString LongGermanDate(const QDate& date);
