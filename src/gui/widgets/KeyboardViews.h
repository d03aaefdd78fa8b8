#pragma once

#include <QTableView>
#include <QTableWidget>
#include <functional>

class QAbstractItemView;
class QLineEdit;

// A grid whose current cell moves only where the user moves it. Typed keys never search
// ("type to find"); a click on the current cell opens its editor at once, so that keys
// typed right after the click edit that very cell. Tab and Shift+Tab visit the cells
// chosen with setTabCells() and then go on to the window's next control. In a cell's
// editor, Left at the start and Right at the end of the text go on to the next cell.
template <class View> class KeyboardGrid : public View
{
public:
    explicit KeyboardGrid(QWidget* parent = nullptr);

    // The cells that Tab visits, in row order. Without them the grid is a single stop.
    void setTabCells(std::function<bool(int row, int column)> isTabCell);

    void keyboardSearch(const QString& search) override;
    using View::edit;

protected:
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tab cell after (or before) `from`; invalid when Tab leaves the grid there.
    QModelIndex tabCellAfter(const QModelIndex& from, bool forward) const;

    std::function<bool(int, int)> m_isTabCell;
};

extern template class KeyboardGrid<QTableWidget>;
extern template class KeyboardGrid<QTableView>;

// The keyboard grid over its own items.
class KeyboardTable : public KeyboardGrid<QTableWidget>
{
    Q_OBJECT
public:
    using KeyboardGrid::KeyboardGrid;
};

// The keyboard grid over a model.
class KeyboardTableView : public KeyboardGrid<QTableView>
{
    Q_OBJECT
public:
    using KeyboardGrid::KeyboardGrid;
};

// For views that only show: letters and digits typed into them do nothing, and Tab goes
// on to the next control instead of walking the cells.
void MakeBrowseOnly(QAbstractItemView* view);

// Alt with a letter that no control of the window has would type that letter into a text
// field: in these fields it types nothing.
void RefuseUnassignedAltKeys(QLineEdit* edit);
