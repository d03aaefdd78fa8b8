#include "BookDues.h"

#include "AccountTotals.h"
#include "CheckedFile.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "LedgerYears.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <map>
#include <set>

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
    // stored dues under FilesDigest; 0 when they did not.
    quint64 Entries = 0;
    QByteArray FilesDigest;
    // The serial number of each file whose dues the ledger holds as read from that very file.
    QHash<QString, quint64> Serials;
};

QMutex lookedAtMutex;
std::map<QString, LookedAt> lookedAtByLedger;

QString ledgerKey(const LedgerDatabase& db)
{
    return db.folder() + QLatin1Char('\n') + db.filePath();
}

// Whether the entries are those under which the files last agreed with the stored digest.
bool stillAsLookedAt(const LedgerDatabase& db, quint64 entries, const QByteArray& storedDigest)
{
    const QMutexLocker lock(&lookedAtMutex);
    const auto it = lookedAtByLedger.find(ledgerKey(db));
    return it != lookedAtByLedger.end() && it->second.Entries != 0 && it->second.Entries == entries &&
           !storedDigest.isEmpty() && it->second.FilesDigest == storedDigest;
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

// The folder's game-day entries with their serial numbers, start year and rule variant in one
// number, summed so that the folder's order does not matter; 0 when the folder cannot be read.
quint64 entriesDigest(const QString& folder, int startYear, RuleVariant variant)
{
    quint64 sum = 0;
    qsizetype count = 0;
    const bool read = VisitFolderEntries(folder, [&](QByteArrayView name, quint64 serial) {
        // Most names are plain ASCII and decided without being decoded.
        bool ascii = true;
        for (char c : name)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii ? !IsGameDayFileName(QLatin1StringView(name))
                  : !IsGameDayFileName(QFile::decodeName(name.toByteArray())))
            return;
        // The serial spread over all bits, so that two entries cannot trade parts of it.
        quint64 x = qHashBits(name.data(), size_t(name.size()), 0x4b65676c6f726961ULL) ^
                    (serial * 0x9e3779b97f4a7c15ULL);
        x ^= x >> 31;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 29;
        sum += x;
        ++count;
    });
    if (!read)
        return 0;
    const quint64 digest = sum ^ qHashMulti(0, startYear, int(variant), count);
    return digest != 0 ? digest : 1;
}

// `entries`: the digest of the entries read before `folder` was listed, so that they may stand
// for it next time; 0 when there is none.
std::optional<BookDues> readBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from, int startYear, quint64 entries);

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
    const quint64 entriesSum = entriesDigest(db.folder(), *start, variant);
    if (entriesSum != 0 && from.isValid()) {
        const std::optional<QByteArray> stored = StoredFilesDigest(db, error);
        if (!stored)
            return std::nullopt;
        if (stillAsLookedAt(db, entriesSum, *stored)) {
            BookDues book;
            book.StartYear = *start;
            book.From = from;
            if (!loadStoredDays(db, from, book.Days, error))
                return std::nullopt;
            return book;
        }
    }
    return readBookDues(db, ListSeasonFolder(db.folder()), variant, error, from, *start, entriesSum);
}

std::optional<BookDues> ReadBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from)
{
    const std::optional<int> start = BookStartYear(db, error);
    if (!start)
        return std::nullopt;
    if (*start == 0)
        return BookDues{};
    return readBookDues(db, folder, variant, error, from, *start, 0);
}

namespace
{

std::optional<BookDues> readBookDues(LedgerDatabase& db, const SeasonFolder& folder, RuleVariant variant,
                                     QString* error, const QDate& from, int startYear, quint64 entries)
{
    BookDues book;
    book.StartYear = startYear;
    const LookedAt last = lookedAt(db);
    QHash<QString, quint64> serials;
    // A file put in place since the last look, whatever its size and time.
    auto replaced = [&](const QString& name, quint64 serial) {
        const auto seen = last.Serials.constFind(name);
        return seen != last.Serials.constEnd() && serial != 0 && *seen != serial;
    };
    // What this look leaves known; a day read again but not kept stays as it was.
    LookedAt look;
    std::vector<QString> unkept;
    auto remember = [&](bool kept, const QByteArray& filesDigest) {
        look.Serials = serials;
        if (!kept)
            for (const QString& name : unkept) {
                look.Serials.remove(name);
                if (const auto seen = last.Serials.constFind(name); seen != last.Serials.constEnd())
                    look.Serials.insert(name, *seen);
            }
        if (kept && entries != 0 && book.Problems.empty()) {
            look.Entries = entries;
            look.FilesDigest = filesDigest;
        }
        keepLookedAt(db, std::move(look));
    };

    // Every file of the book as it lies now; unchanged since the dues were stored, nothing is read.
    const OpenedFolder dir(folder.Path);
    std::map<QDate, FileStamp> stamps;
    bool anyReplaced = false;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArray::number(book.StartYear) + ' ' + QByteArray::number(int(variant)));
    for (const SeasonFolder::DateFiles& d : folder.Dates) {
        if (d.Date.year() < book.StartYear)
            continue;
        const FileStamp stamp = d.FileNames.size() == 1 ? dir.stampOf(d.FileNames.front()) : FileStamp{};
        stamps[d.Date] = stamp;
        if (stamp.Serial != 0) {
            serials.insert(d.FileNames.front(), stamp.Serial);
            anyReplaced = anyReplaced || replaced(d.FileNames.front(), stamp.Serial);
        }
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
            r->second.Time != stamp.Time || r->second.Variant != int(variant) ||
            replaced(d.FileNames.front(), stamp.Serial)) {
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
