/*
 * Quotes single CSV fields and writes a finished table to disk. CsvField escapes one text and
 * leaves joining fields and rows to its caller; WriteCsvFile takes the joined text, puts the
 * byte-order mark in front and passes on the file writer's message.
 */
#include "Csv.h"

#include "CheckedFile.h"

namespace
{

// "-46,25", "12": a spreadsheet reads such a field as the number it is, never as a formula.
bool isNumber(QStringView text)
{
    // The whole text must match: "-46,25" passes, while "-5+3" stops at the plus and "12," has no
    // digit after the comma, so both fail.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integerStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i == integerStart)
        return false;
    if (i < text.size() && text[i] == u',') {
        const qsizetype fractionStart = ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        if (i == fractionStart)
            return false;
    }
    return i == text.size();
}

} // namespace

QString CsvField(const QString& text)
{
    const bool formulaLike =
        !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()) && !isNumber(text);
    bool needsQuotes = formulaLike;
    bool hasNul = false;
    for (QChar c : text) {
        needsQuotes = needsQuotes || c == u';' || c == u'"' || c == u'\n' || c == u'\r';
        hasNul = hasNul || c.isNull();
    }
    // Most names are plain: they are shared, not copied.
    if (!needsQuotes && !hasNul)
        return text;
    QString field = text;
    field.replace(QChar(0), QChar(0xFFFD));
    if (!needsQuotes)
        return field;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: =A"1 becomes "'=A""1".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (formulaLike ? QStringLiteral("\"'") : QStringLiteral("\"")) + field + QLatin1Char('"');
}

bool WriteCsvFile(const QString& path, const QString& csv, QString* error)
{
    const FileWriteResult written =
        WriteFileReplacing(path, QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8());
    if (!written.Written && error)
        *error = written.Message;
    return written.Written;
}
