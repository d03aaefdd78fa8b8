#pragma once

#include "Accounts.h"
#include "CashBook.h"
#include "Payments.h"

#include <QString>

// Semicolon-separated with a decimal comma, as the season's export, for spreadsheets on German
// systems.

// Datum;Text;Einnahme;Ausgabe;Bestand: the opening balance, every line, the closing balance.
QString CashBookCsv(const CashBookYear& book);

// Mitglied;Fällig;Bezahlt;Offen: one line a member, then the totals.
QString OpenAmountsCsv(const OpenAmounts& open);

// Datum;Buchung;Fällig;Bezahlt;Saldo: a member's statement, then his balance.
QString MemberAccountCsv(const MemberAccount& account, const std::vector<BookDay>& days);
