/*
 * Shows what each player owes and has paid for one game day, records or clears those payments in
 * the ledger, and lists the members' open amounts below. The constructor opens the ledger once;
 * ShowPayments then rebuilds both tables, the sums and the notes from it. The button handlers find
 * their player through currentLine, write through the ledger functions and call ShowPayments
 * again, so the tables show what is stored rather than what was typed. Without a valid game day
 * the payment part is hidden and only open amounts and the cash book remain.
 */
#include "FormKasse.h"

#include "FormKassenbuch.h"
#include "GameDayFile.h"
#include "KeyboardViews.h"
#include "LedgerDialogs.h"
#include "LedgerText.h"
#include "MessageBox.h"
#include "ui_FormKasse.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>

#include <algorithm>

namespace
{

QString longDate(const QDate& date)
{
    // The month's name follows the default locale: with a German one, 5 March 2024 becomes "5.
    // März 2024".
    return QLocale().toString(date, QStringLiteral("d. MMMM yyyy"));
}

// The typed text of an amount: as the table shows it, without the currency.
QString amountText(Cents cents)
{
    return FormatFixed2(cents, 0);
}

} // namespace

// The write refusal is asked for once, here, and kept for the dialog's whole life: it goes to
// OpenLedger and heads the notes on every refresh.
TFormKasse::TFormKasse(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormKasse>()), m_folder(folder), m_gameDay(gameDay),
      m_variant(variant), m_writeRefusal(LedgerWriteRefusal())
{
    m_ui->setupUi(this);
    setWindowTitle(gameDay.isValid() ? QStringLiteral("Kasse – Spieltag vom %1").arg(longDate(gameDay))
                                     : QStringLiteral("Kasse"));
    QTableWidget* players = m_ui->TableKasse;
    players->setColumnCount(6);
    players->setHorizontalHeaderLabels({QStringLiteral("Spieler"), QStringLiteral("Fällig"),
                                        QStringLiteral("Bezahlt"), QStringLiteral("Offen"),
                                        QStringLiteral("Früher offen"), QStringLiteral("Notiz")});
    QTableWidget* open = m_ui->TableKasseOffen;
    open->setColumnCount(4);
    open->setHorizontalHeaderLabels({QStringLiteral("Mitglied"), QStringLiteral("Fällig"),
                                     QStringLiteral("Bezahlt"), QStringLiteral("Offen")});
    for (QTableWidget* table : {players, open}) {
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        MakeBrowseOnly(table);
    }
    // After the browse-only filter, so that this one sees the keys first.
    players->installEventFilter(this);

    const bool withDay = gameDay.isValid();
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->LabelKasseSpieler, players, m_ui->LabelKasseBetrag, m_ui->EditKasseBetrag,
             m_ui->LabelKasseNotiz, m_ui->EditKasseNotiz, m_ui->ButtonKasseEintragen,
             m_ui->ButtonKasseBezahlt, m_ui->ButtonKasseZuruecknehmen, m_ui->LabelKasseSumme})
        w->setVisible(withDay);
    m_ui->LabelKasseSpieltag->setText(
        withDay
            ? QStringLiteral("Spieltag vom %1").arg(longDate(gameDay))
            : QStringLiteral("Im Fenster ist kein gespeicherter Spieltag: hier stehen die offenen Beträge "
                             "und das Kassenbuch."));

    connect(players, &QTableWidget::currentCellChanged, this, [this](int row) { PlayerRowChanged(row); });
    connect(m_ui->ButtonKasseBezahlt, &QPushButton::clicked, this, &TFormKasse::ButtonKasseBezahltClick);
    connect(m_ui->ButtonKasseEintragen, &QPushButton::clicked, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->EditKasseBetrag, &QLineEdit::returnPressed, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->EditKasseNotiz, &QLineEdit::returnPressed, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->ButtonKasseZuruecknehmen, &QPushButton::clicked, this,
            &TFormKasse::ButtonKasseZuruecknehmenClick);
    connect(m_ui->ButtonKassenbuch, &QPushButton::clicked, this, &TFormKasse::ButtonKassenbuchClick);
    connect(m_ui->ButtonKasseSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    // Must come before ShowPayments, which reads the state of m_db. A ledger that does not open
    // still leaves a usable window: the tables stay empty and a note gives the reason.
    OpenLedger(m_db, folder, m_writeRefusal);
    ShowPayments(0);
    if (withDay)
        players->setFocus();
    else
        open->setFocus();
}

TFormKasse::~TFormKasse() = default;

// Reloads everything from the ledger and makes `row` the current player row, as far as it exists.
// It replaces m_payments, so a PaymentLine pointer obtained earlier must not be used after this
// call.
void TFormKasse::ShowPayments(int row)
{
    QStringList notes;
    if (!m_writeRefusal.isEmpty())
        notes << m_writeRefusal;
    if (!m_db.isOpen())
        notes << (m_db.status() == LedgerDatabase::Status::Missing
                      ? QStringLiteral("Im Datenverzeichnis sind noch keine Zahlungen eingetragen.")
                      : m_db.errorMessage());

    std::vector<QStringList> rows;
    // Dropped first, so that a closed ledger or a failed load leaves no old lines behind for
    // currentLine to find.
    m_payments.reset();
    if (m_gameDay.isValid() && m_db.isOpen()) {
        QString error;
        m_payments = LoadGameDayPayments(m_db, m_gameDay, m_variant, &error);
        if (!m_payments)
            notes << error;
    }
    if (m_payments) {
        Cents due = 0, paid = 0;
        for (const PaymentLine& line : m_payments->Lines) {
            rows.push_back({line.Name, ShownMoney(line.Due), ShownMoney(line.Paid), ShownMoney(line.Open()),
                            ShownMoney(line.OpenEarlier), line.Note});
            due += line.Due;
            paid += line.Paid;
        }
        // The open total is the difference of the two sums, so one player's surplus offsets
        // another's debt: 5,00 and 3,00 due with 8,00 and 0,00 paid gives 0,00 open.
        m_ui->LabelKasseSumme->setText(QStringLiteral("Spieltag: fällig %1, bezahlt %2, offen %3")
                                           .arg(ShownMoney(due), ShownMoney(paid), ShownMoney(due - paid)));
        // The day's own refusal is left out when the general one is already shown; enableChanges
        // heeds it either way.
        if (!m_payments->Refusal.isEmpty() && m_writeRefusal.isEmpty())
            notes << m_payments->Refusal;
        for (const DuesProblem& p : m_payments->Problems)
            notes << QStringLiteral("Nicht gezählt: %1: %2").arg(p.FileName, p.Message);
    } else {
        m_ui->LabelKasseSumme->clear();
    }
    QTableWidget* players = m_ui->TableKasse;
    {
        // While the table is refilled its signals are held back, so PlayerRowChanged does not run
        // on a half-filled table. The call after this block makes up for it, also when the row
        // number has stayed the same.
        const QSignalBlocker quiet(players);
        FillTable(players, rows, {5});
        // Callers may pass a row past the end or -1. With three players, paying the last one asks
        // for row 3 and lands on row 2. An empty table is skipped, because the clamp would have an
        // upper bound of -1.
        if (!rows.empty())
            players->setCurrentCell(std::clamp(row, 0, int(rows.size()) - 1), 0);
    }
    PlayerRowChanged(players->currentRow());

    std::vector<QStringList> openRows;
    std::optional<OpenAmounts> open;
    if (m_db.isOpen()) {
        QString error;
        open = LoadOpenAmounts(m_db, m_variant, {}, &error);
        if (!open)
            notes << error;
    }
    // A first year of 0 means that no year counts yet; it gets the same explanation as a ledger
    // that could not be read.
    if (open && open->FirstYear != 0) {
        for (const MemberOpenAmount& m : open->Members)
            openRows.push_back({m.Name, ShownMoney(m.Due), ShownMoney(m.Paid), ShownMoney(m.Open())});
        m_ui->LabelKasseOffenSumme->setText(
            QStringLiteral("Alle Spieltage seit %1: fällig %2, bezahlt %3, offen %4")
                .arg(open->FirstYear)
                .arg(ShownMoney(open->TotalDue), ShownMoney(open->TotalPaid), ShownMoney(open->TotalOpen())));
    } else {
        m_ui->LabelKasseOffenSumme->setText(QStringLiteral("Offene Beträge zählen ab dem ersten Jahr, in dem "
                                                           "eine Zahlung eingetragen ist."));
    }
    FillTable(m_ui->TableKasseOffen, openRows);

    // Both loads can fail with the same message, which then needs to be shown only once.
    notes.removeDuplicates();
    m_ui->LabelKasseHinweis->setText(notes.join(QLatin1Char('\n')));
    m_ui->LabelKasseHinweis->setVisible(!notes.isEmpty());
    // Comes last, as it depends on the new m_payments and on the current row set above.
    enableChanges();
}

void TFormKasse::enableChanges()
{
    // Changing needs loaded payments, a writable ledger, a day without a refusal of its own and a
    // current player. The handlers check their button's enabled state, so this one condition also
    // governs the keyboard.
    const bool canChange = m_payments && m_db.isOpen() && !m_db.isReadOnly() &&
                           m_payments->Refusal.isEmpty() && currentLine() != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->EditKasseBetrag, m_ui->EditKasseNotiz,
                                                      m_ui->ButtonKasseEintragen, m_ui->ButtonKasseBezahlt,
                                                      m_ui->ButtonKasseZuruecknehmen})
        w->setEnabled(canChange);
}

// Table rows and m_payments->Lines run in the same order, so the row number serves as the index;
// sorting the table alone would credit the wrong player. Returns null without a current row or
// loaded payments. The pointer is valid until the next ShowPayments.
const PaymentLine* TFormKasse::currentLine() const
{
    const int row = m_ui->TableKasse->currentRow();
    if (!m_payments || row < 0 || row >= int(m_payments->Lines.size()))
        return nullptr;
    return &m_payments->Lines[size_t(row)];
}

// Ignores the row it is given and asks currentLine instead, so ShowPayments can call it directly.
// An unpaid player gets an empty amount field rather than a zero; without a player both fields are
// cleared.
void TFormKasse::PlayerRowChanged(int)
{
    const PaymentLine* line = currentLine();
    m_ui->EditKasseBetrag->setText(line && line->Paid != 0 ? amountText(line->Paid) : QString());
    m_ui->EditKasseNotiz->setText(line ? line->Note : QString());
}

// Lets the player table be worked from the keyboard: Space or Enter records the full payment, and
// a digit, comma or point starts an amount.
bool TFormKasse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->TableKasse && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts keep their usual meaning. Shift and the keypad flag are not in this list, so
        // digits from the numeric keypad count as typed amounts.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QDialog::eventFilter(watched, event);
        // The key is consumed even when paying is disabled, so Enter does not travel on to a
        // default button of the dialog.
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ButtonKasseBezahltClick();
            return true;
        }
        // A typed amount goes where amounts are typed.
        const QString text = key->text();
        if (text.size() == 1 &&
            (text.at(0).isDigit() || text == QLatin1String(",") || text == QLatin1String(".")) &&
            m_ui->EditKasseBetrag->isEnabled()) {
            m_ui->EditKasseBetrag->setFocus(Qt::OtherFocusReason);
            // Replaces the amount shown by the first key and leaves the cursor behind it: over a
            // field showing 5,00, typing 7 and then 5 gives 75.
            m_ui->EditKasseBetrag->setText(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormKasse::ButtonKasseBezahltClick()
{
    const PaymentLine* line = currentLine();
    // The key filter calls this too, without regard to the button, so the enabled state has to be
    // checked here.
    if (!line || !m_ui->ButtonKasseBezahlt->isEnabled())
        return;
    const int row = m_ui->TableKasse->currentRow();
    QString error;
    if (!RecordFullPayment(m_db, m_gameDay, line->Name, m_variant, &error)) {
        ShowMessageWithBeep(MessageError, error, this);
        return;
    }
    // On to the next player: collecting goes down the list.
    ShowPayments(row + 1);
    m_ui->TableKasse->setFocus();
}

// Records the typed amount and note for the current player and stays on that row. Text that is no
// amount never reaches RecordPayment. On either failure the tables are not reloaded, so the typed
// text survives and is selected for correction.
void TFormKasse::ButtonKasseEintragenClick()
{
    const PaymentLine* line = currentLine();
    if (!line || !m_ui->ButtonKasseEintragen->isEnabled())
        return;
    const QString typed = m_ui->EditKasseBetrag->text();
    const std::optional<Cents> amount = ParseMoneyText(typed);
    QString error = amount ? QString() : NotAnAmountMessage(typed);
    if (amount && RecordPayment(m_db, m_gameDay, line->Name, *amount, m_ui->EditKasseNotiz->text(), m_variant,
                                &error)) {
        ShowPayments(m_ui->TableKasse->currentRow());
        m_ui->TableKasse->setFocus();
        return;
    }
    ShowMessageWithBeep(MessageError, error, this);
    m_ui->EditKasseBetrag->setFocus();
    m_ui->EditKasseBetrag->selectAll();
}

void TFormKasse::ButtonKasseZuruecknehmenClick()
{
    const PaymentLine* line = currentLine();
    if (!line || !m_ui->ButtonKasseZuruecknehmen->isEnabled())
        return;
    // A copy, because the name is needed across the question's own event loop and should not hang
    // on a pointer into m_payments.
    const QString name = line->Name;
    if (ShowMessageWithBeep(
            MessageConfirmation,
            QStringLiteral("Soll die Zahlung von %1 für den Spieltag vom %2 gelöscht werden ?")
                .arg(name, GameDayDateText(m_gameDay)),
            this) != AnswerYes)
        return;
    QString error;
    if (!ClearPayment(m_db, m_gameDay, name, &error))
        ShowMessageWithBeep(MessageError, error, this);
    // Reloads after a failure as well, so the table shows what the ledger really holds.
    ShowPayments(m_ui->TableKasse->currentRow());
    m_ui->TableKasse->setFocus();
}

void TFormKasse::ButtonKassenbuchClick()
{
    // Opens at the game day's year, or at the current year when there is no game day.
    ShowCashBook(m_folder, m_gameDay.isValid() ? m_gameDay.year() : QDate::currentDate().year(), this);
    // A year closed or reopened there changes what may be recorded here.
    ShowPayments(m_ui->TableKasse->currentRow());
}

// Returns once the dialog is closed. How it was closed does not matter, as each payment was
// written when its button was used.
void ShowCashBox(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent)
{
    TFormKasse dialog(folder, gameDay, variant, parent);
    dialog.exec();
}
