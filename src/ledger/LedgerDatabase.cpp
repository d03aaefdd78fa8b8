/*
 * Opens the ledger as an SQLite file in the data folder or as a PostgreSQL database on the club
 * server, brings its schema up to date and runs statements and transactions on it. An opening goes
 * through openFile or openServer to checkAndMigrate, which tells foreign, too new, empty and old
 * ledgers apart before anything is written. A failed opening ends in fail, which closes the
 * connection and keeps status and message for later calls. After that, run and insert carry single
 * statements, and change wraps a piece of work in one transaction. The chosen server and the count
 * of writers per file are shared by the whole process.
 */
#include "LedgerDatabase.h"

#include "CheckedFile.h"
#include "LedgerText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <vector>

namespace
{

// SQLite's primary result codes that decide what the user is told.
enum SqliteCode {
    SqlitePermission = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteNoMemory = 7,
    SqliteReadOnly = 8,
    SqliteIoError = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteProtocol = 15,
    SqliteConstraint = 19,
    SqliteTooLarge = 22,
    SqliteAuthorization = 23,
    SqliteNotADatabase = 26,
};

// SQLite's extended codes keep the primary code in their low byte: 266, a failed read, gives 266 &
// 0xff = 10, which is SqliteIoError. A code that is no number gives -1, which matches no case in
// the switches that use this.
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// SQLite's own texts are English ("disk I/O error"): the user is told the reason in German,
// found from its code.
QString reasonOf(const QSqlError& error)
{
    switch (primaryCode(error)) {
    case SqlitePermission:
    case SqliteAuthorization:
        return QStringLiteral("keine Berechtigung");
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("sie ist von einem anderen Programm gesperrt");
    case SqliteNoMemory:
        return QStringLiteral("zu wenig Arbeitsspeicher");
    case SqliteReadOnly:
        return QStringLiteral("sie kann nicht geschrieben werden");
    case SqliteIoError:
        return QStringLiteral("Ein-/Ausgabefehler beim Lesen oder Schreiben des Datenträgers");
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return QStringLiteral("sie ist beschädigt");
    case SqliteFull:
        return QStringLiteral("der Datenträger ist voll");
    case SqliteCantOpen:
        return QStringLiteral("sie lässt sich nicht öffnen (fehlt der Ordner oder die Berechtigung?)");
    case SqliteProtocol:
        return QStringLiteral("das Laufwerk sperrt Dateien nicht zuverlässig");
    case SqliteTooLarge:
        return QStringLiteral("sie ist für dieses System zu groß");
    case SqliteConstraint:
        // The file's own rules, such as a closed year, stopped the change.
        return QStringLiteral("die Änderung verstößt gegen eine Regel der Kassendatei");
    default:
        break;
    }
    // The whole code is shown here, not the masked one, so that an extended code keeps its detail:
    // 257 has the primary code 1, has no case above and is reported as 257.
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return known ? QStringLiteral("Fehler %1 von SQLite").arg(code) : QStringLiteral("unbekannter Fehler");
}

// PostgreSQL's SQLSTATE (five characters) sorted into what the user is told.
enum class PgKind {
    Busy,
    Duplicate,
    Rule,
    ReadOnly,
    Connection,
    Login,
    Permission,
    Full,
    Memory,
    NoDatabase,
    Corrupt,
    Other
};

// Sorts by whole codes first and by their two-character class where the class is enough. An error
// without a code counts as a lost connection, as do class 08 and the 57P codes with which the
// server ends sessions or turns them away. Codes that fit nowhere become Other, and pgReasonOf
// then shows the code itself.
PgKind pgKindOf(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code.isEmpty() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return PgKind::Connection;
    // Serialization failure, deadlock and a lock not obtained. The last one is what the
    // lock_timeout set in openServer raises when another computer holds a row for too long.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return PgKind::Busy;
    // This must stand before the test for class 23, which would otherwise take a duplicate key for
    // a broken rule and lose the hint that another computer may have entered the same thing.
    if (code == QLatin1String("23505"))
        return PgKind::Duplicate;
    if (code.startsWith(QLatin1String("23")))
        return PgKind::Rule;
    if (code == QLatin1String("25006"))
        return PgKind::ReadOnly;
    if (code.startsWith(QLatin1String("28")))
        return PgKind::Login;
    if (code == QLatin1String("42501"))
        return PgKind::Permission;
    if (code == QLatin1String("53100"))
        return PgKind::Full;
    if (code == QLatin1String("53200"))
        return PgKind::Memory;
    if (code == QLatin1String("3D000"))
        return PgKind::NoDatabase;
    if (code.startsWith(QLatin1String("XX")))
        return PgKind::Corrupt;
    return PgKind::Other;
}

// PostgreSQL's texts are English or follow the desktop's language: the user is told the reason in
// German, found from its code.
QString pgReasonOf(const QSqlError& error)
{
    // failureMessage answers Busy and Connection with whole sentences of its own before it comes
    // here. The texts are written to follow a colon, so they start in lower case and have no full
    // stop.
    switch (pgKindOf(error)) {
    case PgKind::Busy:
        return QStringLiteral("ein anderer Rechner ändert gerade dieselben Daten");
    case PgKind::Duplicate:
        return QStringLiteral("das gibt es dort schon, etwa eben von einem anderen Rechner eingetragen");
    case PgKind::Rule:
        return QStringLiteral("die Änderung verstößt gegen eine Regel der Kassendaten");
    case PgKind::ReadOnly:
        return QStringLiteral("sie ist nur zum Lesen geöffnet");
    case PgKind::Connection:
        return QStringLiteral("die Verbindung zum Server ist unterbrochen");
    case PgKind::Login:
        return QStringLiteral("Benutzername oder Passwort werden nicht angenommen");
    case PgKind::Permission:
        return QStringLiteral("der Benutzer hat dort keine Berechtigung");
    case PgKind::Full:
        return QStringLiteral("der Datenträger des Servers ist voll");
    case PgKind::Memory:
        return QStringLiteral("der Server hat zu wenig Arbeitsspeicher");
    case PgKind::NoDatabase:
        return QStringLiteral("die Datenbank gibt es dort nicht");
    case PgKind::Corrupt:
        return QStringLiteral("die Daten auf dem Server sind beschädigt");
    case PgKind::Other:
        break;
    }
    return QStringLiteral("Fehler %1 von PostgreSQL").arg(error.nativeErrorCode());
}

// A refused connection comes without a code, only with libpq's text (English, or German where its
// translations are installed): the few cases the user can mend are told apart by it.
QString pgConnectionReason(const QSqlError& error, bool* login)
{
    const QString text = error.databaseText();
    // The German text goes through fromUtf8 because it can hold umlauts, as in
    // "Zeitüberschreitung"; QLatin1String would read their two bytes as two characters and find
    // nothing.
    auto has = [&](const char* a, const char* b) {
        return text.contains(QLatin1String(a), Qt::CaseInsensitive) ||
               text.contains(QString::fromUtf8(b), Qt::CaseInsensitive);
    };
    *login = false;
    if (has("password", "Passwort")) {
        *login = true;
        return QStringLiteral("Benutzername oder Passwort werden nicht angenommen");
    }
    if (has("does not exist", "existiert nicht"))
        return QStringLiteral("die Datenbank oder der Benutzer ist dort nicht angelegt");
    if (has("no pg_hba.conf entry", "kein pg_hba.conf-Eintrag"))
        return QStringLiteral("der Server lässt diesen Rechner oder Benutzer nicht zu (pg_hba.conf)");
    // This test comes last on purpose: libpq can put "failed:" in front of the server's own
    // reason, so a wrong password or a missing database would be reported as an unreachable server
    // if this were asked first.
    if (has("could not connect", "konnte nicht") || has("Connection refused", "Verbindung verweigert") ||
        has("timeout", "Zeitüberschreitung") || has("translate host name", "Hostnamen") ||
        has("failed:", "fehlgeschlagen:"))
        return QStringLiteral("der Server ist nicht erreichbar (Rechnername, Port und Netz prüfen)");
    return QStringLiteral("der Server lehnt die Verbindung ab");
}

// The length is given because the header ends in a zero byte that belongs to it. Without the
// length QByteArray would stop at that byte and hold 15 bytes instead of 16.
const QByteArray SqliteMagic("SQLite format 3\0", 16);

// One statement of a migration, in SQLite's and in PostgreSQL's words. Most are the same on both;
// an empty text is a statement the dialect has no need of.
struct Step {
    // Not explicit, so that a plain QStringLiteral in a list of Migrations becomes a Step for both
    // dialects. A statement that only one dialect needs takes the other constructor with an empty
    // QString, which migrate passes over.
    Step(const QString& both) : Sqlite(both), Postgres(both) {}
    Step(const QString& sqlite, const QString& postgres) : Sqlite(sqlite), Postgres(postgres) {}
    QString Sqlite;
    QString Postgres;
};

// PostgreSQL's CHECK for an ISO date kept as text, as SQLite's GLOB has it.
QString pgDate(const QString& column)
{
    // The anchors are needed because ~ also matches inside a longer text. With the year first and
    // all parts of fixed width, the order of the texts is the order of the dates, and the first
    // four characters can be cast to the year, as the tables' checks on year do.
    return QStringLiteral("%1 ~ '^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$'").arg(column);
}

// PostgreSQL's triggers call functions: one refuses whatever touches a closed year, the other
// refuses with the text it is given.
const QString PgClosedYearFunction = QStringLiteral(
    "CREATE FUNCTION kegloria_refuse_closed_year() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP <> 'DELETE' THEN"
    "  IF EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL) THEN"
    "   RAISE EXCEPTION 'year closed' USING ERRCODE = 'check_violation'; END IF;"
    " END IF;"
    " IF TG_OP <> 'INSERT' THEN"
    "  IF EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL) THEN"
    "   RAISE EXCEPTION 'year closed' USING ERRCODE = 'check_violation'; END IF;"
    " END IF;"
    // A BEFORE trigger's row is the one written: OLD lets a DELETE go on, NEW an INSERT or UPDATE.
    " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;"
    " RETURN NEW; END $$");
// check_violation is SQLSTATE 23514, which pgKindOf sorts under Rule. SQLite's RAISE(ABORT)
// arrives as a constraint error, so a refused change is explained the same way on both sides. The
// text comes from the trigger's argument, which lets one function serve several triggers.
const QString PgRefuseFunction =
    QStringLiteral("CREATE FUNCTION kegloria_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                   " RAISE EXCEPTION '%', TG_ARGV[0] USING ERRCODE = 'check_violation'; END $$");

// The function looks at NEW and OLD by itself, so one function serves INSERT, UPDATE and DELETE.
// The table it is put on needs a column year. An UPDATE that moves a row from an open year into a
// closed one is refused as well, since both years are looked up.
QString pgClosedYearTrigger(const QString& name, const QString& when, const QString& table)
{
    return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION "
                          "kegloria_refuse_closed_year()")
        .arg(name, when, table);
}

QString pgRefuseTrigger(const QString& name, const QString& when, const QString& table,
                        const QString& condition, const QString& text)
{
    // Without a condition the WHEN part is left out and the trigger refuses every row, as for
    // updates and deletes of payment_entry. The text is placed between single quotes as it is, so
    // it must not contain one.
    return QStringLiteral(
               "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION kegloria_refuse('%5')")
        .arg(name, when, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition),
             text);
}

// Each entry brings the schema from the version before it to its own (index + 1). A shipped
// entry never changes: files and databases of that version exist.
const std::vector<std::vector<Step>> Migrations = {
    // 1: payments per game day and member, the years of the cash book, the typed entries.
    {
        // PostgreSQL keeps the application id with the version in a table of its own.
        {QStringLiteral("PRAGMA application_id = %1").arg(LedgerApplicationId), QString()},
        {QStringLiteral(
             "CREATE TABLE cash_year ("
             " year INTEGER PRIMARY KEY CHECK (year BETWEEN 1 AND 9999),"
             " opening_cents INTEGER CHECK (opening_cents IS NULL OR typeof(opening_cents) = 'integer'),"
             " closed_on TEXT,"
             " closing_cents INTEGER CHECK (closing_cents IS NULL OR typeof(closing_cents) = 'integer'),"
             " CHECK ((closed_on IS NULL) = (closing_cents IS NULL)))"),
         QStringLiteral("CREATE TABLE cash_year ("
                        " year INTEGER PRIMARY KEY CHECK (year BETWEEN 1 AND 9999),"
                        " opening_cents BIGINT,"
                        " closed_on TEXT,"
                        " closing_cents BIGINT,"
                        " CHECK ((closed_on IS NULL) = (closing_cents IS NULL)))")},
        {QStringLiteral(
             "CREATE TABLE payment ("
             " game_day TEXT NOT NULL"
             "  CHECK (game_day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
             " member TEXT NOT NULL CHECK (member <> ''),"
             " year INTEGER NOT NULL REFERENCES cash_year (year),"
             " paid_cents INTEGER NOT NULL CHECK (typeof(paid_cents) = 'integer' AND paid_cents >= 0),"
             " PRIMARY KEY (game_day, member),"
             " CHECK (year = CAST(substr(game_day, 1, 4) AS INTEGER)))"),
         QStringLiteral("CREATE TABLE payment ("
                        " game_day TEXT NOT NULL CHECK (%1),"
                        " member TEXT NOT NULL CHECK (member <> ''),"
                        " year INTEGER NOT NULL REFERENCES cash_year (year),"
                        " paid_cents BIGINT NOT NULL CHECK (paid_cents >= 0),"
                        " PRIMARY KEY (game_day, member),"
                        " CHECK (year = CAST(substr(game_day, 1, 4) AS INTEGER)))")
             .arg(pgDate(QStringLiteral("game_day")))},
        QStringLiteral("CREATE INDEX payment_year ON payment (year)"),
        {QStringLiteral("CREATE TABLE cash_entry ("
                        " id INTEGER PRIMARY KEY,"
                        " entry_date TEXT NOT NULL"
                        "  CHECK (entry_date GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                        " year INTEGER NOT NULL REFERENCES cash_year (year),"
                        " text TEXT NOT NULL CHECK (text <> ''),"
                        " amount_cents INTEGER NOT NULL"
                        "  CHECK (typeof(amount_cents) = 'integer' AND amount_cents <> 0),"
                        " CHECK (year = CAST(substr(entry_date, 1, 4) AS INTEGER)))"),
         QStringLiteral("CREATE TABLE cash_entry ("
                        " id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                        " entry_date TEXT NOT NULL CHECK (%1),"
                        " year INTEGER NOT NULL REFERENCES cash_year (year),"
                        " text TEXT NOT NULL CHECK (text <> ''),"
                        " amount_cents BIGINT NOT NULL CHECK (amount_cents <> 0),"
                        " CHECK (year = CAST(substr(entry_date, 1, 4) AS INTEGER)))")
             .arg(pgDate(QStringLiteral("entry_date")))},
        QStringLiteral("CREATE INDEX cash_entry_year ON cash_entry (year, entry_date)"),
        {QString(), PgClosedYearFunction},
        {QString(), PgRefuseFunction},
        // A closed year keeps its figures whatever statement reaches the file.
        {QStringLiteral(
             "CREATE TRIGGER payment_closed_insert BEFORE INSERT ON payment"
             " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
             " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("payment_closed_insert"), QStringLiteral("INSERT"),
                             QStringLiteral("payment"))},
        {QStringLiteral("CREATE TRIGGER payment_closed_update BEFORE UPDATE ON payment"
                        " WHEN EXISTS (SELECT 1 FROM cash_year"
                        "  WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
                        " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("payment_closed_update"), QStringLiteral("UPDATE"),
                             QStringLiteral("payment"))},
        {QStringLiteral(
             "CREATE TRIGGER payment_closed_delete BEFORE DELETE ON payment"
             " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
             " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("payment_closed_delete"), QStringLiteral("DELETE"),
                             QStringLiteral("payment"))},
        {QStringLiteral(
             "CREATE TRIGGER cash_entry_closed_insert BEFORE INSERT ON cash_entry"
             " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
             " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("cash_entry_closed_insert"), QStringLiteral("INSERT"),
                             QStringLiteral("cash_entry"))},
        {QStringLiteral("CREATE TRIGGER cash_entry_closed_update BEFORE UPDATE ON cash_entry"
                        " WHEN EXISTS (SELECT 1 FROM cash_year"
                        "  WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
                        " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("cash_entry_closed_update"), QStringLiteral("UPDATE"),
                             QStringLiteral("cash_entry"))},
        {QStringLiteral(
             "CREATE TRIGGER cash_entry_closed_delete BEFORE DELETE ON cash_entry"
             " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
             " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("cash_entry_closed_delete"), QStringLiteral("DELETE"),
                             QStringLiteral("cash_entry"))},
        {QStringLiteral("CREATE TRIGGER cash_year_closed_update BEFORE UPDATE OF opening_cents ON cash_year"
                        " WHEN OLD.closed_on IS NOT NULL"
                        " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgRefuseTrigger(QStringLiteral("cash_year_closed_update"), QStringLiteral("UPDATE OF opening_cents"),
                         QStringLiteral("cash_year"), QStringLiteral("OLD.closed_on IS NOT NULL"),
                         QStringLiteral("year closed"))},
        {QStringLiteral("CREATE TRIGGER cash_year_closed_delete BEFORE DELETE ON cash_year"
                        " WHEN OLD.closed_on IS NOT NULL"
                        " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgRefuseTrigger(QStringLiteral("cash_year_closed_delete"), QStringLiteral("DELETE"),
                         QStringLiteral("cash_year"), QStringLiteral("OLD.closed_on IS NOT NULL"),
                         QStringLiteral("year closed"))},
    },
    // 2: a note to each payment ("Rest folgt"), and open amounts looked up by member.
    {
        QStringLiteral("ALTER TABLE payment ADD COLUMN note TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("CREATE INDEX payment_member ON payment (member)"),
    },
    // 3: payments as dated entries of a journal that is only ever added to, members with an
    // identity of their own, the book's start, and each game day's dues as last read.
    {
        QStringLiteral("CREATE TABLE book_start ("
                       " id INTEGER PRIMARY KEY CHECK (id = 1),"
                       " year INTEGER NOT NULL CHECK (year BETWEEN 1 AND 9999))"),
        // Where the book began before: its first year.
        QStringLiteral("INSERT INTO book_start (id, year)"
                       " SELECT 1, min(year) FROM cash_year HAVING min(year) IS NOT NULL"),
        {QStringLiteral("CREATE TABLE member ("
                        " id INTEGER PRIMARY KEY,"
                        " name TEXT NOT NULL UNIQUE CHECK (name <> ''))"),
         QStringLiteral("CREATE TABLE member ("
                        " id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                        " name TEXT NOT NULL UNIQUE CHECK (name <> ''))")},
        {QStringLiteral("CREATE TABLE member_name ("
                        " name TEXT PRIMARY KEY CHECK (name <> ''),"
                        " member_id INTEGER NOT NULL REFERENCES member (id))"),
         QStringLiteral("CREATE TABLE member_name ("
                        " name TEXT PRIMARY KEY CHECK (name <> ''),"
                        " member_id BIGINT NOT NULL REFERENCES member (id))")},
        QStringLiteral("INSERT INTO member (name) SELECT DISTINCT member FROM payment ORDER BY member"),
        QStringLiteral("INSERT INTO member_name (name, member_id) SELECT name, id FROM member"),
        {QStringLiteral("CREATE TABLE payment_entry ("
                        " id INTEGER PRIMARY KEY,"
                        " received_on TEXT NOT NULL"
                        "  CHECK (received_on GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                        " year INTEGER NOT NULL REFERENCES cash_year (year),"
                        " member_id INTEGER NOT NULL REFERENCES member (id),"
                        " amount_cents INTEGER NOT NULL CHECK (typeof(amount_cents) = 'integer'),"
                        " note TEXT NOT NULL DEFAULT '',"
                        " for_game_day TEXT"
                        "  CHECK (for_game_day IS NULL OR for_game_day GLOB "
                        "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                        // A payment taken back stays; the entry that takes it back names it.
                        " cancels INTEGER UNIQUE REFERENCES payment_entry (id),"
                        " CHECK (year = CAST(substr(received_on, 1, 4) AS INTEGER)),"
                        " CHECK ((cancels IS NULL AND amount_cents >= 0) OR (cancels IS NOT NULL AND "
                        "amount_cents < 0)))"),
         QStringLiteral("CREATE TABLE payment_entry ("
                        " id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                        " received_on TEXT NOT NULL CHECK (%1),"
                        " year INTEGER NOT NULL REFERENCES cash_year (year),"
                        " member_id BIGINT NOT NULL REFERENCES member (id),"
                        " amount_cents BIGINT NOT NULL,"
                        " note TEXT NOT NULL DEFAULT '',"
                        " for_game_day TEXT CHECK (for_game_day IS NULL OR %2),"
                        " cancels BIGINT UNIQUE REFERENCES payment_entry (id),"
                        " CHECK (year = CAST(substr(received_on, 1, 4) AS INTEGER)),"
                        " CHECK ((cancels IS NULL AND amount_cents >= 0) OR (cancels IS NOT NULL AND "
                        "amount_cents < 0)))")
             .arg(pgDate(QStringLiteral("received_on")), pgDate(QStringLiteral("for_game_day")))},
        // Money of the old book was booked on its game day, for that day.
        QStringLiteral(
            "INSERT INTO payment_entry (received_on, year, member_id, amount_cents, note, for_game_day)"
            " SELECT p.game_day, p.year, m.id, p.paid_cents, p.note, p.game_day"
            " FROM payment p JOIN member m ON m.name = p.member"
            " WHERE p.paid_cents > 0 OR p.note <> '' ORDER BY p.game_day, p.member"),
        QStringLiteral("DROP TABLE payment"),
        QStringLiteral("CREATE INDEX payment_entry_member ON payment_entry (member_id)"),
        QStringLiteral("CREATE INDEX payment_entry_year ON payment_entry (year, received_on)"),
        {QStringLiteral(
             "CREATE TRIGGER payment_entry_closed_insert BEFORE INSERT ON payment_entry"
             " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
             " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
         pgClosedYearTrigger(QStringLiteral("payment_entry_closed_insert"), QStringLiteral("INSERT"),
                             QStringLiteral("payment_entry"))},
        {QStringLiteral("CREATE TRIGGER payment_entry_kept_update BEFORE UPDATE ON payment_entry"
                        " BEGIN SELECT RAISE(ABORT, 'journal'); END"),
         pgRefuseTrigger(QStringLiteral("payment_entry_kept_update"), QStringLiteral("UPDATE"),
                         QStringLiteral("payment_entry"), QString(), QStringLiteral("journal"))},
        {QStringLiteral("CREATE TRIGGER payment_entry_kept_delete BEFORE DELETE ON payment_entry"
                        " BEGIN SELECT RAISE(ABORT, 'journal'); END"),
         pgRefuseTrigger(QStringLiteral("payment_entry_kept_delete"), QStringLiteral("DELETE"),
                         QStringLiteral("payment_entry"), QString(), QStringLiteral("journal"))},
        {QStringLiteral("CREATE TABLE game_day ("
                        " game_day TEXT PRIMARY KEY"
                        "  CHECK (game_day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                        " file_name TEXT NOT NULL,"
                        " file_size INTEGER NOT NULL,"
                        " file_time INTEGER NOT NULL,"
                        " variant INTEGER NOT NULL,"
                        " present INTEGER NOT NULL CHECK (present IN (0, 1)))"),
         QStringLiteral("CREATE TABLE game_day ("
                        " game_day TEXT PRIMARY KEY CHECK (%1),"
                        " file_name TEXT NOT NULL,"
                        " file_size BIGINT NOT NULL,"
                        " file_time BIGINT NOT NULL,"
                        " variant INTEGER NOT NULL,"
                        " present INTEGER NOT NULL CHECK (present IN (0, 1)))")
             .arg(pgDate(QStringLiteral("game_day")))},
        {QStringLiteral(
             "CREATE TABLE due ("
             " game_day TEXT NOT NULL REFERENCES game_day (game_day) ON DELETE CASCADE,"
             " name TEXT NOT NULL CHECK (name <> ''),"
             " player INTEGER NOT NULL CHECK (player BETWEEN 1 AND 16),"
             " slots INTEGER NOT NULL DEFAULT 1,"
             " due_cents INTEGER NOT NULL CHECK (typeof(due_cents) = 'integer' AND due_cents >= 0),"
             " PRIMARY KEY (game_day, name))"),
         QStringLiteral("CREATE TABLE due ("
                        " game_day TEXT NOT NULL REFERENCES game_day (game_day) ON DELETE CASCADE,"
                        " name TEXT NOT NULL CHECK (name <> ''),"
                        " player INTEGER NOT NULL CHECK (player BETWEEN 1 AND 16),"
                        " slots INTEGER NOT NULL DEFAULT 1,"
                        " due_cents BIGINT NOT NULL CHECK (due_cents >= 0),"
                        " PRIMARY KEY (game_day, name))")},
    },
    // 4: every member's running totals and each game day's part of them, so that the cost of an
    // account does not grow with the years of the book. Made from the dues and the journal at the
    // first opening that may write.
    {
        {QStringLiteral("CREATE TABLE account_total ("
                        " key TEXT PRIMARY KEY,"
                        " due_cents INTEGER NOT NULL, paid_cents INTEGER NOT NULL, settled_cents INTEGER NOT NULL,"
                        " days INTEGER NOT NULL, entries INTEGER NOT NULL, last_entry INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE account_total ("
                        " key TEXT PRIMARY KEY,"
                        " due_cents BIGINT NOT NULL, paid_cents BIGINT NOT NULL, settled_cents BIGINT NOT NULL,"
                        " days INTEGER NOT NULL, entries INTEGER NOT NULL, last_entry BIGINT NOT NULL)")},
        {QStringLiteral("CREATE TABLE account_day ("
                        " key TEXT NOT NULL, game_day TEXT NOT NULL,"
                        " due_cents INTEGER NOT NULL, chosen_cents INTEGER NOT NULL,"
                        " PRIMARY KEY (key, game_day))"),
         QStringLiteral("CREATE TABLE account_day ("
                        " key TEXT NOT NULL, game_day TEXT NOT NULL,"
                        " due_cents BIGINT NOT NULL, chosen_cents BIGINT NOT NULL,"
                        " PRIMARY KEY (key, game_day))")},
        QStringLiteral("CREATE INDEX account_day_day ON account_day (game_day)"),
        QStringLiteral("CREATE TABLE account_state ("
                       " id INTEGER PRIMARY KEY CHECK (id = 1),"
                       " built INTEGER NOT NULL, files_digest TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX due_name ON due (name)"),
        QStringLiteral("CREATE INDEX payment_entry_for ON payment_entry (for_game_day)"),
    },
};

// Qt keeps connections by name for the whole process, and adding a second one under the same name
// would replace the first. The counter gives each opening a name of its own, and being atomic it
// does so across threads too.
std::atomic<int> connectionCounter{0};

// fail appends this to m_message but not to m_reason, so that a caller for whom the sentence does
// not fit, such as check, can use the bare reason.
const QString GoesOnWithout = QStringLiteral(" Kegloria arbeitet ohne Zahlungen und Kassenbuch weiter.");

} // namespace

namespace
{
// Guards chosenServer, which useServer writes and server() reads, possibly from different threads.
QMutex serverMutex;
LedgerServer chosenServer;
} // namespace

// Puts the address together without the password, because openServer keeps the result as m_path,
// and m_path is shown to the user in messages. QUrl takes care of characters in user or database
// name that have a meaning of their own in an address.
QString LedgerServer::address() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(User);
    url.setHost(Host);
    url.setPort(Port);
    url.setPath(QLatin1Char('/') + Database);
    return url.toString();
}

std::optional<LedgerServer> ParseLedgerServerAddress(const QString& address, QString* error)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // The path begins with a slash, so "/kasse" gives the name "kasse". An address without a path
    // or with a bare "/" gives an empty name and is refused below, and so is "/a/b", whose name
    // would still hold a slash.
    const QString name = url.path().mid(1);
    const bool wellFormed =
        url.isValid() &&
        (url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres")) &&
        !url.host().isEmpty() && url.path().startsWith(QLatin1Char('/')) && !name.isEmpty() &&
        !name.contains(QLatin1Char('/')) && !url.hasQuery() && !url.hasFragment();
    if (!wellFormed) {
        Refuse(error, QStringLiteral("'%1' ist keine gültige Adresse eines Vereinsservers; erwartet wird "
                                     "postgresql://BENUTZER@RECHNER:PORT/DATENBANK.")
                          .arg(address));
        return std::nullopt;
    }
    // A separate test with its own message: the address is well formed here, and the user has to
    // learn where the password belongs instead of being told that the address is wrong.
    if (!url.password().isEmpty()) {
        Refuse(error,
               QStringLiteral("Das Passwort gehört nicht in die Adresse des Vereinsservers (es stünde sonst "
                              "in der Befehlsgeschichte); es wird aus PGPASSWORD oder ~/.pgpass gelesen."));
        return std::nullopt;
    }
    LedgerServer server;
    server.Host = url.host();
    // 5432, PostgreSQL's usual port, is taken when the address names none. The user is not
    // demanded either: User stays empty if the address has none.
    server.Port = url.port(5432);
    server.Database = name;
    server.User = url.userName();
    return server;
}

// Takes effect at the next opening, since openFile asks for the server each time. A LedgerDatabase
// that is already open keeps the connection it has.
void LedgerDatabase::useServer(const LedgerServer& server)
{
    QMutexLocker lock(&serverMutex);
    chosenServer = server;
}

// Gives back a copy made under the lock, so the caller can go on using it while another thread
// chooses a different server.
LedgerServer LedgerDatabase::server()
{
    QMutexLocker lock(&serverMutex);
    return chosenServer;
}

LedgerDatabase::LedgerDatabase() = default;

LedgerDatabase::~LedgerDatabase()
{
    close();
}

// Can be called in any state and more than once: each part is undone only if it was set up. The
// status changes only from Open to Closed, so the reason of a failed opening outlives a later
// close.
void LedgerDatabase::close()
{
    if (m_marked)
        markOpen(false);
    if (!m_connectionName.isEmpty()) {
        {
            // The block ends the life of this handle before removeDatabase is called; Qt warns
            // that a connection is still in use when a handle to it is alive at that moment. The
            // false keeps database() from opening the connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    // Only after the connection is gone: resetting deletes the temporary folder, and with it the
    // file the connection was reading.
    m_recoveredCopy.reset();
    if (m_status == Status::Open)
        m_status = Status::Closed;
}

QSqlDatabase LedgerDatabase::connection() const
{
    // The handle is looked up by name each time instead of being kept in a member, because a kept
    // one would still be alive when close removes the connection.
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery LedgerDatabase::query() const
{
    QSqlQuery q(connection());
    // Rows can be read only once and from first to last. In return the driver need not keep the
    // rows already passed in memory, which matters for the long results of a whole book.
    q.setForwardOnly(true);
    return q;
}

bool LedgerDatabase::checkOpen(QString* error) const
{
    if (isOpen())
        return true;
    // After a failed opening the caller hears why it failed; the general sentence remains for an
    // object that was never opened or was closed in the ordinary way.
    if (error)
        *error = m_message.isEmpty() ? QStringLiteral("Die Kassendatei ist nicht geöffnet.") : m_message;
    return false;
}

// Values are bound by position, so they must stand in the order of the question marks in sql. On
// success the query stands before its first row and the caller has to call next(). The first step
// that fails stops the rest, so lastError belongs to that step. Nothing here begins a transaction;
// changes that belong together have to be run inside change.
bool LedgerDatabase::run(QSqlQuery& query, const QString& sql, const QVariantList& values,
                         QString* error) const
{
    if (!checkOpen(error))
        return false;
    bool ok = query.prepare(sql);
    for (int i = 0; ok && i < values.size(); ++i)
        query.bindValue(i, values[i]);
    ok = ok && query.exec();
    if (!ok && error)
        *error = failureMessage(query.lastError());
    return ok;
}

std::optional<qint64> LedgerDatabase::insert(QSqlQuery& query, const QString& sql, const QVariantList& values,
                                             QString* error) const
{
    // Both dialects give the new id this way; PostgreSQL's driver has no last insert id.
    if (!run(query, sql + QStringLiteral(" RETURNING id"), values, error))
        return std::nullopt;
    // The statement ran but gave no row, so there is no id to hand on; this counts as a failure,
    // and a caller inside change then gets its transaction rolled back.
    if (!query.next()) {
        Refuse(error, failureMessage(query.lastError()));
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    // Ends the statement at once. SQLite refuses a COMMIT while a writing statement is still
    // active, and one with RETURNING stays active until it is read to its end or reset.
    query.finish();
    return id;
}

// Checks that the member's journal is still as the caller last saw it, given as number of entries
// and highest id. It has to run inside change, because the locks it relies on last until the
// transaction ends. A caller who saw 4 entries up to id 17 is refused if another computer has
// added id 18 meanwhile, since the table now gives 5 and 18. The triggers refuse updates and
// deletes in the journal, so these two numbers are enough to notice a change.
bool LedgerDatabase::lockMemberJournal(qint64 memberId, int entries, qint64 lastEntry, QString* error) const
{
    QSqlQuery q = query();
    // SQLite's writer holds the whole file from BEGIN IMMEDIATE; PostgreSQL locks the member's row,
    // so that writers for other members go on at the same time.
    if (m_dialect == Dialect::Postgres &&
        !run(q, QStringLiteral("SELECT id FROM member WHERE id = ? FOR UPDATE"), {memberId}, error))
        return false;
    // Asked after the row lock, not before: under READ COMMITTED this second statement also sees
    // what the other writer committed while the lock was awaited. coalesce turns the missing
    // maximum of a member without entries into 0, so such a caller passes 0 and 0.
    if (!run(q,
             QStringLiteral("SELECT count(*), coalesce(max(id), 0) FROM payment_entry WHERE member_id = ?"),
             {memberId}, error) ||
        !q.next())
        return false;
    if (q.value(0).toInt() != entries || q.value(1).toLongLong() != lastEntry)
        return Refuse(error,
                      QStringLiteral("Für dieses Mitglied wurde eben an einem anderen Rechner eine Zahlung "
                                     "eingetragen. Es wurde nichts geändert; bitte die Beträge ansehen "
                                     "und noch einmal eintragen."));
    return true;
}

QString LedgerDatabase::failureMessage(const QSqlError& error) const
{
    const QString file = QDir::toNativeSeparators(m_path);
    // On the server m_path holds the address, not a file name, and goes into the text without the
    // change of separators. Only a lost connection is not reported as "nothing was changed": when
    // it breaks during COMMIT, nobody on this side knows whether the server still carried it out.
    if (m_dialect == Dialect::Postgres) {
        switch (pgKindOf(error)) {
        case PgKind::Busy:
            return QStringLiteral(
                       "Die Kasse auf dem Vereinsserver \"%1\" wird gerade an einem anderen Rechner "
                       "geändert. Es wurde nichts geändert; bitte noch einmal versuchen.")
                .arg(m_path);
        case PgKind::Connection:
            return QStringLiteral("Die Verbindung zum Vereinsserver \"%1\" ist unterbrochen. Was nicht "
                                  "bestätigt wurde, ist nicht eingetragen; bitte Kegloria neu starten.")
                .arg(m_path);
        default:
            break;
        }
        return QStringLiteral(
                   "Fehler in der Kasse auf dem Vereinsserver \"%1\": %2. Es wurde nichts geändert.")
            .arg(m_path, pgReasonOf(error));
    }
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return QStringLiteral("Die Kassendatei \"%1\" ist gerade von einem anderen Programm gesperrt. "
                              "Es wurde nichts geändert; bitte später noch einmal versuchen.")
            .arg(file);
    case SqliteReadOnly:
        return QStringLiteral(
                   "Die Kassendatei \"%1\" kann nicht geschrieben werden; es wurde nichts geändert.")
            .arg(file);
    case SqliteFull:
        return QStringLiteral("Die Kassendatei \"%1\" kann nicht wachsen: der Datenträger ist voll. "
                              "Es wurde nichts geändert.")
            .arg(file);
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return QStringLiteral("Die Kassendatei \"%1\" ist beschädigt. Es wurde nichts geändert.").arg(file);
    default:
        break;
    }
    // This text does not say whether anything was changed, because the remaining codes also come
    // up while the file is being opened or only read.
    return QStringLiteral("Fehler in der Kassendatei \"%1\": %2.").arg(file, reasonOf(error));
}

QString LedgerDatabase::subject() const
{
    return m_dialect == Dialect::Postgres
               ? QStringLiteral("Die Kasse auf dem Vereinsserver \"%1\"").arg(m_path)
               : QStringLiteral("Die Kassendatei \"%1\"").arg(QDir::toNativeSeparators(m_path));
}

// Returns false so that the opening functions can end with "return fail(...)". The connection is
// closed before the new status is set, and m_message stays behind for checkOpen, which repeats it
// to whoever uses the object after the failed opening.
bool LedgerDatabase::fail(Status status, const QString& reason)
{
    close();
    m_status = status;
    m_reason = reason;
    m_message = reason + GoesOnWithout;
    return false;
}

bool LedgerDatabase::open(const QString& folder, int busyTimeoutMs)
{
    return openFile(folder, false, busyTimeoutMs);
}

bool LedgerDatabase::openReadOnly(const QString& folder, int busyTimeoutMs)
{
    return openFile(folder, true, busyTimeoutMs);
}

void LedgerDatabase::startOpening(const QString& folder, bool readOnly)
{
    // First of all, while m_path still names the previous file: close may have to remove that
    // file's marker, and markOpen finds it through m_path.
    close();
    m_status = Status::Closed;
    m_message.clear();
    m_reason.clear();
    m_note.clear();
    m_versionFound = 0;
    m_readOnly = readOnly;
    // File and SQLite are the starting point for every opening; openServer replaces both m_dialect
    // and m_path when a server has been chosen.
    m_dialect = Dialect::Sqlite;
    m_folder = folder;
    m_path = QDir(folder).filePath(LedgerFileName);
}

// Builds a ledger without entries in memory and runs all migrations on it, so that readers find
// every table and need no special case for a folder without a ledger. It does not go through
// checkAndMigrate, so no marker is left in the folder.
bool LedgerDatabase::openEmpty(const QString& folder)
{
    startOpening(folder, false);
    m_connectionName = QStringLiteral("kegloria-ledger-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            return fail(Status::Unavailable,
                        QStringLiteral("Eine leere Kasse kann nicht angelegt werden: %1.")
                            .arg(reasonOf(db.lastError())));
    }
    // foreign_keys belongs to the connection and has no effect inside a transaction, so it is
    // switched on before migrate begins one.
    query().exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!migrate())
        return false;
    // Set only now, after migrate has written the tables. From here on change refuses to work, as
    // entries made in memory would be gone with the connection.
    m_readOnly = true;
    m_status = Status::Open;
    return true;
}

bool LedgerDatabase::openForReading(const QString& folder)
{
    // Only Missing leads to the empty ledger, and that status also stands for a server database
    // without tables. A damaged, locked or foreign ledger stays a failure, because showing it as
    // empty would hide entries that exist.
    return openReadOnly(folder) || (m_status == Status::Missing && openEmpty(folder));
}

bool LedgerDatabase::openServer(const QString& folder, bool readOnly, int busyTimeoutMs)
{
    // Dialect and path are set before the first test that can fail, because the messages are
    // chosen by the one and name the other.
    const LedgerServer server = LedgerDatabase::server();
    m_dialect = Dialect::Postgres;
    m_path = server.address();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(Status::Unavailable,
                    QStringLiteral("Der PostgreSQL-Treiber von Qt fehlt (Debian-Paket libqt6sql6-psql)."));
    // The folder is needed although the ledger is elsewhere: the game days are still read from it.
    if (!QFileInfo(folder).isDir())
        return fail(Status::Unavailable,
                    QStringLiteral("Der Datenordner \"%1\" fehlt.").arg(QDir::toNativeSeparators(folder)));
    // From here on the name is registered, so each later failure has to pass through fail, whose
    // close removes the connection again.
    m_connectionName = QStringLiteral("kegloria-ledger-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(server.Host);
        db.setPort(server.Port);
        db.setDatabaseName(server.Database);
        db.setUserName(server.User);
        db.setPassword(server.Password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Kegloria"));
        if (!db.open())
            return failConnection(db.lastError());
    }
    // The qMax keeps the limit at 1 ms or more, since PostgreSQL takes 0 as no limit and a
    // statement would then wait without end. When the time is up the server raises 55P03, which
    // pgKindOf sorts under Busy. For a reader the last statement makes the server itself refuse
    // writes, beside the test in change.
    QSqlQuery q = query();
    // A statement waits this long for another computer's row lock, then the user is told.
    const bool set =
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, busyTimeoutMs))) &&
        q.exec(QStringLiteral("SET client_min_messages = warning")) &&
        (!readOnly || q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")));
    if (!set)
        return failWith(q.lastError());
    return checkAndMigrate();
}

bool LedgerDatabase::failConnection(const QSqlError& error)
{
    // A refused login gets a status of its own, so that a caller can tell a wrong password from a
    // server that cannot be reached.
    bool login = false;
    const QString reason = pgConnectionReason(error, &login);
    return fail(
        login ? Status::LoginFailed : Status::Unavailable,
        QStringLiteral("Der Vereinsserver \"%1\" nimmt die Verbindung nicht an: %2.").arg(m_path, reason));
}

// Decides between server and file, then tests the file from outside to inside: driver, kind of
// file, folder, first bytes, and only then the database itself. Each test ends with its own
// message, and up to the opening by SQLite nothing in the folder has been touched.
bool LedgerDatabase::openFile(const QString& folder, bool readOnly, int busyTimeoutMs)
{
    startOpening(folder, readOnly);
    // With a server chosen, a ledger file in the folder is not looked at; the folder then serves
    // for the game days alone.
    if (server().isSet())
        return openServer(folder, readOnly, busyTimeoutMs);
    const QString file = QDir::toNativeSeparators(m_path);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(Status::Unavailable,
                    QStringLiteral("Der SQLite-Treiber von Qt fehlt (Debian-Paket libqt6sql6-sqlite)."));
    const QFileInfo info(m_path);
    // Links are asked for separately because exists() follows them: a link that leads nowhere
    // counts as not existing and would otherwise pass for a ledger still to be made.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return fail(
            Status::Unavailable,
            QStringLiteral("\"%1\" ist keine gewöhnliche Datei und wird nicht als Kassendatei benutzt.")
                .arg(file));
    if (!info.exists() && !QFileInfo(folder).isDir())
        return fail(Status::Unavailable,
                    QStringLiteral("Der Datenordner \"%1\" fehlt.").arg(QDir::toNativeSeparators(folder)));
    // A reader never makes the file: nothing has been recorded in this folder yet.
    if (!info.exists() && readOnly)
        return fail(Status::Missing, QStringLiteral("Im Ordner \"%1\" gibt es keine Kassendatei \"%2\".")
                                         .arg(QDir::toNativeSeparators(folder), LedgerFileName));
    // Without a file only a writer gets this far. SQLite then makes the file, and checkAndMigrate
    // finds it empty and creates the tables.
    if (info.exists()) {
        // Look at the first bytes ourselves: a file that is not SQLite never reaches the driver.
        const FileReadResult raw = ReadRegularFile(m_path, SqliteMagic.size());
        if (raw.Outcome != FileReadResult::Read)
            return fail(Status::Unavailable,
                        QStringLiteral("Die Kassendatei \"%1\" kann nicht gelesen werden: %2.")
                            .arg(file, SystemErrorText(raw.ErrorCode)));
        const QByteArray head = raw.Bytes.left(SqliteMagic.size());
        // An empty file is no ledger to fill: it may be one cut short by a full disk or a copy.
        if (head.isEmpty())
            return fail(
                Status::Damaged,
                QStringLiteral("Die Kassendatei \"%1\" ist leer (0 Bytes), etwa nach einem "
                               "abgebrochenen Kopieren; sie wird nicht benutzt und nicht verändert. "
                               "Bitte eine Sicherung zurückspielen oder, wenn noch nichts eingetragen "
                               "war, die leere Datei löschen: dann legt Kegloria eine neue Kasse an.")
                    .arg(file));
        // A file shorter than the header fails here too: 7 bytes are not empty, but they cannot
        // equal the 16 expected.
        if (head != SqliteMagic)
            return failDamaged();
    }

    m_connectionName = QStringLiteral("kegloria-ledger-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        // Without this option Qt's driver opens for reading and writing and creates a file that is
        // not there.
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return fail(Status::Unavailable,
                        QStringLiteral("Die Kassendatei \"%1\" kann nicht geöffnet werden: %2.")
                            .arg(file, reasonOf(db.lastError())));
    }
    QSqlQuery q = query();
    // The rollback journal stays (no WAL): WAL's index is shared memory of one computer and breaks
    // on a folder that several computers share; bench/ledger/journal-modes.py measures both.
    // Numbers of our own, not user text: they may stand in the statement.
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, busyTimeoutMs)));
    // SQLite checks references only on connections that ask for it, and the setting is ignored
    // inside a transaction, so it has to be made before migrate or change begins one.
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return checkAndMigrate();
}

bool LedgerDatabase::failDamaged()
{
    return fail(Status::Damaged,
                QStringLiteral("Die Kassendatei \"%1\" ist beschädigt; sie wird nicht verändert.")
                    .arg(QDir::toNativeSeparators(m_path)));
}

// Turns a driver error into a status and a message. It returns false except in one case: a reader
// that met a write cut off and could go over to a recovered copy gets true, and the object is then
// already open. Callers therefore hand on the result and must not take it for a failure.
bool LedgerDatabase::failWith(const QSqlError& error)
{
    if (m_dialect == Dialect::Postgres) {
        switch (pgKindOf(error)) {
        case PgKind::Busy:
            return fail(Status::Locked, failureMessage(error));
        case PgKind::Login:
            return fail(Status::LoginFailed, failureMessage(error));
        case PgKind::Corrupt:
            return fail(Status::Damaged, failureMessage(error));
        default:
            return fail(Status::Unavailable, failureMessage(error));
        }
    }
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return fail(Status::Locked,
                    QStringLiteral("Die Kassendatei \"%1\" ist von einem anderen Programm gesperrt.")
                        .arg(QDir::toNativeSeparators(m_path)));
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return failDamaged();
    // readRecoveredCopy calls checkAndMigrate, which can come back to this function. The test of
    // m_recoveredCopy keeps that second call from copying the copy again.
    case SqliteReadOnly:
        // A reader meets this only where a write was cut off (a crash inside a commit): the file
        // must be put right by a writer first; until then the reader reads a copy put right.
        if (m_readOnly && !m_recoveredCopy && readRecoveredCopy())
            return true;
        if (m_readOnly)
            return fail(
                Status::Unavailable,
                QStringLiteral("Die Kassendatei \"%1\" wurde beim Schreiben unterbrochen, etwa durch "
                               "einen Absturz. Sie kann erst wieder gelesen werden, wenn Kegloria sie "
                               "einmal zum Schreiben öffnet und die unterbrochene Änderung zurücknimmt.")
                    .arg(QDir::toNativeSeparators(m_path)));
        break;
    default:
        break;
    }
    return fail(Status::Unavailable, failureMessage(error));
}

// Copies the ledger and its rollback journal to a temporary folder and lets SQLite undo the
// cut-off change there, so that a reader need not write to the real file. Both files are read
// before anything is closed; if either cannot be read, this gives up and failWith explains the
// state instead.
bool LedgerDatabase::readRecoveredCopy()
{
    const QString journalPath = m_path + QStringLiteral("-journal");
    const FileReadResult file = ReadRegularFile(m_path, QFileInfo(m_path).size());
    const FileReadResult journal = ReadRegularFile(journalPath, QFileInfo(journalPath).size());
    if (file.Outcome != FileReadResult::Read || journal.Outcome != FileReadResult::Read)
        return false;
    close();
    // Held locally until the copy has been opened, so that the earlier returns delete the
    // temporary folder on their way out.
    auto copy = std::make_unique<QTemporaryDir>();
    const QString copyPath = copy->filePath(LedgerFileName);
    // The journal must lie beside the copy under the copy's name with "-journal" added, because
    // that is where SQLite looks for it. Without it the half-written change would be read as if it
    // were complete.
    if (!copy->isValid() || !WriteFileReplacing(copyPath, file.Bytes).Written ||
        !WriteFileReplacing(copyPath + QStringLiteral("-journal"), journal.Bytes).Written)
        return false;
    m_connectionName = QStringLiteral("kegloria-ledger-%1").arg(++connectionCounter);
    {
        // Opened without the read-only option, unlike the real file for a reader, since undoing
        // the change means writing to the copy.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(copyPath);
        if (!db.open())
            return false;
    }
    // Now the object owns the folder and keeps it as long as the connection reads from it; close
    // deletes it afterwards.
    m_recoveredCopy = std::move(copy);
    QSqlQuery q = query();
    // The first read takes the cut-off change back, in the copy; then nothing more is written.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return false;
    q.finish();
    q.exec(QStringLiteral("PRAGMA query_only = ON"));
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // m_path still names the file in the data folder, so this note and later messages speak of the
    // file the user knows and not of the temporary one.
    m_note =
        QStringLiteral("Die Kassendatei \"%1\" wurde beim Schreiben unterbrochen, etwa durch einen Absturz. "
                       "Gezeigt wird der Stand vor der unterbrochenen Änderung; die Datei selbst bringt "
                       "Kegloria in Ordnung, sobald es sie zum Schreiben öffnet.")
            .arg(QDir::toNativeSeparators(m_path));
    const QString note = m_note;
    // m_readOnly is still set, so the usual tests apply to the copy as well: one from an older
    // version is refused and not migrated.
    if (!checkAndMigrate())
        return false;
    m_note = note;
    return true;
}

bool LedgerDatabase::failTooNew(qint64 version)
{
    return fail(Status::TooNew, QStringLiteral("%1 stammt von einer neueren Version von "
                                               "Kegloria (Kassendaten Version %2, dieses Programm kennt bis "
                                               "Version %3); sie wird nicht verändert.")
                                    .arg(subject())
                                    .arg(version)
                                    .arg(LedgerSchemaVersion));
}

namespace
{
// PostgreSQL keeps what SQLite has in its header in a table of its own.
const QString PgVersionTable = QStringLiteral("kegloria_ledger");
} // namespace

// Fetches the three numbers by which checkAndMigrate judges a database: whose it is, its schema
// version and how many objects it holds. All three at zero mean a new, empty database. False means
// that a statement failed, with the reason in *error; the numbers are then not to be used.
bool LedgerDatabase::readVersion(qint64* applicationId, qint64* version, qint64* objects, QSqlError* error)
{
    QSqlQuery q = query();
    // A statement without a row counts as 0. finish ends each reading before the next one, so that
    // the shared query leaves no read open behind it.
    auto number = [&](const QString& sql, qint64* value) {
        if (!q.exec(sql)) {
            *error = q.lastError();
            return false;
        }
        *value = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        return true;
    };
    *applicationId = *version = *objects = 0;
    if (m_dialect == Dialect::Sqlite)
        return number(QStringLiteral("PRAGMA application_id"), applicationId) &&
               number(QStringLiteral("PRAGMA user_version"), version) &&
               number(QStringLiteral("SELECT count(*) FROM sqlite_master"), objects);
    // The catalogue is asked for the version table first, because selecting from a table that does
    // not exist is an error, and in PostgreSQL an error inside a transaction spoils all that
    // follows. migrate calls this inside its transaction.
    qint64 ours = 0;
    if (!number(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                               " WHERE n.nspname = current_schema()"),
                objects) ||
        !number(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                               " WHERE n.nspname = current_schema() AND c.relname = '%1'")
                    .arg(PgVersionTable),
                &ours))
        return false;
    // Id and version stay 0 here while objects keeps its count. A database with somebody else's
    // tables is thus not empty and has no id of ours, so checkAndMigrate calls it foreign.
    if (ours == 0)
        return true;
    return number(QStringLiteral("SELECT application_id FROM %1").arg(PgVersionTable), applicationId) &&
           number(QStringLiteral("SELECT version FROM %1").arg(PgVersionTable), version);
}

// The last part of opening for file and server alike. The order counts: foreign and too new
// ledgers are turned away before the check and the migration, so neither runs on data this program
// does not understand.
bool LedgerDatabase::checkAndMigrate()
{
    qint64 applicationId = 0, version = 0, objects = 0;
    QSqlError readError;
    if (!readVersion(&applicationId, &version, &objects, &readError))
        return failWith(readError);
    // All three are needed: a database with tables but without an id belongs to something else,
    // and taking it for empty would create the ledger's tables among them.
    const bool empty = applicationId == 0 && version == 0 && objects == 0;
    if (!empty && applicationId != LedgerApplicationId)
        return fail(
            Status::Foreign,
            m_dialect == Dialect::Postgres
                ? QStringLiteral("Die Datenbank \"%1\" auf dem Vereinsserver gehört nicht zu Kegloria; sie "
                                 "wird nicht verändert. Bitte eine leere Datenbank für Kegloria anlegen.")
                      .arg(m_path)
                : QStringLiteral("Die Datei \"%1\" gehört nicht zu Kegloria; sie wird nicht "
                                 "verändert.")
                      .arg(QDir::toNativeSeparators(m_path)));
    m_versionFound = int(version);
    if (version > LedgerSchemaVersion)
        return failTooNew(version);

    // The whole file is read through only after a writer did not end cleanly, or on request:
    // it costs as much as the book is long.
    if (m_dialect == Dialect::Sqlite && !m_readOnly && QFileInfo::exists(openMarkerPath()) && !fullCheck())
        return false;

    // Asked before the test for an older version, since an empty ledger has version 0 and would
    // otherwise be called outdated. Missing is also the status on which openForReading falls back
    // to the empty ledger in memory.
    if (m_readOnly && empty)
        return fail(Status::Missing, QStringLiteral("%1 ist noch leer.").arg(subject()));
    // Only a writer brings the file up to date.
    if (m_readOnly && version < LedgerSchemaVersion)
        return fail(Status::Unavailable,
                    QStringLiteral("%1 stammt von einer älteren Version von Kegloria "
                                   "(Kassendaten Version %2); sie wird erst umgestellt, wenn Kegloria sie "
                                   "zum Schreiben öffnet.")
                        .arg(subject())
                        .arg(version));
    // Only writers still get here with an old version. If migrate fails it has already set status
    // and message, so false is simply handed on.
    if (version < LedgerSchemaVersion && !migrate())
        return false;
    m_status = Status::Open;
    // Laid down last: fullCheck above has to see a marker left by an earlier run before this
    // writer puts down its own. The server has no such marker, and a reader leaves the folder as
    // it is.
    if (!m_readOnly && m_dialect == Dialect::Sqlite)
        markOpen(true);
    return true;
}

QString LedgerDatabase::openMarkerPath() const
{
    // The marker lies beside the ledger while a writer has it open. After a crash nobody removes
    // it, and the next writer takes it as the sign to read the whole file through.
    return m_path + QStringLiteral(".offen");
}

namespace
{
// Writers of one file in this process: the marker goes when the last one closes.
QHash<QString, int>& openWriters()
{
    static QHash<QString, int> writers;
    return writers;
}
} // namespace

// Counts the writers per path. With two of them the count goes 0, 1, 2 and only the first makes
// the marker; the first to close takes it to 1 and the marker stays, the second takes it to 0 and
// removes it.
void LedgerDatabase::markOpen(bool open)
{
    int& count = openWriters()[m_path];
    if (open) {
        if (count++ == 0) {
            QFile marker(openMarkerPath());
            // A marker that cannot be created does not stop the opening; what is lost is the sign
            // for a later full check.
            if (marker.open(QIODevice::WriteOnly))
                marker.close();
        }
        m_marked = true;
        return;
    }
    if (m_marked && --count <= 0) {
        // This removes the entry that count refers to, so count must not be used after this line.
        openWriters().remove(m_path);
        QFile::remove(openMarkerPath());
    }
    m_marked = false;
}

// Reads the whole file through. A finding ends in fail, so the database is closed afterwards and
// the caller has to stop using it.
bool LedgerDatabase::fullCheck()
{
    QSqlQuery q = query();
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return failWith(q.lastError());
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString();
    // integrity_check gives the single row "ok" or a list of findings. Comparing the whole list
    // makes an empty answer count as damage too.
    if (findings != QStringList{QStringLiteral("ok")})
        return failDamaged();
    // integrity_check does not look at references between tables, so rows that point to a missing
    // member or year need this second question. It gives a row for each violation, so the first
    // row is enough.
    if (!q.exec(QStringLiteral("PRAGMA foreign_key_check")))
        return failWith(q.lastError());
    if (q.next())
        return failDamaged();
    q.finish();
    return true;
}

bool LedgerDatabase::check(QString* error)
{
    if (!checkOpen(error))
        return false;
    // The server checks its own pages; references are kept by its constraints.
    if (m_dialect == Dialect::Postgres)
        return true;
    // After a finding the object is no longer open, and later statements are refused by checkOpen
    // with the stored message.
    if (fullCheck())
        return true;
    // m_reason is used rather than m_message, which would add that the program goes on without
    // payments.
    if (error)
        *error = m_reason;
    return false;
}

// Runs all missing migrations in one transaction: lock, read the version again, keep a copy of an
// old file, run the steps, write the new version, commit. If any part fails, everything is rolled
// back and the ledger stays at the version it had.
bool LedgerDatabase::migrate()
{
    QSqlQuery q = query();
    const bool pg = m_dialect == Dialect::Postgres;
    // An empty statement counts as done, which is how a Step leaves out a dialect.
    auto step = [&](const QString& sql) { return sql.isEmpty() || q.exec(sql); };
    // PostgreSQL changes its schema inside the transaction too; the lock keeps two computers that
    // meet an empty database at the same moment from both making the tables.
    if (!step(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")) ||
        (pg && !step(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(LedgerApplicationId))))
        return failWith(q.lastError());
    // Read again under the write lock: another copy of the program may have migrated meanwhile.
    qint64 applicationId = 0, version = 0, objects = 0;
    QSqlError readError;
    // If another program finished the migration while this one waited for the lock, current equals
    // LedgerSchemaVersion: the loop below does nothing and the same version is written again.
    bool ok = readVersion(&applicationId, &version, &objects, &readError);
    const int current = int(version);
    // On PostgreSQL the id and version need their table before the first step. It starts at
    // version 0 and is set to the final version at the end of the same transaction, so others do
    // not see the 0. On SQLite the first migration sets the application id itself.
    if (pg && ok && current == 0)
        ok =
            step(QStringLiteral("CREATE TABLE %1 (application_id INTEGER NOT NULL, version INTEGER NOT NULL)")
                     .arg(PgVersionTable)) &&
            step(QStringLiteral("INSERT INTO %1 (application_id, version) VALUES (%2, 0)")
                     .arg(PgVersionTable)
                     .arg(LedgerApplicationId));
    // The version can have risen beyond what this program knows while it waited for the lock, so
    // the test of checkAndMigrate is repeated here.
    if (ok && current > LedgerSchemaVersion) {
        q.exec(QStringLiteral("ROLLBACK"));
        return failTooNew(current);
    }
    // The file as the older program left it stays beside the new one, taken under the write
    // lock so that it is whole.
    QString notKept;
    // A new ledger at version 0 has nothing to keep. If the copy cannot be made the migration is
    // given up, and the transaction is rolled back before fail closes the connection.
    if (ok && !pg && current >= 1 && current < LedgerSchemaVersion && !keepOldFile(current, &notKept)) {
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        return fail(Status::Unavailable, notKept);
    }
    // Migrations[v - 1] leads to version v: from version 2 the first round runs Migrations[2],
    // which makes version 3. LedgerSchemaVersion must not exceed the number of entries. After a
    // failed step ok keeps the rest from running, so q still holds the error of that step.
    for (int v = current + 1; ok && v <= LedgerSchemaVersion; ++v)
        for (const Step& s : Migrations[v - 1])
            ok = ok && step(pg ? s.Postgres : s.Sqlite);
    // The version is written in the same transaction as the steps, so a crash in between cannot
    // leave new tables under an old number.
    ok = ok &&
         step(pg ? QStringLiteral("UPDATE %1 SET version = %2").arg(PgVersionTable).arg(LedgerSchemaVersion)
                 : QStringLiteral("PRAGMA user_version = %1").arg(LedgerSchemaVersion));
    ok = ok && step(QStringLiteral("COMMIT"));
    if (ok)
        return true;
    // Taken before ROLLBACK, whose own result would replace the error in q. readError comes first
    // because readVersion used a query of its own and q knows nothing of its failure.
    const QSqlError error = readError.isValid() ? readError : q.lastError();
    q.exec(QStringLiteral("ROLLBACK"));
    return failWith(error);
}

bool LedgerDatabase::keepOldFile(int version, QString* reason)
{
    // Version 2 of a ledger is kept under its own name with ".v2" added, so copies of different
    // versions lie side by side.
    const QString copyPath = m_path + QStringLiteral(".v%1").arg(version);
    if (QFileInfo::exists(copyPath) || QFileInfo(copyPath).isSymLink())
        return true; // an earlier try left it; it holds the same version
    // The bytes have to be read before the first migration step, since the steps change this very
    // file.
    const FileReadResult read = ReadRegularFile(m_path, QFileInfo(m_path).size());
    if (read.Outcome != FileReadResult::Read)
        return Refuse(
            reason,
            QStringLiteral("Die Kassendatei \"%1\" kann nicht gelesen werden, um sie vor der Umstellung "
                           "aufzubewahren: %2.")
                .arg(QDir::toNativeSeparators(m_path), SystemErrorText(read.ErrorCode)));
    const FileWriteResult written = WriteFileReplacing(copyPath, read.Bytes);
    // No copy, no migration: the refusal reaches migrate, which rolls back and leaves the old file
    // in use by the older program.
    if (!written.Written)
        return Refuse(reason, QStringLiteral(
                                  "Vor der Umstellung der Kassendatei konnte keine Kopie angelegt werden: %1")
                                  .arg(written.Message));
    return true;
}

// Runs work as one transaction: either everything it did is committed and the result is true, or
// all is rolled back and *error says why. work must not begin or end a transaction itself or call
// change again on this object, as SQLite does not nest them. If it returns false it should fill in
// its message, since q below knows only BEGIN and COMMIT.
bool LedgerDatabase::change(const std::function<bool(QString* error)>& work, QString* error)
{
    if (!checkOpen(error))
        return false;
    // Asked before BEGIN, so that a reader, also one on the empty ledger in memory or on a
    // recovered copy, gets a clear sentence instead of a driver error or a change that is soon
    // lost.
    if (m_readOnly)
        return Refuse(error, QStringLiteral("%1 ist nur zum Lesen geöffnet; es wurde "
                                            "nichts geändert.")
                                 .arg(subject()));
    QSqlQuery q = query();
    // SQLite: the write lock from the start, one writer at a time. PostgreSQL: READ COMMITTED,
    // writers of different members go on side by side; those of the same member take turns
    // through the member's row lock (lockMemberJournal), the journal's unique references and
    // the primary keys.
    if (!q.exec(m_dialect == Dialect::Postgres ? QStringLiteral("BEGIN")
                                               : QStringLiteral("BEGIN IMMEDIATE"))) {
        if (error)
            *error = failureMessage(q.lastError());
        return false;
    }
    // work writes to a text of its own, so that *error is touched only when the whole change has
    // failed.
    QString workError;
    // COMMIT can fail as well, for example on a full disk or a lost connection, and then counts
    // like a failure of work: the change is reported as not made and rolled back.
    if (work(&workError) && q.exec(QStringLiteral("COMMIT")))
        return true;
    // An empty text here means that COMMIT failed, and q still holds its error. The message is
    // built before ROLLBACK runs on the same query and replaces that error.
    if (workError.isEmpty())
        workError = failureMessage(q.lastError());
    q.exec(QStringLiteral("ROLLBACK"));
    if (error)
        *error = workError;
    return false;
}
