#include "Csv.h"

#include "CheckedFile.h"

QString CsvField(const QString& text)
{
    QString field = text;
    field.replace(QChar(0), QChar(0xFFFD));
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formulaLike = !field.isEmpty() && formulaStarts.contains(field.front());
    if (formulaLike)
        field.prepend(QLatin1Char('\''));
    const bool needsQuotes = formulaLike || field.contains(QLatin1Char(';')) ||
                             field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n')) ||
                             field.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return field;
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

bool WriteCsvFile(const QString& path, const QString& csv, QString* error)
{
    const FileWriteResult written =
        WriteFileReplacing(path, QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8());
    if (!written.Written && error)
        *error = written.Message;
    return written.Written;
}
