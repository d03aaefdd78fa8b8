#pragma once

#include <QTableWidget>
#include <functional>

class QAbstractItemView;

// A grid whose current cell moves only where the user moves it. Typed keys never search
// ("type to find"); a click on the current cell opens its editor at once, so that keys
// typed right after the click edit that very cell. Tab and Shift+Tab visit the cells
// chosen with setTabCells() and then go on to the window's next control. In a cell's
// editor, Left at the start and Right at the end of the text go on to the next cell.
class KeyboardTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit KeyboardTable(QWidget* parent = nullptr);

    // The cells that Tab visits, in row order. Without them the grid is a single stop.
    void setTabCells(std::function<bool(int row, int column)> isTabCell);

    void keyboardSearch(const QString& search) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tab cell after (or before) `from`; invalid when Tab leaves the grid there.
    QModelIndex tabCellAfter(const QModelIndex& from, bool forward) const;

    std::function<bool(int, int)> m_isTabCell;
};

// For views that only show: letters and digits typed into them do nothing, and Tab goes
// on to the next control instead of walking the cells.
void MakeBrowseOnly(QAbstractItemView* view);
