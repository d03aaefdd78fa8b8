#include "LedgerCommands.h"

#include "Accounts.h"
#include "CashBook.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "Payments.h"
#include "Platform.h"
#include "Season.h"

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
    const std::optional<OpenAmounts> open = LoadOpenAmounts(db, RuleVariant::PinDifference, &error);
    if (!open) {
        PrintCommandError(error);
        return ExitFailure;
    }
    // As the season: the table of what could be counted, and every file left out named.
    PrintCommandOutput(OpenAmountsCsv(*open));
    PrintLeftOutFiles(folder, open->Problems);
    return open->Problems.empty() ? ExitOk : ExitFailure;
}

int exportMemberAccount(const QStringList& args)
{
    const QString name = args.at(0).trimmed();
    const QString folder = args.size() > 1 ? args.at(1) : DataDirectory();
    LedgerDatabase db;
    if (!openLedger(db, folder))
        return ExitFailure;
    QString error;
    const std::optional<LedgerAccounts> accounts = LoadAccounts(db, RuleVariant::PinDifference, &error);
    if (!accounts) {
        PrintCommandError(error);
        return ExitFailure;
    }
    const MemberAccount* account = accounts->memberOfName(name);
    if (!account) {
        for (const MemberAccount& a : accounts->Members)
            for (const DueState& d : a.Dues)
                if (!account && d.Name == name)
                    account = &a;
    }
    if (!account) {
        PrintCommandError(QStringLiteral("Ein Mitglied \"%1\" hat die Kasse nicht.").arg(name));
        return ExitFailure;
    }
    PrintCommandOutput(MemberAccountCsv(*account, accounts->Days));
    PrintLeftOutFiles(folder, accounts->Problems);
    return accounts->Problems.empty() ? ExitOk : ExitFailure;
}

// Reads the whole ledger file through, as after an unclean end.
int checkLedger(const QStringList& args)
{
    const QString folder = args.isEmpty() ? DataDirectory() : args.at(0);
    LedgerDatabase db;
    if (!openLedger(db, folder))
        return ExitFailure;
    QString error;
    if (!db.check(&error)) {
        PrintCommandError(error);
        return ExitFailure;
    }
    PrintCommandOutput(QStringLiteral("Die Kassendatei ist in Ordnung.\n"));
    return ExitOk;
}

// The season with what was paid for its game days, as the season window saves it.
int exportSeasonWithPayments(const QStringList& args)
{
    const std::optional<int> year = CommandYear(args.at(0));
    if (!year)
        return ExitUsage;
    const QString folder = args.size() > 1 ? args.at(1) : DataDirectory();
    if (!CommandFolderExists(folder))
        return ExitFailure;
    const SeasonFolder listing = ListSeasonFolder(folder);
    Season season = LoadSeason(listing, *year, RuleVariant::PinDifference);
    LedgerDatabase db;
    QString error;
    bool ledgerRead = db.openForReading(folder);
    if (ledgerRead) {
        const std::optional<LedgerAccounts> accounts =
            LoadAccounts(db, listing, RuleVariant::PinDifference, &error);
        if (accounts)
            AddSeasonPayments(season, *accounts);
        ledgerRead = accounts.has_value();
    } else {
        error = db.failureReason();
    }
    // The same bytes as the file the season window saves, mark of UTF-8 included.
    PrintCommandOutput(QChar(0xFEFF) + SeasonCsv(season));
    PrintLeftOutFiles(folder, season.Problems);
    if (!ledgerRead)
        PrintCommandError(QStringLiteral("Ohne Zahlungen: %1").arg(error));
    return season.Problems.empty() && ledgerRead ? ExitOk : ExitFailure;
}

} // namespace

std::vector<ExtraCommand> LedgerCommands()
{
    return {
        {QStringLiteral("--season-csv"), QString(), QString(), 1, 2, exportSeasonWithPayments},
        {QStringLiteral("--kassenbuch-csv"), QStringLiteral("--kassenbuch-csv JAHR [ORDNER]"),
         QStringLiteral("  --kassenbuch-csv JAHR [ORDNER]\n"
                        "                              das Kassenbuch eines Jahres: Datum;Text;Einnahme;\n"
                        "                              Ausgabe;Bestand, vom Anfangs- bis zum Endbestand\n"),
         1, 2, exportCashBook},
        {QStringLiteral("--offene-betraege"), QStringLiteral("--offene-betraege [ORDNER]"),
         QStringLiteral("  --offene-betraege [ORDNER]  je Mitglied über alle Spieltage seit Beginn des\n"
                        "                              Kassenbuchs: Mitglied;Fällig;Bezahlt;Offen\n"),
         0, 1, exportOpenAmounts},
        {QStringLiteral("--mitgliedskonto"), QStringLiteral("--mitgliedskonto NAME [ORDNER]"),
         QStringLiteral(
             "  --mitgliedskonto NAME [ORDNER]\n"
             "                              das Konto eines Mitglieds: jeder fällige Betrag und\n"
             "                              jede Zahlung mit Saldo: Datum;Buchung;Fällig;Bezahlt;Saldo\n"),
         1, 2, exportMemberAccount},
        {QStringLiteral("--kasse-pruefen"), QStringLiteral("--kasse-pruefen [ORDNER]"),
         QStringLiteral("  --kasse-pruefen [ORDNER]    liest die ganze Kassendatei durch und meldet, ob sie\n"
                        "                              beschädigt ist\n"),
         0, 1, checkLedger},
    };
}
