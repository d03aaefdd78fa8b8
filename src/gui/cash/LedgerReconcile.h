#pragma once

#include "Members.h"
#include "Tariffs.h"

#include <QDate>
#include <optional>
#include <vector>

class QWidget;

// A name met for the first time: the cashier says whether it is a new member or the new name of
// one he has. Nothing when he cancels: he is asked again next time.
std::optional<qint64> AskMemberForName(QWidget* parent, const QString& name,
                                       const std::vector<Member>& members);

// After a game day was saved: names met for the first time are offered once, two slots of one
// name are pointed out, and changed dues of a day with payments are told. Only where the book
// has begun and the ledger may be written; the game day's file is saved already either way.
void TellLedgerAboutSavedDay(QWidget* parent, const QDate& date, RuleVariant variant);
