#pragma once

#include "Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class LedgerDatabase;
class QTableWidget;

// What the payments, the cash book and the season overview share.

// Empty while payments and cash-book entries can be recorded in the data folder; otherwise why
// not (another computer has it open, or it cannot be written).
QString LedgerWriteRefusal();

// Opens the ledger of the folder for writing, or only for reading when writing is refused.
bool OpenLedger(LedgerDatabase& db, const QString& folder, const QString& writeRefusal);

// Fills a browse-only table: the first column left-aligned, every other one right-aligned
// except the columns listed in `leftColumns`.
void FillTable(QTableWidget* table, const std::vector<QStringList>& rows, const QList<int>& leftColumns = {});
