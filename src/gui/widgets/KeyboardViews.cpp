#include "widgets/KeyboardViews.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{

// A key that QAbstractItemView would use to search the items for typed text.
bool isSearchKey(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

class SearchKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && isSearchKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

template <class View> KeyboardGrid<View>::KeyboardGrid(QWidget* parent) : View(parent)
{
    // Tab is handled here: it must leave the grid after its last cell.
    this->setTabKeyNavigation(false);
}

template <class View> void KeyboardGrid<View>::setTabCells(std::function<bool(int row, int column)> isTabCell)
{
    m_isTabCell = std::move(isTabCell);
}

template <class View> void KeyboardGrid<View>::keyboardSearch(const QString&) {}

template <class View>
bool KeyboardGrid<View>::edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event)
{
    // Qt waits a double-click interval before it edits a clicked current cell and meanwhile
    // treats typed keys as a search that moves to another row. The editor opens at once.
    if (trigger == QAbstractItemView::SelectedClicked &&
        (this->editTriggers() & QAbstractItemView::SelectedClicked))
        trigger = QAbstractItemView::AllEditTriggers;
    const bool opened = View::edit(index, trigger, event);
    if (opened)
        if (auto* editor = qobject_cast<QLineEdit*>(this->indexWidget(index)))
            editor->installEventFilter(this);
    return opened;
}

template <class View> bool KeyboardGrid<View>::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress && this->state() == QAbstractItemView::EditingState) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier) && !editor->hasSelectedText();
        const bool left = key->key() == Qt::Key_Left && editor->cursorPosition() == 0;
        const bool right = key->key() == Qt::Key_Right && editor->cursorPosition() == editor->text().size();
        if (plain && (left || right)) {
            const QModelIndex target = this->moveCursor(
                left ? QAbstractItemView::MoveLeft : QAbstractItemView::MoveRight, Qt::NoModifier);
            this->commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (target.isValid())
                this->setCurrentIndex(target);
            return true;
        }
    }
    return View::eventFilter(watched, event);
}

template <class View>
QModelIndex KeyboardGrid<View>::tabCellAfter(const QModelIndex& from, bool forward) const
{
    const int columns = this->model()->columnCount();
    const int cells = this->model()->rowCount() * columns;
    int position = from.isValid() ? from.row() * columns + from.column() : (forward ? -1 : cells);
    for (position += forward ? 1 : -1; position >= 0 && position < cells; position += forward ? 1 : -1) {
        const int row = position / columns;
        const int column = position % columns;
        // A hidden column or row is out of the keyboard's reach as well.
        if (!this->isColumnHidden(column) && !this->isRowHidden(row) && m_isTabCell(row, column))
            return this->model()->index(row, column);
    }
    return {};
}

template <class View> bool KeyboardGrid<View>::focusNextPrevChild(bool next)
{
    if (m_isTabCell && this->hasFocus()) {
        const QModelIndex target = tabCellAfter(this->currentIndex(), next);
        if (target.isValid()) {
            this->setCurrentIndex(target);
            return true;
        }
    }
    return View::focusNextPrevChild(next);
}

template <class View> void KeyboardGrid<View>::focusInEvent(QFocusEvent* event)
{
    // Coming in by Tab starts at the first cell, by Shift+Tab at the last.
    if (m_isTabCell && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
        const QModelIndex start = tabCellAfter({}, event->reason() == Qt::TabFocusReason);
        if (start.isValid())
            this->setCurrentIndex(start);
    }
    View::focusInEvent(event);
}

template <class View>
void KeyboardGrid<View>::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in an editor goes where Tab on the cell goes, out of the grid after its last cell.
    if (m_isTabCell &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)) {
        View::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    View::closeEditor(editor, hint);
}

template class KeyboardGrid<QTableWidget>;
template class KeyboardGrid<QTableView>;

void MakeBrowseOnly(QAbstractItemView* view)
{
    view->setTabKeyNavigation(false);
    view->installEventFilter(new SearchKeyFilter(view));
}

namespace
{

class AltKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A letter with Alt reaches the field only when no accelerator took it.
            if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
                !key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void RefuseUnassignedAltKeys(QLineEdit* edit)
{
    edit->installEventFilter(new AltKeyFilter(edit));
}
