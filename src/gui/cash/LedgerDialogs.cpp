/*
 * Decides whether the ledger may be written, opens it accordingly, and fills the tables that show
 * it. The text from LedgerWriteRefusal is meant for OpenLedger: empty opens for writing, anything
 * else for reading only.
 */
#include "cash/LedgerDialogs.h"

#include "files/DataFolderLock.h"
#include "LedgerDatabase.h"
#include "Platform.h"

#include <QHeaderView>
#include <QTableWidget>

QString LedgerWriteRefusal()
{
    // On the club server several computers write at once through transactions: the folder's
    // lock guards only the game-day files there.
    if (LedgerDatabase::server().isSet())
        return {};
    // This settles a lock still pending from the program's start, so it may wait for the disk.
    const QString refusal = DataFolderWriteRefusal();
    if (!refusal.isEmpty())
        return refusal;
    if (!DataDirectoryWritable())
        return QStringLiteral("Das Datenverzeichnis kann nicht beschrieben werden: Zahlungen und Kassenbuch "
                              "können nur gelesen werden.");
    return {};
}

bool OpenLedger(LedgerDatabase& db, const QString& folder, const QString& writeRefusal)
{
    return writeRefusal.isEmpty() ? db.open(folder) : db.openForReading(folder);
}

void FillTable(QTableWidget* table, const std::vector<QStringList>& rows, const QList<int>& leftColumns)
{
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList& cells = rows[size_t(r)];
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Column 0 keeps the default left alignment even when it is not listed.
            if (c > 0 && !leftColumns.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item from here on and deletes one that was in the cell before.
            table->setItem(r, c, item);
        }
    }
    // The last column keeps filling the rest of the width.
    const bool stretch = table->horizontalHeader()->stretchLastSection();
    // With five columns and a stretching last one, only columns 0 to 3 are fitted.
    const int fitted = stretch ? table->columnCount() - 1 : table->columnCount();
    for (int c = 0; c < fitted; ++c)
        table->resizeColumnToContents(c);
}
