/*
 * Shows one member's account in a modal dialog and turns the same data into a CSV file or a
 * printout. The table and the HTML each walk the lines of AccountStatement on their own, so a
 * column changed in one needs the same change in the other. The dialog keeps its own copies of the
 * account and the book days, and both export buttons work from those copies. The wording of the
 * final balance is shared by the label and the printout. Nothing here writes to the ledger.
 */
#include "cash/FormMitgliedskonto.h"

#include "Csv.h"
#include "files/FileChoice.h"
#include "GameDayFile.h"
#include "widgets/KeyboardViews.h"
#include "LedgerCsv.h"
#include "cash/LedgerDialogs.h"
#include "widgets/MessageBox.h"
#include "print/Printing.h"
#include "widgets/StatusConfirmation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace
{

// The sign of the balance picks both the word and the amount: below zero it is the member's
// credit, from zero upwards the open amount. A balance of exactly zero therefore reads "Offen".
QString balanceText(const MemberAccount& account)
{
    if (account.Balance() < 0)
        return QStringLiteral("Guthaben: %1").arg(MoneyText(account.Credit(), MoneyStyle::Plain));
    return QStringLiteral("Offen: %1").arg(MoneyText(account.Open(), MoneyStyle::Plain));
}

} // namespace

// The rows are worked out once, here, from the arguments; a payment booked later shows only in a
// newly opened dialog. The widgets get this dialog as their parent, so Qt deletes them together
// with it.
TFormMitgliedskonto::TFormMitgliedskonto(const QString& folder, const MemberAccount& account,
                                         const std::vector<BookDay>& days, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_account(account), m_days(days)
{
    setObjectName(QStringLiteral("FormMitgliedskonto"));
    setWindowTitle(QStringLiteral("Mitgliedskonto – %1").arg(account.Name));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("TableMitgliedskonto"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Buchung"),
                                        QStringLiteral("Fällig"), QStringLiteral("Bezahlt"),
                                        QStringLiteral("Saldo")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    MakeBrowseOnly(m_table);
    std::vector<QStringList> rows;
    for (const StatementLine& l : AccountStatement(account, days))
        rows.push_back({GameDayDateText(l.Date), l.Text, MoneyTextOrEmpty(l.Due, MoneyStyle::Plain),
                        MoneyTextOrEmpty(l.Paid, MoneyStyle::Plain),
                        MoneyText(l.Balance, MoneyStyle::Plain)});
    // Column 1, the booking text, joins column 0 on the left side; columns 2 to 4 hold amounts and
    // are right-aligned.
    FillTable(m_table, rows, {1});
    // FillTable leaves a stretching last column unfitted, so stretching is switched off first and
    // then all five columns are fitted once more.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    auto* balance = new QLabel(balanceText(account), this);
    balance->setObjectName(QStringLiteral("LabelMitgliedskontoSaldo"));
    // A QLabel guesses by default whether its text is rich text; the fixed format shows it as it
    // stands.
    balance->setTextFormat(Qt::PlainText);
    layout->addWidget(balance);

    auto* buttons = new QDialogButtonBox(this);
    auto* csv = buttons->addButton(QStringLiteral("&CSV …"), QDialogButtonBox::ActionRole);
    csv->setObjectName(QStringLiteral("ButtonMitgliedskontoCsv"));
    auto* print = buttons->addButton(QStringLiteral("&Drucken"), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("ButtonMitgliedskontoDruck"));
    auto* close = buttons->addButton(QStringLiteral("Schl&ießen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonMitgliedskontoSchliessen"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in the table would otherwise
    // set off one of them, such as the CSV export.
    for (QPushButton* b : {csv, print, close})
        b->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(csv, &QPushButton::clicked, this, &TFormMitgliedskonto::ButtonMitgliedskontoCsvClick);
    connect(print, &QPushButton::clicked, this, &TFormMitgliedskonto::ButtonMitgliedskontoDruckClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Making the last row current also scrolls a long statement to its end, where the final
    // running balance stands. A statement without lines has no cell to select.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(m_table->rowCount() - 1, 0);
    m_table->setFocus();
}

void TFormMitgliedskonto::ButtonMitgliedskontoCsvClick()
{
    // The suggestion joins the data folder and the member's name: the folder "/kasse" and the name
    // "Anna" give "/kasse/Mitgliedskonto_Anna.csv".
    const QString suggested =
        QDir(m_folder).filePath(QStringLiteral("Mitgliedskonto_%1.csv").arg(m_account.Name));
    const QString path = ChooseSaveFileName(this, QStringLiteral("Mitgliedskonto als CSV-Datei speichern"),
                                            suggested, QStringLiteral("CSV-Dateien (*.csv)"));
    // No path means that no file was chosen, so this ends without a message.
    if (path.isEmpty())
        return;
    QString error;
    // The CSV text is built from the stored copies, not from the table's cells. Success is
    // confirmed only once the file is written; otherwise the reason filled in by WriteCsvFile is
    // shown.
    if (WriteCsvFile(path, MemberAccountCsv(m_account, m_days), &error))
        ConfirmExport(this, path);
    else
        ShowMessageWithBeep(MessageKind::Error, error, this);
}

void TFormMitgliedskonto::ButtonMitgliedskontoDruckClick()
{
    // The callback below holds a reference to this local document, so PrintDocument has to be done
    // with it before it returns.
    QTextDocument document;
    document.setHtml(MemberAccountHtml(m_account, m_days));
    PrintDocument(this, QStringLiteral("das Mitgliedskonto von %1").arg(m_account.Name),
                  QStringLiteral("Mitgliedskonto_%1.pdf").arg(m_account.Name),
                  [&document](QPagedPaintDevice& device) {
                      document.print(&device);
                      // QTextDocument::print returns nothing, so there is no failure the callback
                      // could pass on.
                      return true;
                  });
}

// Builds one HTML string: heading and table head, a row for each statement line, then the balance
// sentence. An account without lines still gives the head and the balance.
QString MemberAccountHtml(const MemberAccount& account, const std::vector<BookDay>& days)
{
    QString html = QStringLiteral("<h2>Mitgliedskonto %1</h2>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Datum</th>"
                                  "<th>Buchung</th><th>Fällig</th><th>Bezahlt</th><th>Saldo</th></tr>")
                       .arg(account.Name.toHtmlEscaped());
    // The booking text is free text and is escaped, or a "<" in it would start a tag. All five
    // values go into one arg call, which replaces the markers in a single pass: a "%3" inside a
    // booking text stays as it is.
    for (const StatementLine& l : AccountStatement(account, days))
        html +=
            QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td><td align=\"right\">%4</td>"
                           "<td align=\"right\">%5</td></tr>")
                .arg(GameDayDateText(l.Date), l.Text.toHtmlEscaped(),
                     MoneyTextOrEmpty(l.Due, MoneyStyle::Plain), MoneyTextOrEmpty(l.Paid, MoneyStyle::Plain),
                     MoneyText(l.Balance, MoneyStyle::Plain));
    html += QStringLiteral("</table><p>%1</p>").arg(balanceText(account).toHtmlEscaped());
    return html;
}

// Blocks until the dialog is closed. The dialog copies what it is given, and its result is dropped
// because closing is the only way it ends.
void ShowMemberAccount(const QString& folder, const MemberAccount& account, const std::vector<BookDay>& days,
                       QWidget* parent)
{
    TFormMitgliedskonto dialog(folder, account, days, parent);
    dialog.exec();
}
