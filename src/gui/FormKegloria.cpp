/*
 * Runs the main window of a bowling evening: it takes in counts, throws and participation, keeps
 * them in the GameDay and shows the money that follows from them. An entry changes m_day, marks it
 * as changed and then calls Recompute, which works out the whole cash box afresh and rewrites all
 * result texts instead of patching single cells. Loading and saving clear the mark of unsaved
 * changes and note the date of the saved day, which the cash dialog later needs. Two flags keep
 * the program's own updates from coming back as input: one for the participation boxes, one for a
 * computation started within another. FormCreate must set up grids, signals and the start-up day
 * before the first ShowGameDay, which writes into those grids.
 */
#include "FormKegloria.h"

#include "DataFolderLock.h"
#include "FormBowlingPinEingabe.h"
#include "FormBowlingRegeln.h"
#include "FormBowlingSpieler.h"
#include "FormBowlingWerte.h"
#include "FormHandbuch.h"
#include "FormInfo.h"
#include "FormKasse.h"
#include "FormSaison.h"
#include "FormSpielAnsicht.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "GameDayFlows.h"
#include "GridCells.h"
#include "MessageBox.h"
#include "Money.h"
#include "Platform.h"
#include "Printing.h"
#include "StartUp.h"
#include "Tariffs.h"
#include "TextProcedures.h"
#include "VersionInfo.h"
#include "ui_FormKegloria.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

// The resources live in the static GUI library; their registration must be pulled in.
static void initMainWindowResources()
{
    // Q_INIT_RESOURCE must be expanded outside any namespace, so this helper cannot move into the
    // anonymous namespace below.
    Q_INIT_RESOURCE(mainwindow);
}

// QT_LOGGING_RULES="kegloria.cashbox.debug=true" shows every run of the cash computation.
Q_LOGGING_CATEGORY(lcCashBox, "kegloria.cashbox", QtWarningMsg)

namespace
{

// Row 0 holds the titles, so a player's number is also his grid row. PlayerCount has to stay below
// this value, or the loops over the players would address rows the grids do not have.
constexpr int RowCount = 17;
constexpr int PinsColumn = 1;
constexpr int StrikesColumn = 2;
constexpr int FoulsColumn = 3;
// Largest count a cell accepts. arrangeControls measures the text 65535 for the column width, so a
// higher limit needs a change there too.
constexpr int MaxCount = 65535;

// The row's hint: on the name the mouse shows the payment class, so the keys are told here.
const QString RowKeysHint = QStringLiteral("Zahl eintippen, die Eingabetaste übernimmt sie.\n"
                                           "Auf dem Namen: Eingabetaste gibt die Würfe ein,\n"
                                           "Leertaste schaltet die Spielteilnahme um.");

// Hands out a reference, so the same function serves reading in Recompute and writing in
// countTyped. Each column other than pins and strikes ends at the fouls; callers therefore have to
// pass 1 to 3, which countTyped checks and Recompute's loop ensures.
int& countOf(PlayerSlot& slot, int column)
{
    switch (column) {
    case PinsColumn:
        return slot.Pins;
    case StrikesColumn:
        return slot.StrikesOfOthers;
    default:
        return slot.Fouls;
    }
}

} // namespace

// Count cells are read when their editor closes: a refused text never reaches the game day.
class CountCellDelegate : public QStyledItemDelegate
{
public:
    // The window is parent as well as target: a view does not own its delegate, so Qt deletes it
    // together with the window and m_window stays valid as long as the delegate lives.
    explicit CountCellDelegate(TFormBowling* window) : QStyledItemDelegate(window), m_window(window) {}

    // Leaves the model alone on purpose of the data flow: the text goes to countTyped, and only
    // Recompute writes the cell again from the game day. After a refused text the cell therefore
    // still shows the old count.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_window->countTyped(index, edit->text());
    }

private:
    TFormBowling* m_window;
};

TFormBowling::TFormBowling(GameDay& day, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFormBowling>()), m_day(day)
{
    // Has to come before setupUi, so that the resources are registered by the time the form's
    // controls are built.
    initMainWindowResources();
    m_ui->setupUi(this);
    FormCreate();
    // F1 is the desktop's key for a program's manual.
    auto* manualKey = new QShortcut(QKeySequence::HelpContents, this);
    manualKey->setObjectName(QStringLiteral("ShortcutHandbuch"));
    connect(manualKey, &QShortcut::activated, this, [this] { ShowManual(this); });
}

TFormBowling::~TFormBowling() = default;

// Called once by the constructor, after setupUi. The order counts: the grids get their rows first,
// the start-up day is filled in before it is shown, and the keyboard focus is set last, when the
// name cells exist.
void TFormBowling::FormCreate()
{
    m_suppressParticipationEvents = false;
    m_computationRunning = false;
    m_day.GameDayDate.clear();

    setWindowTitle(ProgramTitle() + QStringLiteral("  ") + VersionCaptionText());
    setMouseTracking(true);

    // The result grid alone has a fixed title row and name column. With zero fixed rows setUpGrid
    // treats the other two as pure display grids, although their row 0 carries titles as well.
    setUpGrid(m_ui->StringGridErgebnis, 1, 1);
    setUpGrid(m_ui->StringGridZwischenSumme, 0, 0);
    setUpGrid(m_ui->StringGridBetrag, 0, 0);
    for (int c = PinsColumn; c <= FoulsColumn; ++c) {
        GridCell(m_ui->StringGridErgebnis, 0, c)->setText(ColumnTitles[c]);
        // The money grid has no name column, so its columns lie one to the left: strikes are
        // column 2 in the result grid and column 1 here.
        GridCell(m_ui->StringGridZwischenSumme, 0, c - 1)->setText(ColumnTitles[c]);
    }
    GridCell(m_ui->StringGridBetrag, 0, 0)->setText(ColumnTitles[4]);

    QTableWidget* grid = m_ui->StringGridErgebnis;
    // Any key typed on a count cell opens its editor. Name cells stay closed to all these triggers
    // because setUpGrid gives them no editable flag.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab walks the player rows cell by cell, then on to the participation boxes.
    m_ui->StringGridErgebnis->setTabCells([](int row, int) { return row >= 1; });
    // One delegate serves all three count columns; the index passed to setModelData tells which
    // count is meant.
    auto* delegate = new CountCellDelegate(this);
    for (int c = PinsColumn; c <= FoulsColumn; ++c)
        grid->setItemDelegateForColumn(c, delegate);
    // Without tracking, the viewport would report mouse moves only while a button is held, and the
    // payment class would not appear on mere hovering.
    grid->viewport()->setMouseTracking(true);
    // Keys and focus changes arrive at the grid itself, mouse events at its viewport, so both are
    // watched. The loop over all children below installs the same filter once more; Qt keeps one
    // entry per object, so events are not handled twice.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);

    // The other two grids only show results.
    for (QTableWidget* display : {m_ui->StringGridZwischenSumme, m_ui->StringGridBetrag}) {
        display->setEnabled(false);
        display->setSelectionMode(QAbstractItemView::NoSelection);
        display->setFocusPolicy(Qt::NoFocus);
        // A disabled widget is drawn with the Disabled colours. The amounts therefore get the
        // normal text colour in that group and the part sums a grey, and the background is copied
        // from the active group so the grids do not look switched off.
        QPalette palette = display->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         display == m_ui->StringGridBetrag ? palette.color(QPalette::Active, QPalette::Text)
                                                           : QColor(0x60, 0x60, 0x60));
        palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
        display->setPalette(palette);
    }
    QPalette grey = m_ui->PanelSchnittSummePins->palette();
    grey.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
    for (QLabel* panel :
         {m_ui->PanelSchnittSummePins, m_ui->PanelSchnittSummeStrikes, m_ui->PanelSchnittSummeFouls})
        panel->setPalette(grey);
    QPalette blue = m_ui->PanelKassenstand->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xc0));
    m_ui->PanelKassenstand->setPalette(blue);
    QPalette yellow = m_ui->PanelHintPreisklasse->palette();
    yellow.setColor(QPalette::Window, QColor(0xff, 0xff, 0xc0));
    yellow.setColor(QPalette::WindowText, Qt::black);
    m_ui->PanelHintPreisklasse->setPalette(yellow);
    // The pointer moves on over the names below without catching on the hint.
    m_ui->PanelHintPreisklasse->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (int n = 1; n <= PlayerCount; ++n) {
        QCheckBox* box = participationBox(n);
        // toggled also fires when the program itself sets a box, which is why
        // setParticipationBoxes has to raise its flag around setChecked.
        connect(box, &QCheckBox::toggled, this,
                [this, box](bool checked) { CheckBoxFehlClick(box, checked); });
    }
    connect(m_ui->CheckBoxHilfeZeigen, &QCheckBox::toggled, this, &TFormBowling::CheckBoxHilfeZeigenClick);
    connect(m_ui->ButtonNamen, &QPushButton::clicked, this, &TFormBowling::ButtonNamenClick);
    connect(m_ui->ButtonLaden, &QPushButton::clicked, this, &TFormBowling::ButtonLadenClick);
    connect(m_ui->ButtonSpeichern, &QPushButton::clicked, this, &TFormBowling::ButtonSpeichernClick);
    connect(m_ui->ButtonDruck, &QPushButton::clicked, this, &TFormBowling::ButtonDruckClick);
    connect(m_ui->ButtonEnde, &QPushButton::clicked, this, &TFormBowling::ButtonEndeClick);
    connect(m_ui->ButtonRegeln, &QPushButton::clicked, this, &TFormBowling::ButtonRegelnClick);
    connect(m_ui->ButtonInfo, &QPushButton::clicked, this, &TFormBowling::ButtonInfoClick);
    connect(m_ui->ButtonSaison, &QPushButton::clicked, this, &TFormBowling::ButtonSaisonClick);
    connect(m_ui->ButtonKasse, &QPushButton::clicked, this, &TFormBowling::ButtonKasseClick);
    connect(m_ui->RadioButtonDrosk, &QRadioButton::clicked, this, &TFormBowling::RadioButtonClick);
    connect(m_ui->RadioButtonRalvo, &QRadioButton::clicked, this, &TFormBowling::RadioButtonClick);

    // Hints can be switched off as a whole.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The start-up game day: default names, full payment, everybody takes part, no throws.
    for (int n = 1; n <= PlayerCount; ++n) {
        PlayerSlot& slot = m_day.player(n);
        slot.Name = DefaultPlayerName(n);
        slot.PaymentClass = PaymentClassFull;
        slot.Participation = 1;
        slot.ThrowSheet.fill(0);
    }
    m_day.Variant = RuleVariant::PinDifference;
    // Applied before ShowGameDay below, so the first computation already runs with the defaults of
    // this variant.
    ApplyVariantDefaults(m_day, m_day.Variant);
    // Setting the button from code emits no clicked signal, so RadioButtonClick does not run here
    // and the day is not marked as changed.
    m_ui->RadioButtonDrosk->setChecked(true);

    arrangeControls();
    ShowGameDay();
    // Can put up a message box, so it follows after the controls have been filled and placed.
    createDataDirectory();
    // The keyboard starts on the first player's name: Enter opens his pin entry.
    grid->setCurrentCell(1, 0);
    grid->setFocus();
}

// Gives each cell its flags and alignment from its position. In the result grid, set up with 1 and
// 1, cell (0,2) is a centred title, cell (3,0) a left-aligned name that can be selected but not
// edited, and cell (3,2) a right-aligned count that can be typed in. A grid with no fixed rows
// gets cells that are enabled but neither selectable nor editable.
void TFormBowling::setUpGrid(QTableWidget* grid, int fixedRows, int fixedColumns)
{
    grid->setRowCount(RowCount);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Otherwise the minimum section size of the style could override the smaller widths and
    // heights that arrangeControls sets.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    const QBrush fixedBrush = grid->palette().brush(QPalette::Button);
    for (int r = 0; r < RowCount; ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = GridCell(grid, r, c);
            const bool fixed = r < fixedRows || c < fixedColumns;
            if (fixed) {
                item->setBackground(fixedBrush);
                // Name cells can be current (keyboard opening of the pin entry), never edited.
                item->setFlags(r == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else if (fixedRows > 0) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                item->setToolTip(RowKeysHint);
            } else {
                item->setFlags(Qt::ItemIsEnabled);
            }
            // Row 0 is left out even when fixedRows is 0, because the titles stand there in all
            // three grids.
            const bool number = c >= fixedColumns && r >= 1;
            item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter
                                          : (r == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
}

// Places every control from the font's real size; the classic sizes are the least.
void TFormBowling::arrangeControls()
{
    // Positions build on each other from left to right: result grid, money grid, amount grid,
    // button column, window size. A control has to be placed before the next one reads its
    // geometry, so these blocks cannot be reordered freely.
    const QFontMetrics fm(font());
    const int pad = 10;
    // A font 15 pixels high gives rows of 21; one of 12 would give 18 and so falls back to the
    // least height, 20.
    const int rowHeight = std::max(20, fm.height() + 6);
    const int nameWidth = std::max(64, fm.horizontalAdvance(QStringLiteral("Wolfgang Müller")) + pad);
    const int countWidth = std::max({52, fm.horizontalAdvance(ColumnTitles[StrikesColumn]) + pad,
                                     fm.horizontalAdvance(QStringLiteral("65535")) + pad});
    // Measured on a sample amount as FormatMoney writes it, so the width follows its output
    // format.
    const int moneyWidth = std::max(60, fm.horizontalAdvance(FormatMoney(99999)) + pad);

    auto sizeGrid = [&](QTableWidget* grid, const std::vector<int>& widths) {
        for (int c = 0; c < int(widths.size()); ++c)
            grid->setColumnWidth(c, widths[c]);
        for (int r = 0; r < RowCount; ++r)
            grid->setRowHeight(r, rowHeight);
        // The frame takes space on both sides. Without it in the total size, the last row and
        // column would not fit and the grid would have to scroll.
        const int frame = 2 * grid->frameWidth();
        int width = frame;
        for (int w : widths)
            width += w;
        grid->resize(width, RowCount * rowHeight + frame);
    };

    const int boxSize = std::max(16, m_ui->CheckBoxFehl1->sizeHint().height());
    const int gridLeft = std::max(20, 2 + boxSize + 2);
    m_ui->LabelSpieltag->move(gridLeft, 8);
    m_ui->LabelSpieltag->resize(
        std::max(400,
                 fm.horizontalAdvance(QStringLiteral("Bowling-Ergebnisse vom 30. September 2026")) + pad),
        fm.height());
    const int gridTop = std::max(24, 8 + fm.height() + 3);

    QTableWidget* result = m_ui->StringGridErgebnis;
    sizeGrid(result, {nameWidth, countWidth, countWidth, countWidth});
    result->move(gridLeft, gridTop);
    QTableWidget* money = m_ui->StringGridZwischenSumme;
    sizeGrid(money, {moneyWidth, moneyWidth, moneyWidth});
    // QRect::right() is the last pixel inside, so 1 is added to get the first free one, then a gap
    // of 4. A grid at x 20 with width 300 ends at 319, and the next starts at 324.
    money->move(result->geometry().right() + 1 + 4, gridTop);
    QTableWidget* amount = m_ui->StringGridBetrag;
    sizeGrid(amount, {moneyWidth});
    amount->move(money->geometry().right() + 1 + 4, gridTop);

    for (int n = 1; n <= PlayerCount; ++n) {
        QCheckBox* box = participationBox(n);
        box->resize(boxSize, boxSize);
        // Row 0 is the title row, so n * rowHeight is the top of player n's row. With gridTop 24,
        // frame 1 and rows of 20, the middle for player 1 is 24 + 1 + 20 + 10 = 55, and a box of
        // 16 starts at 47.
        const int rowMiddle = gridTop + result->frameWidth() + n * rowHeight + rowHeight / 2;
        box->move(2, rowMiddle - boxSize / 2);
    }

    // The averages line under the grids, each panel under its column.
    const int panelTop = result->geometry().bottom() + 1 + 2;
    const int panelHeight = std::max(20, fm.height() + 6);
    // Each panel stands one pixel inside its column on both sides: the start is shifted by 1 and
    // the width cut by 2, while x moves on by the full column width.
    int x = gridLeft + result->frameWidth() + nameWidth + 1;
    for (QLabel* panel : {m_ui->PanelSchnittPins, m_ui->PanelSchnittStrikes, m_ui->PanelSchnittFouls}) {
        panel->setGeometry(x, panelTop, countWidth - 2, panelHeight);
        x += countWidth;
    }
    x = money->x() + money->frameWidth();
    for (QLabel* panel :
         {m_ui->PanelSchnittSummePins, m_ui->PanelSchnittSummeStrikes, m_ui->PanelSchnittSummeFouls}) {
        panel->setGeometry(x + 1, panelTop, moneyWidth - 2, panelHeight);
        x += moneyWidth;
    }
    m_ui->PanelSchnittSummeBetrag->setGeometry(amount->x() + 1, panelTop, amount->width() - 2, panelHeight);
    m_ui->LabelDurchschnitt->setGeometry(gridLeft, panelTop, nameWidth, panelHeight);
    m_ui->LabelDurchschnitt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui->PanelSchnittSummeBetrag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* panel : {m_ui->PanelSchnittSummePins, m_ui->PanelSchnittSummeStrikes,
                          m_ui->PanelSchnittSummeFouls, m_ui->PanelSchnittSummeBetrag}) {
        panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panel->setIndent(4);
    }

    // The column of buttons right of the grids.
    int columnWidth = 88;
    const QList<QPushButton*> buttons{m_ui->ButtonNamen, m_ui->ButtonLaden,  m_ui->ButtonSpeichern,
                                      m_ui->ButtonDruck, m_ui->ButtonEnde,   m_ui->ButtonRegeln,
                                      m_ui->ButtonInfo,  m_ui->ButtonSaison, m_ui->ButtonKasse};
    int buttonHeight = 26;
    for (QPushButton* button : buttons) {
        // All buttons share the size of the widest and the highest one, so no caption is cut off
        // with a large font.
        columnWidth = std::max(columnWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    columnWidth = std::max(
        {columnWidth, m_ui->CheckBoxHilfeZeigen->sizeHint().width(),
         QFontMetrics(m_ui->PanelKassenstand->font()).horizontalAdvance(QStringLiteral("9999,99 EUR")) +
             pad});
    const int columnLeft = amount->geometry().right() + 1 + 8;
    m_ui->ImageBowling->setGeometry(columnLeft + (columnWidth - 84) / 2, 4, 84, 89);
    const int hintBoxHeight = std::max(17, m_ui->CheckBoxHilfeZeigen->sizeHint().height());
    m_ui->CheckBoxHilfeZeigen->setGeometry(columnLeft, 96, columnWidth, hintBoxHeight);
    int y = std::max(120, 96 + hintBoxHeight + 7);
    // Gaps group the buttons: names | load, save, print | end | rules | info, season, cash.
    const int gaps[] = {6, 2, 2, 6, 6, 2, 2, 2, 0};
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(columnLeft, y, columnWidth, buttonHeight);
        y += buttonHeight + gaps[i];
    }

    const int cashHeight = std::max(33, QFontMetrics(m_ui->PanelKassenstand->font()).height() + 12);
    // The lower edge is given by whichever reaches further down: the averages line, or the buttons
    // with the cash label and cash panel below them. The cash panel is then set from this edge
    // upwards, so it ends level with the averages line when the buttons leave room.
    const int bottom = std::max(panelTop + panelHeight,
                                y + 14 + cashHeight + QFontMetrics(m_ui->LabelKasse->font()).height());
    // bottom is the last pixel used, hence the added 1: with bottom 400 and a height of 33 the
    // panel starts at 368 and ends at 400. The label goes above it, so the panel has to be placed
    // first.
    m_ui->PanelKassenstand->setGeometry(columnLeft, bottom + 1 - cashHeight, columnWidth, cashHeight);
    const int kasseHeight = QFontMetrics(m_ui->LabelKasse->font()).height();
    m_ui->LabelKasse->setGeometry(columnLeft, m_ui->PanelKassenstand->y() - kasseHeight - 3, columnWidth,
                                  kasseHeight);
    m_ui->LabelKasse->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui->LabelKasse->setIndent(6);

    m_ui->RadioButtonDrosk->move(money->x(), 4);
    // Reads the place of the first radio button, which therefore has to be moved before.
    m_ui->RadioButtonRalvo->move(m_ui->RadioButtonDrosk->geometry().right() + 1 + 6, 4);

    const QSize hint = m_ui->PanelHintPreisklasse->sizeHint();
    m_ui->PanelHintPreisklasse->resize(
        std::max(97, fm.horizontalAdvance(QStringLiteral("halber Beitrag")) + pad),
        std::max(17, hint.height()));

    // The layout is calculated once and no control follows a resize, so the window gets a fixed
    // size.
    setFixedSize(columnLeft + columnWidth + 6, std::max(bottom, panelTop + panelHeight) + 5);
}

// Settles at start-up whether saving is possible. A writable folder can still be refused, and then
// the reason is kept in m_saveRefusal; if the folder is missing or not writable, no reason is
// stored and maySave uses its general text. In both cases the save button is disabled, and its
// state is what maySave asks later.
void TFormBowling::createDataDirectory()
{
    // A folder that exists but cannot be written still offers its game days for loading.
    if (MakeDataDirectory() && DataDirectoryWritable()) {
        m_saveRefusal = DataFolderWriteRefusal();
        if (!m_saveRefusal.isEmpty()) {
            ShowMessageWithBeep(0, m_saveRefusal, this);
            m_ui->ButtonSpeichern->setEnabled(false);
        }
        return;
    }
    ShowMessageWithBeep(0,
                        QStringLiteral("Das Datenverzeichnis konnte nicht angelegt werden !\r\r"
                                       "Eingegebene Daten können nicht gespeichert werden."),
                        this);
    m_ui->ButtonSpeichern->setEnabled(false);
}

// Finds the box by its object name, CheckBoxFehl1 for player 1. An unknown number yields a null
// pointer, which the callers do not test, so the form must hold a box for each player from 1 to
// PlayerCount.
QCheckBox* TFormBowling::participationBox(int player) const
{
    return findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl%1").arg(player));
}

// Without the flag, every box that really changes would run CheckBoxFehlClick, which marks the day
// as changed and recomputes in the middle of the loop. A freshly loaded day would then be computed
// several times over.
void TFormBowling::setParticipationBoxes()
{
    // The program's own changes of the boxes are no participation clicks.
    m_suppressParticipationEvents = true;
    for (int n = 1; n <= PlayerCount; ++n)
        participationBox(n)->setChecked(m_day.player(n).Participation == 1);
    m_suppressParticipationEvents = false;
}

// Needed when names or participation were replaced as a whole, as at start-up, after loading and
// after the names dialog. Recompute alone refreshes counts, money and hints, but neither the names
// nor the check marks.
void TFormBowling::ShowGameDay()
{
    for (int n = 1; n <= PlayerCount; ++n)
        GridCell(m_ui->StringGridErgebnis, n, 0)->setText(m_day.player(n).Name);
    setParticipationBoxes();
    Recompute();
}

// Computes the cash box from m_day and writes the result to every display. Counts are written back
// too, so a cell in which 007 was typed shows 7 afterwards. Callers change m_day first; nothing is
// read from the grids.
void TFormBowling::Recompute()
{
    // A nested call is dropped, not queued.
    if (m_computationRunning)
        return;
    m_computationRunning = true;
    m_result = ComputeCashBox(m_day);

    for (int n = 1; n <= PlayerCount; ++n) {
        PlayerSlot& slot = m_day.player(n);
        for (int c = PinsColumn; c <= FoulsColumn; ++c)
            GridCell(m_ui->StringGridErgebnis, n, c)->setText(QString::number(countOf(slot, c)));
        // The result arrays count from 0, while rows and players count from 1: player 1 stands in
        // row 1 and in PinMoney[0].
        GridCell(m_ui->StringGridZwischenSumme, n, 0)->setText(FormatMoney(m_result.PinMoney[n - 1]));
        GridCell(m_ui->StringGridZwischenSumme, n, 1)->setText(FormatMoney(m_result.StrikeMoney[n - 1]));
        GridCell(m_ui->StringGridZwischenSumme, n, 2)->setText(FormatMoney(m_result.FoulMoney[n - 1]));
        GridCell(m_ui->StringGridBetrag, n, 0)->setText(FormatMoney(m_result.AmountDue[n - 1]));
        participationBox(n)->setToolTip(ParticipationStateText(m_result.States[n - 1]));
    }
    m_ui->PanelSchnittPins->setText(m_result.AveragePinsText);
    m_ui->PanelSchnittStrikes->setText(m_result.AverageStrikesText);
    m_ui->PanelSchnittFouls->setText(m_result.AverageFoulsText);
    m_ui->PanelSchnittSummePins->setText(FormatMoney(m_result.AbsentPinMoney));
    m_ui->PanelSchnittSummeStrikes->setText(FormatMoney(m_result.AbsentStrikeMoney));
    m_ui->PanelSchnittSummeFouls->setText(FormatMoney(m_result.AbsentFoulMoney));
    m_ui->PanelSchnittSummeBetrag->setText(FormatMoney(m_result.AbsentAmount));
    m_ui->PanelKassenstand->setText(CashTotalText(m_result));

    ++m_recomputeCount;
    qCDebug(lcCashBox) << "cash box computed" << m_recomputeCount;
    // Cleared before the signal goes out, so that a slot connected to recomputed may start a
    // computation of its own; with the flag still set, that call would return without effect.
    m_computationRunning = false;
    Q_EMIT recomputed();
}

// Checks a typed count and takes it over. If KeepPrintable leaves nothing, the count becomes 0;
// 65535 is accepted, while 65536, -1 and letters are refused. A refusal changes neither the game
// day nor the cell and does not mark the day as changed.
void TFormBowling::countTyped(const QModelIndex& index, const QString& text)
{
    const int player = index.row();
    const int column = index.column();
    // Guards both accesses below: row 0 is no player, and a column outside 1 to 3 would end at the
    // fouls in countOf.
    if (player < 1 || player > PlayerCount || column < PinsColumn || column > FoulsColumn)
        return;
    const QString digits = KeepPrintable(text);
    bool ok = true;
    int value = 0;
    if (!digits.isEmpty()) {
        value = digits.toInt(&ok, 10);
        ok = ok && value >= 0 && value <= MaxCount;
    }
    if (!ok) {
        // After the editor has closed: a box inside the commit would commit again on focus loss.
        const QString message = QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text);
        // The message is captured by copy because the editor's text is gone by then. With the
        // window as context object, Qt drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, message] { ShowMessageWithBeep(3, message, this); });
        return;
    }
    countOf(m_day.player(player), column) = value;
    markChanged();
    Recompute();
}

// Sees the events of every child present when FormCreate ran, so all cases but the tooltip check
// the watched object first. Returning true ends the event here; leaving the switch passes it on.
// Cell editors are created later and are not watched, so keys typed into them do not arrive here.
bool TFormBowling::eventFilter(QObject* watched, QEvent* event)
{
    QTableWidget* grid = m_ui->StringGridErgebnis;
    switch (event->type()) {
    case QEvent::ToolTip:
        if (!m_hintsShown)
            return true;
        break;
    case QEvent::MouseButtonPress:
        // Taken on the press and ended here, so the grid does not react to the right button
        // itself; the handler sets the current cell where that is wanted.
        if (watched == grid->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            StringGridErgebnisMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // A double click on a name shows the game stored for the player.
        if (watched == grid->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // indexAt expects viewport coordinates, which the event already has because the
            // viewport is the watched object.
            const QModelIndex index = grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index.isValid() && index.column() == 0 && index.row() >= 1 && HasThrows(m_day, index.row())) {
                ShowStoredGame(m_day, index.row(), this);
                return true;
            }
        }
        break;
    case QEvent::MouseMove:
        if (watched == grid->viewport())
            StringGridErgebnisMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        if (watched == grid->viewport())
            hidePaymentClassHint();
        break;
    case QEvent::FocusOut:
        if (watched == grid)
            hidePaymentClassHint();
        break;
    case QEvent::KeyPress:
        if (watched == grid) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const QModelIndex current = grid->currentIndex();
            const bool onName = current.isValid() && current.column() == 0 && current.row() >= 1;
            // On count cells these keys are passed on to the grid; on a name, which cannot be
            // edited, they open the pin entry instead.
            if (onName && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2)) {
                openPinEntry(current.row());
                return true;
            }
            // The keyboard's way to the participation box of the row.
            if (onName && key == Qt::Key_Space) {
                // click() acts like the mouse: the box toggles and its signal leads to
                // CheckBoxFehlClick, so the change is stored and computed on the same path.
                participationBox(current.row())->click();
                return true;
            }
        }
        break;
    case QEvent::ContextMenu:
        if (watched == grid->viewport() || watched == grid) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            const QModelIndex current = grid->currentIndex();
            // The right mouse button is already answered by its press event, so the menu opens
            // only for a request from the keyboard. It appears at the middle of the name cell, as
            // the pointer may be anywhere. Requests from the mouse are swallowed as well.
            if (menuEvent->reason() == QContextMenuEvent::Keyboard && current.isValid() &&
                current.column() == 0 && current.row() >= 1)
                showNameMenu(current.row(), grid->viewport()->mapToGlobal(
                                                grid->visualItemRect(grid->currentItem()).center()));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Moves reach the window itself when the pointer has left the grid for a free area. This relies on
// the mouse tracking that FormCreate switches on.
void TFormBowling::mouseMoveEvent(QMouseEvent* event)
{
    hidePaymentClassHint();
    QWidget::mouseMoveEvent(event);
}

void TFormBowling::hidePaymentClassHint()
{
    m_ui->PanelHintPreisklasse->hide();
}

// Right button on the result grid, with the position in viewport coordinates. A title leads to the
// rates, a name to the pin entry; on a count cell only the hint disappears.
void TFormBowling::StringGridErgebnisMouseDown(const QPoint& viewportPos)
{
    QTableWidget* grid = m_ui->StringGridErgebnis;
    const QModelIndex index = grid->indexAt(viewportPos);
    if (!index.isValid())
        return;
    if (index.row() == 0) {
        headerRightClick(index.column());
        return;
    }
    hidePaymentClassHint();
    if (index.column() == 0) {
        // The keyboard carries on from the player just entered.
        grid->setCurrentCell(index.row(), 0);
        openPinEntry(index.row());
    }
}

void TFormBowling::headerRightClick(int column)
{
    if (!IsDevEnvironmentRunning()) {
        ShowMessageWithBeep(0,
                            QStringLiteral("Hier könnte ein Eingabe-Dialog erscheinen,\r"
                                           "der die Änderung der Koeffizienten zuläßt !"),
                            this);
        return;
    }
    if (column < PinsColumn || column > FoulsColumn)
        return;
    // A copy from before the dialog, which works directly on m_day. Comparing the three rates
    // afterwards shows whether anything has to be saved, so looking at the rates and closing the
    // dialog does not count as a change.
    const TariffSet before = m_day.Tariffs;
    ShowValueChangeDialog(m_day, column, this);
    if (m_day.Tariffs.PinRate != before.PinRate || m_day.Tariffs.StrikeRate != before.StrikeRate ||
        m_day.Tariffs.FoulRate != before.FoulRate)
        markChanged();
    // A changed rate shows at once.
    Recompute();
}

// Common way into the pin entry for the right button, the keys and the name menu. Existing throws
// are replaced only after a clear yes, and the day is marked and recomputed only once the dialog
// has returned a result.
void TFormBowling::openPinEntry(int player)
{
    hidePaymentClassHint();
    if (HasThrows(m_day, player)) {
        const QString question = QStringLiteral("Für ") + m_day.player(player).Name +
                                 QStringLiteral(" existieren bereits Ergebnisse !\r\r"
                                                "Sollen diese Ergebnisse überschrieben werden ?");
        if (ShowMessageWithBeep(1, question, this) != AnswerYes)
            return;
    }
    const PinEntryOutcome outcome = ShowPinEntryDialog(m_day, player, this);
    // Any result code other than 1 ends here, before AcceptThrowSheet, so the player's sheet is
    // not replaced.
    if (outcome.ResultCode != 1)
        return;
    AcceptThrowSheet(m_day, player, outcome);
    markChanged();
    Recompute();
}

void TFormBowling::CheckBoxFehlClick(QCheckBox* box, bool checked)
{
    if (m_suppressParticipationEvents)
        return;
    // The player comes from the property Tag, while participationBox goes by the object name, so
    // both must carry the same number in the form. A box without the property gives 0 and is
    // ignored by the next check.
    const int player = box->property("Tag").toInt();
    if (player < 1 || player > PlayerCount)
        return;
    m_day.player(player).Participation = checked ? 1 : 0;
    markChanged();
    box->setToolTip(ParticipationStateText(ParticipationState(m_day, player)));
    Recompute();
}

void TFormBowling::StringGridErgebnisMouseMove(const QPoint& viewportPos)
{
    QTableWidget* grid = m_ui->StringGridErgebnis;
    const QModelIndex index = grid->indexAt(viewportPos);
    if (!index.isValid() || index.column() != 0 || index.row() < 1) {
        hidePaymentClassHint();
        return;
    }
    QLabel* hint = m_ui->PanelHintPreisklasse;
    hint->setText(PaymentClassText(m_day.player(index.row()).PaymentClass));
    // Just below the pointer, and never outside the window.
    QPoint at = grid->viewport()->mapTo(this, viewportPos) + QPoint(-8, 20);
    // The inner max keeps the upper limit from falling below 0, as std::clamp requires limits in
    // order. In a window 600 wide with a hint of 97, a pointer at x 580 gives 572, which is cut to
    // 503; a pointer at 5 gives -3 and so 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - hint->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - hint->height())));
    hint->move(at);
    hint->raise();
    hint->show();
}

void TFormBowling::CheckBoxHilfeZeigenClick(bool checked)
{
    // The event filter looks at this at each tooltip event, so the tooltips set on cells and boxes
    // stay in place and need not be removed or set again.
    m_hintsShown = checked;
}

// One slot for both buttons, so it reads which one is checked instead of asking for the sender.
// clicked also comes for the button already chosen; the variant's defaults are then applied again.
void TFormBowling::RadioButtonClick()
{
    if (!isVisible())
        return;
    if (m_ui->RadioButtonDrosk->isChecked())
        m_day.Variant = RuleVariant::PinDifference;
    if (m_ui->RadioButtonRalvo->isChecked())
        m_day.Variant = RuleVariant::Placement;
    // Has to follow the new variant and precede Recompute, so the amounts shown belong to the
    // chosen rules.
    ApplyVariantDefaults(m_day, m_day.Variant);
    markChanged();
    m_ui->StringGridErgebnis->setFocus();
    Recompute();
}

void TFormBowling::ButtonNamenClick()
{
    if (!ShowPlayerNamesDialog(m_day, this))
        return;
    // After the names every player takes part again; absences are marked anew.
    for (int n = 1; n <= PlayerCount; ++n)
        m_day.player(n).Participation = 1;
    markChanged();
    // The full refresh is needed here, since both names and boxes may differ from what the window
    // shows.
    ShowGameDay();
}

void TFormBowling::ButtonLadenClick()
{
    // Asked before the load flow starts, because loading replaces the day in m_day.
    if (!mayDiscardChanges())
        return;
    const LoadFlowResult loaded = RunLoadFlow(this, m_day);
    if (!loaded.loaded)
        return;
    m_ui->LabelSpieltag->setText(loaded.heading);
    ShowGameDay();
    // Reached only after a completed load. If the user backs out, the return above leaves the mark
    // and the date of the day still in the window as they were.
    m_unsavedChanges = false;
    m_fileDate = GameDayDateFromText(m_day.GameDayDate);
}

void TFormBowling::ButtonSpeichernClick()
{
    saveGameDay();
}

// Choosing a date and writing the file are separate results. The heading follows the chosen date
// even if nothing was written, whereas the mark and m_fileDate change only with a written file.
// The return value tells callers whether they may go on as if saved.
bool TFormBowling::saveGameDay()
{
    const SaveFlowResult saved = RunSaveFlow(this, m_day);
    if (saved.dateChosen)
        m_ui->LabelSpieltag->setText(saved.heading);
    if (saved.written) {
        m_unsavedChanges = false;
        m_fileDate = saved.date;
    }
    return saved.written;
}

// Needed where saving is offered in a question instead of by the button: the disabled button
// cannot stop the user there, so its state is checked and the reason shown.
bool TFormBowling::maySave()
{
    if (m_ui->ButtonSpeichern->isEnabled())
        return true;
    ShowMessageWithBeep(0,
                        !m_saveRefusal.isEmpty()
                            ? m_saveRefusal
                            : QStringLiteral("Die Änderungen können nicht gespeichert werden, weil das "
                                             "Datenverzeichnis fehlt oder nicht beschrieben werden kann."),
                        this);
    return false;
}

void TFormBowling::ButtonDruckClick()
{
    PrintResults(this, GameDayDateFromText(m_day.GameDayDate));
}

void TFormBowling::ButtonEndeClick()
{
    // Goes through closeEvent, so the question about unsaved changes comes here just as it does
    // when the window is closed by its frame.
    close();
}

void TFormBowling::ButtonRegelnClick()
{
    ShowRules(m_day.Variant, this);
}

void TFormBowling::ButtonInfoClick()
{
    ShowProgramInfo(this);
}

void TFormBowling::ButtonSaisonClick()
{
    ShowSeason(DataDirectory(), m_day.Variant, this);
}

void TFormBowling::ButtonKasseClick()
{
    // Payments belong to the date of a saved day. Without unsaved changes and with a valid date
    // the dialog opens at once; otherwise the user saves first, goes on without a day, or cancels.
    QDate gameDay = m_fileDate;
    if (m_unsavedChanges || !gameDay.isValid()) {
        switch (ShowMessageWithBeep(2,
                                    QStringLiteral("Der Spieltag im Fenster ist nicht gespeichert. Zahlungen "
                                                   "werden unter dem Datum des gespeicherten Spieltags "
                                                   "eingetragen.\r\rSoll er jetzt gespeichert werden ?"),
                                    this)) {
        case AnswerYes:
            // maySave comes first so that a blocked save is explained before any save dialog
            // opens. If either step fails, the cash dialog stays closed.
            if (!maySave() || !saveGameDay())
                return;
            // Read again, because the save may have set a date different from the one copied at
            // the top.
            gameDay = m_fileDate;
            break;
        case AnswerNo:
            // The open amounts and the cash book, without the day.
            gameDay = QDate();
            break;
        default:
            return;
        }
    }
    ShowCashBox(DataDirectory(), gameDay, m_day.Variant, this);
}

void TFormBowling::markChanged()
{
    m_unsavedChanges = true;
}

// True means the day in the window may be replaced or closed: it is unchanged, has just been
// saved, or the user gave it up. Loading and closing both depend on this answer.
bool TFormBowling::mayDiscardChanges()
{
    if (!m_unsavedChanges)
        return true;
    switch (ShowMessageWithBeep(2, QStringLiteral("Sollen die Änderungen gespeichert werden ?"), this)) {
    case AnswerYes:
        // A save that did not happen keeps the user here: nothing is lost.
        return maySave() && saveGameDay();
    case AnswerNo:
        return true;
    // Anything but a clear yes or no counts as cancel, so dismissing the box keeps the day.
    default:
        return false;
    }
}

void TFormBowling::closeEvent(QCloseEvent* event)
{
    if (mayDiscardChanges())
        event->accept();
    else
        event->ignore();
}

void TFormBowling::showNameMenu(int player, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuSpieler"));
    QAction* entry = menu.addAction(QStringLiteral("&Würfe eingeben …"));
    QAction* stored = menu.addAction(QStringLiteral("Gespeichertes &Spiel ansehen …"));
    // The same condition guards the double click on a name: there is no stored game to show
    // without throws.
    stored->setEnabled(HasThrows(m_day, player));
    menu.setActiveAction(entry);
    // Blocks until the menu closes. Dismissing it gives a null pointer, which matches neither
    // action, so nothing happens.
    QAction* chosen = menu.exec(globalPos, entry);
    if (chosen == entry)
        openPinEntry(player);
    else if (chosen == stored)
        ShowStoredGame(m_day, player, this);
}
