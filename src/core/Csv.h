#pragma once

#include <QString>

// One field of text for the program's CSV tables (semicolon-separated). A text that starts
// like a formula (=, +, -, @, tab, carriage return) gets a leading apostrophe, so that a
// spreadsheet shows it as text and never runs it; such a field and one that holds a
// semicolon, quote, carriage return or line feed is put in quotes, inner quotes doubled. A
// NUL character, which no spreadsheet keeps, is written as U+FFFD so that it stays visible.
// A plain number ("-46,25") stays as it is: a spreadsheet reads it as that number.
QString CsvField(const QString& text);

// Writes a CSV table as UTF-8 with a byte-order mark (spreadsheets then read the umlauts)
// through the checked file writer; false and a German message naming the file and the
// reason on failure.
bool WriteCsvFile(const QString& path, const QString& csv, QString* error);
