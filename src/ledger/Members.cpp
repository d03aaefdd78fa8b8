/*
 * Keeps the ledger's members and the names each was written under, and puts names in German order.
 * Reading goes through LoadMembers, whose list MemberOfName and UnknownNames then search in memory
 * without the database. Writing goes through AssignMemberName, which hands a wholly new member to
 * MemberForName and otherwise attaches the name itself. Both writing paths finish by refreshing
 * the account days of the name.
 */
#include "Members.h"

#include "AccountTotals.h"
#include "LedgerDatabase.h"
#include "LedgerText.h"
#include "TextProcedures.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace
{

const QCollator& germanCollator()
{
    // German order whatever the desktop's language: the club's names are German.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

bool NameLess(const QString& a, const QString& b)
{
    // The collator ignores case, so "Anna" and "anna" can compare as 0. The plain comparison then
    // decides, "Anna" first, and only identical strings count as equal.
    const int order = germanCollator().compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

void SortByName(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(), NameLess);
}

std::optional<std::vector<Member>> LoadMembers(const LedgerDatabase& db, QString* error)
{
    QSqlQuery q = db.query();
    if (!db.run(q,
                QStringLiteral("SELECT m.id, m.name, n.name FROM member m"
                               " LEFT JOIN member_name n ON n.member_id = m.id ORDER BY m.id, n.name"),
                {}, error))
        return std::nullopt;
    // The join gives a row per name, and the order by id keeps a member's rows together. Rows (1,
    // Anna, Anna), (1, Anna, Anna B.), (2, Bernd, null) become two members, the first with two
    // names, the second with none.
    std::vector<Member> members;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (members.empty() || members.back().Id != id)
            members.push_back(Member{id, q.value(1).toString(), {}});
        if (!q.value(2).isNull())
            members.back().Names << q.value(2).toString();
    }
    // Only now may the order by id go: the grouping above relied on it.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return NameLess(a.Name, b.Name); });
    return members;
}

qint64 MemberOfName(const std::vector<Member>& members, const QString& name)
{
    // The comparison is exact and heeds case, unlike the sorting: "anna" does not find "Anna".
    for (const Member& m : members)
        if (m.Names.contains(name))
            return m.Id;
    return 0;
}

QStringList UnknownNames(const std::vector<Member>& members, const QStringList& names)
{
    QStringList unknown;
    for (const QString& name : names)
        if (MemberOfName(members, name) == 0 && !unknown.contains(name))
            unknown << name;
    return unknown;
}

std::optional<qint64> MemberForName(const LedgerDatabase& db, const QString& name, QString* error)
{
    // Looks the name up first and creates only when it is absent. The member, his name and the
    // refresh are separate steps that belong together, hence the need for a surrounding change.
    QSqlQuery q = db.query();
    if (!db.run(q, QStringLiteral("SELECT member_id FROM member_name WHERE name = ?"), {name}, error))
        return std::nullopt;
    if (q.next())
        return q.value(0).toLongLong();
    q.finish();
    // A member's shown name is always one of his names, so it is free here.
    const std::optional<qint64> id =
        db.insert(q, QStringLiteral("INSERT INTO member (name) VALUES (?)"), {name}, error);
    if (!id)
        return std::nullopt;
    if (!db.run(q, QStringLiteral("INSERT INTO member_name (name, member_id) VALUES (?, ?)"), {name, *id},
                error) ||
        !RefreshAccountDaysOfName(db, name, error))
        return std::nullopt;
    return id;
}

bool AssignMemberName(LedgerDatabase& db, const QString& memberName, qint64 memberId, QString* error)
{
    const QString name = TrimBlanks(memberName);
    if (name.isEmpty())
        return Refuse(error, QStringLiteral("Ein Mitglied braucht einen Namen."));
    return db.change(
        [&](QString* failure) {
            // The name is looked up within the change that inserts it. An id of 0 leaves the rest
            // to MemberForName; for another id the member must still exist.
            QSqlQuery q = db.query();
            if (!db.run(q, QStringLiteral("SELECT 1 FROM member_name WHERE name = ?"), {name}, failure))
                return false;
            if (q.next())
                return Refuse(failure, QStringLiteral("Den Namen \"%1\" kennt die Kasse schon.").arg(name));
            q.finish();
            if (memberId == 0)
                return MemberForName(db, name, failure).has_value();
            if (!db.run(q, QStringLiteral("SELECT name FROM member WHERE id = ?"), {memberId}, failure))
                return false;
            if (!q.next())
                return Refuse(failure, QStringLiteral("Dieses Mitglied gibt es nicht mehr."));
            q.finish();
            // The earlier names keep their rows in member_name, so older game-day files still lead
            // to this member; only the shown name is replaced.
            return db.run(q, QStringLiteral("INSERT INTO member_name (name, member_id) VALUES (?, ?)"),
                          {name, memberId}, failure) &&
                   db.run(q, QStringLiteral("UPDATE member SET name = ? WHERE id = ?"), {name, memberId},
                          failure) &&
                   RefreshAccountDaysOfName(db, name, failure);
        },
        error);
}
