/*
 * Runs the main window around one game day, which m_day refers to and which the grids, the undo
 * steps and the recovery file work from. A user's change goes into m_day first; markChanged then
 * schedules the recovery write and pushes a step with the whole state before and after, and undo
 * or redo return through showState. The clean mark of the undo stack decides what counts as
 * unsaved, and loading, closing and the Kasse ask it before they go on. Alongside, a timer
 * rechecks the lock of the data folder, whose refusal text in m_saveRefusal governs the save
 * button and the read-only bar.
 */
#include "gameday/FormKegloria.h"

#include "CashBox.h"
#include "files/DataFolderLock.h"
#include "gameday/FormBowlingPinEingabe.h"
#include "help/FormBowlingRegeln.h"
#include "gameday/FormBowlingSpieler.h"
#include "gameday/FormBowlingWerte.h"
#include "help/FormHandbuch.h"
#include "help/FormInfo.h"
#include "cash/FormKasse.h"
#include "season/FormSaison.h"
#include "gameday/FormSpielAnsicht.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "gameday/GameDayFlows.h"
#include "gameday/GameDayModel.h"
#include "gameday/GameDayRecovery.h"
#include "widgets/MessageBox.h"
#include "Money.h"
#include "Platform.h"
#include "print/Printing.h"
#include "files/ReadOnlyBar.h"
#include "widgets/StatusConfirmation.h"
#include "Tariffs.h"
#include "app/UserInterface.h"
#include "VersionInfo.h"
#include "ui_FormKegloria.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <utility>

// The resources live in the static GUI library; their registration must be pulled in.
static void initMainWindowResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the anonymous one below.
    Q_INIT_RESOURCE(mainwindow);
}

namespace
{

// Row 0 is the heading, so player n stands in row n of the grids.
constexpr int RowCount = 1 + PlayerCount;

// One change of the game day, kept whole before and after: any kind of change undoes alike.
class GameDayStep : public QUndoCommand
{
public:
    // Both states are held by value, so later edits of the game day cannot reach into a step that
    // is already on the stack.
    GameDayStep(const QString& text, RecoveryState before, RecoveryState after,
                std::function<void(const RecoveryState&)> show)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_show(std::move(show))
    {
    }
    void undo() override { m_show(m_before); }
    // Pushed after the change was made: the first redo has nothing to do.
    void redo() override
    {
        // QUndoStack::push calls redo itself. exchange reads the flag and clears it in one go, so
        // that first call returns here and each later one shows the state after the change.
        if (std::exchange(m_done, false))
            return;
        m_show(m_after);
    }

private:
    RecoveryState m_before;
    RecoveryState m_after;
    std::function<void(const RecoveryState&)> m_show;
    bool m_done = true;
};

// "Pins von Anna": what changed from one game day to the next, as the cashier calls it.
QString stepName(const GameDay& before, const GameDay& after)
{
    // The first difference found names the step. Names come before participation because closing
    // the names dialog with OK also marks all players as taking part, and such a step should still
    // be called "Namen".
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& b = before.player(n);
        const PlayerSlot& a = after.player(n);
        if (b.Name != a.Name || b.PaymentClass != a.PaymentClass)
            return QStringLiteral("Namen");
    }
    const auto ofPlayer = [&](const char* what, int n) {
        return QStringLiteral("%1 von %2").arg(QLatin1String(what), after.player(n).Name);
    };
    // Throw sheets are compared ahead of the counts: an accepted pin entry can change both, and
    // the step should then be named after the game.
    for (int n = 1; n <= PlayerCount; ++n)
        if (before.player(n).ThrowSheet != after.player(n).ThrowSheet)
            return ofPlayer("Spiel", n);
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& b = before.player(n);
        const PlayerSlot& a = after.player(n);
        if (b.Participation != a.Participation)
            return ofPlayer("Teilnahme", n);
        if (b.Pins != a.Pins)
            return ofPlayer("Pins", n);
        if (b.StrikesOfOthers != a.StrikesOfOthers)
            return ofPlayer("Strikes", n);
        if (b.Fouls != a.Fouls)
            return ofPlayer("Fouls", n);
    }
    if (before.Variant != after.Variant)
        return QStringLiteral("Spielvariante");
    // Reached when none of the fields above differ. As markChanged asks for a name only after
    // sameGameDay has found a difference, what remains is mainly the rates.
    return QStringLiteral("Koeffizienten");
}

// Compares field by field. A field added to the game day or to a player slot has to be added here
// too, or markChanged would take a change of that field alone for no change and push no undo step.
bool sameGameDay(const GameDay& a, const GameDay& b)
{
    if (a.GameDayDate != b.GameDayDate || a.Variant != b.Variant || a.Tariffs.PinRate != b.Tariffs.PinRate ||
        a.Tariffs.StrikeRate != b.Tariffs.StrikeRate || a.Tariffs.FoulRate != b.Tariffs.FoulRate ||
        a.Tariffs.ViolationFee != b.Tariffs.ViolationFee)
        return false;
    for (int n = 1; n <= PlayerCount; ++n) {
        const PlayerSlot& x = a.player(n);
        const PlayerSlot& y = b.player(n);
        if (x.Name != y.Name || x.PaymentClass != y.PaymentClass || x.Participation != y.Participation ||
            x.ThrowSheet != y.ThrowSheet || x.Pins != y.Pins || x.StrikesOfOthers != y.StrikesOfOthers ||
            x.Fouls != y.Fouls)
            return false;
    }
    return true;
}

} // namespace

// The recovery object gets a callback instead of a state, so it can fetch what the window shows at
// the time it writes. The callback reads the heading label and must not run before setupUi.
TFormBowling::TFormBowling(GameDay& day, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFormBowling>()), m_day(day),
      m_model(new GameDayModel(day, this)),
      m_recovery(new GameDayRecovery([this] { return shownState(); }, this)), m_undo(new QUndoStack(this))
{
    initMainWindowResources();
    m_ui->setupUi(this);
    FormCreate();
    // F1 is the desktop's key for a program's manual, in this window and every other.
    InstallManualKey();
    // Every few seconds: a folder held elsewhere may have become free. A stat of one small file,
    // nothing while nothing is claimed.
    auto* folderCheck = new QTimer(this);
    folderCheck->setObjectName(QStringLiteral("TimerDatenordner"));
    folderCheck->setTimerType(Qt::VeryCoarseTimer);
    folderCheck->setInterval(3000);
    connect(folderCheck, &QTimer::timeout, this, &TFormBowling::checkDataFolder);
    folderCheck->start();
    // An editor that is open keeps these keys for its own text.
    const std::pair<QKeySequence, bool> undoKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false}};
    // The flag in each pair selects undo or redo, so Ctrl+Y and Ctrl+Shift+Z both redo.
    for (const auto& [keys, undo] : undoKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, m_undo, undo ? &QUndoStack::undo : &QUndoStack::redo);
    }
    m_ui->StringGridErgebnis->setUndoStack(m_undo);
    // Back at the saved step, the game day is in its file again: nothing to recover.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean)
            m_recovery->ended();
    });
    // The baseline for the first undo step. markChanged dereferences it, so it has to exist before
    // the user can change anything, and it is taken after FormCreate has set up the window.
    m_lastStep = std::make_unique<RecoveryState>(shownState());
}

// Follows the position in the undo stack, not a flag: undoing back to the saved step makes the
// window count as saved again.
bool TFormBowling::hasUnsavedChanges() const
{
    return !m_undo->isClean();
}

// Heading and file date belong to the state as well, because undoing a load has to bring back
// those of the earlier game day.
RecoveryState TFormBowling::shownState() const
{
    return RecoveryState{m_day, m_ui->LabelSpieltag->text(), m_fileDate, {}};
}

// Shared by undo, redo and recovery; it pushes no step of its own. m_lastStep moves along, so the
// next change is compared with what is on screen now and not with the state before the undo.
void TFormBowling::showState(const RecoveryState& state)
{
    m_day = state.Day;
    m_ui->LabelSpieltag->setText(state.Heading);
    m_fileDate = state.FileDate;
    (m_day.Variant == RuleVariant::Placement ? m_ui->RadioButtonRalvo : m_ui->RadioButtonDrosk)
        ->setChecked(true);
    *m_lastStep = state;
    ShowGameDay();
    m_recovery->scheduleWrite();
}

TFormBowling::~TFormBowling() = default;

// Order matters here: the grids get their model before they are measured and filled, and the
// signals are connected before ShowGameDay, so the first computed result already reaches the
// panels. createDataDirectory comes late because it may open message boxes over the finished
// window.
void TFormBowling::FormCreate()
{
    m_suppressParticipationEvents = false;

    setWindowTitle(ProgramTitle() + QStringLiteral("  ") + VersionCaptionText());
    // Without tracking, mouseMoveEvent would come only while a button is held, and the payment
    // class hint would not vanish when the pointer leaves the grid.
    setMouseTracking(true);

    // Pictures are set here rather than in the form: see ResourcePicture.
    setBowlingPicture();
    const std::pair<QAbstractButton*, const char*> icons[] = {
        {m_ui->ButtonNamen, "namen"},   {m_ui->ButtonLaden, "laden"},   {m_ui->ButtonSpeichern, "speichern"},
        {m_ui->ButtonDruck, "drucken"}, {m_ui->ButtonEnde, "ende"},     {m_ui->ButtonRegeln, "regeln"},
        {m_ui->ButtonInfo, "info"},     {m_ui->ButtonSaison, "saison"}, {m_ui->ButtonKasse, "kasse"}};
    for (const auto& [button, name] : icons)
        button->setIcon(
            QIcon(ResourcePicture(QStringLiteral(":/mainwindow/%1.png").arg(QLatin1String(name)))));

    setUpGrids();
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

    ResultGrid* grid = m_ui->StringGridErgebnis;
    grid->setPaymentClassHint(m_ui->PanelHintPreisklasse);
    connect(grid, &ResultGrid::pinEntryRequested, this, &TFormBowling::openPinEntry);
    connect(grid, &ResultGrid::correctionRequested, this, &TFormBowling::correctGame);
    connect(grid, &ResultGrid::storedGameRequested, this, &TFormBowling::showStoredGame);
    // Goes through a click on the box, so the switch from the grid takes the same path as the
    // mouse, ending in CheckBoxFehlClick.
    connect(grid, &ResultGrid::participationSwitchRequested, this,
            [this](int player) { participationBox(player)->click(); });
    connect(grid, &ResultGrid::titleRightClicked, this, &TFormBowling::headerRightClick);
    connect(m_model, &GameDayModel::recomputed, this, &TFormBowling::showCashBox);
    connect(m_model, &GameDayModel::countTyped, this, &TFormBowling::markChanged);
    connect(m_model, &GameDayModel::countRefused, this, &TFormBowling::countRefused);

    for (int n = 1; n <= PlayerCount; ++n) {
        QCheckBox* box = participationBox(n);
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
    // clicked, not toggled: setChecked in showState and FormCreate does not emit it, so showing a
    // state never runs ApplyVariantDefaults over the rates of that state.
    connect(m_ui->RadioButtonDrosk, &QRadioButton::clicked, this, &TFormBowling::RadioButtonClick);
    connect(m_ui->RadioButtonRalvo, &QRadioButton::clicked, this, &TFormBowling::RadioButtonClick);

    // Hints can be switched off as a whole.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    (m_day.Variant == RuleVariant::Placement ? m_ui->RadioButtonRalvo : m_ui->RadioButtonDrosk)
        ->setChecked(true);

    arrangeControls();
    ShowGameDay();
    createDataDirectory();
    // The keyboard starts on the first player's name: Enter opens his pin entry.
    grid->setCurrentIndex(grid->model()->index(1, GameDayModel::NameColumn));
    grid->setFocus();
}

// The picture is made for the size of the label and the pixel ratio of its screen, so it is made
// anew when the window moves to another screen.
void TFormBowling::setBowlingPicture()
{
    QLabel* image = m_ui->ImageBowling;
    image->setPixmap(
        ShownPicture(QStringLiteral("bowling"), image->contentsRect().size(), image->devicePixelRatio()));
}

void TFormBowling::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window handle may not exist before the window is shown. UniqueConnection keeps
    // repeated show events from connecting the slot several times.
    if (windowHandle())
        connect(windowHandle(), &QWindow::screenChanged, this, &TFormBowling::setBowlingPicture,
                Qt::UniqueConnection);
}

void TFormBowling::setUpGrids()
{
    const struct {
        QTableView* grid;
        int firstColumn;
        int columns;
    } grids[] = {
        {m_ui->StringGridErgebnis, GameDayModel::NameColumn, 4},
        {m_ui->StringGridZwischenSumme, GameDayModel::PinMoneyColumn, 3},
        {m_ui->StringGridBetrag, GameDayModel::AmountDueColumn, 1},
    };
    for (const auto& [grid, firstColumn, columns] : grids) {
        // One model for all three: each grid shows its run of columns; the others are hidden,
        // for the keyboard too.
        grid->setModel(m_model);
        // The shown run starts at firstColumn and ends before firstColumn + columns, so the name
        // grid keeps the name and the three columns after it.
        for (int column = 0; column < m_model->columnCount(); ++column)
            grid->setColumnHidden(column, column < firstColumn || column >= firstColumn + columns);
        grid->setWordWrap(false);
        grid->setTextElideMode(Qt::ElideRight);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setMinimumSectionSize(1);
    }

    // The other two grids only show results.
    for (QTableView* display : {m_ui->StringGridZwischenSumme, m_ui->StringGridBetrag}) {
        display->setEnabled(false);
        display->setSelectionMode(QAbstractItemView::NoSelection);
        display->setFocusPolicy(Qt::NoFocus);
        QPalette palette = display->palette();
        // A disabled grid is painted with the Disabled colours. The amounts borrow the active text
        // colour to stay as readable as the results, while the partial sums are grey.
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         display == m_ui->StringGridBetrag ? palette.color(QPalette::Active, QPalette::Text)
                                                           : QColor(0x60, 0x60, 0x60));
        palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Base));
        display->setPalette(palette);
    }
}

// Places every control from the font's real size; the classic sizes are the least.
void TFormBowling::arrangeControls()
{
    // Works from left to right and top to bottom, each control placed from the edges of those
    // before it. Moving a step up would make it read geometry that is not set yet.
    const QFontMetrics fm(font());
    const int pad = 10;
    const int rowHeight = std::max(20, fm.height() + 6);
    const int nameWidth = std::max(64, fm.horizontalAdvance(QStringLiteral("Wolfgang Müller")) + pad);
    const int countWidth = std::max({52, fm.horizontalAdvance(ColumnTitles[size_t(RateKind::Strikes)]) + pad,
                                     fm.horizontalAdvance(QStringLiteral("65535")) + pad});
    // The samples stand for the widest expected values: here 99999 cents, for the counts a number
    // of five digits.
    const int moneyWidth = std::max(60, fm.horizontalAdvance(MoneyText(99999, MoneyStyle::Grid)) + pad);

    // The widths of the grid's shown columns, from `firstColumn` on.
    auto sizeGrid = [&](QTableView* grid, int firstColumn, const std::vector<int>& widths) {
        for (int c = 0; c < int(widths.size()); ++c)
            grid->setColumnWidth(firstColumn + c, widths[c]);
        for (int r = 0; r < RowCount; ++r)
            grid->setRowHeight(r, rowHeight);
        // The frame comes on top of the cells on both sides; left out, the last row and column
        // would be cut and the grid could scroll.
        const int frame = 2 * grid->frameWidth();
        int width = frame;
        for (int w : widths)
            width += w;
        grid->resize(width, RowCount * rowHeight + frame);
    };

    const int boxSize = std::max(16, m_ui->CheckBoxFehl1->sizeHint().height());
    // The participation boxes stand left of the grid with 2 on either side: a box of 16 gives 20,
    // one of 20 gives 24.
    const int gridLeft = std::max(20, 2 + boxSize + 2);
    m_ui->LabelSpieltag->move(gridLeft, 8);
    m_ui->LabelSpieltag->resize(
        std::max(400,
                 fm.horizontalAdvance(QStringLiteral("Bowling-Ergebnisse vom 30. September 2026")) + pad),
        fm.height());
    const int gridTop = std::max(24, 8 + fm.height() + 3);

    QTableView* result = m_ui->StringGridErgebnis;
    sizeGrid(result, GameDayModel::NameColumn, {nameWidth, countWidth, countWidth, countWidth});
    result->move(gridLeft, gridTop);
    QTableView* money = m_ui->StringGridZwischenSumme;
    sizeGrid(money, GameDayModel::PinMoneyColumn, {moneyWidth, moneyWidth, moneyWidth});
    money->move(result->geometry().right() + 1 + 4, gridTop);
    QTableView* amount = m_ui->StringGridBetrag;
    sizeGrid(amount, GameDayModel::AmountDueColumn, {moneyWidth});
    amount->move(money->geometry().right() + 1 + 4, gridTop);

    for (int n = 1; n <= PlayerCount; ++n) {
        QCheckBox* box = participationBox(n);
        box->resize(boxSize, boxSize);
        // The heading is row 0, so player n starts n row heights below the frame. With a top of
        // 24, a frame of 1 and rows of 20, player 3 has his middle at 95, and a box of 16 starts
        // at 87.
        const int rowMiddle = gridTop + result->frameWidth() + n * rowHeight + rowHeight / 2;
        box->move(2, rowMiddle - boxSize / 2);
    }

    // The averages line under the grids, each panel under its column.
    const int panelTop = result->geometry().bottom() + 1 + 2;
    const int panelHeight = std::max(20, fm.height() + 6);
    // Each panel is 2 narrower than its column and starts 1 further right, which leaves a gap of 1
    // on both sides. x itself advances by the full column width, so the panels stay in line with
    // the columns.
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
        // The widest caption and the tallest button set one size for the whole column.
        columnWidth = std::max(columnWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    // The column also has to hold the hint box and the cash total in its own larger or smaller
    // font, so that text is measured with the panel's font and not the window's.
    columnWidth = std::max({columnWidth, m_ui->CheckBoxHilfeZeigen->sizeHint().width(),
                            QFontMetrics(m_ui->PanelKassenstand->font())
                                    .horizontalAdvance(MoneyText(999999, MoneyStyle::Plain)) +
                                pad});
    const int columnLeft = amount->geometry().right() + 1 + 8;
    // The picture keeps its size of 84 by 89 and is centred: a column of 88 leaves 2 on each side.
    m_ui->ImageBowling->setGeometry(columnLeft + (columnWidth - 84) / 2, 4, 84, 89);
    const int hintBoxHeight = std::max(17, m_ui->CheckBoxHilfeZeigen->sizeHint().height());
    m_ui->CheckBoxHilfeZeigen->setGeometry(columnLeft, 96, columnWidth, hintBoxHeight);
    // Starts below the hint box: 96 plus a box of 17 plus 7 is just the minimum of 120.
    int y = std::max(120, 96 + hintBoxHeight + 7);
    // Gaps group the buttons: names | load, save, print | end | rules | info, season, cash.
    const int gaps[] = {6, 2, 2, 6, 6, 2, 2, 2, 0};
    // gaps is read with the index of the button, so a button added to the list needs its own entry
    // there.
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(columnLeft, y, columnWidth, buttonHeight);
        y += buttonHeight + gaps[i];
    }

    const int cashHeight = std::max(33, QFontMetrics(m_ui->PanelKassenstand->font()).height() + 12);
    // The cash panel ends level with the averages line when the buttons leave room for it and its
    // label; otherwise the bottom moves down and the window grows.
    const int bottom = std::max(panelTop + panelHeight,
                                y + 14 + cashHeight + QFontMetrics(m_ui->LabelKasse->font()).height());
    m_ui->PanelKassenstand->setGeometry(columnLeft, bottom + 1 - cashHeight, columnWidth, cashHeight);
    const int kasseHeight = QFontMetrics(m_ui->LabelKasse->font()).height();
    m_ui->LabelKasse->setGeometry(columnLeft, m_ui->PanelKassenstand->y() - kasseHeight - 3, columnWidth,
                                  kasseHeight);
    m_ui->LabelKasse->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ui->LabelKasse->setIndent(6);

    m_ui->RadioButtonDrosk->move(money->x(), 4);
    m_ui->RadioButtonRalvo->move(m_ui->RadioButtonDrosk->geometry().right() + 1 + 6, 4);

    const QSize hint = m_ui->PanelHintPreisklasse->sizeHint();
    m_ui->PanelHintPreisklasse->resize(
        std::max(97, fm.horizontalAdvance(QStringLiteral("halber Beitrag")) + pad),
        std::max(17, hint.height()));

    // Uses the right edge of the button column and the lower of the two bottoms, so it has to come
    // after all placing above.
    setFixedSize(columnLeft + columnWidth + 6, std::max(bottom, panelTop + panelHeight) + 5);
}

QString ResultGridKeysText()
{
    return QStringLiteral("Zahl eintippen, die Eingabetaste übernimmt sie. Auf dem Namen: Eingabetaste gibt "
                          "die Würfe ein, Leertaste schaltet die Spielteilnahme um.");
}

QString ReadOnlyDataFolderMessage(const QString& folder)
{
    return QStringLiteral("Der Datenordner %1 ist nur lesbar: Kegloria kann dort nichts speichern.\r\r"
                          "Seine Spieltage lassen sich laden; eingegebene Daten können nicht gespeichert "
                          "werden. Bitte geben Sie sich Schreibrecht für den Ordner oder wählen Sie unter "
                          "\"Info\" → \"Datenordner\" einen anderen.")
        .arg(QDir::toNativeSeparators(folder));
}

// Has three outcomes: a writable folder, whose lock state is shown next; a folder that exists but
// is read-only; and no folder at all. In the last two, saving is switched off after a message.
void TFormBowling::createDataDirectory()
{
    const bool there = MakeDataDirectory();
    if (there && DataDirectoryWritable()) {
        const QString away = DataFolderAwayNotice();
        if (!away.isEmpty())
            ShowMessageWithBeep(MessageKind::Information, away, this);
        showDataFolderState(DataFolderWriteRefusal());
        return;
    }
    // A folder that exists but cannot be written still offers its game days for loading.
    ShowMessageWithBeep(MessageKind::Information,
                        there ? ReadOnlyDataFolderMessage(DataDirectory())
                              : QStringLiteral("Das Datenverzeichnis konnte nicht angelegt werden !\r\r"
                                               "Eingegebene Daten können nicht gespeichert werden."),
                        this);
    // Remembers that the user has been told, so that showDataFolderState and checkDataFolder do
    // not add a message about the lock.
    m_folderUnwritable = true;
    m_ui->ButtonSpeichern->setEnabled(false);
}

void TFormBowling::DataFolderTaken(const QString& refusal)
{
    // Has to come before offerRecovery, which reads from the save button whether the data folder
    // can be used.
    showDataFolderState(refusal);
    offerRecovery();
}

void TFormBowling::showDataFolderState(const QString& refusal)
{
    // A folder that cannot be written has been told already; the line still shows it.
    const bool told = refusal.isEmpty() || refusal == m_saveRefusal || m_folderUnwritable;
    // `told` is worked out before this call, because the call overwrites m_saveRefusal; compared
    // afterwards, a new refusal would look like one already told.
    applyDataFolderState(refusal);
    const QString note = TakeDataFolderNote();
    if (!note.isEmpty())
        ShowMessageWithBeep(MessageKind::Information, note, this);
    if (!told)
        ShowMessageWithBeep(MessageKind::Information, refusal, this);
}

// Brings the bar, the button and m_saveRefusal in line with the refusal, an empty text meaning the
// folder is free. It shows no message; whether the user has to be told is left to the callers.
void TFormBowling::applyDataFolderState(const QString& refusal)
{
    // The line and its buttons exist only while the folder is read-only.
    const QString line = DataFolderReadOnlyLine();
    if (!line.isEmpty() && !m_readOnlyBar) {
        m_readOnlyBar = new ReadOnlyBar(this);
        connect(m_readOnlyBar, &ReadOnlyBar::saveElsewhereRequested, this,
                &TFormBowling::saveGameDayElsewhere);
        connect(m_readOnlyBar, &ReadOnlyBar::takeOverRequested, this, &TFormBowling::takeOverDataFolder);
    }
    if (m_readOnlyBar) {
        // An empty line also goes to the bar, just before it is dropped. The member is set to null
        // at once, so the next refusal creates a new bar even if the old one is still waiting for
        // its deletion.
        m_readOnlyBar->showLine(line, DataFolderHeldBy() == DataFolderHolder::OtherComputer);
        // Later: this may run from a click on one of its own buttons.
        if (line.isEmpty())
            std::exchange(m_readOnlyBar, nullptr)->deleteLater();
    }
    // The save button comes back only if a refusal was in force. One that createDataDirectory
    // switched off for an unwritable folder stays off, since m_saveRefusal is empty then.
    if (refusal.isEmpty()) {
        // Free again: saving goes on as usual.
        if (!m_saveRefusal.isEmpty())
            m_ui->ButtonSpeichern->setEnabled(true);
        m_saveRefusal.clear();
        return;
    }
    m_saveRefusal = refusal;
    m_ui->ButtonSpeichern->setEnabled(false);
}

// Called by the timer and again right before saving and before the Kasse opens, since the lock can
// change between two ticks.
void TFormBowling::checkDataFolder()
{
    // Taken before applyDataFolderState changes m_saveRefusal. The message is meant for the step
    // from writing to refused; a change from one refusal text to another only updates the bar.
    const bool wasWriting = m_saveRefusal.isEmpty();
    const QString refusal = RecheckDataFolderLock();
    // A lock without owner taken over on the way: the vanishing line says enough.
    TakeDataFolderNote();
    // The usual case on a tick: nothing has changed, so bar and button stay as they are and no
    // message repeats.
    if (refusal == m_saveRefusal)
        return;
    applyDataFolderState(refusal);
    if (wasWriting && !refusal.isEmpty() && !m_folderUnwritable)
        ShowMessageWithBeep(
            MessageKind::Information,
            QStringLiteral("Der Datenordner wurde inzwischen von einem anderen Kegloria "
                           "übernommen; von hier aus wird nichts mehr hineingeschrieben.\r\r") +
                refusal,
            this);
}

// Returns true only after a Yes and a successful save elsewhere; mayDiscardChanges passes this on
// as leave to go ahead.
bool TFormBowling::offerSaveElsewhere()
{
    if (ShowMessageWithBeep(MessageKind::Confirmation,
                            m_saveRefusal + QStringLiteral("\r\rSoll der Spieltag in einem anderen Ordner "
                                                           "gespeichert werden ?"),
                            this) != MessageAnswer::Yes)
        return false;
    return saveGameDayElsewhere();
}

bool TFormBowling::saveGameDayElsewhere()
{
    // Still unsaved in the data folder: it is saved there as soon as the folder is free.
    return RunSaveElsewhereFlow(this, m_day);
}

void TFormBowling::takeOverDataFolder()
{
    const QString warning =
        QStringLiteral(
            "\"Trotzdem öffnen\" ist nur sicher, wenn Kegloria auf %1 wirklich nicht mehr läuft, etwa "
            "nach einem Absturz oder Stromausfall dort.\r\rLäuft es dort noch, schreiben beide Rechner "
            "in denselben Ordner und überschreiben einander Spieltage, Zahlungen und das Kassenbuch, "
            "ohne dass es jemand merkt. Im Zweifel erst auf %1 nachsehen und Kegloria dort beenden."
            "\r\rSoll der Datenordner trotzdem hier geöffnet werden ?")
            .arg(DataFolderHolderComputer());
    if (ShowMessageWithBeep(MessageKind::Warning, warning, this) != MessageAnswer::Yes)
        return;
    // Taking over can still be refused. The returned text then goes the same way as any other
    // refusal, and is shown as well because the user is waiting for an answer.
    const QString refusal = ForceDataFolderLock();
    TakeDataFolderNote();
    applyDataFolderState(refusal);
    if (!refusal.isEmpty())
        ShowMessageWithBeep(MessageKind::Information, refusal, this);
}

// Only once the folder's lock is decided: a folder another computer holds keeps its files,
// and the recovery file goes into the user's own folder.
void TFormBowling::offerRecovery()
{
    // Set on each call, while the question below comes only once: the folder may have become
    // usable or lost since the last call, and the recovery file has to follow.
    m_recovery->setDataFolderUsable(m_ui->ButtonSpeichern->isEnabled());
    if (m_recoveryOffered)
        return;
    m_recoveryOffered = true;
    const std::optional<RecoveryState> state = m_recovery->offerLeftFile(this);
    if (!state)
        return;
    // Pushes no undo step: the recovered state becomes the new baseline, and undo does not lead
    // back to the empty window before it.
    showState(*state);
    // Not in a file yet: no step back leads to a saved state.
    m_undo->resetClean();
}

QString TFormBowling::recoveryFilePath() const
{
    return m_recovery->path();
}

// Looks the box up by its object name, CheckBoxFehl1 and so on. A number without a box gives null,
// and callers use the result unchecked, so they have to stay within 1 to PlayerCount.
QCheckBox* TFormBowling::participationBox(int player) const
{
    return findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl%1").arg(player));
}

void TFormBowling::setParticipationBoxes()
{
    // The program's own changes of the boxes are no participation clicks.
    m_suppressParticipationEvents = true;
    for (int n = 1; n <= PlayerCount; ++n)
        participationBox(n)->setChecked(m_day.player(n).Participation == 1);
    m_suppressParticipationEvents = false;
}

// For use after m_day has been replaced or changed in many places. The boxes are not part of the
// model, so they are set separately from it.
void TFormBowling::ShowGameDay()
{
    setParticipationBoxes();
    m_model->countsChanged();
}

void TFormBowling::Recompute()
{
    m_model->recompute();
}

int TFormBowling::recomputeCount() const
{
    return m_model->recomputeCount();
}

const CashBoxResult& TFormBowling::cashBox() const
{
    return m_model->cashBox();
}

// The panels and the participation hints of the cash box just computed.
void TFormBowling::showCashBox()
{
    // Runs on the model's recomputed signal and only copies finished results into the panels.
    // States counts from 0, so player 1 is entry 0.
    const CashBoxResult& result = m_model->cashBox();
    for (int n = 1; n <= PlayerCount; ++n)
        participationBox(n)->setToolTip(ParticipationStateText(result.States[size_t(n - 1)]));
    m_ui->PanelSchnittPins->setText(result.AveragePinsText);
    m_ui->PanelSchnittStrikes->setText(result.AverageStrikesText);
    m_ui->PanelSchnittFouls->setText(result.AverageFoulsText);
    m_ui->PanelSchnittSummePins->setText(MoneyText(result.AbsentPinMoney, MoneyStyle::Grid));
    m_ui->PanelSchnittSummeStrikes->setText(MoneyText(result.AbsentStrikeMoney, MoneyStyle::Grid));
    m_ui->PanelSchnittSummeFouls->setText(MoneyText(result.AbsentFoulMoney, MoneyStyle::Grid));
    m_ui->PanelSchnittSummeBetrag->setText(MoneyText(result.AbsentAmount, MoneyStyle::Grid));
    m_ui->PanelKassenstand->setText(CashTotalText(result));
    // Emitted last, so that whoever listens finds the panels already up to date.
    Q_EMIT recomputed();
}

// The text is captured by value, since the lambda runs after this method has returned. `this` as
// the context drops the call if the window is gone by then.
void TFormBowling::countRefused(const QString& message)
{
    // After the editor has closed: a box inside the commit would commit again on focus loss.
    QTimer::singleShot(0, this, [this, message] { ShowMessageWithBeep(MessageKind::Error, message, this); });
}

bool TFormBowling::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the event is what switches the hints off; the tooltips themselves stay set and
    // show again once the box is ticked.
    if (event->type() == QEvent::ToolTip && !m_hintsShown)
        return true;
    // Coming into the grid by keyboard, the keys of its rows are told once, where no row is
    // covered for long.
    if (event->type() == QEvent::FocusIn && watched == m_ui->StringGridErgebnis && m_hintsShown) {
        // Focus gained by a click or set by the program has another reason and gives no message;
        // Tab and Shift+Tab do.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            ShowStatusConfirmation(this, ResultGridKeysText());
    }
    return QWidget::eventFilter(watched, event);
}

// The pointer is over the window's own area here, not over a grid, so the hint of the last name
// has to go.
void TFormBowling::mouseMoveEvent(QMouseEvent* event)
{
    m_ui->StringGridErgebnis->hidePaymentClassHint();
    QWidget::mouseMoveEvent(event);
}

void TFormBowling::headerRightClick(int column)
{
    if (!IsDevEnvironmentRunning()) {
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("Hier könnte ein Eingabe-Dialog erscheinen,\r"
                                           "der die Änderung der Koeffizienten zuläßt !"),
                            this);
        return;
    }
    // The result grid's count columns carry the titles of their rates.
    if (column < GameDayModel::PinsColumn || column > GameDayModel::FoulsColumn)
        return;
    // A copy from before the dialog: OK writes the rate straight into m_day, and OK without a
    // change should not count as one. Comparing tells both apart, and a cancelled dialog too.
    const TariffSet before = m_day.Tariffs;
    ShowValueChangeDialog(m_day, RateKind(column), this);
    if (m_day.Tariffs.PinRate != before.PinRate || m_day.Tariffs.StrikeRate != before.StrikeRate ||
        m_day.Tariffs.FoulRate != before.FoulRate)
        markChanged();
    // A changed rate shows at once.
    Recompute();
}

// Starts with a blank sheet, so existing throws are replaced on acceptance; that is why it asks
// first. Any answer but Yes leaves them alone.
void TFormBowling::openPinEntry(int player)
{
    m_ui->StringGridErgebnis->hidePaymentClassHint();
    if (HasThrows(m_day, player)) {
        const QString question = QStringLiteral("Für ") + m_day.player(player).Name +
                                 QStringLiteral(" existieren bereits Ergebnisse !\r\r"
                                                "Sollen diese Ergebnisse überschrieben werden ?");
        if (ShowMessageWithBeep(MessageKind::Confirmation, question, this) != MessageAnswer::Yes)
            return;
    }
    acceptPinEntry(player, ShowPinEntryDialog(m_day, player, this));
}

void TFormBowling::correctGame(int player)
{
    m_ui->StringGridErgebnis->hidePaymentClassHint();
    // Nothing stored: the ordinary entry.
    if (!HasThrows(m_day, player)) {
        // openPinEntry does not ask its question on this path, as there are no throws to
        // overwrite.
        openPinEntry(player);
        return;
    }
    // A copy, so the dialog works from a sheet of its own and not from the slot. It lives until
    // the modal dialog has returned.
    const ThrowSheetBytes stored = m_day.player(player).ThrowSheet;
    acceptPinEntry(player, ShowPinEntryDialog(m_day, player, this, &stored));
}

// Common end of a new entry and a correction. Without acceptance the sheet in the outcome is
// unspecified, so it must not get past the first check.
void TFormBowling::acceptPinEntry(int player, const PinEntryOutcome& outcome)
{
    if (outcome.ResultCode != PinEntryResult::Accepted)
        return;
    AcceptThrowSheet(m_day, player, outcome);
    // Follows the change, as in the other handlers: markChanged compares m_day with the last step
    // and would find no difference if called before.
    markChanged();
    m_model->countsChanged();
}

void TFormBowling::showStoredGame(int player)
{
    ShowStoredGame(m_day, player, this);
}

void TFormBowling::CheckBoxFehlClick(QCheckBox* box, bool checked)
{
    if (m_suppressParticipationEvents)
        return;
    // The player number sits in the box's Tag property. A box without it gives 0 and is turned
    // away by the range check instead of reaching a wrong slot.
    const int player = box->property("Tag").toInt();
    if (player < 1 || player > PlayerCount)
        return;
    m_day.player(player).Participation = checked ? 1 : 0;
    markChanged();
    box->setToolTip(ParticipationStateText(ParticipationState(m_day, player)));
    Recompute();
}

void TFormBowling::CheckBoxHilfeZeigenClick(bool checked)
{
    m_hintsShown = checked;
}

void TFormBowling::RadioButtonClick()
{
    // Ignores clicks while the window is hidden, so they cannot replace the rates with the
    // defaults of a variant.
    if (!isVisible())
        return;
    if (m_ui->RadioButtonDrosk->isChecked())
        m_day.Variant = RuleVariant::PinDifference;
    if (m_ui->RadioButtonRalvo->isChecked())
        m_day.Variant = RuleVariant::Placement;
    // Called after the variant is set and before markChanged, so that variant and defaults become
    // one undo step and go back together.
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
    // Comes after names and participation are both changed, so one undo brings back both.
    markChanged();
    ShowGameDay();
}

void TFormBowling::ButtonLadenClick()
{
    // Asked before the load flow starts, as that flow writes into m_day directly and the typed
    // data would be gone.
    if (!mayDiscardChanges())
        return;
    const LoadFlowResult loaded = RunLoadFlow(this, m_day);
    if (!loaded.loaded)
        return;
    m_ui->LabelSpieltag->setText(loaded.heading);
    m_fileDate = GameDayDateFromText(m_day.GameDayDate);
    ShowGameDay();
    // Pushed by hand and not through markChanged, which would push nothing if the loaded day
    // equals the one on screen and would name the step after some difference. shownState is read
    // after heading and file date are set, so redo restores them too.
    m_undo->push(new GameDayStep(QStringLiteral("Laden"), *m_lastStep, shownState(),
                                 [this](const RecoveryState& state) { showState(state); }));
    *m_lastStep = shownState();
    // Has to follow the push, so that the loaded state is the clean one. Undoing the load then
    // counts as an unsaved state.
    m_undo->setClean();
    // The game day on screen is the file's.
    m_recovery->ended();
}

void TFormBowling::ButtonSpeichernClick()
{
    saveGameDay();
}

bool TFormBowling::saveGameDay()
{
    // A save right at the start waits until the folder's lock is decided; a refusal has been
    // told by then. The lock must still be this copy's.
    SettleDataFolderLock();
    checkDataFolder();
    // The button stands for both hindrances, a held lock and a folder that cannot be written.
    // Returns false without a word; maySave is the variant that explains.
    if (!m_ui->ButtonSpeichern->isEnabled())
        return false;
    const SaveFlowResult saved = RunSaveFlow(this, m_day, &m_lastSave);
    // The chosen date changes the heading even when the write then fails; the clean mark and the
    // file date change only with a written file.
    if (saved.dateChosen)
        m_ui->LabelSpieltag->setText(saved.heading);
    if (saved.written) {
        m_undo->setClean();
        m_fileDate = saved.date;
        m_lastSave = saved;
        m_recovery->saved();
    }
    // Tells callers whether they may go on: closing, loading and the Kasse stop when nothing was
    // written.
    return saved.written;
}

bool TFormBowling::maySave()
{
    SettleDataFolderLock();
    checkDataFolder();
    if (m_ui->ButtonSpeichern->isEnabled())
        return true;
    // Speaks only for the missing or unwritable folder. With a refusal in force it stays silent,
    // since mayDiscardChanges then shows the refusal itself and offers another folder.
    if (m_saveRefusal.isEmpty())
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("Die Änderungen können nicht gespeichert werden, weil das "
                                           "Datenverzeichnis fehlt oder nicht beschrieben werden kann."),
                            this);
    return false;
}

WindowPicture TFormBowling::resultsPicture()
{
    // These controls mean nothing on paper. The read-only bar is added only while it exists.
    std::vector<QWidget*> leaveOff{m_ui->CheckBoxHilfeZeigen, m_ui->RadioButtonDrosk, m_ui->RadioButtonRalvo};
    if (m_readOnlyBar)
        leaveOff.push_back(m_readOnlyBar);
    // Every command button, also one added later.
    for (QPushButton* button : findChildren<QPushButton*>())
        leaveOff.push_back(button);
    m_ui->StringGridErgebnis->setFocus();
    return TakeWindowPicture(this, leaveOff);
}

void TFormBowling::ButtonDruckClick()
{
    // Uses the date in the game day and not m_fileDate, which belongs to the saved file and can be
    // missing for a day that is only typed.
    PrintResults(this, resultsPicture(), GameDayDateFromText(m_day.GameDayDate));
}

void TFormBowling::ButtonEndeClick()
{
    // Goes through closeEvent, so the button asks about unsaved changes just as the close box
    // does.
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
    // The date under which payments are entered; an invalid one opens the Kasse without a day. A
    // saved and unchanged game day keeps its file date and gets no question.
    QDate gameDay = m_fileDate;
    checkDataFolder();
    if (!m_saveRefusal.isEmpty()) {
        // Nothing can be saved or paid while the folder is held elsewhere: the Kasse only shows,
        // and a day typed here is not offered for saving.
        if (hasUnsavedChanges())
            gameDay = QDate();
    } else if (hasUnsavedChanges() || !gameDay.isValid()) {
        switch (ShowMessageWithBeep(MessageKind::Warning,
                                    QStringLiteral("Der Spieltag im Fenster ist nicht gespeichert. Zahlungen "
                                                   "werden unter dem Datum des gespeicherten Spieltags "
                                                   "eingetragen.\r\rSoll er jetzt gespeichert werden ?"),
                                    this)) {
        case MessageAnswer::Yes:
            // maySave goes first because it explains why saving is impossible; saveGameDay alone
            // would just return false and the click would seem to do nothing.
            if (!maySave() || !saveGameDay())
                return;
            // Read again, since the save may just have set or changed the date.
            gameDay = m_fileDate;
            break;
        case MessageAnswer::No:
            // The open amounts and the cash book, without the day.
            gameDay = QDate();
            break;
        // Closing the question without an answer cancels, unlike No, which still opens the Kasse.
        default:
            return;
        }
    }
    ShowKasse(DataDirectory(), gameDay, m_day.Variant, this);
}

// To be called after m_day has been changed. The recovery write is scheduled in any case, the undo
// step only for a real difference: typing the same count again adds none.
void TFormBowling::markChanged()
{
    m_recovery->scheduleWrite();
    if (sameGameDay(m_lastStep->Day, m_day))
        return;
    // One snapshot serves both as the step's state after the change and as the next baseline, so
    // consecutive steps join without a gap.
    RecoveryState now = shownState();
    m_undo->push(new GameDayStep(stepName(m_lastStep->Day, m_day), *m_lastStep, now,
                                 [this](const RecoveryState& state) { showState(state); }));
    *m_lastStep = std::move(now);
}

// True means the caller may replace or close the game day: nothing was unsaved, it was saved, or
// the user gave it up.
bool TFormBowling::mayDiscardChanges()
{
    if (!hasUnsavedChanges())
        return true;
    switch (ShowMessageWithBeep(MessageKind::Warning,
                                QStringLiteral("Sollen die Änderungen gespeichert werden ?"), this)) {
    case MessageAnswer::Yes:
        // A save that did not happen keeps the user here: nothing is lost. While the folder is
        // held elsewhere the day can go into another folder.
        if (maySave())
            return saveGameDay();
        // With an empty refusal the folder is missing or unwritable; maySave has said so, and the
        // user stays in the window. With a refusal, a copy saved in another folder is enough to go
        // on.
        return !m_saveRefusal.isEmpty() && offerSaveElsewhere();
    case MessageAnswer::No:
        return true;
    // Closing the box without an answer counts as staying.
    default:
        return false;
    }
}

void TFormBowling::closeEvent(QCloseEvent* event)
{
    if (!mayDiscardChanges()) {
        event->ignore();
        return;
    }
    // Ended only now, when the changes are saved or given up; before the question is answered the
    // recovery file is still needed.
    m_recovery->ended();
    event->accept();
}
