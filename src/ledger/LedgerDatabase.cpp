#include "LedgerDatabase.h"

#include "CheckedFile.h"
#include "LedgerText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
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
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return known ? QStringLiteral("Fehler %1 von SQLite").arg(code) : QStringLiteral("unbekannter Fehler");
}

const QByteArray SqliteMagic("SQLite format 3\0", 16);

// Each entry brings the schema from the version before it to its own (index + 1). A shipped
// entry never changes: files of that version exist.
const std::vector<QStringList> Migrations = {
    // 1: payments per game day and member, the years of the cash book, the typed entries.
    {
        QStringLiteral("PRAGMA application_id = %1").arg(LedgerApplicationId),
        QStringLiteral(
            "CREATE TABLE cash_year ("
            " year INTEGER PRIMARY KEY CHECK (year BETWEEN 1 AND 9999),"
            " opening_cents INTEGER CHECK (opening_cents IS NULL OR typeof(opening_cents) = 'integer'),"
            " closed_on TEXT,"
            " closing_cents INTEGER CHECK (closing_cents IS NULL OR typeof(closing_cents) = 'integer'),"
            " CHECK ((closed_on IS NULL) = (closing_cents IS NULL)))"),
        QStringLiteral(
            "CREATE TABLE payment ("
            " game_day TEXT NOT NULL"
            "  CHECK (game_day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
            " member TEXT NOT NULL CHECK (member <> ''),"
            " year INTEGER NOT NULL REFERENCES cash_year (year),"
            " paid_cents INTEGER NOT NULL CHECK (typeof(paid_cents) = 'integer' AND paid_cents >= 0),"
            " PRIMARY KEY (game_day, member),"
            " CHECK (year = CAST(substr(game_day, 1, 4) AS INTEGER)))"),
        QStringLiteral("CREATE INDEX payment_year ON payment (year)"),
        QStringLiteral("CREATE TABLE cash_entry ("
                       " id INTEGER PRIMARY KEY,"
                       " entry_date TEXT NOT NULL"
                       "  CHECK (entry_date GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                       " year INTEGER NOT NULL REFERENCES cash_year (year),"
                       " text TEXT NOT NULL CHECK (text <> ''),"
                       " amount_cents INTEGER NOT NULL"
                       "  CHECK (typeof(amount_cents) = 'integer' AND amount_cents <> 0),"
                       " CHECK (year = CAST(substr(entry_date, 1, 4) AS INTEGER)))"),
        QStringLiteral("CREATE INDEX cash_entry_year ON cash_entry (year, entry_date)"),
        // A closed year keeps its figures whatever statement reaches the file.
        QStringLiteral(
            "CREATE TRIGGER payment_closed_insert BEFORE INSERT ON payment"
            " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
            " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral("CREATE TRIGGER payment_closed_update BEFORE UPDATE ON payment"
                       " WHEN EXISTS (SELECT 1 FROM cash_year"
                       "  WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
                       " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral(
            "CREATE TRIGGER payment_closed_delete BEFORE DELETE ON payment"
            " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
            " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral(
            "CREATE TRIGGER cash_entry_closed_insert BEFORE INSERT ON cash_entry"
            " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
            " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral("CREATE TRIGGER cash_entry_closed_update BEFORE UPDATE ON cash_entry"
                       " WHEN EXISTS (SELECT 1 FROM cash_year"
                       "  WHERE year IN (OLD.year, NEW.year) AND closed_on IS NOT NULL)"
                       " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral(
            "CREATE TRIGGER cash_entry_closed_delete BEFORE DELETE ON cash_entry"
            " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = OLD.year AND closed_on IS NOT NULL)"
            " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral("CREATE TRIGGER cash_year_closed_update BEFORE UPDATE OF opening_cents ON cash_year"
                       " WHEN OLD.closed_on IS NOT NULL"
                       " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral("CREATE TRIGGER cash_year_closed_delete BEFORE DELETE ON cash_year"
                       " WHEN OLD.closed_on IS NOT NULL"
                       " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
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
        QStringLiteral("CREATE TABLE member ("
                       " id INTEGER PRIMARY KEY,"
                       " name TEXT NOT NULL UNIQUE CHECK (name <> ''))"),
        QStringLiteral("CREATE TABLE member_name ("
                       " name TEXT PRIMARY KEY CHECK (name <> ''),"
                       " member_id INTEGER NOT NULL REFERENCES member (id))"),
        QStringLiteral("INSERT INTO member (name) SELECT DISTINCT member FROM payment ORDER BY member"),
        QStringLiteral("INSERT INTO member_name (name, member_id) SELECT name, id FROM member"),
        QStringLiteral("CREATE TABLE payment_entry ("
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
        // Money of the old book was booked on its game day, for that day.
        QStringLiteral(
            "INSERT INTO payment_entry (received_on, year, member_id, amount_cents, note, for_game_day)"
            " SELECT p.game_day, p.year, m.id, p.paid_cents, p.note, p.game_day"
            " FROM payment p JOIN member m ON m.name = p.member"
            " WHERE p.paid_cents > 0 OR p.note <> '' ORDER BY p.game_day, p.member"),
        QStringLiteral("DROP TABLE payment"),
        QStringLiteral("CREATE INDEX payment_entry_member ON payment_entry (member_id)"),
        QStringLiteral("CREATE INDEX payment_entry_year ON payment_entry (year, received_on)"),
        QStringLiteral(
            "CREATE TRIGGER payment_entry_closed_insert BEFORE INSERT ON payment_entry"
            " WHEN EXISTS (SELECT 1 FROM cash_year WHERE year = NEW.year AND closed_on IS NOT NULL)"
            " BEGIN SELECT RAISE(ABORT, 'year closed'); END"),
        QStringLiteral("CREATE TRIGGER payment_entry_kept_update BEFORE UPDATE ON payment_entry"
                       " BEGIN SELECT RAISE(ABORT, 'journal'); END"),
        QStringLiteral("CREATE TRIGGER payment_entry_kept_delete BEFORE DELETE ON payment_entry"
                       " BEGIN SELECT RAISE(ABORT, 'journal'); END"),
        QStringLiteral("CREATE TABLE game_day ("
                       " game_day TEXT PRIMARY KEY"
                       "  CHECK (game_day GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),"
                       " file_name TEXT NOT NULL,"
                       " file_size INTEGER NOT NULL,"
                       " file_time INTEGER NOT NULL,"
                       " variant INTEGER NOT NULL,"
                       " present INTEGER NOT NULL CHECK (present IN (0, 1)))"),
        QStringLiteral("CREATE TABLE due ("
                       " game_day TEXT NOT NULL REFERENCES game_day (game_day) ON DELETE CASCADE,"
                       " name TEXT NOT NULL CHECK (name <> ''),"
                       " player INTEGER NOT NULL CHECK (player BETWEEN 1 AND 16),"
                       " slots INTEGER NOT NULL DEFAULT 1,"
                       " due_cents INTEGER NOT NULL CHECK (typeof(due_cents) = 'integer' AND due_cents >= 0),"
                       " PRIMARY KEY (game_day, name))"),
    },
};

std::atomic<int> connectionCounter{0};

const QString GoesOnWithout = QStringLiteral(" Kegloria arbeitet ohne Zahlungen und Kassenbuch weiter.");

} // namespace

LedgerDatabase::LedgerDatabase() = default;

LedgerDatabase::~LedgerDatabase()
{
    close();
}

void LedgerDatabase::close()
{
    if (m_marked)
        markOpen(false);
    if (!m_connectionName.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    if (m_status == Status::Open)
        m_status = Status::Closed;
}

QSqlDatabase LedgerDatabase::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery LedgerDatabase::query() const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    return q;
}

bool LedgerDatabase::checkOpen(QString* error) const
{
    if (isOpen())
        return true;
    if (error)
        *error = m_message.isEmpty() ? QStringLiteral("Die Kassendatei ist nicht geöffnet.") : m_message;
    return false;
}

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

QString LedgerDatabase::failureMessage(const QSqlError& error) const
{
    const QString file = QDir::toNativeSeparators(m_path);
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
    return QStringLiteral("Fehler in der Kassendatei \"%1\": %2.").arg(file, reasonOf(error));
}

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
    close();
    m_status = Status::Closed;
    m_message.clear();
    m_reason.clear();
    m_versionFound = 0;
    m_readOnly = readOnly;
    m_folder = folder;
    m_path = QDir(folder).filePath(LedgerFileName);
}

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
    query().exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!migrate())
        return false;
    m_readOnly = true;
    m_status = Status::Open;
    return true;
}

bool LedgerDatabase::openForReading(const QString& folder)
{
    return openReadOnly(folder) || (m_status == Status::Missing && openEmpty(folder));
}

bool LedgerDatabase::openFile(const QString& folder, bool readOnly, int busyTimeoutMs)
{
    startOpening(folder, readOnly);
    const QString file = QDir::toNativeSeparators(m_path);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(Status::Unavailable,
                    QStringLiteral("Der SQLite-Treiber von Qt fehlt (Debian-Paket libqt6sql6-sqlite)."));
    const QFileInfo info(m_path);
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
        if (head != SqliteMagic)
            return failDamaged();
    }

    m_connectionName = QStringLiteral("kegloria-ledger-%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            return fail(Status::Unavailable,
                        QStringLiteral("Die Kassendatei \"%1\" kann nicht geöffnet werden: %2.")
                            .arg(file, reasonOf(db.lastError())));
    }
    QSqlQuery q = query();
    // Numbers of our own, not user text: they may stand in the statement.
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, busyTimeoutMs)));
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return checkAndMigrate();
}

bool LedgerDatabase::failDamaged()
{
    return fail(Status::Damaged,
                QStringLiteral("Die Kassendatei \"%1\" ist beschädigt; sie wird nicht verändert.")
                    .arg(QDir::toNativeSeparators(m_path)));
}

bool LedgerDatabase::failWith(const QSqlError& error)
{
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return fail(Status::Locked,
                    QStringLiteral("Die Kassendatei \"%1\" ist von einem anderen Programm gesperrt.")
                        .arg(QDir::toNativeSeparators(m_path)));
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return failDamaged();
    case SqliteReadOnly:
        // A reader meets this only where a write was cut off (a crash inside a commit): the file
        // must be put right by a writer first.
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

bool LedgerDatabase::failTooNew(qint64 version)
{
    return fail(Status::TooNew, QStringLiteral("Die Kassendatei \"%1\" stammt von einer neueren Version von "
                                               "Kegloria (Kassendaten Version %2, dieses Programm kennt bis "
                                               "Version %3); sie wird nicht verändert.")
                                    .arg(QDir::toNativeSeparators(m_path))
                                    .arg(version)
                                    .arg(LedgerSchemaVersion));
}

bool LedgerDatabase::checkAndMigrate()
{
    QSqlQuery q = query();
    auto number = [&](const QString& sql, qint64* value) {
        if (!q.exec(sql) || !q.next())
            return false;
        *value = q.value(0).toLongLong();
        q.finish();
        return true;
    };

    qint64 applicationId = 0, version = 0, objects = 0;
    if (!number(QStringLiteral("PRAGMA application_id"), &applicationId) ||
        !number(QStringLiteral("PRAGMA user_version"), &version) ||
        !number(QStringLiteral("SELECT count(*) FROM sqlite_master"), &objects))
        return failWith(q.lastError());
    const bool empty = applicationId == 0 && version == 0 && objects == 0;
    if (!empty && applicationId != LedgerApplicationId)
        return fail(Status::Foreign,
                    QStringLiteral("Die Datei \"%1\" gehört nicht zu Kegloria; sie wird nicht "
                                   "verändert.")
                        .arg(QDir::toNativeSeparators(m_path)));
    m_versionFound = int(version);
    if (version > LedgerSchemaVersion)
        return failTooNew(version);

    // The whole file is read through only after a writer did not end cleanly, or on request:
    // it costs as much as the book is long.
    if (!m_readOnly && QFileInfo::exists(openMarkerPath()) && !fullCheck())
        return false;

    if (m_readOnly && empty)
        return fail(
            Status::Missing,
            QStringLiteral("Die Kassendatei \"%1\" ist noch leer.").arg(QDir::toNativeSeparators(m_path)));
    // Only a writer brings the file up to date.
    if (m_readOnly && version < LedgerSchemaVersion)
        return fail(Status::Unavailable,
                    QStringLiteral("Die Kassendatei \"%1\" stammt von einer älteren Version von Kegloria "
                                   "(Kassendaten Version %2); sie wird erst umgestellt, wenn Kegloria sie "
                                   "zum Schreiben öffnet.")
                        .arg(QDir::toNativeSeparators(m_path))
                        .arg(version));
    if (version < LedgerSchemaVersion && !migrate())
        return false;
    m_status = Status::Open;
    if (!m_readOnly)
        markOpen(true);
    return true;
}

QString LedgerDatabase::openMarkerPath() const
{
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

void LedgerDatabase::markOpen(bool open)
{
    int& count = openWriters()[m_path];
    if (open) {
        if (count++ == 0) {
            QFile marker(openMarkerPath());
            if (marker.open(QIODevice::WriteOnly))
                marker.close();
        }
        m_marked = true;
        return;
    }
    if (m_marked && --count <= 0) {
        openWriters().remove(m_path);
        QFile::remove(openMarkerPath());
    }
    m_marked = false;
}

bool LedgerDatabase::fullCheck()
{
    QSqlQuery q = query();
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return failWith(q.lastError());
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString();
    if (findings != QStringList{QStringLiteral("ok")})
        return failDamaged();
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
    if (fullCheck())
        return true;
    if (error)
        *error = m_reason;
    return false;
}

bool LedgerDatabase::migrate()
{
    QSqlQuery q = query();
    auto step = [&](const QString& sql) { return q.exec(sql); };
    if (!step(QStringLiteral("BEGIN IMMEDIATE")))
        return failWith(q.lastError());
    // Read again under the write lock: another copy of the program may have migrated meanwhile.
    bool ok = step(QStringLiteral("PRAGMA user_version")) && q.next();
    const int current = ok ? q.value(0).toInt() : 0;
    q.finish();
    if (ok && current > LedgerSchemaVersion) {
        q.exec(QStringLiteral("ROLLBACK"));
        return failTooNew(current);
    }
    // The file as the older program left it stays beside the new one, taken under the write
    // lock so that it is whole.
    QString notKept;
    if (ok && current >= 1 && current < LedgerSchemaVersion && !keepOldFile(current, &notKept)) {
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
        return fail(Status::Unavailable, notKept);
    }
    for (int v = current + 1; ok && v <= LedgerSchemaVersion; ++v)
        for (const QString& sql : Migrations[v - 1])
            ok = ok && step(sql);
    ok = ok && step(QStringLiteral("PRAGMA user_version = %1").arg(LedgerSchemaVersion));
    ok = ok && step(QStringLiteral("COMMIT"));
    if (ok)
        return true;
    const QSqlError error = q.lastError();
    q.exec(QStringLiteral("ROLLBACK"));
    return failWith(error);
}

bool LedgerDatabase::keepOldFile(int version, QString* reason)
{
    const QString copyPath = m_path + QStringLiteral(".v%1").arg(version);
    if (QFileInfo::exists(copyPath) || QFileInfo(copyPath).isSymLink())
        return true; // an earlier try left it; it holds the same version
    const FileReadResult read = ReadRegularFile(m_path, QFileInfo(m_path).size());
    if (read.Outcome != FileReadResult::Read)
        return Refuse(
            reason,
            QStringLiteral("Die Kassendatei \"%1\" kann nicht gelesen werden, um sie vor der Umstellung "
                           "aufzubewahren: %2.")
                .arg(QDir::toNativeSeparators(m_path), SystemErrorText(read.ErrorCode)));
    const FileWriteResult written = WriteFileReplacing(copyPath, read.Bytes);
    if (!written.Written)
        return Refuse(reason, QStringLiteral(
                                  "Vor der Umstellung der Kassendatei konnte keine Kopie angelegt werden: %1")
                                  .arg(written.Message));
    return true;
}

bool LedgerDatabase::change(const std::function<bool(QString* error)>& work, QString* error)
{
    if (!checkOpen(error))
        return false;
    if (m_readOnly)
        return Refuse(error, QStringLiteral("Die Kassendatei \"%1\" ist nur zum Lesen geöffnet; es wurde "
                                            "nichts geändert.")
                                 .arg(QDir::toNativeSeparators(m_path)));
    QSqlQuery q = query();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (error)
            *error = failureMessage(q.lastError());
        return false;
    }
    QString workError;
    if (work(&workError) && q.exec(QStringLiteral("COMMIT")))
        return true;
    if (workError.isEmpty())
        workError = failureMessage(q.lastError());
    q.exec(QStringLiteral("ROLLBACK"));
    if (error)
        *error = workError;
    return false;
}
