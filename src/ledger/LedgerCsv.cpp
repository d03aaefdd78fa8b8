#include "LedgerCsv.h"

#include "Csv.h"
#include "Season.h"

#include <QStringList>

namespace
{

QString line(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(';')) + QLatin1Char('\n');
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString moneyOrEmpty(Cents cents)
{
    return cents != 0 ? CsvMoney(cents) : QString();
}

} // namespace

QString CashBookCsv(const CashBookYear& book)
{
    QString csv = line({QStringLiteral("Datum"), QStringLiteral("Text"), QStringLiteral("Einnahme"),
                        QStringLiteral("Ausgabe"), QStringLiteral("Bestand")});
    csv += line({dateText(QDate(book.Year, 1, 1)), QStringLiteral("Anfangsbestand"), QString(), QString(),
                 CsvMoney(book.Opening)});
    for (const CashBookLine& l : book.Lines)
        csv += line({dateText(l.Date), l.Text, moneyOrEmpty(l.In), moneyOrEmpty(l.Out), CsvMoney(l.Balance)});
    csv += line({dateText(QDate(book.Year, 12, 31)),
                 book.Closed ? QStringLiteral("Endbestand") : QStringLiteral("Endbestand (vorläufig)"),
                 QString(), QString(), CsvMoney(book.Closing)});
    return csv;
}

QString OpenAmountsCsv(const OpenAmounts& open)
{
    QString csv = line({QStringLiteral("Mitglied"), QStringLiteral("Fällig"), QStringLiteral("Bezahlt"),
                        QStringLiteral("Offen")});
    for (const MemberOpenAmount& m : open.Members)
        csv += line({m.Name, CsvMoney(m.Due), CsvMoney(m.Paid), CsvMoney(m.Open())});
    csv += line({QStringLiteral("Gesamt"), CsvMoney(open.TotalDue), CsvMoney(open.TotalPaid),
                 CsvMoney(open.TotalOpen())});
    return csv;
}

QString MemberAccountCsv(const MemberAccount& account, const std::vector<BookDay>& days)
{
    QString csv = line({QStringLiteral("Datum"), QStringLiteral("Buchung"), QStringLiteral("Fällig"),
                        QStringLiteral("Bezahlt"), QStringLiteral("Saldo")});
    for (const StatementLine& l : AccountStatement(account, days))
        csv +=
            line({dateText(l.Date), l.Text, moneyOrEmpty(l.Due), moneyOrEmpty(l.Paid), CsvMoney(l.Balance)});
    csv += line({QString(), account.Balance() < 0 ? QStringLiteral("Guthaben") : QStringLiteral("Offen"),
                 QString(), QString(),
                 CsvMoney(account.Balance() < 0 ? -account.Balance() : account.Balance())});
    return csv;
}
