#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class LedgerDatabase;

// A member of the club as the ledger knows him: an identity of his own, shown under his newest
// name, and every name he was written under in game-day files.
struct Member {
    qint64 Id = 0;
    QString Name;
    QStringList Names;
};

// Every member in German order.
std::optional<std::vector<Member>> LoadMembers(const LedgerDatabase& db, QString* error);

// The member a game-day name belongs to; 0 for a name the ledger has not met yet.
qint64 MemberOfName(const std::vector<Member>& members, const QString& name);

// Of the names, those the ledger has not met yet, in the order given, each once.
QStringList UnknownNames(const std::vector<Member>& members, const QStringList& names);

// A name met for the first time: a new member (memberId 0) or the new name of that member,
// who is shown under it from now on. A name already known is refused.
bool AssignMemberName(LedgerDatabase& db, const QString& name, qint64 memberId, QString* error);

// The member of that name, made a new member when the ledger has not met it; inside a change.
std::optional<qint64> MemberForName(const LedgerDatabase& db, const QString& name, QString* error);

// German order, as every list and export of the ledger shows names.
void SortByName(QStringList& names);
bool NameLess(const QString& a, const QString& b);
