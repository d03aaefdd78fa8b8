/*
 * Shows what the players of a game day and all members owe and have paid, and records, cancels and
 * lists payments in the ledger behind m_db. ShowPayments reads the ledger afresh and fills both
 * tables; the handlers that change the ledger end there, so the screen follows the stored data.
 * m_memberChosenBelow says which table names the member the buttons act on: the row handlers and
 * the focus set it, and currentMember and enableChanges obey it. Row n of a table is element n of
 * m_payments->Lines or m_accounts->Members, so the tables must never be sorted on their own.
 */
#include "cash/FormKasse.h"

#include "cash/FormKassenbuch.h"
#include "cash/FormMitgliedskonto.h"
#include "GameDayFile.h"
#include "widgets/FormControls.h"
#include "widgets/KeyboardViews.h"
#include "cash/LedgerDialogs.h"
#include "LedgerText.h"
#include "LedgerYears.h"
#include "widgets/MessageBox.h"
#include "TextProcedures.h"
#include "ui_FormKasse.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

TFormKasse::TFormKasse(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormKasse>()), m_folder(folder), m_gameDay(gameDay),
      m_variant(variant), m_writeRefusal(LedgerWriteRefusal())
{
    m_ui->setupUi(this);
    setWindowTitle(gameDay.isValid() ? QStringLiteral("Kasse – Spieltag vom %1").arg(LongGermanDate(gameDay))
                                     : QStringLiteral("Kasse"));
    // Headings and cells are matched by position alone: a column added or moved here must change
    // in the rows ShowPayments builds too. The same holds for the five columns below.
    QTableWidget* players = m_ui->TableKasse;
    players->setColumnCount(7);
    players->setHorizontalHeaderLabels({QStringLiteral("Spieler"), QStringLiteral("Fällig"),
                                        QStringLiteral("Bezahlt"), QStringLiteral("Offen"),
                                        QStringLiteral("Früher offen"), QStringLiteral("Guthaben"),
                                        QStringLiteral("Notiz")});
    QTableWidget* open = m_ui->TableKasseOffen;
    open->setColumnCount(5);
    open->setHorizontalHeaderLabels({QStringLiteral("Mitglied"), QStringLiteral("Fällig"),
                                     QStringLiteral("Bezahlt"), QStringLiteral("Offen"),
                                     QStringLiteral("Guthaben")});
    for (QTableWidget* table : {players, open}) {
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        MakeBrowseOnly(table);
    }
    // After the browse-only filter, so that these see the keys first.
    players->installEventFilter(this);
    open->installEventFilter(this);
    // A click into the amount takes the whole text, so that the next digits replace it.
    m_ui->EditKasseBetrag->installEventFilter(this);

    m_ui->DateKasseEingang->setDate(QDate::currentDate());
    FitDateField(m_ui->DateKasseEingang);
    // The index carries the meaning: 0 pays the oldest open amounts, 1 the game day. Entry 1
    // exists only with a valid day, and the handlers rely on this order.
    m_ui->ComboKasseFuer->addItem(QStringLiteral("älteste offene Beträge zuerst"));
    const bool withDay = gameDay.isValid();
    if (withDay)
        m_ui->ComboKasseFuer->addItem(
            QStringLiteral("für den Spieltag vom %1").arg(GameDayDateText(gameDay)));
    // Without a game day the upper half disappears. m_payments then stays empty, so currentLine
    // gives null and the members' table is the only source of a member.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->LabelKasseSpieler, players,
                                                      m_ui->ButtonKasseBezahlt, m_ui->LabelKasseSumme})
        w->setVisible(withDay);
    m_ui->LabelKasseSpieltag->setText(
        withDay
            ? QStringLiteral("Spieltag vom %1").arg(LongGermanDate(gameDay))
            : QStringLiteral("Im Fenster ist kein gespeicherter Spieltag: hier stehen die Mitglieder mit "
                             "ihren offenen Beträgen; eine Zahlung geht an die ältesten offenen Beträge."));

    connect(players, &QTableWidget::currentCellChanged, this, [this](int row) { PlayerRowChanged(row); });
    connect(open, &QTableWidget::currentCellChanged, this, [this](int row) { MemberRowChanged(row); });
    connect(m_ui->ButtonKasseBezahlt, &QPushButton::clicked, this, &TFormKasse::ButtonKasseBezahltClick);
    connect(m_ui->ButtonKasseEintragen, &QPushButton::clicked, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->EditKasseBetrag, &QLineEdit::returnPressed, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->EditKasseNotiz, &QLineEdit::returnPressed, this, &TFormKasse::ButtonKasseEintragenClick);
    connect(m_ui->ButtonKasseZuruecknehmen, &QPushButton::clicked, this,
            &TFormKasse::ButtonKasseZuruecknehmenClick);
    connect(m_ui->ButtonKassenbuch, &QPushButton::clicked, this, &TFormKasse::ButtonKassenbuchClick);
    connect(m_ui->ButtonKasseBeginnen, &QPushButton::clicked, this, &TFormKasse::ButtonKasseBeginnenClick);
    connect(m_ui->ButtonKasseKonto, &QPushButton::clicked, this, &TFormKasse::ButtonKasseKontoClick);
    connect(m_ui->ButtonKasseSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    // A ledger that does not open is not reported here: ShowPayments finds m_db closed and turns
    // its status into a note.
    OpenLedger(m_db, folder, m_writeRefusal);
    ShowPayments(0);
    if (withDay) {
        m_ui->ComboKasseFuer->setCurrentIndex(1);
        players->setFocus();
    } else {
        open->setFocus();
    }
}

// Defined here, where ui_FormKasse.h makes the Ui class complete, as unique_ptr needs in order to
// delete it.
TFormKasse::~TFormKasse() = default;

// Rebuilds the whole dialog from the ledger. `row` is the player to select afterwards and may lie
// outside the table; the members' table keeps its own row. Reasons and warnings are gathered in
// `notes` on the way and shown together at the end.
void TFormKasse::ShowPayments(int row)
{
    QStringList notes;
    if (!m_writeRefusal.isEmpty())
        notes << m_writeRefusal;
    if (!m_db.isOpen())
        notes << (m_db.status() == LedgerDatabase::Status::Missing
                      ? QStringLiteral("Im Datenverzeichnis sind noch keine Zahlungen eingetragen.")
                      : m_db.errorMessage());

    // Emptied first, so that a load that fails leaves no figures of the previous state behind. The
    // other methods test these two before they use them.
    m_payments.reset();
    m_accounts.reset();
    if (m_db.isOpen()) {
        QString error;
        // The day's dues and each member's totals: as quick after twenty years as after one.
        m_accounts = LoadAccountsFrom(m_db, m_variant, m_gameDay.isValid() ? m_gameDay : AfterEveryGameDay(),
                                      &error);
        if (!m_accounts)
            notes << error;
    }
    // The day's lines are worked out from the accounts, so this has to follow their loading;
    // without accounts m_payments stays empty and the upper table too.
    if (m_accounts && m_gameDay.isValid()) {
        QString error;
        m_payments = GameDayPaymentsOf(m_db, *m_accounts, m_gameDay, &error);
        if (!m_payments)
            notes << error;
    }
    // Each text gets its values in a single arg call, so that a percent sign with a digit in a
    // name is not taken for the next placeholder.
    if (m_accounts)
        for (const DueChange& c : m_accounts->Changes)
            notes << (c.DayMissing
                          ? QStringLiteral("Der Spieltag vom %1 fehlt: für %2 sind %3 nicht mehr fällig.")
                                .arg(GameDayDateText(c.Date), c.Name, MoneyText(c.Before, MoneyStyle::Plain))
                          : QStringLiteral("Geändert: %1 am Spieltag vom %2: fällig %3 statt %4.")
                                .arg(c.Name, GameDayDateText(c.Date), MoneyText(c.After, MoneyStyle::Plain),
                                     MoneyText(c.Before, MoneyStyle::Plain)));

    std::vector<QStringList> rows;
    if (m_payments) {
        // The open amount in the label is the difference of the two sums, not a sum of the lines'
        // Open(). Dues of 1200 and 800 cents with 1200 and 300 paid give 2000 due, 1500 paid and
        // 500 open.
        Cents due = 0, paid = 0;
        for (const PaymentLine& line : m_payments->Lines) {
            rows.push_back(
                {line.Name, MoneyText(line.Due, MoneyStyle::Plain), MoneyText(line.Paid, MoneyStyle::Plain),
                 MoneyText(line.Open(), MoneyStyle::Plain), MoneyText(line.OpenEarlier, MoneyStyle::Plain),
                 MoneyText(line.Credit, MoneyStyle::Plain), line.Note});
            due += line.Due;
            paid += line.Paid;
        }
        m_ui->LabelKasseSumme->setText(QStringLiteral("Spieltag: fällig %1, bezahlt %2, offen %3")
                                           .arg(MoneyText(due, MoneyStyle::Plain),
                                                MoneyText(paid, MoneyStyle::Plain),
                                                MoneyText(due - paid, MoneyStyle::Plain)));
        // A general refusal already stands first in the notes; the day's own reason is added only
        // when there is none.
        if (!m_payments->Refusal.isEmpty() && m_writeRefusal.isEmpty())
            notes << m_payments->Refusal;
        for (const QString& name : m_payments->SharedNames)
            notes << QStringLiteral("Am Spieltag heißen mehrere Spieler \"%1\": ihre Beträge werden einem "
                                    "Mitglied zugerechnet. Bitte die Namen im Spieltag unterscheiden.")
                         .arg(name);
        for (const DuesProblem& p : m_payments->Problems)
            notes << QStringLiteral("Nicht gezählt: %1: %2").arg(p.FileName, p.Message);
    } else {
        m_ui->LabelKasseSumme->clear();
    }
    QTableWidget* players = m_ui->TableKasse;
    {
        // Filling the table and setting its cell would otherwise call PlayerRowChanged, which
        // clears m_memberChosenBelow, and a member chosen below would be lost. The matching
        // handler is called once, after both tables are filled.
        const QSignalBlocker quiet(players);
        FillTable(players, rows, {6});
        // After the last of 8 players the caller asks for row 8 and gets row 7 again; -1, no
        // current row, becomes 0. An empty table must skip this, because clamp needs an upper
        // bound that is not below the lower one.
        if (!rows.empty())
            players->setCurrentCell(std::clamp(row, 0, int(rows.size()) - 1), 0);
    }

    std::vector<QStringList> openRows;
    // 0 when the book has no first year yet or the accounts could not be loaded; the sentence
    // under the table and the button for beginning the book depend on it.
    const int start = m_accounts ? m_accounts->StartYear : 0;
    if (m_accounts) {
        for (const MemberAccount& m : m_accounts->Members)
            openRows.push_back(
                {m.Name, MoneyText(m.TotalDue, MoneyStyle::Plain), MoneyText(m.TotalPaid, MoneyStyle::Plain),
                 MoneyText(m.Open(), MoneyStyle::Plain), MoneyText(m.Credit(), MoneyStyle::Plain)});
        if (start != 0)
            m_ui->LabelKasseOffenSumme->setText(
                QStringLiteral("Alle Spieltage seit %1: fällig %2, bezahlt %3. %4")
                    .arg(start)
                    .arg(MoneyText(m_accounts->TotalDue(), MoneyStyle::Plain),
                         MoneyText(m_accounts->TotalPaid(), MoneyStyle::Plain), BookStartSentence(start)));
    }
    if (start == 0)
        m_ui->LabelKasseOffenSumme->setText(BookStartSentence(0));
    m_ui->ButtonKasseBeginnen->setVisible(m_db.isOpen() && !m_db.isReadOnly() && start == 0);
    {
        QTableWidget* members = m_ui->TableKasseOffen;
        // Read before FillTable replaces the rows, so that the same place in the list can be
        // selected again.
        const int memberRow = members->currentRow();
        const QSignalBlocker quiet(members);
        FillTable(members, openRows);
        if (!openRows.empty())
            members->setCurrentCell(std::clamp(memberRow, 0, int(openRows.size()) - 1), 0);
    }
    // Stands in for the signals blocked above: it empties the input fields, resets the purpose of
    // the payment and brings the buttons in line with the new data. Without a game day the
    // members' table is always the chosen one.
    if (m_gameDay.isValid() && !m_memberChosenBelow)
        PlayerRowChanged(players->currentRow());
    else
        MemberRowChanged(m_ui->TableKasseOffen->currentRow());

    // The same reason can come from more than one of the loading steps; it is shown once.
    notes.removeDuplicates();
    m_ui->LabelKasseHinweis->setText(notes.join(QLatin1Char('\n')));
    m_ui->LabelKasseHinweis->setVisible(!notes.isEmpty());
    enableChanges();
}

void TFormKasse::enableChanges()
{
    // Recording needs loaded accounts, a writable ledger and a book that has begun. A game day
    // that refuses payments blocks only the players above: for a member chosen below the fields
    // stay enabled.
    const bool writable = m_accounts && m_db.isOpen() && !m_db.isReadOnly() && m_accounts->StartYear != 0 &&
                          (!m_payments || m_payments->Refusal.isEmpty() || m_memberChosenBelow);
    // The name decides, not the id: a player can stand in the list with id 0.
    const bool member = !currentMember().second.isEmpty();
    m_ui->ButtonKasseKonto->setEnabled(m_accounts.has_value() && member);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui->DateKasseEingang, m_ui->EditKasseBetrag, m_ui->ComboKasseFuer, m_ui->EditKasseNotiz,
             m_ui->ButtonKasseEintragen, m_ui->ButtonKasseZuruecknehmen})
        w->setEnabled(writable && member);
    // This button always pays for the game day, so the day's refusal counts here even while a
    // member is chosen below. Open() > 0 keeps a settled player from being paid again.
    m_ui->ButtonKasseBezahlt->setEnabled(writable && currentLine() && currentLine()->Open() > 0 &&
                                         m_payments && m_payments->Refusal.isEmpty());
}

// The player of the current row, or null without payments or without a row. The pointer leads into
// m_payments and is dead after the next ShowPayments.
const PaymentLine* TFormKasse::currentLine() const
{
    const int row = m_ui->TableKasse->currentRow();
    if (!m_payments || row < 0 || row >= int(m_payments->Lines.size()))
        return nullptr;
    return &m_payments->Lines[size_t(row)];
}

// Id and name of the member the buttons act on, from the table chosen last. They are copies and so
// outlast a reload. An empty name means nobody; id 0 with a name is a valid answer, so callers
// must test the name.
std::pair<qint64, QString> TFormKasse::currentMember() const
{
    if (!m_memberChosenBelow && m_gameDay.isValid()) {
        const PaymentLine* line = currentLine();
        return line ? std::pair{line->MemberId, line->Name} : std::pair{qint64(0), QString()};
    }
    const int row = m_ui->TableKasseOffen->currentRow();
    if (!m_accounts || row < 0 || row >= int(m_accounts->Members.size()))
        return {0, QString()};
    const MemberAccount& m = m_accounts->Members[size_t(row)];
    return {m.MemberId, m.Name};
}

// The row is not needed, since currentLine asks the table itself. Amount and note are emptied so
// that what was typed for one player cannot be booked for the next.
void TFormKasse::PlayerRowChanged(int)
{
    m_memberChosenBelow = false;
    m_ui->EditKasseBetrag->clear();
    m_ui->EditKasseNotiz->clear();
    // Back to paying for the game day, where that entry exists.
    if (m_ui->ComboKasseFuer->count() > 1)
        m_ui->ComboKasseFuer->setCurrentIndex(1);
    enableChanges();
}

// Counterpart of PlayerRowChanged for the lower table: the payment is set to go to the oldest open
// amounts, though the user may still pick the game day afterwards.
void TFormKasse::MemberRowChanged(int)
{
    m_memberChosenBelow = true;
    m_ui->EditKasseBetrag->clear();
    m_ui->EditKasseNotiz->clear();
    m_ui->ComboKasseFuer->setCurrentIndex(0);
    enableChanges();
}

// Serves the amount field and both tables: a click selects the amount, focus switches the chosen
// table, and keys in a table pay or start an amount. True means the key is used up; everything
// else goes on to its widget.
bool TFormKasse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->EditKasseBetrag && event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the field handles the press, which sets the cursor and drops any
        // selection. The zero timer selects the text once that is done.
        QTimer::singleShot(0, m_ui->EditKasseBetrag, &QLineEdit::selectAll);
        return QDialog::eventFilter(watched, event);
    }
    const bool table = watched == m_ui->TableKasse || watched == m_ui->TableKasseOffen;
    // Moving to the other table without changing its row sends no currentCellChanged, so the
    // switch is made here. The flag is tested first: returning to the table already chosen must
    // not wipe an amount just typed.
    if (table && event->type() == QEvent::FocusIn) {
        if (watched == m_ui->TableKasseOffen && !m_memberChosenBelow)
            MemberRowChanged(m_ui->TableKasseOffen->currentRow());
        else if (watched == m_ui->TableKasse && m_memberChosenBelow)
            PlayerRowChanged(m_ui->TableKasse->currentRow());
    }
    if (table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key combinations such as Ctrl+C belong to the table and must not start an amount or a
        // payment.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QDialog::eventFilter(watched, event);
        // Used up even when nothing can be paid, so that Return does not travel on to the dialog
        // and press its default button.
        if (watched == m_ui->TableKasse &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ButtonKasseBezahltClick();
            return true;
        }
        // A typed amount goes where amounts are typed, in place of what stood there.
        const QString text = key->text();
        // Only the first character takes this path; with the focus moved, the rest reaches the
        // field directly. Typing 7 , 5 in the list gives "7,5". While the field is disabled the
        // key stays with the table.
        if (text.size() == 1 &&
            (text.at(0).isDigit() || text == QLatin1String(",") || text == QLatin1String(".")) &&
            m_ui->EditKasseBetrag->isEnabled()) {
            m_ui->EditKasseBetrag->setFocus(Qt::OtherFocusReason);
            m_ui->EditKasseBetrag->setText(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Records the payment, asking first when it would leave a credit. `payment` is taken by value
// because the second attempt differs from the first in AsCredit. After success the dialog is
// reloaded, which also empties the input fields.
void TFormKasse::recordPayment(PaymentInput payment)
{
    QString message;
    PaymentOutcome outcome = RecordPayment(m_db, payment, m_variant, &message);
    if (outcome == PaymentOutcome::WouldBeCredit &&
        ShowMessageWithBeep(MessageKind::Confirmation, message, this) == MessageAnswer::Yes) {
        payment.AsCredit = true;
        // This result passes the same test below as the first one, so a failure after the
        // confirmation is reported too.
        outcome = RecordPayment(m_db, payment, m_variant, &message);
    } else if (outcome == PaymentOutcome::WouldBeCredit) {
        // Declined: the amount is selected for retyping, while date, note and member stay as they
        // were.
        m_ui->EditKasseBetrag->setFocus();
        m_ui->EditKasseBetrag->selectAll();
        return;
    }
    if (outcome != PaymentOutcome::Recorded) {
        ShowMessageWithBeep(MessageKind::Error, message, this);
        m_ui->EditKasseBetrag->setFocus();
        m_ui->EditKasseBetrag->selectAll();
        return;
    }
    // The focus goes back to the table the member came from, so collecting can continue there by
    // keyboard.
    const bool below = m_memberChosenBelow;
    ShowPayments(m_ui->TableKasse->currentRow());
    if (below) {
        MemberRowChanged(m_ui->TableKasseOffen->currentRow());
        m_ui->TableKasseOffen->setFocus();
    } else {
        m_ui->TableKasse->setFocus();
    }
}

// Pays in full what the current player owes for the game day. The keys of the players' table call
// this directly, past the button, hence the test whether the button is enabled.
void TFormKasse::ButtonKasseBezahltClick()
{
    const PaymentLine* line = currentLine();
    if (!line || !m_ui->ButtonKasseBezahlt->isEnabled())
        return;
    // Row and name are taken from the old data; ShowPayments below replaces it and `line` is then
    // no longer valid.
    const int row = m_ui->TableKasse->currentRow();
    QString error;
    if (!RecordFullPayment(m_db, m_gameDay, line->Name, m_ui->DateKasseEingang->date(), m_variant, &error)) {
        ShowMessageWithBeep(MessageKind::Error, error, this);
        return;
    }
    // On to the next player: collecting goes down the list.
    ShowPayments(row + 1);
    // If a member was chosen below, this focus change makes eventFilter switch the choice back to
    // the players.
    m_ui->TableKasse->setFocus();
}

// Turns the input fields into a payment. Return in the amount or note field also leads here, so
// member and button are tested again.
void TFormKasse::ButtonKasseEintragenClick()
{
    const auto [memberId, name] = currentMember();
    if (name.isEmpty() || !m_ui->ButtonKasseEintragen->isEnabled())
        return;
    const QString typed = m_ui->EditKasseBetrag->text();
    // Text that is no amount ends here, before the ledger is touched, with the field selected for
    // correction.
    const std::optional<Cents> amount = ParseMoneyText(typed);
    if (!amount) {
        ShowMessageWithBeep(MessageKind::Error, NotAnAmountMessage(typed), this);
        m_ui->EditKasseBetrag->setFocus();
        m_ui->EditKasseBetrag->selectAll();
        return;
    }
    PaymentInput payment;
    // Both are passed on: with id 0 the name alone tells whose payment it is.
    payment.MemberId = memberId;
    payment.Name = name;
    payment.Received = m_ui->DateKasseEingang->date();
    payment.Amount = *amount;
    payment.Note = m_ui->EditKasseNotiz->text();
    // Left unset for index 0, which lets the payment go to the oldest open amounts.
    if (m_ui->ComboKasseFuer->currentIndex() == 1)
        payment.ForGameDay = m_gameDay;
    recordPayment(payment);
}

void TFormKasse::ButtonKasseZuruecknehmenClick()
{
    const auto [memberId, name] = currentMember();
    if (name.isEmpty() || !m_ui->ButtonKasseZuruecknehmen->isEnabled() || !m_accounts)
        return;
    JournalEntry last;
    QString lookup;
    // Id 0 has no account to search, so the lookup is skipped and `last` stays as created. An Id
    // still 0 afterwards means there is nothing to take back, which is a message and not an error.
    if (memberId != 0 && !LastCancellablePayment(m_db, memberId, &last, &lookup)) {
        ShowMessageWithBeep(MessageKind::Error, lookup, this);
        return;
    }
    if (last.Id == 0) {
        ShowMessageWithBeep(
            MessageKind::Information,
            QStringLiteral("Für %1 ist keine Zahlung eingetragen, die zurückgenommen werden kann.").arg(name),
            this);
        return;
    }
    // The date field serves here as the day of the cancellation; the question names it beside the
    // day the payment was received, so that a wrong date is noticed.
    const QDate on = m_ui->DateKasseEingang->date();
    if (ShowMessageWithBeep(
            MessageKind::Confirmation,
            QStringLiteral("Soll die Zahlung von %1 über %2 vom %3 am %4 zurückgenommen werden? "
                           "Sie bleibt im Mitgliedskonto sichtbar.")
                .arg(name, MoneyText(last.Amount, MoneyStyle::Plain), GameDayDateText(last.Received),
                     GameDayDateText(on)),
            this) != MessageAnswer::Yes)
        return;
    QString error;
    if (!CancelPayment(m_db, last.Id, on, &error))
        ShowMessageWithBeep(MessageKind::Error, error, this);
    // Reloaded after a failure as well, so that the tables show what the ledger really holds.
    ShowPayments(m_ui->TableKasse->currentRow());
    (m_memberChosenBelow ? m_ui->TableKasseOffen : m_ui->TableKasse)->setFocus();
}

// Asks for the first year and then the opening balance; cancelling either question leaves the
// ledger unchanged. The year offered is that of the game day, or the current one without a day.
void TFormKasse::ButtonKasseBeginnenClick()
{
    bool ok = false;
    const int year = QInputDialog::getInt(
        this, QStringLiteral("Kassenbuch beginnen"),
        QStringLiteral("Erstes Jahr des Kassenbuchs (Spieltage davor sind nicht "
                       "offen):"),
        m_gameDay.isValid() ? m_gameDay.year() : QDate::currentDate().year(), 1, 9999, 1, &ok);
    if (!ok)
        return;
    const QString typed = QInputDialog::getText(this, QStringLiteral("Kassenbuch beginnen"),
                                                QStringLiteral("Anfangsbestand am 1. Januar %1:").arg(year),
                                                QLineEdit::Normal, QStringLiteral("0,00"), &ok);
    if (!ok)
        return;
    const std::optional<Cents> opening = ParseMoneyText(typed);
    // The error is set before the test because an unreadable amount skips BeginBook: one message
    // box then serves both failures.
    QString error = opening ? QString() : NotAnAmountMessage(typed);
    if (!opening || !BeginBook(m_db, year, *opening, &error)) {
        ShowMessageWithBeep(MessageKind::Error, error, this);
        return;
    }
    // With a first year in the ledger, this reload hides the button and enables the payment fields
    // if a member is selected.
    ShowPayments(m_ui->TableKasse->currentRow());
}

// Needs only loaded accounts and a member, so the statement can also be opened while recording is
// refused.
void TFormKasse::ButtonKasseKontoClick()
{
    const auto [memberId, name] = currentMember();
    if (!m_accounts || name.isEmpty())
        return;
    // The statement lists every day of the book: the whole account is read for it.
    QString error;
    const std::optional<LedgerAccounts> all = LoadAccounts(m_db, m_variant, &error);
    if (!all) {
        ShowMessageWithBeep(MessageKind::Error, error, this);
        return;
    }
    // A member with id 0 is looked up by name. The pointer leads into `all`, which must live until
    // the statement has been shown; a member not found there opens nothing.
    const MemberAccount* account = memberId != 0 ? all->member(memberId) : all->memberOfName(name);
    if (account)
        ShowMemberAccount(m_folder, *account, all->Days, this);
    (m_memberChosenBelow ? m_ui->TableKasseOffen : m_ui->TableKasse)->setFocus();
}

void TFormKasse::ButtonKassenbuchClick()
{
    // Opens at the year of the game day, or at the current year without one.
    ShowCashBook(m_folder, m_gameDay.isValid() ? m_gameDay.year() : QDate::currentDate().year(), this);
    // A year closed or reopened there changes what may be recorded here.
    ShowPayments(m_ui->TableKasse->currentRow());
}

void ShowKasse(const QString& folder, const QDate& gameDay, RuleVariant variant, QWidget* parent)
{
    // The ledger is opened anew for each call and released with the dialog, once exec returns on
    // closing.
    TFormKasse dialog(folder, gameDay, variant, parent);
    dialog.exec();
}
