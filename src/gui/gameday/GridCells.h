#pragma once

#include <QTableWidget>

// The item of a grid cell, created on first use: every cell of the grids holds text.
inline QTableWidgetItem* GridCell(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}
