#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

// The club's payments and cash book: one SQLite file in the data folder, or a database on the
// club's PostgreSQL server when several computers write at once.
inline const QString LedgerFileName = QStringLiteral("Kegloria-Kasse.sqlite");
// The newest schema this program knows and writes.
inline constexpr int LedgerSchemaVersion = 4;
// Marks the file as ours ("KEGL"), so that another program's database is never taken over.
inline constexpr int LedgerApplicationId = 0x4B45474C;
// How long a statement waits for another program's lock before it gives up.
inline constexpr int LedgerBusyTimeoutMs = 3000;

// The club's PostgreSQL server ("Vereinsserver"). The password is never stored with the rest.
struct LedgerServer {
    QString Host;
    int Port = 5432;
    QString Database;
    QString User;
    QString Password;

    bool isSet() const { return !Host.isEmpty() && !Database.isEmpty(); }
    // postgresql://USER@HOST:PORT/NAME, without the password.
    QString address() const;
};

// Reads postgresql://USER@HOST:PORT/NAME (user and port may be left out); a password in the
// address is refused, as it would stand in the shell's history.
std::optional<LedgerServer> ParseLedgerServerAddress(const QString& address, QString* error);

class LedgerDatabase
{
public:
    enum class Dialect { Sqlite, Postgres };

    enum class Status {
        Closed,
        Open,
        // Not an SQLite file, or one that fails its integrity check.
        Damaged,
        // An SQLite file of another program.
        Foreign,
        // Written by a newer Kegloria with a schema this one does not know.
        TooNew,
        // Another program holds a lock on it.
        Locked,
        // Opened for reading only, and there is no file yet (or an empty one).
        Missing,
        // No SQLite driver, no folder, no regular file, or the system refuses it.
        Unavailable,
        // The club server refused the user or the password.
        LoginFailed,
    };

    // Where every ledger of this program lives from now on: the club server, or (an unset
    // server) the file in each data folder. Chosen once at start-up, from the settings or the
    // command line; the game-day files stay in the data folder either way.
    static void useServer(const LedgerServer& server);
    static LedgerServer server();

    LedgerDatabase();
    ~LedgerDatabase();
    LedgerDatabase(const LedgerDatabase&) = delete;
    LedgerDatabase& operator=(const LedgerDatabase&) = delete;

    // Opens the ledger file of the folder, creating it when there is none, checks it and
    // brings an older schema up to date in one transaction. A file that is damaged, foreign,
    // newer or locked is left exactly as it is: the call returns false and errorMessage() says
    // why in German; the program then goes on without payments and cash book.
    bool open(const QString& folder, int busyTimeoutMs = LedgerBusyTimeoutMs);
    // For readers (exports, a second computer): never makes, migrates or changes the file;
    // every change is refused.
    bool openReadOnly(const QString& folder, int busyTimeoutMs = LedgerBusyTimeoutMs);
    // For readers of a folder without a ledger file: an empty ledger in memory, read only, so
    // that they show the game days' dues with nothing paid. The folder is never touched.
    bool openEmpty(const QString& folder);
    // openReadOnly, and openEmpty where nothing has been recorded yet.
    bool openForReading(const QString& folder);
    void close();

    bool isOpen() const { return m_status == Status::Open; }
    Status status() const { return m_status; }
    QString errorMessage() const { return m_message; }
    // Why the file was not opened, without what the program does about it.
    QString failureReason() const { return m_reason; }
    // Opened, but what the reader should know: a change cut off by a crash is not shown.
    QString readingNote() const { return m_note; }
    bool isReadOnly() const { return m_readOnly; }
    QString folder() const { return m_folder; }
    // The file, or the server's address.
    QString filePath() const { return m_path; }
    Dialect dialect() const { return m_dialect; }
    bool isOnServer() const { return m_dialect == Dialect::Postgres; }
    // The schema version the file had when it was opened: 0 for a new file.
    int versionFound() const { return m_versionFound; }

    // True while open; otherwise false and why in *error.
    bool checkOpen(QString* error) const;

    QSqlDatabase connection() const;
    // A forward-only query on the connection.
    QSqlQuery query() const;
    // Prepares the statement, binds the values in order and runs it. A failure gives false and
    // the German message in *error.
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) const;
    // Runs an INSERT into a table with an id of its own and gives that id.
    std::optional<qint64> insert(QSqlQuery& query, const QString& sql, const QVariantList& values,
                                 QString* error) const;
    // Inside change(): holds the member's row until the commit, so that two computers recording
    // for the same member take turns, and tells whether his journal is still as the caller saw
    // it (`entries` entries, the newest `lastEntry`). Otherwise false and why in *error.
    bool lockMemberJournal(qint64 memberId, int entries, qint64 lastEntry, QString* error) const;

    // Runs one change as one transaction that holds the write lock from its start: everything
    // `work` does is kept when it returns true and the commit succeeds, nothing otherwise.
    bool change(const std::function<bool(QString* error)>& work, QString* error);

    // Reads the whole file through (integrity and references); false with the reason when it is
    // damaged. Done by itself when the last writer did not end cleanly.
    bool check(QString* error);

    // The German message for a failed statement.
    QString failureMessage(const QSqlError& error) const;

private:
    bool openFile(const QString& folder, bool readOnly, int busyTimeoutMs);
    bool openServer(const QString& folder, bool readOnly, int busyTimeoutMs);
    // The file's or the server's application id, schema version and number of objects.
    bool readVersion(qint64* applicationId, qint64* version, qint64* objects, QSqlError* error);
    bool failConnection(const QSqlError& error);
    // A reader meeting a change cut off inside its commit reads a private copy with that change
    // taken back: the folder is never written by a reader.
    bool readRecoveredCopy();
    // "Die Kassendatei …" or "Die Kasse auf dem Vereinsserver …", to begin a message.
    QString subject() const;
    // Closes what is open and forgets the last outcome.
    void startOpening(const QString& folder, bool readOnly);
    bool fail(Status status, const QString& reason);
    bool failDamaged();
    bool failTooNew(qint64 version);
    bool failWith(const QSqlError& error);
    bool checkAndMigrate();
    bool migrate();
    bool keepOldFile(int version, QString* reason);
    bool fullCheck();
    // A marker beside the file while a writer has it open: found at opening, the last writer
    // did not end cleanly.
    QString openMarkerPath() const;
    void markOpen(bool open);

    QString m_connectionName;
    QString m_folder;
    QString m_path;
    Status m_status = Status::Closed;
    QString m_message;
    QString m_reason;
    bool m_readOnly = false;
    Dialect m_dialect = Dialect::Sqlite;
    int m_versionFound = 0;
    bool m_marked = false;
    QString m_note;
    std::unique_ptr<QTemporaryDir> m_recoveredCopy;
};
