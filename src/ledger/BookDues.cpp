#include "BookDues.h"

#include "AccountTotals.h"
#include "LedgerDatabase.h"
#include "LedgerYears.h"

#include "CheckedFile.h"
#include "GameDayFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSqlQuery>
#include <map>
#include <set>
#include <sys/stat.h>

namespace
{

struct Recorded {
    QString FileName;
    qint64 Size = -1;
    qint64 Time = 0;
    int Variant = -1;
    bool Present = false;
    std::vector<MemberDue> Members;
};

struct FileStamp {
    qint64 Size = -1;
    qint64 Time = 0;
};

// A thousand files are looked at on every opening: one lstat each, no file-info object.
FileStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

// The days a book may have from the dues stored last: ascending, each with its stored file.
bool loadStoredDays(const LedgerDatabase& db, const QDate& from, std::vector<BookDay>& days, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral("SELECT game_day, file_name, present FROM game_day WHERE game_day >= ?"
                               " ORDER BY game_day"),
                {LedgerDateText(from)}, error))
        return false;
    std::map<QDate, size_t> index;
    while (q.next()) {
        const QDate date = LedgerDateFromText(q.value(0).toString());
        index[date] = days.size();
        days.push_back(BookDay{date, q.value(1).toString(), q.value(2).toInt() != 0, {}, {}});
    }
    if (!db.run(q,
                QStringLiteral("SELECT game_day, name, player, due_cents FROM due WHERE game_day >= ?"
                               " ORDER BY game_day, player"),
                {LedgerDateText(from)}, error))
        return false;
    while (q.next())
        if (const auto it = index.find(LedgerDateFromText(q.value(0).toString())); it != index.end())
            days[it->second].Members.push_back(
                MemberDue{q.value(1).toString(), q.value(2).toInt(), q.value(3).toLongLong()});
    return true;
}

QStringList sharedNames(const GameDay& day)
{
    QStringList seen, shared;
    for (int n = 1; n <= PlayerCount; ++n) {
        const QString name = SlotPlayerName(day, n);
        if (seen.contains(name) && !shared.contains(name))
            shared << name;
        seen << name;
    }
    return shared;
}

bool sameDues(const std::vector<MemberDue>& a, const std::vector<MemberDue>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].Due != b[i].Due || a[i].Player != b[i].Player)
            return false;
    return true;
}

void listChanges(const QDate& date, const std::vector<MemberDue>& before, const std::vector<MemberDue>& after,
                 bool missing, std::vector<DueChange>& changes)
{
    auto dueIn = [](const std::vector<MemberDue>& list, const QString& name) -> std::optional<Cents> {
        for (const MemberDue& m : list)
            if (m.Name == name)
                return m.Due;
        return std::nullopt;
    };
    for (const MemberDue& m : before) {
        const Cents now = dueIn(after, m.Name).value_or(0);
        if (now != m.Due)
            changes.push_back({date, m.Name, m.Due, now, missing});
    }
    for (const MemberDue& m : after)
        if (!dueIn(before, m.Name) && m.Due != 0)
            changes.push_back({date, m.Name, 0, m.Due, false});
}

// What the last look at a ledger's folder found in this process. Looking at a thousand files
// costs more than all the rest of a payment; the folder's entries alone are cheap to read, and
// every save puts a new file in place under the old name, with a new serial number.
struct LookedAt {
    // The game-day entries, start year and rule variant when the files last agreed with the
    // stored dues under FilesDigest; empty when they did not.
    QByteArray Entries;
    QByteArray FilesDigest;
    // The serial number of each file whose dues the ledger holds as read from that very file.
    std::map<QString, quint64> Serials;
};

QMutex lookedAtMutex;
std::map<QString, LookedAt> lookedAtByLedger;

QString ledgerKey(const LedgerDatabase& db)
{
    return db.folder() + QLatin1Char('\n') + db.filePath();
}

LookedAt lookedAt(const LedgerDatabase& db)
{
    const QMutexLocker lock(&lookedAtMutex);
    const auto it = lookedAtByLedger.find(ledgerKey(db));
    return it != lookedAtByLedger.end() ? it->second : LookedAt{};
}

void keepLookedAt(const LedgerDatabase& db, LookedAt look)
{
    const QMutexLocker lock(&lookedAtMutex);
    lookedAtByLedger[ledgerKey(db)] = std::move(look);
}

std::optional<std::vector<FolderEntry>> gameDayEntries(const QString& folder)
{
    return FolderEntries(folder, [](const QString& name) { return IsGameDayFileName(name); });
}

QByteArray entriesDigest(int startYear, RuleVariant variant, std::vector<FolderEntry> entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArray::number(startYear) + ' ' + QByteArray::number(int(variant)));
    for (const FolderEntry& e : entries)
        digest.addData('\n' + e.Name.toUtf8() + '/' + QByteArray::number(e.Serial));
    return digest.result();
}

// `entries`: read before `folder` was listed, so that they may stand for it next time.
std::optional<BookDues> readBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from, int startYear,
                                     std::optional<std::vector<FolderEntry>> entries, bool entriesFirst);

} // namespace

std::optional<BookDues> ReadBookDues(LedgerDatabase& db, RuleVariant variant, QString* error)
{
    return ReadBookDues(db, ListSeasonFolder(db.folder()), variant, error);
}

std::optional<BookDues> ReadBookDuesFrom(LedgerDatabase& db, RuleVariant variant, const QDate& from,
                                         QString* error)
{
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return std::nullopt;
    if (*start == 0)
        return BookDues{};
    std::optional<std::vector<FolderEntry>> entries = gameDayEntries(db.folder());
    if (entries && from.isValid()) {
        const std::optional<QByteArray> stored = StoredFilesDigest(db, error);
        if (!stored)
            return std::nullopt;
        const LookedAt last = lookedAt(db);
        if (!stored->isEmpty() && last.FilesDigest == *stored && !last.Entries.isEmpty() &&
            last.Entries == entriesDigest(*start, variant, *entries)) {
            BookDues book;
            book.StartYear = *start;
            book.From = from;
            if (!loadStoredDays(db, from, book.Days, error))
                return std::nullopt;
            return book;
        }
    }
    return readBookDues(db, ListSeasonFolder(db.folder()), variant, error, from, *start, std::move(entries), true);
}

std::optional<BookDues> ReadBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from)
{
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return std::nullopt;
    if (*start == 0)
        return BookDues{};
    return readBookDues(db, folder, variant, error, from, *start, gameDayEntries(folder.Path), false);
}

namespace
{

std::optional<BookDues> readBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from, int startYear,
                                     std::optional<std::vector<FolderEntry>> entries, bool entriesFirst)
{
    BookDues book;
    book.StartYear = startYear;
    const LookedAt last = lookedAt(db);
    std::map<QString, quint64> serials;
    if (entries)
        for (const FolderEntry& e : *entries)
            serials[e.Name] = e.Serial;
    // A file put in place since the last look, whatever its size and time.
    auto replaced = [&](const QString& name) {
        const auto seen = last.Serials.find(name);
        const auto now = serials.find(name);
        return seen != last.Serials.end() && now != serials.end() && seen->second != now->second;
    };
    // What this look leaves known; a day read again but not kept stays as it was.
    LookedAt look;
    std::vector<QString> unkept;
    auto remember = [&](bool kept, const QByteArray& filesDigest) {
        for (const auto& [name, serial] : serials)
            look.Serials[name] = serial;
        if (!kept)
            for (const QString& name : unkept) {
                look.Serials.erase(name);
                if (const auto seen = last.Serials.find(name); seen != last.Serials.end())
                    look.Serials[name] = seen->second;
            }
        if (kept && entriesFirst && entries && book.Problems.empty()) {
            look.Entries = entriesDigest(startYear, variant, *entries);
            look.FilesDigest = filesDigest;
        }
        keepLookedAt(db, std::move(look));
    };

    // Every file of the book as it lies now; unchanged since the dues were stored, nothing is read.
    const QDir dir(folder.Path);
    std::map<QDate, FileStamp> stamps;
    bool anyReplaced = false;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArray::number(book.StartYear) + ' ' + QByteArray::number(int(variant)));
    for (const SeasonFolder::DateFiles& d : folder.Dates) {
        if (d.Date.year() < book.StartYear)
            continue;
        const FileStamp stamp =
            d.FileNames.size() == 1 ? stampOf(dir.filePath(d.FileNames.front())) : FileStamp{};
        stamps[d.Date] = stamp;
        anyReplaced = anyReplaced || (d.FileNames.size() == 1 && replaced(d.FileNames.front()));
        digest.addData(QByteArray::number(d.Date.toJulianDay()));
        for (const QString& name : d.FileNames)
            digest.addData('/' + name.toUtf8());
        digest.addData(' ' + QByteArray::number(stamp.Size) + ' ' + QByteArray::number(stamp.Time) + '\n');
    }
    const QByteArray filesDigest = digest.result().toHex();
    const std::optional<QByteArray> storedDigest = StoredFilesDigest(db, error);
    if (!storedDigest)
        return std::nullopt;
    if (from.isValid() && *storedDigest == filesDigest && !anyReplaced) {
        book.From = from;
        if (!loadStoredDays(db, from, book.Days, error))
            return std::nullopt;
        remember(true, filesDigest);
        return book;
    }

    std::map<QDate, Recorded> recorded;
    QSqlQuery q = db.query();
    if (!db.run(
            q,
            QStringLiteral("SELECT game_day, file_name, file_size, file_time, variant, present FROM game_day"
                           " WHERE game_day >= ?"),
            {LedgerDateText(QDate(book.StartYear, 1, 1))}, error))
        return std::nullopt;
    while (q.next()) {
        Recorded& r = recorded[LedgerDateFromText(q.value(0).toString())];
        r.FileName = q.value(1).toString();
        r.Size = q.value(2).toLongLong();
        r.Time = q.value(3).toLongLong();
        r.Variant = q.value(4).toInt();
        r.Present = q.value(5).toInt() != 0;
    }
    if (!db.run(q,
                QStringLiteral("SELECT game_day, name, player, due_cents FROM due WHERE game_day >= ?"
                               " ORDER BY game_day, player"),
                {LedgerDateText(QDate(book.StartYear, 1, 1))}, error))
        return std::nullopt;
    while (q.next()) {
        const auto it = recorded.find(LedgerDateFromText(q.value(0).toString()));
        if (it != recorded.end())
            it->second.Members.push_back(
                MemberDue{q.value(1).toString(), q.value(2).toInt(), q.value(3).toLongLong()});
    }
    q.finish();

    // Which days must be read again: unknown, or their file is not the one recorded.
    std::set<QDate> toRead;
    std::set<QDate> inFolder;
    for (const SeasonFolder::DateFiles& d : folder.Dates) {
        if (d.Date.year() < book.StartYear)
            continue;
        inFolder.insert(d.Date);
        const auto r = recorded.find(d.Date);
        const FileStamp stamp = stamps[d.Date];
        if (r == recorded.end() || d.FileNames.size() != 1 || !r->second.Present ||
            r->second.FileName != d.FileNames.front() || r->second.Size != stamp.Size ||
            r->second.Time != stamp.Time || r->second.Variant != int(variant) || replaced(d.FileNames.front())) {
            toRead.insert(d.Date);
            unkept.insert(unkept.end(), d.FileNames.begin(), d.FileNames.end());
        }
    }
    std::map<QDate, BookDay> read;
    ReadCountedGameDays(
        folder, variant, [&](const QDate& date) { return toRead.count(date) != 0; },
        [&](CountedGameDay& d) {
            read[d.Date] = BookDay{d.Date, d.FileName, true, DuesOfGameDay(d.Day), sharedNames(d.Day)};
        },
        book.Problems);

    struct Store {
        BookDay Day;
        FileStamp Stamp;
    };
    std::vector<Store> stores;
    std::vector<QDate> missing;
    std::set<QDate> dates(inFolder);
    for (const auto& [date, r] : recorded)
        dates.insert(date);
    for (const QDate& date : dates) {
        const auto r = recorded.find(date);
        const auto fresh = read.find(date);
        if (fresh != read.end()) {
            if (r != recorded.end() && !sameDues(r->second.Members, fresh->second.Members))
                listChanges(date, r->second.Present ? r->second.Members : std::vector<MemberDue>{},
                            fresh->second.Members, false, book.Changes);
            stores.push_back({fresh->second, stamps[date]});
            book.Days.push_back(fresh->second);
        } else if (inFolder.count(date) && !toRead.count(date)) {
            book.Days.push_back(BookDay{date, r->second.FileName, true, r->second.Members, {}});
        } else if (r != recorded.end()) {
            // No readable file for the day any more.
            if (r->second.Present) {
                listChanges(date, r->second.Members, {}, true, book.Changes);
                missing.push_back(date);
            }
            book.Days.push_back(BookDay{date, r->second.FileName, false, r->second.Members, {}});
        }
    }

    // Only a book read whole is kept under the files' digest: a file that could not be read is
    // tried again at every opening.
    const bool keepDigest = book.Problems.empty() && *storedDigest != filesDigest;
    if (db.isReadOnly() || (stores.empty() && missing.empty() && !keepDigest)) {
        remember(stores.empty() && missing.empty(), filesDigest);
        return book;
    }
    // What was read stays right even when it cannot be kept: it is read again next time.
    const bool kept = db.change(
        [&](QString* e) {
            QSqlQuery w = db.query();
            for (const Store& s : stores) {
                const QString day = LedgerDateText(s.Day.Date);
                if (!db.run(
                        w,
                        QStringLiteral("INSERT INTO game_day (game_day, file_name, file_size, file_time,"
                                       " variant, present) VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT (game_day)"
                                       " DO UPDATE SET file_name = excluded.file_name,"
                                       " file_size = excluded.file_size, file_time = excluded.file_time,"
                                       " variant = excluded.variant, present = 1"),
                        {day, s.Day.FileName, s.Stamp.Size, s.Stamp.Time, int(variant)}, e) ||
                    !db.run(w, QStringLiteral("DELETE FROM due WHERE game_day = ?"), {day}, e))
                    return false;
                for (const MemberDue& m : s.Day.Members)
                    if (!db.run(w,
                                QStringLiteral("INSERT INTO due (game_day, name, player, due_cents)"
                                               " VALUES (?, ?, ?, ?)"),
                                {day, m.Name, m.Player, m.Due}, e))
                        return false;
            }
            for (const QDate& date : missing)
                if (!db.run(w, QStringLiteral("UPDATE game_day SET present = 0 WHERE game_day = ?"),
                            {LedgerDateText(date)}, e))
                    return false;
            std::vector<QDate> changed = missing;
            for (const Store& s : stores)
                changed.push_back(s.Day.Date);
            return RefreshAccountDays(db, changed, e) &&
                   StoreFilesDigest(db, book.Problems.empty() ? filesDigest : QByteArray(), e);
        },
        nullptr);
    remember(kept, filesDigest);
    return book;
}

} // namespace
