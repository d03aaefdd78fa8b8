#pragma once

#include "widgets/KeyboardViews.h"

class QLabel;
class QUndoStack;

// The main window's result grid over the game-day model: names and counts, the titles in
// row 0. A player's pin entry opens from his name by a right click, Enter or F2 and from the
// name's context menu, which also shows his stored game, as a double click does; Space on the
// name switches his participation. Resting the mouse on a name shows the payment class
// beside the pointer. A right click on a title asks the window about the rate.
class ResultGrid : public KeyboardTableView
{
    Q_OBJECT
public:
    explicit ResultGrid(QWidget* parent = nullptr);

    // The label, a child of the window, that shows the payment class under the pointer.
    void setPaymentClassHint(QLabel* hint);
    void hidePaymentClassHint();
    // The window's steps: the name's menu offers to undo and redo them.
    void setUndoStack(QUndoStack* steps);

Q_SIGNALS:
    void pinEntryRequested(int player);
    // The stored game opened in the pin entry to correct it: Shift+F2 or the name's menu.
    void correctionRequested(int player);
    void storedGameRequested(int player);
    void participationSwitchRequested(int player);
    void titleRightClicked(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The player whose name the index is, else 0.
    static int playerOfName(const QModelIndex& index);
    void showPaymentClassHint(const QModelIndex& index, const QPoint& viewportPos);
    void showNameMenu(int player, const QPoint& globalPos);

    QLabel* m_hint = nullptr;
    QUndoStack* m_steps = nullptr;
};
