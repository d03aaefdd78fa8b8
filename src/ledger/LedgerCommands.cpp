#include "LedgerCommands.h"

#include "CashBook.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "Payments.h"
#include "Platform.h"

namespace
{

// The ledger of the folder, opened for reading; false with the reason on standard error.
bool openLedger(LedgerDatabase& db, const QString& folder)
{
    if (!CommandFolderExists(folder))
        return false;
    if (db.openForReading(folder))
        return true;
    PrintCommandError(db.failureReason());
    return false;
}

int exportCashBook(const QStringList& args)
{
    const std::optional<int> year = CommandYear(args.at(0));
    if (!year)
        return ExitUsage;
    const QString folder = args.size() > 1 ? args.at(1) : DataDirectory();
    LedgerDatabase db;
    if (!openLedger(db, folder))
        return ExitFailure;
    QString error;
    const std::optional<CashBookYear> book = LoadCashBook(db, *year, &error);
    if (!book) {
        PrintCommandError(error);
        return ExitFailure;
    }
    PrintCommandOutput(CashBookCsv(*book));
    return ExitOk;
}

int exportOpenAmounts(const QStringList& args)
{
    const QString folder = args.isEmpty() ? DataDirectory() : args.at(0);
    LedgerDatabase db;
    if (!openLedger(db, folder))
        return ExitFailure;
    QString error;
    const std::optional<OpenAmounts> open = LoadOpenAmounts(db, RuleVariant::PinDifference, {}, &error);
    if (!open) {
        PrintCommandError(error);
        return ExitFailure;
    }
    // As the season: the table of what could be counted, and every file left out named.
    PrintCommandOutput(OpenAmountsCsv(*open));
    PrintLeftOutFiles(folder, open->Problems);
    return open->Problems.empty() ? ExitOk : ExitFailure;
}

} // namespace

std::vector<ExtraCommand> LedgerCommands()
{
    return {
        {QStringLiteral("--kassenbuch-csv"), QStringLiteral("--kassenbuch-csv JAHR [ORDNER]"),
         QStringLiteral("  --kassenbuch-csv JAHR [ORDNER]\n"
                        "                              das Kassenbuch eines Jahres: Datum;Text;Einnahme;\n"
                        "                              Ausgabe;Bestand, vom Anfangs- bis zum Endbestand\n"),
         1, 2, exportCashBook},
        {QStringLiteral("--offene-betraege"), QStringLiteral("--offene-betraege [ORDNER]"),
         QStringLiteral("  --offene-betraege [ORDNER]  je Mitglied über alle Spieltage seit Beginn des\n"
                        "                              Kassenbuchs: Mitglied;Fällig;Bezahlt;Offen\n"),
         0, 1, exportOpenAmounts},
    };
}
