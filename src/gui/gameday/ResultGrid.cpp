/*
 * Turns mouse and keyboard input on the result table into requests for its owner. playerOfName
 * decides whether a player's name is meant; if so, a signal asks for pin entry, the stored game, a
 * correction or the participation switch, and other input mostly goes on to KeyboardTableView. The
 * hint label and the undo stack are handed in from outside and may be missing: then there is no
 * hint, and the menu has no undo entries. The hint is hidden whenever the pointer or the focus
 * leaves.
 */
#include "gameday/ResultGrid.h"

#include "gameday/GameDayModel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QUndoStack>

#include <algorithm>

namespace
{

// The titles and the names look like the fixed cells of a grid.
class FixedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option first; called afterwards, it could replace the brush set
        // below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() == GameDayModel::TitleRow || index.column() == GameDayModel::NameColumn)
            option->backgroundBrush = option->palette.brush(QPalette::Button);
    }
};

} // namespace

ResultGrid::ResultGrid(QWidget* parent) : KeyboardTableView(parent)
{
    setItemDelegate(new FixedCellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab walks the player rows cell by cell, then on to the window's next control.
    setTabCells([](int row, int) { return row > GameDayModel::TitleRow; });
    // Without tracking, move events arrive only while a button is held, and the hint would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
}

void ResultGrid::setPaymentClassHint(QLabel* hint)
{
    // The label's parent must be an ancestor of this grid, because showPaymentClassHint maps the
    // pointer into the parent's coordinates.
    m_hint = hint;
}

void ResultGrid::setUndoStack(QUndoStack* steps)
{
    m_steps = steps;
}

void ResultGrid::hidePaymentClassHint()
{
    if (m_hint)
        m_hint->hide();
}

int ResultGrid::playerOfName(const QModelIndex& index)
{
    // Players start at 1, so 0 can mean "no player's name" and callers use the result as a
    // condition. Row 5 in the name column gives 5; row 5 in the pins column and the title row both
    // give 0.
    return index.isValid() && index.column() == GameDayModel::NameColumn &&
                   index.row() > GameDayModel::TitleRow
               ? index.row()
               : 0;
}

void ResultGrid::mousePressEvent(QMouseEvent* event)
{
    // Right clicks do not reach the base class, so they neither select a cell nor open an editor
    // on their own.
    if (event->button() != Qt::RightButton) {
        KeyboardTableView::mousePressEvent(event);
        return;
    }
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    if (index.row() == GameDayModel::TitleRow) {
        Q_EMIT titleRightClicked(index.column());
        return;
    }
    // Hidden before the signal, or the hint would stay up while the receiver handles the request.
    hidePaymentClassHint();
    if (const int player = playerOfName(index)) {
        // The keyboard carries on from the player just entered.
        setCurrentIndex(index);
        Q_EMIT pinEntryRequested(player);
    }
}

void ResultGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a name shows the game stored for the player.
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A player without stored throws gets the ordinary double click handling below.
        if (const int player = playerOfName(index);
            player && index.data(GameDayModel::HasThrowsRole).toBool()) {
            event->accept();
            Q_EMIT storedGameRequested(player);
            return;
        }
    }
    KeyboardTableView::mouseDoubleClickEvent(event);
}

void ResultGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    showPaymentClassHint(indexAt(pos), pos);
    KeyboardTableView::mouseMoveEvent(event);
}

void ResultGrid::showPaymentClassHint(const QModelIndex& index, const QPoint& viewportPos)
{
    if (!m_hint)
        return;
    if (!playerOfName(index)) {
        hidePaymentClassHint();
        return;
    }
    m_hint->setText(index.data(GameDayModel::PaymentClassTextRole).toString());
    // Just below the pointer, and never outside the window.
    QWidget* window = m_hint->parentWidget();
    QPoint at = viewport()->mapTo(window, viewportPos) + QPoint(-8, 20);
    // With a window 800 wide and a label 120 wide, x may reach 680, so a pointer at 750 gives 742
    // and then 680. The inner max keeps the upper bound at 0 when the label is wider than the
    // window; std::clamp must not get an upper bound below the lower one.
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - m_hint->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, window->height() - m_hint->height())));
    m_hint->move(at);
    m_hint->raise();
    m_hint->show();
}

void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    // These keys have their special meaning only on a name. On a count cell they go to the base
    // class, where F2 opens the editor.
    if (const int player = playerOfName(currentIndex())) {
        const int key = event->key();
        // Tested before plain F2, because the next test ignores modifiers and would take Shift+F2
        // as pin entry. Stored throws are not checked here, unlike in the menu.
        if (key == Qt::Key_F2 && event->modifiers() == Qt::ShiftModifier) {
            event->accept();
            Q_EMIT correctionRequested(player);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
            event->accept();
            Q_EMIT pinEntryRequested(player);
            return;
        }
        // The keyboard's way to the participation box of the row.
        if (key == Qt::Key_Space) {
            event->accept();
            Q_EMIT participationSwitchRequested(player);
            return;
        }
    }
    KeyboardTableView::keyPressEvent(event);
}

void ResultGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's right button has its own meaning here; the menu is the keyboard's.
    event->accept();
    const QModelIndex current = currentIndex();
    // The menu opens at the centre of the current cell, as a key press has no pointer position of
    // its own. On a cell that is no player's name nothing opens.
    if (event->reason() == QContextMenuEvent::Keyboard)
        if (const int player = playerOfName(current))
            showNameMenu(player, viewport()->mapToGlobal(visualRect(current).center()));
}

void ResultGrid::showNameMenu(int player, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuSpieler"));
    QAction* entry = menu.addAction(QStringLiteral("&Würfe eingeben …"));
    QAction* stored = menu.addAction(QStringLiteral("Gespeichertes &Spiel ansehen …"));
    QAction* correct = menu.addAction(QStringLiteral("Spiel &korrigieren …"));
    // Shows the key beside the entry; the key press itself is handled in keyPressEvent while the
    // menu is closed.
    correct->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    // Reads the current cell, not `player`; the two agree because contextMenuEvent passes the
    // player of the current cell.
    const bool hasThrows = currentIndex().data(GameDayModel::HasThrowsRole).toBool();
    stored->setEnabled(hasThrows);
    correct->setEnabled(hasThrows);
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    if (m_steps) {
        menu.addSeparator();
        undo = menu.addAction(QStringLiteral("&Rückgängig: ") + m_steps->undoText());
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        undo->setEnabled(m_steps->canUndo());
        redo = menu.addAction(QStringLiteral("Wieder&holen: ") + m_steps->redoText());
        redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
        redo->setEnabled(m_steps->canRedo());
    }
    menu.setActiveAction(entry);
    // Blocks until the menu closes and gives null when it was dismissed. Without an undo stack
    // undo and redo are null as well, so the last two tests check `chosen` first; otherwise a
    // dismissed menu would match undo and call through a null m_steps.
    QAction* chosen = menu.exec(globalPos, entry);
    if (chosen == entry)
        Q_EMIT pinEntryRequested(player);
    else if (chosen == stored)
        Q_EMIT storedGameRequested(player);
    else if (chosen == correct)
        Q_EMIT correctionRequested(player);
    else if (chosen && chosen == undo)
        m_steps->undo();
    else if (chosen && chosen == redo)
        m_steps->redo();
}

void ResultGrid::focusOutEvent(QFocusEvent* event)
{
    hidePaymentClassHint();
    KeyboardTableView::focusOutEvent(event);
}

bool ResultGrid::viewportEvent(QEvent* event)
{
    // Once the pointer has left, no more move events come that could hide the hint.
    if (event->type() == QEvent::Leave)
        hidePaymentClassHint();
    return KeyboardTableView::viewportEvent(event);
}
