/*
 * Runs the ledger's commands of the command line: each takes year, name or folder from its
 * arguments, opens the ledger for reading and prints CSV or the outcome of a check, with reasons
 * on standard error and an exit code as its result. LedgerCommands hands out the table, in which
 * withDatabase wraps the ledger commands so that they accept the server option. The server chosen
 * there counts for the whole process and has to be set before a command opens its LedgerDatabase.
 * databaseFirst rearranges its arguments and goes back through the same table.
 */
#include "LedgerCommands.h"

#include "Accounts.h"
#include "CashBook.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "Payments.h"
#include "Platform.h"
#include "Season.h"

#include <functional>

namespace
{

// The ledger of the folder, opened for reading; false with the reason on standard error.
bool openLedger(LedgerDatabase& db, const QString& folder)
{
    if (!CommandFolderExists(folder))
        return false;
    // A folder without a ledger opens as an empty one in memory, so its exports are not refused
    // here. Other failures, such as a damaged file, end the command with their reason.
    if (db.openForReading(folder)) {
        // The table is whole, but without a change a crash cut off: said beside it.
        if (!db.readingNote().isEmpty())
            PrintCommandError(db.readingNote());
        return true;
    }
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
    // A game day file left out makes the command fail although the table was printed, so that a
    // script can tell a complete export from a partial one.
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
        // Second try, by the names that the dues carry. The loops run to their end, but the test
        // of account keeps the first match, so the earlier member in Members wins. The pointer
        // leads into accounts, which has to live until the CSV is printed.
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
    PrintCommandOutput(db.isOnServer()
                           ? QStringLiteral("Die Kasse auf dem Vereinsserver ist erreichbar; ihre Daten "
                                            "prüft der Server selbst.\n")
                           : QStringLiteral("Die Kassendatei ist in Ordnung.\n"));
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
    // One listing serves both LoadSeason and LoadAccountsFrom, so that season and payments work
    // from the same list of files even if the folder changes in between.
    const SeasonFolder listing = ListSeasonFolder(folder);
    Season season = LoadSeason(listing, *year, RuleVariant::PinDifference);
    LedgerDatabase db;
    QString error;
    // A ledger that cannot be opened or loaded does not end the command: the season is still
    // printed without payments, the reason follows on standard error and the exit code reports
    // failure. ledgerRead stays true only when both steps succeeded.
    bool ledgerRead = db.openForReading(folder);
    if (ledgerRead) {
        const std::optional<LedgerAccounts> accounts =
            LoadAccountsFrom(db, listing, RuleVariant::PinDifference, QDate(*year, 1, 1), &error);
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

const QString DatabaseOption = QStringLiteral("--datenbank");

// A ledger command that also takes "--datenbank postgresql://USER@HOST:PORT/NAME" anywhere after
// its name: the ledger is then read from the club server, the game days still from the folder.
std::function<int(const QStringList&)> withDatabase(const QString& name, int minArguments, int maxArguments,
                                                    int (*run)(const QStringList&))
{
    // Everything is captured by value because the function lives on in the command table after
    // this call has returned. The casts to int give all returns one type, which a lambda without a
    // declared return type needs.
    return [=](const QStringList& given) {
        QStringList args = given;
        const qsizetype at = args.indexOf(DatabaseOption);
        if (at >= 0) {
            if (at + 1 >= args.size()) {
                PrintCommandError(
                    QStringLiteral("%1: die Adresse des Vereinsservers fehlt").arg(DatabaseOption));
                return int(ExitUsage);
            }
            QString error;
            const std::optional<LedgerServer> server = ParseLedgerServerAddress(args.at(at + 1), &error);
            if (!server) {
                PrintCommandError(error);
                return int(ExitUsage);
            }
            // The password comes from PGPASSWORD or ~/.pgpass, read by the server's own library.
            LedgerDatabase::useServer(*server);
            // The option and its address both go, so that the command sees its own arguments
            // alone: "2024 --datenbank ADDRESS" becomes "2024".
            args.remove(at, 2);
        }
        // The table's ranges leave room for the two words of the option, for example 1 to 4
        // against 1 to 2 here, so the count is taken again after the removal. "--kassenbuch-csv
        // --datenbank ADDRESS" starts with two arguments, ends with none and is refused here.
        if (args.size() < minArguments || args.size() > maxArguments) {
            PrintCommandError(QStringLiteral("%1: falsche Zahl von Argumenten").arg(name));
            return int(ExitUsage);
        }
        return run(args);
    };
}

// The option given before the command: --datenbank ADDRESS --kassenbuch-csv ...
int databaseFirst(const QStringList& args);

} // namespace

std::vector<ExtraCommand> LedgerCommands()
{
    return {
        {QStringLiteral("--season-csv"), QString(), QString(), 1, 4,
         withDatabase(QStringLiteral("--season-csv"), 1, 2, exportSeasonWithPayments)},
        {QStringLiteral("--kassenbuch-csv"), QStringLiteral("--kassenbuch-csv JAHR [ORDNER]"),
         QStringLiteral("  --kassenbuch-csv JAHR [ORDNER]\n"
                        "                              das Kassenbuch eines Jahres: Datum;Text;Einnahme;\n"
                        "                              Ausgabe;Bestand, vom Anfangs- bis zum Endbestand\n"),
         1, 4, withDatabase(QStringLiteral("--kassenbuch-csv"), 1, 2, exportCashBook)},
        {QStringLiteral("--offene-betraege"), QStringLiteral("--offene-betraege [ORDNER]"),
         QStringLiteral("  --offene-betraege [ORDNER]  je Mitglied über alle Spieltage seit Beginn des\n"
                        "                              Kassenbuchs: Mitglied;Fällig;Bezahlt;Offen\n"),
         0, 3, withDatabase(QStringLiteral("--offene-betraege"), 0, 1, exportOpenAmounts)},
        {QStringLiteral("--mitgliedskonto"), QStringLiteral("--mitgliedskonto NAME [ORDNER]"),
         QStringLiteral(
             "  --mitgliedskonto NAME [ORDNER]\n"
             "                              das Konto eines Mitglieds: jeder fällige Betrag und\n"
             "                              jede Zahlung mit Saldo: Datum;Buchung;Fällig;Bezahlt;Saldo\n"),
         1, 4, withDatabase(QStringLiteral("--mitgliedskonto"), 1, 2, exportMemberAccount)},
        {QStringLiteral("--kasse-pruefen"), QStringLiteral("--kasse-pruefen [ORDNER]"),
         QStringLiteral("  --kasse-pruefen [ORDNER]    liest die ganze Kassendatei durch und meldet, ob sie\n"
                        "                              beschädigt ist\n"),
         0, 3, withDatabase(QStringLiteral("--kasse-pruefen"), 0, 1, checkLedger)},
        {DatabaseOption, QStringLiteral("--datenbank ADRESSE BEFEHL …"),
         QStringLiteral(
             "  --datenbank postgresql://BENUTZER@RECHNER:PORT/DATENBANK\n"
             "                              vor oder nach einem der Befehle zur Kasse: die Kasse\n"
             "                              auf dem Vereinsserver statt der Kassendatei im\n"
             "                              ORDNER (das Passwort aus PGPASSWORD oder ~/.pgpass)\n"),
         2, 6, databaseFirst},
    };
}

namespace
{

// The arguments "ADDRESS --offene-betraege FOLDER" reach that command as "FOLDER --datenbank
// ADDRESS", and withDatabase then handles the option as if it had been typed last. At least two
// arguments must be there, since at(1) is read without a test of the size. The option itself is
// skipped in the search, so a second "--datenbank" in the command's place ends in the message
// below.
int databaseFirst(const QStringList& args)
{
    // "--datenbank ADDRESS COMMAND ARGS": the command with the option moved behind its name.
    for (const ExtraCommand& command : LedgerCommands())
        if (command.Name != DatabaseOption && command.Name == args.at(1))
            return command.Run(args.mid(2) + QStringList{DatabaseOption, args.at(0)});
    PrintCommandError(QStringLiteral("%1: nach der Adresse fehlt einer der Befehle --kassenbuch-csv, "
                                     "--offene-betraege, --mitgliedskonto, --kasse-pruefen oder --season-csv")
                          .arg(DatabaseOption));
    return ExitUsage;
}

} // namespace
