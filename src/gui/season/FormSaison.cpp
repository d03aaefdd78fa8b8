/*
 * Shows one bowling season in a dialog and turns the same data into CSV, HTML and printed pages. A
 * change of year runs YearChanged, which reloads m_season, adds the payments when the cash book
 * could be read, and lets ShowSeason fill tables, charts and labels. The player table and the
 * charts' player box follow each other by index, so both keep the order of m_season.Players.
 * Printing goes from the button through PrintDocument to PrintSeasonTo, where LayOutSeasonPrintout
 * picks orientation and type size before the pages are drawn. Table and printout share
 * playerColumns and playerCells, so a change there reaches both.
 */
#include "season/FormSaison.h"

#include "Csv.h"
#include "files/FileChoice.h"
#include "widgets/KeyboardViews.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "widgets/MessageBox.h"
#include "Money.h"
#include "Payments.h"
#include "Platform.h"
#include "print/Printing.h"
#include "app/ProgramModules.h"
#include "season/SeasonCharts.h"
#include "widgets/StatusConfirmation.h"
#include "ui_FormSaison.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocument>

namespace
{

// The order must match playerCells. The name has to stay first, because FrozenNameColumn shows
// column 0, and "Bezahlt" last but one, because the constructor finds it as size() - 2 for its
// tooltip.
const QStringList playerColumns{
    QStringLiteral("Spieler"),        QStringLiteral("Anwesend"), QStringLiteral("Entschuldigt"),
    QStringLiteral("Unentschuldigt"), QStringLiteral("Pins"),     QStringLiteral("Schnitt"),
    QStringLiteral("Strikes"),        QStringLiteral("Fouls"),    QStringLiteral("Fällig"),
    QStringLiteral("Bezahlt"),        QStringLiteral("Offen")};

// Splits the whole number of tenths, so nothing is rounded here: 1234 gives 123 and 4, shown as
// "123,4" where the locale uses a decimal comma.
QString averageText(const SeasonPlayer& p)
{
    const int tenths = p.AveragePinsTenths();
    return QString::number(tenths / 10) + QLocale().decimalPoint() + QString::number(tenths % 10);
}

// The field names mislead: Paid is what the player owes and stands under "Fällig", Received is
// what came in and stands under "Bezahlt". "Offen" is their difference, so 12 due and 10 received
// leave 2, and a player who paid too much gets a negative amount. Without Received the last two
// cells stay blank, which is not the same as zero.
QStringList playerCells(const SeasonPlayer& p)
{
    return {p.Name,
            QString::number(p.Present),
            QString::number(p.Excused),
            QString::number(p.Unexcused),
            QString::number(p.Pins),
            averageText(p),
            QString::number(p.Strikes),
            QString::number(p.Fouls),
            MoneyText(p.Paid, MoneyStyle::Plain),
            p.Received ? MoneyText(*p.Received, MoneyStyle::Plain) : QString(),
            p.Received ? MoneyText(p.Paid - *p.Received, MoneyStyle::Plain) : QString()};
}

// The item has no owner yet; the caller must hand it to a table with setItem, which takes it over.
QTableWidgetItem* cell(const QString& text, bool alignRight)
{
    auto* item = new QTableWidgetItem(text);
    if (alignRight)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The names stay in sight while the money columns are scrolled into view: a second view over
// the same items shows only the first column, laid over the table's own. The table's columns
// are all there when it is made.
class FrozenNameColumn : public QTableView
{
public:
    explicit FrozenNameColumn(QTableView* table) : QTableView(table), m_table(table)
    {
        // Model and selection model are the table's own, so texts, colours and the marked row
        // agree without copying. The selection model has to be set after the model, because
        // setModel installs a fresh one.
        setObjectName(QStringLiteral("TableSaisonSpielerNamen"));
        setModel(table->model());
        setSelectionModel(table->selectionModel());
        setSelectionBehavior(table->selectionBehavior());
        // Keyboard focus stays with the table beneath; this view only mirrors it.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        verticalHeader()->hide();
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both views need the same vertical mode, or the scroll bar values passed between them
        // would mean different positions. Horizontally the table must scroll by pixels, because
        // uncover() subtracts pixels from the bar's value.
        setVerticalScrollMode(table->verticalScrollMode());
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->viewport()->stackUnder(this);
        // Columns are hidden just once, here, so one added to the table later would show up in
        // this view too.
        for (int c = 1; c < model()->columnCount(); ++c)
            setColumnHidden(c, true);

        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section == 0)
                place();
        });
        connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { setRowHeight(section, size); });
        // The two bars drive each other. This does not go round in circles, because setValue emits
        // valueChanged only when the value really changes.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(table->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
        // A cell reached by Right or Left is scrolled out from under the names.
        connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { uncover(current); });
        // The view lies in no layout, so nothing moves it when the table changes size; the filter
        // calls place() instead.
        table->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_table && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                   event->type() == QEvent::LayoutRequest))
            place();
        // The event is passed on, not swallowed, so the table still handles its own resize.
        return QTableView::eventFilter(watched, event);
    }

private:
    // Lays the view just inside the table's frame, with the height of header plus viewport, so
    // that it ends above a horizontal scroll bar. This counts on the table's vertical header being
    // hidden; otherwise the names would start further right.
    void place()
    {
        setColumnWidth(0, m_table->columnWidth(0));
        const int frame = m_table->frameWidth();
        setGeometry(frame, frame, m_table->columnWidth(0),
                    m_table->viewport()->height() + m_table->horizontalHeader()->height());
        horizontalHeader()->setFixedHeight(m_table->horizontalHeader()->height());
        for (int r = 0; r < model()->rowCount(); ++r)
            setRowHeight(r, m_table->rowHeight(r));
    }

    // Scrolls back by as much of the current cell as lies under the names. With names 120 pixels
    // wide and a cell starting at 70, hidden is 50; lowering the bar by 50 moves the cell to 120.
    // Column 0 needs nothing, as this view itself shows it.
    void uncover(const QModelIndex& current)
    {
        if (!current.isValid() || current.column() == 0)
            return;
        QScrollBar* bar = m_table->horizontalScrollBar();
        const int hidden = m_table->columnWidth(0) - m_table->columnViewportPosition(current.column());
        if (hidden > 0)
            bar->setValue(bar->value() - hidden);
    }

    // Also the Qt parent, so this view is deleted with the table and the pointer stays valid for
    // its lifetime.
    QTableView* m_table;
};

} // namespace

// Runs before m_files lists the folder only because m_chartsPreload is declared ahead of m_files
// in the class: members are built in the order of declaration, whatever the initializer list says.
TFormSaison::ChartsPreload::ChartsPreload()
{
    PreloadModule(QStringLiteral("kegloria-charts"));
}

// The order matters: the columns exist before the frozen view is laid over them, the accounts are
// read before the first season is shown, and the signals are connected after the year box is
// filled.
TFormSaison::TFormSaison(const QString& folder, RuleVariant variant, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormSaison>()), m_files(folder), m_variant(variant)
{
    m_ui->setupUi(this);
    m_charts = new TSeasonCharts(this);
    m_ui->LayoutSaisonMitte->addWidget(m_charts, 1);
    setTabOrder(m_ui->TableSaisonSpieltage, m_charts);
    // A small screen gets a smaller window, never one that reaches past its edges.
    if (const QScreen* shown = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // Leaves 16 pixels of width and 40 of height free: 1366 x 728 available allow at most 1350
        // x 688. The minimum size is applied last and wins over that limit.
        const QSize room = shown->availableGeometry().size() - QSize(16, 40);
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    }

    const std::vector<int> years = m_files.Years();
    QStringList yearTexts;
    yearTexts.reserve(qsizetype(years.size()));
    for (int year : years)
        yearTexts.append(QString::number(year));
    // In one go: a folder of many game days may reach back over hundreds of years.
    m_ui->ComboBoxSaisonJahr->addItems(yearTexts);
    // The newest year first: that is the season a cashier asks about.
    if (!years.empty())
        m_ui->ComboBoxSaisonJahr->setCurrentIndex(int(years.size()) - 1);

    m_ui->TableSaisonSpieler->setColumnCount(playerColumns.size());
    m_ui->TableSaisonSpieler->setHorizontalHeaderLabels(playerColumns);
    m_ui->TableSaisonSpieler->horizontalHeaderItem(playerColumns.size() - 2)
        ->setToolTip(QStringLiteral("was für die Spieltage dieser Saison bezahlt ist (Kasse)"));
    // Read only: the overview never makes or changes the cash book.
    LedgerDatabase ledger;
    // Read once and used again for each year picked. If the cash book cannot be opened, m_accounts
    // stays empty and the columns "Bezahlt" and "Offen" remain blank.
    if (ledger.openForReading(folder))
        m_accounts = LoadAccounts(ledger, m_files.Listing(0), variant, nullptr);
    m_ui->TableSaisonSpieler->verticalHeader()->hide();
    // Owned by the table, so no pointer is kept. It must come after setColumnCount and after the
    // vertical header is hidden.
    new FrozenNameColumn(m_ui->TableSaisonSpieler);
    m_ui->TableSaisonSpieltage->setColumnCount(3);
    m_ui->TableSaisonSpieltage->setHorizontalHeaderLabels(
        {QStringLiteral("Spieltag"), QStringLiteral("Kassenstand"), QStringLiteral("Datei")});
    m_ui->TableSaisonSpieltage->verticalHeader()->hide();
    MakeBrowseOnly(m_ui->TableSaisonSpieler);
    MakeBrowseOnly(m_ui->TableSaisonSpieltage);

    // Connected only now, so that filling the year box reads nothing.
    connect(m_ui->ComboBoxSaisonJahr, &QComboBox::currentIndexChanged, this, &TFormSaison::YearChanged);
    connect(m_ui->TableSaisonSpieler, &QTableWidget::currentCellChanged, this,
            [this](int row) { PlayerRowChanged(row); });
    // The check against the current row ends the exchange between charts and table: selecting a
    // row calls SetPlayer, which changes nothing when the box already has that index. An empty
    // season reports -1, which selects nothing.
    connect(m_charts, &TSeasonCharts::PlayerShown, this, [this](int index) {
        if (index >= 0 && index != m_ui->TableSaisonSpieler->currentRow())
            m_ui->TableSaisonSpieler->selectRow(index);
    });
    connect(m_ui->ButtonSaisonCsv, &QPushButton::clicked, this, &TFormSaison::ButtonSaisonCsvClick);
    connect(m_ui->ButtonSaisonDruck, &QPushButton::clicked, this, &TFormSaison::ButtonSaisonDruckClick);
    // The signal was not connected while the box was filled, so the first season is loaded by
    // hand. With no years the index is -1.
    YearChanged(m_ui->ComboBoxSaisonJahr->currentIndex());
}

TFormSaison::~TFormSaison() = default;

// Replaces m_season as a whole. An index of -1 becomes year 0, which the rest of the dialog treats
// as "no season". Payments have to be added before ShowSeason, since the cells are made from
// m_season there.
void TFormSaison::YearChanged(int index)
{
    const int year = index >= 0 ? m_ui->ComboBoxSaisonJahr->itemText(index).toInt() : 0;
    // Without any year, files whose name holds no date are still named.
    m_season = LoadSeason(m_files.Listing(year), year, m_variant);
    if (m_accounts)
        AddSeasonPayments(m_season, *m_accounts);
    ShowSeason();
}

// A row of -1 means that no cell is current; the charts then keep their player.
void TFormSaison::PlayerRowChanged(int row)
{
    if (row >= 0)
        m_charts->SetPlayer(row);
}

void TFormSaison::ShowSeason()
{
    setWindowTitle(m_season.Year > 0 ? QStringLiteral("Saison %1").arg(m_season.Year)
                                     : QStringLiteral("Saison"));
    // Emptying the table would otherwise report a current row of its own. The blocker silences
    // just the table widget's signals; its model and selection model still reach the frozen name
    // column.
    QTableWidget* players = m_ui->TableSaisonSpieler;
    {
        // The charts take the new season first, so that a row picked below is one of its players.
        const QSignalBlocker quiet(players);
        players->setRowCount(0);
    }
    // This emits PlayerShown(0) while the table has no rows, so nothing can be selected yet; row 0
    // is picked once the rows are filled.
    m_charts->SetSeason(m_season);
    players->setRowCount(int(m_season.Players.size()));
    for (int r = 0; r < int(m_season.Players.size()); ++r) {
        const SeasonPlayer& p = m_season.Players[size_t(r)];
        const QStringList cells = playerCells(p);
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = cell(cells.at(c), c > 0);
            // The marking is set on each cell of the row, the name included, so the frozen column
            // shows it as well.
            if (p.TooManyAbsences()) {
                item->setForeground(QColor(160, 0, 0));
                item->setBackground(QColor(255, 225, 225));
                item->setToolTip(QStringLiteral("mehr als 2 Fehltage"));
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            players->setItem(r, c, item);
        }
    }
    // A new width of the name column reaches the frozen view through sectionResized, which calls
    // place().
    players->resizeColumnsToContents();
    if (!m_season.Players.empty())
        players->selectRow(0); // the player the charts show first

    QTableWidget* days = m_ui->TableSaisonSpieltage;
    // No clearing is needed: surplus rows are dropped here, and setItem deletes the item it
    // replaces.
    days->setRowCount(int(m_season.Days.size()));
    for (int r = 0; r < int(m_season.Days.size()); ++r) {
        const SeasonDay& d = m_season.Days[size_t(r)];
        days->setItem(r, 0, cell(GameDayDateText(d.Date), false));
        days->setItem(r, 1, cell(MoneyText(d.CashTotal, MoneyStyle::Plain), true));
        days->setItem(r, 2, cell(d.FileName, false));
    }
    days->resizeColumnsToContents();

    m_ui->LabelSaisonSumme->setText(
        m_season.Year > 0
            ? QStringLiteral("Gesamtsumme der Saison %1: %2, %3 %4")
                  .arg(m_season.Year)
                  .arg(MoneyText(m_season.Total, MoneyStyle::Plain))
                  .arg(m_season.Days.size())
                  .arg(m_season.Days.size() == 1 ? QStringLiteral("Spieltag") : QStringLiteral("Spieltage"))
            : QStringLiteral("Im Datenverzeichnis sind keine Spieltage gespeichert."));
    QListWidget* problems = m_ui->ListSaisonNichtGezaehlt;
    problems->clear();
    for (const SeasonProblem& p : m_season.Problems)
        problems->addItem(p.FileName + QStringLiteral(": ") + p.Message);
    m_ui->LabelSaisonHinweis->setText(
        QStringLiteral("Nicht berücksichtigt (%1 %2):")
            .arg(m_season.Problems.size())
            .arg(m_season.Problems.size() == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien")));
    m_ui->LabelSaisonHinweis->setVisible(!m_season.Problems.empty());
    problems->setVisible(!m_season.Problems.empty());
    // Year 0 stands for an empty folder; file name, title and heading of an export all carry the
    // year.
    m_ui->ButtonSaisonCsv->setEnabled(m_season.Year > 0);
    m_ui->ButtonSaisonDruck->setEnabled(m_season.Year > 0);
}

void TFormSaison::ButtonSaisonCsvClick()
{
    // The name is appended without a separator, so DataDirectory() has to end with one.
    const QString suggested = DataDirectory() + QStringLiteral("Saison_%1.csv").arg(m_season.Year);
    const QString path = ChooseSaveFileName(this, QStringLiteral("Saison als CSV-Datei speichern"), suggested,
                                            QStringLiteral("CSV-Dateien (*.csv)"));
    // An empty path means that no file was chosen, so the click ends without a message.
    if (path.isEmpty())
        return;
    QString error;
    if (WriteCsvFile(path, SeasonCsv(m_season), &error))
        ConfirmExport(this, path);
    else
        ShowMessageWithBeep(MessageKind::Error, error, this);
}

void TFormSaison::ButtonSaisonDruckClick()
{
    // The drawing function borrows m_season instead of copying it, so it must not be kept beyond
    // the life of this dialog.
    const Season& season = m_season;
    PrintDocument(this, windowTitle(), QStringLiteral("Saison_%1.pdf").arg(m_season.Year),
                  [&season](QPagedPaintDevice& device) { return PrintSeasonTo(device, season); });
}

void ShowSeason(const QString& folder, RuleVariant variant, QWidget* parent)
{
    // exec() returns when the dialog is closed; season, accounts and file list go with it.
    TFormSaison dialog(folder, variant, parent);
    dialog.exec();
}

QString SeasonHtml(const Season& season)
{
    // No cell is broken over two lines: the printout turns the page or takes smaller type.
    QString html =
        QStringLiteral("<h2>Bowling-Saison %1</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                       "style=\"white-space:nowrap\"><tr>")
            .arg(season.Year);
    for (const QString& title : playerColumns)
        html += QStringLiteral("<th>") + title + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const SeasonPlayer& p : season.Players) {
        // The same rule as on screen marks a row, here in bold red type without the coloured
        // background.
        html += p.TooManyAbsences() ? QStringLiteral("<tr style=\"color:#a00000; font-weight:bold\">")
                                    : QStringLiteral("<tr>");
        const QStringList cells = playerCells(p);
        // The texts come from playerCells, as in the window, and are escaped because a name may
        // contain characters such as < or &.
        for (int c = 0; c < cells.size(); ++c)
            html += (c == 0 ? QStringLiteral("<td>") : QStringLiteral("<td align=\"right\">")) +
                    cells.at(c).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                           "<tr><th>Spieltag</th><th>Kassenstand</th></tr>");
    for (const SeasonDay& d : season.Days)
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(GameDayDateText(d.Date), MoneyText(d.CashTotal, MoneyStyle::Plain));
    html += QStringLiteral("<tr><th>Gesamt</th><th align=\"right\">%1</th></tr></table>")
                .arg(MoneyText(season.Total, MoneyStyle::Plain));
    if (!season.Problems.empty()) {
        html += QStringLiteral("<p>Nicht berücksichtigt:</p><ul>");
        for (const SeasonProblem& p : season.Problems)
            html += QStringLiteral("<li>") + (p.FileName + QStringLiteral(": ") + p.Message).toHtmlEscaped() +
                    QStringLiteral("</li>");
        html += QStringLiteral("</ul>");
    }
    return html;
}

namespace
{

// The printable part of the page in the document's units (pixels at 96 per inch); the
// document's page is mapped onto it when printed.
QSizeF printableSize(const QPagedPaintDevice& device)
{
    // Follows the device's current orientation, so it must be asked again after a turn. A
    // printable width of 190 mm gives 190 / 25.4 * 96, about 718 units.
    const QRectF mm = device.pageLayout().paintRect(QPageLayout::Millimeter);
    return mm.size() / 25.4 * 96.0;
}

// How wide the season's table is with no cell broken.
qreal naturalWidth(const QString& html, const QFont& font)
{
    // Font and margin must equal those of the final document, or the measured width would not fit
    // it. No page width is set, so lines are not wrapped to a page.
    QTextDocument measure;
    measure.setDocumentMargin(0);
    measure.setDefaultFont(font);
    measure.setHtml(html);
    return measure.idealWidth();
}

} // namespace

void LayOutSeasonPrintout(QTextDocument& document, const Season& season, QPagedPaintDevice& device)
{
    const QString table = SeasonHtml(season);
    QFont font = document.defaultFont();
    // Starts from portrait whatever the device was set to before, so the choice depends on the
    // table alone.
    device.setPageOrientation(QPageLayout::Portrait);
    qreal needed = naturalWidth(table, font);
    if (needed > printableSize(device).width())
        device.setPageOrientation(QPageLayout::Landscape);
    // Read again, because the page may have been turned in between.
    const QSizeF page = printableSize(device);
    // Still too wide across the page: smaller type, in steps, until the table fits.
    while (needed > page.width() && font.pointSizeF() > 4) {
        // Each round takes a tenth off and measures anew: 9 pt becomes 8.1, then 7.29. The limit
        // is checked before the step, so the last size may fall just below 4 pt (4.3 becomes 3.9).
        // A font sized in pixels reports -1 and is left as it is.
        font.setPointSizeF(font.pointSizeF() * 0.9);
        needed = naturalWidth(table, font);
    }
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption words = document.defaultTextOption();
    words.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(words);
    document.setPageSize(page);
    // The pictures are registered in this very document, so the returned HTML shows them only
    // here. The width must be that of the final orientation.
    const QString charts = SeasonChartsHtml(document, season, page.width());
    document.setHtml(table + charts);
}

bool PrintSeasonTo(QPagedPaintDevice& device, const Season& season)
{
    QTextDocument document;
    // Comes before print(), because it may turn the page and that has to be settled before drawing
    // begins. It also sets a page size; without one, print() would paginate a copy with margins of
    // its own.
    LayOutSeasonPrintout(document, season, device);
    document.print(&device);
    return true;
}
