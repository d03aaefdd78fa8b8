/*
 * Writes the cash book, the open amounts and a member's account as semicolon-separated text, each
 * with a heading, its rows and a closing row. All rows go through line(), which passes each field
 * through CsvField and ends the row with a line feed.
 */
#include "LedgerCsv.h"

#include "Csv.h"
#include "GameDayFile.h"
#include "Season.h"

#include <QStringList>

namespace
{

// The number of fields is not checked: a new column has to be added to the heading and to every
// row of its table, with an empty QString() where a row has no value.
QString line(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(';')) + QLatin1Char('\n');
}

} // namespace

QString CashBookCsv(const CashBookYear& book)
{
    QString csv = line({QStringLiteral("Datum"), QStringLiteral("Text"), QStringLiteral("Einnahme"),
                        QStringLiteral("Ausgabe"), QStringLiteral("Bestand")});
    csv += line({GameDayDateText(QDate(book.Year, 1, 1)), QStringLiteral("Anfangsbestand"), QString(),
                 QString(), MoneyText(book.Opening, MoneyStyle::Csv)});
    for (const CashBookLine& l : book.Lines)
        csv += line({GameDayDateText(l.Date), l.Text, MoneyTextOrEmpty(l.In, MoneyStyle::Csv),
                     MoneyTextOrEmpty(l.Out, MoneyStyle::Csv), MoneyText(l.Balance, MoneyStyle::Csv)});
    // The opening and closing rows carry 1 January and 31 December whatever dates the lines have.
    // Until the year is closed its balance can still change, which the label says.
    csv += line({GameDayDateText(QDate(book.Year, 12, 31)),
                 book.Closed ? QStringLiteral("Endbestand") : QStringLiteral("Endbestand (vorläufig)"),
                 QString(), QString(), MoneyText(book.Closing, MoneyStyle::Csv)});
    return csv;
}

QString OpenAmountsCsv(const OpenAmounts& open)
{
    QString csv = line({QStringLiteral("Mitglied"), QStringLiteral("Fällig"), QStringLiteral("Bezahlt"),
                        QStringLiteral("Offen")});
    for (const MemberOpenAmount& m : open.Members)
        csv += line({m.Name, MoneyText(m.Due, MoneyStyle::Csv), MoneyText(m.Paid, MoneyStyle::Csv),
                     MoneyText(m.Open(), MoneyStyle::Csv)});
    csv += line({QStringLiteral("Gesamt"), MoneyText(open.TotalDue, MoneyStyle::Csv),
                 MoneyText(open.TotalPaid, MoneyStyle::Csv), MoneyText(open.TotalOpen(), MoneyStyle::Csv)});
    return csv;
}

QString MemberAccountCsv(const MemberAccount& account, const std::vector<BookDay>& days)
{
    QString csv = line({QStringLiteral("Datum"), QStringLiteral("Buchung"), QStringLiteral("Fällig"),
                        QStringLiteral("Bezahlt"), QStringLiteral("Saldo")});
    for (const StatementLine& l : AccountStatement(account, days))
        csv += line({GameDayDateText(l.Date), l.Text, MoneyTextOrEmpty(l.Due, MoneyStyle::Csv),
                     MoneyTextOrEmpty(l.Paid, MoneyStyle::Csv), MoneyText(l.Balance, MoneyStyle::Csv)});
    // A negative balance is credit: -250 cents appear as "Guthaben" with 250 and no sign, while
    // zero counts as "Offen". The statement's own rows keep the sign.
    csv += line({QString(), account.Balance() < 0 ? QStringLiteral("Guthaben") : QStringLiteral("Offen"),
                 QString(), QString(),
                 MoneyText(account.Balance() < 0 ? -account.Balance() : account.Balance(), MoneyStyle::Csv)});
    return csv;
}
