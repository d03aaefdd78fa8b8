#include "Csv.h"

#include "CheckedFile.h"

QString CsvField(const QString& text)
{
    const bool formulaLike = !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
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
