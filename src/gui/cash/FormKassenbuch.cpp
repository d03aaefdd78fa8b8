/*
 * Shows one year of a cash ledger in a dialog where it can be changed, closed, reopened, printed
 * and exported. The year chosen in the combo box decides what ShowBook loads into m_book, and the
 * table, labels, buttons, printout and CSV are all derived from that copy. Changes go straight to
 * the database and then through done, which reports a failure and reloads in either case. Table
 * rows serve as indexes into m_book->Lines, so both must be filled together and in the same order.
 */
#include "cash/FormKassenbuch.h"

#include "Csv.h"
#include "files/FileChoice.h"
#include "widgets/FormControls.h"
#include "widgets/KeyboardViews.h"
#include "GameDayFile.h"
#include "LedgerCsv.h"
#include "cash/LedgerDialogs.h"
#include "LedgerText.h"
#include "widgets/MessageBox.h"
#include "print/Printing.h"
#include "widgets/StatusConfirmation.h"
#include "ui_FormKassenbuch.h"

#include <QDir>
#include <QHeaderView>
#include <QTextDocument>

#include <set>

namespace
{

// Used by both the dialog and the printout, so the two agree. ClosedOn is read only for a closed
// year; an open one is marked "vorläufig", because its balance can still change.
QString closingText(const CashBookYear& book)
{
    // The four texts go in with one arg call, which replaces all places in a single pass, so a
    // percent sign inside an inserted text is not taken for a placeholder.
    return QStringLiteral("Einnahmen %1, Ausgaben %2, Endbestand %3 %4")
        .arg(MoneyText(book.TotalIn, MoneyStyle::Plain), MoneyText(book.TotalOut, MoneyStyle::Plain),
             MoneyText(book.Closing, MoneyStyle::Plain),
             book.Closed ? QStringLiteral("(Jahresabschluss am %1)").arg(GameDayDateText(book.ClosedOn))
                         : QStringLiteral("(vorläufig)"));
}

// OpeningFromYear 0 means that no earlier year supplies the opening balance. With 2023 the result
// is "Endbestand 2023"; with 0 it depends on OpeningTyped, which tells a typed balance from one
// still to be entered.
QString openingOrigin(const CashBookYear& book)
{
    if (book.OpeningFromYear != 0)
        return QStringLiteral("Endbestand %1").arg(book.OpeningFromYear);
    return book.OpeningTyped ? QStringLiteral("eingegeben") : QStringLiteral("noch nicht eingegeben");
}

} // namespace

// The order matters: the widgets exist first, then the ledger is opened, then the choice of years
// is filled and set, and only then are the signals connected. The first load is therefore the
// explicit YearChanged call near the end.
TFormKassenbuch::TFormKassenbuch(const QString& folder, int year, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormKassenbuch>()), m_folder(folder),
      m_writeRefusal(LedgerWriteRefusal())
{
    m_ui->setupUi(this);
    QTableWidget* table = m_ui->TableKassenbuch;
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Text"),
                                      QStringLiteral("Einnahme"), QStringLiteral("Ausgabe"),
                                      QStringLiteral("Bestand")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    MakeBrowseOnly(table);

    FitDateField(m_ui->DateKassenbuchEintrag);
    TabToCheckedButton({m_ui->RadioKassenbuchEinnahme, m_ui->RadioKassenbuchAusgabe});

    OpenLedger(m_db, folder, m_writeRefusal);
    // The set sorts the years and drops duplicates. The requested year is always in it, even with
    // nothing stored, so the findData below finds an entry to select.
    std::set<int> years{year, QDate::currentDate().year()};
    // Read errors are not reported here: the choice then keeps the years gathered so far, and
    // ShowBook reports its own failure to load. The last stored year must be the latest one,
    // because back() is used as such: if it is 2024 and closed, 2025 is offered too.
    if (m_db.isOpen())
        if (const std::optional<std::vector<int>> stored = CashBookYears(m_db, nullptr);
            stored && !stored->empty()) {
            years.insert(stored->begin(), stored->end());
            // The year that a closing opens, before anything is in it.
            if (const std::optional<CashBookYear> last = LoadCashBook(m_db, stored->back(), nullptr);
                last && last->Closed)
                years.insert(stored->back() + 1);
        }
    for (int y : years)
        addYear(y);
    m_ui->ComboBoxKassenbuchJahr->setCurrentIndex(m_ui->ComboBoxKassenbuchJahr->findData(year));

    connect(m_ui->ComboBoxKassenbuchJahr, &QComboBox::currentIndexChanged, this,
            &TFormKassenbuch::YearChanged);
    connect(m_ui->ButtonKassenbuchAnfang, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchAnfangClick);
    connect(m_ui->EditKassenbuchAnfang, &QLineEdit::returnPressed, this,
            &TFormKassenbuch::ButtonKassenbuchAnfangClick);
    connect(m_ui->ButtonKassenbuchEintragen, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchEintragenClick);
    for (QLineEdit* edit : {m_ui->EditKassenbuchText, m_ui->EditKassenbuchBetrag})
        connect(edit, &QLineEdit::returnPressed, this, &TFormKassenbuch::ButtonKassenbuchEintragenClick);
    connect(m_ui->ButtonKassenbuchLoeschen, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchLoeschenClick);
    connect(m_ui->ButtonKassenbuchAbschluss, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchAbschlussClick);
    connect(m_ui->ButtonKassenbuchOeffnen, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchOeffnenClick);
    connect(m_ui->ButtonKassenbuchDruck, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchDruckClick);
    connect(m_ui->ButtonKassenbuchCsv, &QPushButton::clicked, this,
            &TFormKassenbuch::ButtonKassenbuchCsvClick);
    connect(m_ui->ButtonKassenbuchSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The signal carries four cell numbers; Qt allows a slot without parameters, which reads the
    // current row itself.
    connect(table, &QTableWidget::currentCellChanged, this, &TFormKassenbuch::UpdateDeleteButton);

    YearChanged(m_ui->ComboBoxKassenbuchJahr->currentIndex());
    m_ui->EditKassenbuchText->setFocus();
}

TFormKassenbuch::~TFormKassenbuch() = default;

// Inserts before the first year that is not smaller: with 2022 and 2024 listed, 2023 goes to index
// 1. A year already listed is left alone.
void TFormKassenbuch::addYear(int y)
{
    QComboBox* years = m_ui->ComboBoxKassenbuchJahr;
    if (years->findData(y) >= 0)
        return;
    int at = 0;
    while (at < years->count() && years->itemData(at).toInt() < y)
        ++at;
    // Inserting ahead of the selected item moves its index, and the first item inserted becomes
    // current. Without the blocker either would run YearChanged once connected, although the user
    // chose nothing.
    const QSignalBlocker quiet(years);
    years->insertItem(at, QString::number(y), y);
}

int TFormKassenbuch::year() const
{
    return m_ui->ComboBoxKassenbuchJahr->currentData().toInt();
}

// The index is ignored and the year read from the combo box, so the constructor can call this in
// the same way as the signal does.
void TFormKassenbuch::YearChanged(int)
{
    const int y = year();
    setWindowTitle(QStringLiteral("Kassenbuch %1").arg(y));
    QDateEdit* date = m_ui->DateKassenbuchEintrag;
    // Limits new entries to the year shown, so that an entry added here belongs to the book on
    // screen. The range is set before the date, which would otherwise be clamped to the previous
    // year's range.
    date->setDateRange(QDate(y, 1, 1), QDate(y, 12, 31));
    const QDate today = QDate::currentDate();
    date->setDate(today.year() == y ? today : QDate(y, 1, 1));
    ShowBook();
}

// Rebuilds the whole display from the database. It leaves the fields for a new entry as they are,
// so after a refused entry the typed text can be corrected.
void TFormKassenbuch::ShowBook()
{
    QStringList notes;
    if (!m_writeRefusal.isEmpty())
        notes << m_writeRefusal;
    // Emptied first, so that a failed read or a closed database leaves no book at all instead of
    // the one shown before.
    m_book.reset();
    if (m_db.isOpen()) {
        QString error;
        m_book = LoadCashBook(m_db, year(), &error);
        if (!m_book)
            notes << error;
    } else {
        notes << (m_db.status() == LedgerDatabase::Status::Missing
                      ? QStringLiteral("Im Datenverzeichnis ist noch nichts ins Kassenbuch eingetragen.")
                      : m_db.errorMessage());
    }

    // One row for each line, in the order of Lines; without a book the table gets no rows.
    std::vector<QStringList> rows;
    if (m_book)
        for (const CashBookLine& line : m_book->Lines)
            rows.push_back(
                {GameDayDateText(line.Date), line.Text, MoneyTextOrEmpty(line.In, MoneyStyle::Plain),
                 MoneyTextOrEmpty(line.Out, MoneyStyle::Plain), MoneyText(line.Balance, MoneyStyle::Plain)});
    FillTable(m_ui->TableKassenbuch, rows, {1});
    m_ui->TableKassenbuch->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    const bool closed = m_book && m_book->Closed;
    const bool canWrite = m_book && !m_db.isReadOnly();
    // Only a book without a preceding year has an opening balance of its own. In later years it
    // comes from the earlier closing balance, so the field is read-only there.
    const bool firstYear = m_book && m_book->OpeningFromYear == 0;
    m_ui->EditKassenbuchAnfang->setText(m_book ? MoneyText(m_book->Opening, MoneyStyle::Number) : QString());
    m_ui->EditKassenbuchAnfang->setReadOnly(!(canWrite && firstYear && !closed));
    m_ui->ButtonKassenbuchAnfang->setEnabled(canWrite && firstYear && !closed);
    m_ui->LabelKassenbuchHerkunft->setText(m_book ? openingOrigin(*m_book) : QString());
    m_ui->LabelKassenbuchEnde->setText(m_book ? closingText(*m_book) : QString());
    m_ui->LabelKassenbuchStatus->setText(
        closed ? QStringLiteral("abgeschlossen: Einträge und Zahlungen können nicht mehr geändert werden")
               : QString());
    // Must run before UpdateDeleteButton, which takes the enabled state of
    // ButtonKassenbuchEintragen as the sign that entries may be changed. The list type is spelled
    // out because the widget classes differ and none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->DateKassenbuchEintrag, m_ui->EditKassenbuchText, m_ui->EditKassenbuchBetrag,
             m_ui->RadioKassenbuchEinnahme, m_ui->RadioKassenbuchAusgabe, m_ui->ButtonKassenbuchEintragen})
        w->setEnabled(canWrite && !closed);
    // After a deletion the next row is the current one, and it can be deleted in turn.
    UpdateDeleteButton();
    // One of the two buttons is visible at a time. Without a book the year counts as not closed,
    // so closing is shown but disabled.
    m_ui->ButtonKassenbuchAbschluss->setVisible(!closed);
    m_ui->ButtonKassenbuchAbschluss->setEnabled(canWrite);
    m_ui->ButtonKassenbuchOeffnen->setVisible(closed);
    m_ui->ButtonKassenbuchOeffnen->setEnabled(canWrite);
    // Printing and export need only a loaded book, so they also work for a closed year or a
    // read-only ledger.
    m_ui->ButtonKassenbuchDruck->setEnabled(m_book.has_value());
    m_ui->ButtonKassenbuchCsv->setEnabled(m_book.has_value());
    m_ui->LabelKassenbuchHinweis->setText(notes.join(QLatin1Char('\n')));
    m_ui->LabelKassenbuchHinweis->setVisible(!notes.isEmpty());
}

// EntryId 0 marks a line that is not a deletable entry. The row is -1 when nothing is current, and
// it is checked against Lines because the table's signal can also arrive while the table is being
// refilled.
void TFormKassenbuch::UpdateDeleteButton()
{
    const int row = m_ui->TableKassenbuch->currentRow();
    const bool entry =
        m_book && row >= 0 && row < int(m_book->Lines.size()) && m_book->Lines[size_t(row)].EntryId != 0;
    m_ui->ButtonKassenbuchLoeschen->setEnabled(entry && m_ui->ButtonKassenbuchEintragen->isEnabled());
}

// Takes two arguments and so does not override QDialog::done(int), which accept still uses. The
// reload after a failure puts the stored opening balance back into its field.
bool TFormKassenbuch::done(bool succeeded, const QString& error)
{
    if (!succeeded)
        ShowMessageWithBeep(MessageKind::Error, error, this);
    ShowBook();
    return succeeded;
}

void TFormKassenbuch::ButtonKassenbuchAnfangClick()
{
    // Return in the edit field also leads here, even when the button is disabled, so the button's
    // state is checked as the permission to write.
    if (!m_ui->ButtonKassenbuchAnfang->isEnabled())
        return;
    const QString typed = m_ui->EditKassenbuchAnfang->text();
    const std::optional<Cents> opening = ParseMoneyText(typed);
    QString error = opening ? QString() : NotAnAmountMessage(typed);
    // An unreadable amount stops at the && and never reaches the database. done takes error by
    // reference, so it sees the text SetOpeningBalance writes, whatever order the arguments are
    // evaluated in.
    done(opening && SetOpeningBalance(m_db, year(), *opening, &error), error);
}

void TFormKassenbuch::ButtonKassenbuchEintragenClick()
{
    if (!m_ui->ButtonKassenbuchEintragen->isEnabled())
        return;
    const QString typed = m_ui->EditKassenbuchBetrag->text();
    const std::optional<Cents> amount = ParseMoneyText(typed);
    QString error = amount ? QString() : NotAnAmountMessage(typed);
    CashEntry entry;
    entry.Date = m_ui->DateKassenbuchEintrag->date();
    entry.Text = m_ui->EditKassenbuchText->text();
    // The sign carries the direction: 1250 is stored as 1250 for income and as -1250 for an
    // expense. The 0 only fills the field when the amount could not be read; such an entry is not
    // added.
    entry.Amount = amount ? (m_ui->RadioKassenbuchEinnahme->isChecked() ? *amount : -*amount) : 0;
    if (done(amount && AddCashEntry(m_db, entry, &error).has_value(), error)) {
        // Ready for the next entry.
        m_ui->EditKassenbuchText->clear();
        m_ui->EditKassenbuchBetrag->clear();
        m_ui->EditKassenbuchText->setFocus();
    }
}

void TFormKassenbuch::ButtonKassenbuchLoeschenClick()
{
    const int row = m_ui->TableKassenbuch->currentRow();
    if (!m_book || row < 0 || row >= int(m_book->Lines.size()) || m_book->Lines[size_t(row)].EntryId == 0)
        return;
    // A copy, so that the text in the question and the id to delete belong to the same line
    // whatever happens to m_book meanwhile.
    const CashBookLine line = m_book->Lines[size_t(row)];
    if (ShowMessageWithBeep(MessageKind::Confirmation,
                            QStringLiteral("Soll der Eintrag \"%1\" vom %2 gelöscht werden ?")
                                .arg(line.Text, GameDayDateText(line.Date)),
                            this) != MessageAnswer::Yes)
        return;
    QString error;
    done(RemoveCashEntry(m_db, line.EntryId, &error), error);
}

void TFormKassenbuch::ButtonKassenbuchAbschlussClick()
{
    if (!m_book)
        return;
    const int y = year();
    const QString question =
        QStringLiteral(
            "Soll das Jahr %1 abgeschlossen werden (Jahresabschluss) ?\r\r"
            "Danach können seine Einträge und Zahlungen nicht mehr geändert werden; der Endbestand "
            "von %2 ist der Anfangsbestand von %3.")
            .arg(y)
            .arg(MoneyText(m_book->Closing, MoneyStyle::Plain))
            .arg(y + 1);
    if (ShowMessageWithBeep(MessageKind::Confirmation, question, this) != MessageAnswer::Yes)
        return;
    QString error;
    // done has already reloaded the year, now closed. The following year is only added to the
    // choice; the closed one stays selected.
    if (done(CloseYear(m_db, y, QDate::currentDate(), &error), error))
        addYear(y + 1);
}

// ReopenYear can still fail after the check and the question; done then reports it. The following
// year stays in the choice after a reopening.
void TFormKassenbuch::ButtonKassenbuchOeffnenClick()
{
    const int y = year();
    // Asked only when "Ja" can take the closing back; otherwise what comes first is said at once.
    if (const QString refusal = ReopenYearRefusal(m_db, y); !refusal.isEmpty()) {
        ShowMessageWithBeep(
            MessageKind::Information,
            QStringLiteral("Der Jahresabschluss %1 kann jetzt nicht zurückgenommen werden.\r\r%2")
                .arg(y)
                .arg(refusal),
            this);
        return;
    }
    const QString question = QStringLiteral("Soll der Jahresabschluss %1 zurückgenommen werden ?\r\r"
                                            "Danach können die Einträge und Zahlungen von %1 wieder geändert "
                                            "werden, und der Endbestand kann sich ändern.")
                                 .arg(y);
    if (ShowMessageWithBeep(MessageKind::Confirmation, question, this) != MessageAnswer::Yes)
        return;
    QString error;
    done(ReopenYear(m_db, y, &error), error);
}

void TFormKassenbuch::ButtonKassenbuchDruckClick()
{
    if (!m_book)
        return;
    QTextDocument document;
    document.setHtml(CashBookHtml(*m_book));
    // The callback holds document by reference, so it may run only until this method returns.
    PrintDocument(this, QStringLiteral("die Seiten des Kassenbuchs %1").arg(m_book->Year),
                  QStringLiteral("Kassenbuch_%1.pdf").arg(m_book->Year),
                  [&document](QPagedPaintDevice& device) {
                      document.print(&device);
                      return true;
                  });
}

void TFormKassenbuch::ButtonKassenbuchCsvClick()
{
    if (!m_book)
        return;
    const QString suggested = QDir(m_folder).filePath(QStringLiteral("Kassenbuch_%1.csv").arg(m_book->Year));
    const QString path = ChooseSaveFileName(this, QStringLiteral("Kassenbuch als CSV-Datei speichern"),
                                            suggested, QStringLiteral("CSV-Dateien (*.csv)"));
    // An empty path means the user cancelled, so nothing is written or reported.
    if (path.isEmpty())
        return;
    QString error;
    if (WriteCsvFile(path, CashBookCsv(*m_book), &error))
        ConfirmExport(this, path);
    else
        ShowMessageWithBeep(MessageKind::Error, error, this);
}

// Blocks until the dialog is closed; the dialog and its database object end with this call.
void ShowCashBook(const QString& folder, int year, QWidget* parent)
{
    TFormKassenbuch dialog(folder, year, parent);
    dialog.exec();
}

// Entry texts are escaped because a < or & in them would otherwise be read as HTML. The year is
// inserted first and contains no percent sign, so it cannot disturb the places filled by the
// second arg call.
QString CashBookHtml(const CashBookYear& book)
{
    QString html = QStringLiteral("<h2>Kassenbuch %1</h2><p>Anfangsbestand: %2 (%3)</p>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Datum</th>"
                                  "<th>Text</th><th>Einnahme</th><th>Ausgabe</th><th>Bestand</th></tr>")
                       .arg(book.Year)
                       .arg(MoneyText(book.Opening, MoneyStyle::Plain), openingOrigin(book).toHtmlEscaped());
    for (const CashBookLine& line : book.Lines)
        html +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td><td align=\"right\">%4</td>"
                           "<td align=\"right\">%5</td></tr>")
                .arg(GameDayDateText(line.Date), line.Text.toHtmlEscaped(),
                     MoneyTextOrEmpty(line.In, MoneyStyle::Plain),
                     MoneyTextOrEmpty(line.Out, MoneyStyle::Plain),
                     MoneyText(line.Balance, MoneyStyle::Plain));
    html += QStringLiteral("</table><p>%1</p>").arg(closingText(book).toHtmlEscaped());
    return html;
}
