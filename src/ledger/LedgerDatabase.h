#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// The club's payments and cash book: one SQLite file in the data folder.
inline const QString LedgerFileName = QStringLiteral("Kegloria-Kasse.sqlite");
// The newest schema this program knows and writes.
inline constexpr int LedgerSchemaVersion = 3;
// Marks the file as ours ("KEGL"), so that another program's database is never taken over.
inline constexpr int LedgerApplicationId = 0x4B45474C;
// How long a statement waits for another program's lock before it gives up.
inline constexpr int LedgerBusyTimeoutMs = 3000;

class LedgerDatabase
{
public:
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
    };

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
    bool isReadOnly() const { return m_readOnly; }
    QString folder() const { return m_folder; }
    QString filePath() const { return m_path; }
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
    int m_versionFound = 0;
    bool m_marked = false;
};
