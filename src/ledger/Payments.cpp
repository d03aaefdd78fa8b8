#include "Payments.h"

#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "LedgerText.h"
#include "LedgerYears.h"
#include "TextProcedures.h"

#include <QCollator>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace
{

// Sorts after every stored date.
const QString AfterEveryDate = QStringLiteral("9999-99-99");

std::optional<int> firstBookYear(const LedgerDatabase& db, QString* error)
{
    const std::optional<std::vector<LedgerYearRow>> years = LoadLedgerYears(db, error);
    if (!years)
        return std::nullopt;
    return years->empty() ? 0 : years->front().Year;
}

// The dues of the book's game days before `before` (all when invalid) and the payments made
// for them, per member.
std::optional<OpenAmounts> sumOpenAmounts(const LedgerDatabase& db, const FolderDues& dues, int firstYear,
                                          const QDate& before, QString* error)
{
    OpenAmounts open;
    open.FirstYear = firstYear;
    open.Before = before;
    if (firstYear == 0)
        return open;
    std::map<QString, MemberOpenAmount> byName;
    for (const GameDayDues& day : dues.Days)
        for (const MemberDue& m : day.Members) {
            MemberOpenAmount& amount = byName[m.Name];
            amount.Name = m.Name;
            amount.Due += m.Due;
        }
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral("SELECT member, SUM(paid_cents) FROM payment"
                               " WHERE year >= ? AND game_day < ? GROUP BY member"),
                {firstYear, before.isValid() ? LedgerDateText(before) : AfterEveryDate}, error))
        return std::nullopt;
    while (q.next()) {
        MemberOpenAmount& amount = byName[q.value(0).toString()];
        amount.Name = q.value(0).toString();
        amount.Paid += q.value(1).toLongLong();
    }
    for (auto& [name, amount] : byName) {
        open.TotalDue += amount.Due;
        open.TotalPaid += amount.Paid;
        open.Members.push_back(amount);
    }
    QCollator collator;
    std::stable_sort(open.Members.begin(), open.Members.end(),
                     [&](const MemberOpenAmount& a, const MemberOpenAmount& b) {
                         return collator.compare(a.Name, b.Name) < 0;
                     });
    open.Problems = dues.Problems;
    return open;
}

// Takes the game day of that date out of the dues read, or says why it is not there.
bool takeDay(FolderDues& dues, const QDate& gameDay, GameDayDues* day, QString* error)
{
    const auto it = std::find_if(dues.Days.begin(), dues.Days.end(),
                                 [&](const GameDayDues& d) { return d.Date == gameDay; });
    if (it != dues.Days.end()) {
        *day = *it;
        dues.Days.erase(it);
        return true;
    }
    for (const DuesProblem& p : dues.Problems)
        if (DateFromGameDayFileName(p.FileName) == gameDay)
            return Refuse(error, p.FileName + QStringLiteral(": ") + p.Message);
    return Refuse(error,
                  QStringLiteral("Für den %1 ist kein Spieltag gespeichert.").arg(GameDayDateText(gameDay)));
}

// Stores what the member paid for the day after checking it against his due. Without a
// note (a full payment) the stored note stays, and so does a stored amount above the due:
// money once received does not leave the book by a click.
bool storePayment(LedgerDatabase& db, const QDate& gameDay, const QString& memberName,
                  std::optional<Cents> paid, const std::optional<QString>& note, RuleVariant variant,
                  QString* error)
{
    const QString member = TrimBlanks(memberName);
    if (!db.checkOpen(error))
        return false;
    if (paid && *paid < 0)
        return Refuse(error, QStringLiteral("Ein bezahlter Betrag kann nicht negativ sein."));
    if (note && !IsSingleLineText(*note))
        return Refuse(error,
                      QStringLiteral("Die Notiz darf keine Zeilenumbrüche oder Steuerzeichen enthalten."));
    FolderDues dues = ReadFolderDues(db.folder(), variant, [&](const QDate& d) { return d == gameDay; });
    GameDayDues day;
    if (!takeDay(dues, gameDay, &day, error))
        return false;
    const auto it = std::find_if(day.Members.begin(), day.Members.end(),
                                 [&](const MemberDue& m) { return m.Name == member; });
    if (member.isEmpty() || it == day.Members.end())
        return Refuse(error, QStringLiteral("Am Spieltag vom %1 gibt es keinen Spieler \"%2\".")
                                 .arg(GameDayDateText(gameDay), member));
    const Cents amount = paid.value_or(it->Due);
    if (amount > it->Due)
        return Refuse(error,
                      QStringLiteral("Am Spieltag vom %1 sind für %2 nur %3 fällig; %4 können nicht "
                                     "eingetragen werden.")
                          .arg(GameDayDateText(gameDay), member, MoneyText(it->Due), MoneyText(amount)));

    const int year = gameDay.year();
    return db.change(
        [&](QString* failure) {
            if (!MayChangeYear(db, year, failure) || !EnsureLedgerYear(db, year, failure))
                return false;
            QSqlQuery q = db.query();
            if (note)
                return db.run(
                    q,
                    QStringLiteral("INSERT INTO payment (game_day, member, year, paid_cents, note)"
                                   " VALUES (?, ?, ?, ?, ?) ON CONFLICT (game_day, member)"
                                   " DO UPDATE SET paid_cents = excluded.paid_cents, note = excluded.note"),
                    {LedgerDateText(gameDay), member, year, amount, StoredText(*note)}, failure);
            return db.run(q,
                          QStringLiteral("INSERT INTO payment (game_day, member, year, paid_cents)"
                                         " VALUES (?, ?, ?, ?) ON CONFLICT (game_day, member)"
                                         " DO UPDATE SET paid_cents = max(paid_cents, excluded.paid_cents)"),
                          {LedgerDateText(gameDay), member, year, amount}, failure);
        },
        error);
}

} // namespace

std::optional<GameDayPayments> LoadGameDayPayments(const LedgerDatabase& db, const QDate& gameDay,
                                                   RuleVariant variant, QString* error)
{
    const std::optional<int> first = firstBookYear(db, error);
    if (!first)
        return std::nullopt;
    // One pass over the folder: the day itself and the book's days before it.
    FolderDues dues = ReadFolderDues(db.folder(), variant, [&](const QDate& d) {
        return d == gameDay || (*first != 0 && d.year() >= *first && d < gameDay);
    });
    GameDayDues day;
    if (!takeDay(dues, gameDay, &day, error))
        return std::nullopt;

    GameDayPayments payments;
    payments.Date = gameDay;
    payments.FileName = day.FileName;
    for (const MemberDue& m : day.Members) {
        PaymentLine line;
        line.Player = m.Player;
        line.Name = m.Name;
        line.Due = m.Due;
        payments.Lines.push_back(line);
    }
    const std::optional<OpenAmounts> earlier = sumOpenAmounts(db, dues, *first, gameDay, error);
    if (!earlier)
        return std::nullopt;
    payments.Problems = earlier->Problems;

    QSqlQuery q = db.query();
    if (!db.run(
            q,
            QStringLiteral("SELECT member, paid_cents, note FROM payment WHERE game_day = ? ORDER BY member"),
            {LedgerDateText(gameDay)}, error))
        return std::nullopt;
    while (q.next()) {
        const QString member = q.value(0).toString();
        auto line = std::find_if(payments.Lines.begin(), payments.Lines.end(),
                                 [&](const PaymentLine& l) { return l.Name == member; });
        if (line == payments.Lines.end()) {
            payments.Lines.emplace_back();
            line = payments.Lines.end() - 1;
            line->Name = member;
        }
        line->Paid = q.value(1).toLongLong();
        line->Note = q.value(2).toString();
    }
    for (PaymentLine& line : payments.Lines)
        for (const MemberOpenAmount& m : earlier->Members)
            if (m.Name == line.Name)
                line.OpenEarlier = m.Open();

    if (!MayChangeYear(db, gameDay.year(), &payments.Refusal) && payments.Refusal.isEmpty())
        payments.Refusal = QStringLiteral("Die Zahlungen können nicht geändert werden.");
    return payments;
}

bool RecordFullPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, RuleVariant variant,
                       QString* error)
{
    return storePayment(db, gameDay, member, std::nullopt, std::nullopt, variant, error);
}

bool RecordPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, Cents paid,
                   const QString& note, RuleVariant variant, QString* error)
{
    return storePayment(db, gameDay, member, paid, note, variant, error);
}

bool ClearPayment(LedgerDatabase& db, const QDate& gameDay, const QString& member, QString* error)
{
    const int year = gameDay.year();
    return db.change(
        [&](QString* failure) {
            QSqlQuery q = db.query();
            return MayChangeYear(db, year, failure) &&
                   db.run(q, QStringLiteral("DELETE FROM payment WHERE game_day = ? AND member = ?"),
                          {LedgerDateText(gameDay), TrimBlanks(member)}, failure) &&
                   DropLedgerYearIfEmpty(db, year, failure);
        },
        error);
}

std::optional<OpenAmounts> LoadOpenAmounts(const LedgerDatabase& db, RuleVariant variant, const QDate& before,
                                           QString* error)
{
    const std::optional<int> first = firstBookYear(db, error);
    if (!first)
        return std::nullopt;
    if (*first == 0)
        return sumOpenAmounts(db, {}, 0, before, error);
    return LoadOpenAmounts(db, ListSeasonFolder(db.folder()), variant, before, error);
}

std::optional<OpenAmounts> LoadOpenAmounts(const LedgerDatabase& db, const SeasonFolder& folder,
                                           RuleVariant variant, const QDate& before, QString* error)
{
    const std::optional<int> first = firstBookYear(db, error);
    if (!first)
        return std::nullopt;
    FolderDues dues;
    if (*first != 0)
        dues = ReadFolderDues(folder, variant, [&](const QDate& d) {
            return d.year() >= *first && (!before.isValid() || d < before);
        });
    return sumOpenAmounts(db, dues, *first, before, error);
}
