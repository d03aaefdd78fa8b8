/*
 * Lets the user edit the names and payment classes of the players in two grids, which hold the
 * working copy while the dialog is open. FormCreate fills the cells from the slots of the game
 * day, the delegate and the event filter govern how cells change, and accept reads them back.
 * Since accept writes to the slots only after the names have passed its check, a cancelled dialog
 * leaves the game day as it was. The payment class lives in its cell as display text and is turned
 * back into a stored class by comparing that text.
 */
#include "gameday/FormBowlingSpieler.h"

#include "GameDay.h"
#include "GameDayFile.h"
#include "gameday/GridCells.h"
#include "widgets/KeyboardViews.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "Season.h"
#include "ui_FormBowlingSpieler.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{

// gridOf and rowOf split the players by this number and know only two grids, so a PlayerCount
// above 16 would need more than a new constant.
constexpr int PlayersPerGrid = 8;
constexpr int NameColumn = 1;
constexpr int PaymentColumn = 2;

// These texts double as state: togglePayment and accept compare cells with them. They have to
// match what PaymentClassText puts into the cells, otherwise a half payer would be read back as a
// full one.
const QString FullText = QStringLiteral("voller Beitrag");
const QString HalfText = QStringLiteral("halber Beitrag");

// The editor stops at the length a name can have in the game-day file.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes the standard editor and only caps its length. An editor that is not a QLineEdit passes
    // through unchanged, because qobject_cast then gives null.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setMaxLength(NameCapacity);
        return editor;
    }
};

} // namespace

// The window flags ask for a title bar without a close box, which leaves OK, Abbruch and Escape as
// the offered ways out. FormCreate has to follow setupUi, whose widgets it fills and places.
TFormSpielerDialog::TFormSpielerDialog(GameDay& day, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ui(std::make_unique<Ui::TFormSpielerDialog>()), m_day(day)
{
    m_ui->setupUi(this);
    FormCreate();
    connect(m_ui->ButtonOKWert, &QPushButton::clicked, this, &TFormSpielerDialog::accept);
    connect(m_ui->ButtonAbbruchWert, &QPushButton::clicked, this, &TFormSpielerDialog::reject);

    // Left in the row of OK and Abbruch, as wide as its caption.
    QPushButton* carry = m_ui->ButtonNamenUebernehmen;
    // Runs after FormCreate because it reads the position of the grid and of the OK button set
    // there. The width from the caption replaces the one of at least 180 given in FormCreate.
    carry->setGeometry(m_ui->StringGrid1->x(), m_ui->ButtonOKWert->y(), carry->sizeHint().width(),
                       m_ui->ButtonOKWert->height());
    connect(carry, &QPushButton::clicked, this, &TFormSpielerDialog::ButtonNamenUebernehmenClick);
}

// Defined here, where Ui::TFormSpielerDialog is a complete type; with the forward declaration in
// the header alone, the unique_ptr could not delete it.
TFormSpielerDialog::~TFormSpielerDialog() = default;

QTableWidget* TFormSpielerDialog::gridOf(int player) const
{
    return player <= PlayersPerGrid ? m_ui->StringGrid1 : m_ui->StringGrid2;
}

// Row 0 is the heading, so rows count from 1 in both grids: player 8 gives row 8 of the first
// grid, player 9 gives row 1 and player 16 row 8 of the second.
int TFormSpielerDialog::rowOf(int player)
{
    return player <= PlayersPerGrid ? player : player - PlayersPerGrid;
}

// Works in three passes: shape and cell flags, then contents, then the place of each control. The
// last pass needs the grid sizes from the first, since the second grid and the buttons are placed
// from the edges of the first.
void TFormSpielerDialog::FormCreate()
{
    const QFontMetrics fm(font());
    const int pad = 12;
    // Column widths come from sample texts and not from the real names, so they stay the same for
    // each game day. A longer name does not widen its column.
    const int labelWidth = std::max(52, fm.horizontalAdvance(QStringLiteral("Spieler 16")) + pad);
    const int nameWidth = std::max(96, fm.horizontalAdvance(QStringLiteral("Wolfgang Müller")) + pad);
    const int paymentWidth = std::max(73, fm.horizontalAdvance(HalfText) + pad);
    const int rowHeight = std::max(20, fm.height() + 6);

    for (KeyboardTable* grid : {m_ui->StringGrid1, m_ui->StringGrid2}) {
        grid->setWordWrap(false);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Qt raises a section to the style's minimum size; with that in force, a row could turn
        // out taller than rowHeight and the grid size computed below would no longer fit.
        grid->horizontalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->setColumnWidth(0, labelWidth);
        grid->setColumnWidth(NameColumn, nameWidth);
        grid->setColumnWidth(PaymentColumn, paymentWidth);
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowHeight(r, rowHeight);
        // The frame lies outside the cells on both sides. Without it in the sum, the last row and
        // column would not fit and the grid would start to scroll.
        const int frame = 2 * grid->frameWidth();
        grid->resize(labelWidth + nameWidth + paymentWidth + frame, grid->rowCount() * rowHeight + frame);
        // The view does not take ownership of a delegate; the grid as its parent deletes it.
        grid->setItemDelegateForColumn(NameColumn, new NameDelegate(grid));
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Tab runs through the names, from the first grid into the second, then to the buttons.
        grid->setTabCells([](int row, int column) { return row >= 1 && column == NameColumn; });
        // Mouse presses arrive at the viewport and key presses at the table itself, so eventFilter
        // has to watch both.
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);

        const QBrush fixedBrush = grid->palette().brush(QPalette::Button);
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                QTableWidgetItem* item = GridCell(grid, r, c);
                if (r == 0 || c == 0) {
                    item->setBackground(fixedBrush);
                    item->setFlags(Qt::ItemIsEnabled);
                } else if (c == NameColumn) {
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                } else {
                    // Selectable, so the keyboard can stand on a payment cell, but not editable:
                    // free text would break the comparisons with FullText and HalfText.
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                }
            }
        }
        GridCell(grid, 0, NameColumn)->setText(QStringLiteral("Name"));
        GridCell(grid, 0, PaymentColumn)->setText(QStringLiteral("Bezahlung"));
    }

    for (int n = 1; n <= PlayerCount; ++n) {
        QTableWidget* grid = gridOf(n);
        const int row = rowOf(n);
        const PlayerSlot& slot = m_day.player(n);
        // This fixed label is also the text accept compares the name cell with to decide whether a
        // slot gets written.
        GridCell(grid, row, 0)->setText(DefaultPlayerName(n));
        GridCell(grid, row, NameColumn)->setText(slot.Name);
        GridCell(grid, row, PaymentColumn)->setText(PaymentClassText(slot.PaymentClass));
    }

    // Place the controls for the font in use; the classic sizes are the least.
    QTableWidget* first = m_ui->StringGrid1;
    QTableWidget* second = m_ui->StringGrid2;
    // Room for the heading: 4 above it, its height, and 3 below. A font 16 high gives 23, one 13
    // high gives the minimum of 20.
    const int gridTop = std::max(20, 4 + fm.height() + 3);
    first->move(4, gridTop);
    // QRect::right() is one less than the true edge, hence the + 1 here and below. A first grid at
    // 4 and 230 wide has right() 233, which puts the second grid at 242.
    second->move(first->geometry().right() + 1 + 8, gridTop);
    const int buttonWidth =
        std::max({76, m_ui->ButtonOKWert->sizeHint().width(), m_ui->ButtonAbbruchWert->sizeHint().width()});
    const int buttonHeight = std::max(24, m_ui->ButtonOKWert->sizeHint().height());
    const int buttonTop = first->geometry().bottom() + 1 + 11;
    const int right = second->geometry().right() + 1;
    // The heading stands centred over both grids.
    m_ui->LabelWert->setGeometry(4, 4, right - 4, fm.height());
    m_ui->ButtonAbbruchWert->setGeometry(right - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_ui->ButtonOKWert->setGeometry(right - 2 * buttonWidth - 8, buttonTop, buttonWidth, buttonHeight);
    m_ui->ButtonNamenUebernehmen->setGeometry(
        4, buttonTop, std::max(180, m_ui->ButtonNamenUebernehmen->sizeHint().width()), buttonHeight);
    // After the last name come OK and Abbruch; taking over names is the rarer step.
    setTabOrder(m_ui->StringGrid2, m_ui->ButtonOKWert);
    setTabOrder(m_ui->ButtonOKWert, m_ui->ButtonAbbruchWert);
    setTabOrder(m_ui->ButtonAbbruchWert, m_ui->ButtonNamenUebernehmen);
    setFixedSize(right + 4, buttonTop + buttonHeight + 5);

    first->setCurrentCell(1, NameColumn);
    first->setFocus();
}

// A cell that does not read FullText becomes FullText, so the result is one of the two texts in
// any case. Row 0, the heading, and -1 for no row are refused.
void TFormSpielerDialog::togglePayment(QTableWidget* grid, int row)
{
    if (row < 1)
        return;
    QTableWidgetItem* item = GridCell(grid, row, PaymentColumn);
    item->setText(item->text() == FullText ? HalfText : FullText);
}

bool TFormSpielerDialog::eventFilter(QObject* watched, QEvent* event)
{
    for (QTableWidget* grid : {m_ui->StringGrid1, m_ui->StringGrid2}) {
        // Each press switches, also the second press of a double click, which arrives as such.
        if (watched == grid->viewport() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = grid->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == PaymentColumn) {
                togglePayment(grid, index.row());
                grid->setCurrentCell(index.row(), index.column());
                // The press ends here and the table does not see it, which is why the current cell
                // was set by hand.
                return true;
            }
        }
        // From the keyboard: Space or Enter on a payment cell toggles it.
        if (watched == grid && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const QModelIndex current = grid->currentIndex();
            if (current.isValid() && current.column() == PaymentColumn &&
                (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
                togglePayment(grid, current.row());
                // Consumed as well: an Enter that travelled on could reach the dialog and press
                // its default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSpielerDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a name editor ends that name; it does not close the dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = QApplication::focusWidget();
    if (enter && focus &&
        (m_ui->StringGrid1->isAncestorOf(focus) || m_ui->StringGrid2->isAncestorOf(focus)) &&
        qobject_cast<QLineEdit*>(focus)) {
        event->accept();
        return;
    }
    // Escape is quickly pressed; typed names are not thrown away without a question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && gridsChanged() &&
        ShowMessageWithBeep(MessageKind::CautiousConfirmation, QStringLiteral("Eingabe verwerfen?"), this) !=
            MessageAnswer::Yes) {
        event->accept();
        return;
    }
    // The remaining keys keep the usual QDialog meaning: Enter presses the default button and
    // Escape rejects.
    QDialog::keyPressEvent(event);
}

// Compares each cell with the text FormCreate would put there, so a freshly opened dialog counts
// as unchanged, whatever the slots hold.
bool TFormSpielerDialog::gridsChanged() const
{
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& slot = m_day.player(n);
        if (GridCell(gridOf(n), rowOf(n), NameColumn)->text() != slot.Name ||
            GridCell(gridOf(n), rowOf(n), PaymentColumn)->text() != PaymentClassText(slot.PaymentClass))
            return true;
    }
    return false;
}

// Collects and checks the entries first and writes them in a second loop. A name refused for
// player 12 therefore leaves players 1 to 11 unwritten too.
void TFormSpielerDialog::accept()
{
    // A name still in its editor counts: leaving the editor commits it.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        editor->clearFocus();

    struct Entry {
        bool store;
        QString name;
        QString paymentClass;
    };
    std::array<Entry, PlayerCount> entries;
    for (int n = 1; n <= PlayerCount; ++n) {
        QTableWidget* grid = gridOf(n);
        const int row = rowOf(n);
        // The cell may hold a name that never went through the length-capped editor, such as one
        // taken over from another game day; left() below shortens it before the check.
        const QString name = GridCell(grid, row, NameColumn)->text();
        const bool half = GridCell(grid, row, PaymentColumn)->text() == HalfText;
        entries[n - 1] = {name != DefaultPlayerName(n), name.left(NameCapacity),
                          half ? PaymentClassHalf : PaymentClassFull};
        if (entries[n - 1].store && !EncodeWindows1252(entries[n - 1].name)) {
            ShowMessageWithBeep(
                MessageKind::Information,
                QStringLiteral("Der Name von Spieler %1 enthält Zeichen, die nicht gespeichert "
                               "werden können:\r\r%2\r\rBitte ändern Sie den Namen.")
                    .arg(n)
                    .arg(entries[n - 1].name),
                this);
            // Returning without QDialog::accept keeps the dialog open, with the cursor on the
            // refused name.
            grid->setCurrentCell(row, NameColumn);
            grid->setFocus();
            return;
        }
    }
    for (int n = 1; n <= PlayerCount; ++n) {
        const Entry& e = entries[n - 1];
        // A name cell that equals the default name leaves its slot wholly alone, payment class
        // included.
        if (!e.store)
            continue;
        m_day.player(n).Name = e.name;
        m_day.player(n).PaymentClass = e.paymentClass;
    }
    // Comes last, because it ends exec() and the caller then relies on the slots being written.
    QDialog::accept();
}

void TFormSpielerDialog::ButtonNamenUebernehmenClick()
{
    // Only the grids change: nothing reaches the game day before OK.
    const std::optional<GameDayNames> newest = NewestGameDayNames(DataDirectory());
    if (!newest) {
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("Es ist noch kein Spieltag gespeichert, dessen Namen "
                                           "übernommen werden könnten."),
                            this);
        return;
    }
    // Overwrites the rows of all players, typed names included. The lists count from 0, so player
    // 1 is entry 0.
    for (int n = 1; n <= PlayerCount; ++n) {
        GridCell(gridOf(n), rowOf(n), NameColumn)->setText(newest->Names[size_t(n - 1)]);
        GridCell(gridOf(n), rowOf(n), PaymentColumn)
            ->setText(PaymentClassText(newest->PaymentClasses[size_t(n - 1)]));
    }
}

bool ShowPlayerNamesDialog(GameDay& day, QWidget* parent)
{
    TFormSpielerDialog dialog(day, parent);
    return dialog.exec() == QDialog::Accepted;
}
