/*
 * Runs the club's cash handling through its real windows and checks the result in the ledger. Each
 * test starts with a fresh temporary folder holding three game days of March 2003 and a cash book
 * begun in 2003 with nothing in it. A handler for a modal dialog has to be registered with
 * onNextDialog() before the click that opens it, and handlers are nested where one dialog leads to
 * another. Message boxes are replaced by a hook that records them and takes its answers from a
 * queue. Stored results are mostly read back through a separate read-only connection, so they do
 * not rest on what a window shows.
 */
#include "files/DataFolder.h"
#include "files/DataFolderLock.h"
#include "cash/FormKasse.h"
#include "cash/FormKassenbuch.h"
#include "gameday/FormKegloria.h"
#include "season/FormSaison.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "LedgerDatabase.h"
#include "LedgerTestSupport.h"
#include "LedgerYears.h"
#include "Members.h"
#include "Payments.h"
#include "Platform.h"
#include "print/Printing.h"
#include "Season.h"
#include "widgets/StatusConfirmation.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QInputDialog>
#include <QRegularExpression>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <memory>

using namespace LedgerTest;

namespace
{

// One row of a table as shown, cells joined by "|".
QString row(QWidget* w, const char* table, int r)
{
    QStringList cells;
    QTableWidget* t = gridOf(w, table);
    // An empty cell still adds its place to the list. This is why a payment row without a note
    // ends in "|".
    for (int c = 0; c < t->columnCount(); ++c)
        cells << cellText(w, table, r, c);
    return cells.join(QLatin1Char('|'));
}

// The position is taken in viewport coordinates, so the table has to be laid out on the screen
// before this is called.
void clickCell(QTableWidget* table, int r, int c)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(r, c)).center());
}

// The member account of the member chosen in the Kasse, row by row, then its balance line.
QStringList memberStatement(QWidget* kasse)
{
    // The account shown is that of the row selected in the Kasse, so a caller has to select the
    // member first. The list can be captured by reference because the click below returns only
    // after the account window was closed.
    QStringList statement;
    onNextDialog([&](QWidget* account) {
        for (int r = 0; r < gridOf(account, "TableMitgliedskonto")->rowCount(); ++r)
            statement << row(account, "TableMitgliedskonto", r);
        statement << child<QLabel>(account, "LabelMitgliedskontoSaldo")->text();
        clickChild(account, "ButtonMitgliedskontoSchliessen");
    });
    clickChild(kasse, "ButtonKasseKonto");
    return statement;
}

// What the ledger holds for a member on a day, read back without any window.
Cents paidIn(const QString& folder, const QDate& day, const QString& member)
{
    // Returns -1 if the ledger cannot be opened, the day cannot be loaded or the member has no
    // line. That keeps a failed lookup apart from 0, which means nothing paid yet.
    LedgerDatabase db;
    if (!db.openReadOnly(folder))
        return -1;
    const std::optional<GameDayPayments> payments =
        LoadGameDayPayments(db, day, RuleVariant::PinDifference, nullptr);
    if (!payments)
        return -1;
    for (const PaymentLine& line : payments->Lines)
        if (line.Name == member)
            return line.Paid;
    return -1;
}

} // namespace

// Qt Test calls init() and cleanup() around each test, and around each row of a test with data, so
// no test sees the files or answers of another.
class TestKasse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void recordsPaymentsForALoadedGameDay();
    void showsWhatIsOpenFromEarlierDays();
    void unsavedDayIsOfferedForSaving();
    void cancelledSaveOpensNothing();
    void oldDebtPaidAfterItsYearWasClosed();
    void creditOnlyWhenConfirmedAndTakingBackIsKept();
    void renamedMemberKeepsHisPayments();
    void paidDaySavedAgainIsTold();
    void deletedPaidDayShowsInTheMemberAccount();
    void bookIsBegunFromTheKasse();
    void typedExpenseInTheCashBook();
    void yearClosingAsksFirst();
    void cashBookPrintedAndExported();
    void folderOpenElsewhereOnlyReads();
    void saveRightAtTheStartWaitsForTheFolderLock();
    void dataFolderChoiceRefusesWhatIsNoFolder_data();
    void dataFolderChoiceRefusesWhatIsNoFolder();

private:
    // Usable from init() on; before that there is no folder object to ask.
    QString folder() const { return m_dir->path(); }

    // init() replaces it for the next test, which deletes the previous folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Each entry begins with the kind of message, as in "Error: ..." or "Confirmation: ...", so a
    // test checks the kind together with the text.
    QStringList m_messages;
    // Answers for the coming messages, used from the front. A test sets them just before the
    // action that asks.
    std::deque<MessageAnswer> m_answers;
};

void TestKasse::initTestCase()
{
    setUpGermanTestEnvironment();
    // An empty QPrinterInfo stands for a computer without a printer. The test of the printed cash
    // book depends on it to be offered a PDF file, whatever is installed on the machine.
    SetPrinterLookupForTesting([] { return QPrinterInfo(); });
}

void TestKasse::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(writeMarch2003(folder()));
    // The club keeps its book from 2003 on.
    {
        // The block closes this connection before any window opens the same ledger.
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(BeginBook(db, 2003, 0, nullptr));
    }
    SetDataDirectoryForTesting(folder());
    m_messages.clear();
    m_answers.clear();
    SetMessageHook([this](MessageKind kind, const QString& text) {
        m_messages << MessageRecord(kind, text);
        // With no answer queued, a message gets Ok. Plain notices therefore need no entry in the
        // queue, while a question that needs Yes or No does.
        if (m_answers.empty())
            return MessageAnswer::Ok;
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

// Takes back what outlives a single test: both hooks, the folder lock and the folder override.
void TestKasse::cleanup()
{
    SetMessageHook({});
    SetFileChoiceHook({});
    UnlockDataFolder();
    SetDataDirectoryForTesting(QString());
    // A main window may remain, but a dialog still visible means that a test did not close what it
    // opened. Hidden widgets are not counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || qobject_cast<TFormBowling*>(w), qPrintable(w->objectName()));
}

// The way of an evening: load a day in the main window, open the Kasse and collect from three
// players by key, by typed amount and by button.
void TestKasse::recordsPaymentsForALoadedGameDay()
{
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    onNextDialog([](QWidget* dialog) {
        // The first file in the list is the day of 5 March, as the wait below confirms.
        dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"))->setCurrentRow(0);
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonLaden");
    QTRY_COMPARE(day.GameDayDate, QStringLiteral("05.03.2003"));

    QString title;
    QStringList shown;
    onNextDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        QTableWidget* players = gridOf(dialog, "TableKasse");
        // Records the rows before anything is paid; they are compared after the window has closed.
        for (int r = 0; r < players->rowCount(); ++r)
            shown << row(dialog, "TableKasse", r);
        QCOMPARE(players->currentRow(), 0);

        // Paid in full with one key; collecting goes on with the next player.
        players->setFocus();
        // The space bar pays all that is due, here 3,25, and moves the selection on, so a whole
        // list can be settled by pressing one key.
        QTest::keyClick(players, Qt::Key_Space);
        QCOMPARE(row(dialog, "TableKasse", 0), QStringLiteral("Meier|3,25 EUR|3,25 EUR|0,00 EUR|0,00 EUR|0,00 EUR|"));
        QCOMPARE(players->currentRow(), 1);

        // A part payment typed straight from the list.
        QTest::keyClick(players, '0');
        // The digit typed on the list has moved the focus here and is already in the field. Only
        // ",50" is typed after it, which makes 0,50.
        auto* amount = child<QLineEdit>(dialog, "EditKasseBetrag");
        QVERIFY(amount->hasFocus());
        QTest::keyClicks(amount, ",50");
        QTest::keyClicks(child<QLineEdit>(dialog, "EditKasseNotiz"), "Rest folgt");
        QTest::keyClick(amount, Qt::Key_Return);
        // 1,05 due less 0,50 paid leaves 0,55. Unlike payment in full, a part payment leaves this
        // row selected, and the next one below relies on that.
        QCOMPARE(row(dialog, "TableKasse", 1),
                 QStringLiteral("Müller|1,05 EUR|0,50 EUR|0,55 EUR|0,00 EUR|0,00 EUR|Rest folgt"));
        // A second part payment adds up; the field was emptied for it.
        QVERIFY(amount->text().isEmpty());
        QTest::keyClick(players, '0');
        QTest::keyClicks(amount, ",30");
        QTest::keyClick(amount, Qt::Key_Return);
        // 0,50 and 0,30 add up to 0,80, which leaves 0,25. The note of the first payment stays
        // although the second one had none.
        QCOMPARE(row(dialog, "TableKasse", 1),
                 QStringLiteral("Müller|1,05 EUR|0,80 EUR|0,25 EUR|0,00 EUR|0,00 EUR|Rest folgt"));

        // Bad input is refused and changes nothing.
        amount->setText("zwei Euro");
        QTest::keyClick(amount, Qt::Key_Return);
        // An amount that cannot be read must not touch the row; the error text is checked at the
        // end.
        QCOMPARE(row(dialog, "TableKasse", 1),
                 QStringLiteral("Müller|1,05 EUR|0,80 EUR|0,25 EUR|0,00 EUR|0,00 EUR|Rest folgt"));

        // Paid in full with one click.
        clickCell(players, 2, 0);
        QCOMPARE(players->currentRow(), 2);
        clickChild(dialog, "ButtonKasseBezahlt");
        QCOMPARE(row(dialog, "TableKasse", 2), QStringLiteral("Schulz|2,75 EUR|2,75 EUR|0,00 EUR|0,00 EUR|0,00 EUR|"));
        // 3,25 + 1,05 + 2,75 = 7,05 due and 3,25 + 0,80 + 2,75 = 6,80 paid, so Müller's 0,25 is
        // what is left.
        QCOMPARE(child<QLabel>(dialog, "LabelKasseSumme")->text(),
                 QStringLiteral("Spieltag: fällig 7,05 EUR, bezahlt 6,80 EUR, offen 0,25 EUR"));
        clickChild(dialog, "ButtonKasseSchliessen");
    });
    clickChild(&window, "ButtonKasse");

    QCOMPARE(title, QStringLiteral("Kasse – Spieltag vom 5. März 2003"));
    // The columns are name, due, paid, open, open from earlier days, credit and note.
    QCOMPARE(shown, QStringList({"Meier|3,25 EUR|0,00 EUR|3,25 EUR|0,00 EUR|0,00 EUR|",
                                 "Müller|1,05 EUR|0,00 EUR|1,05 EUR|0,00 EUR|0,00 EUR|",
                                 "Schulz|2,75 EUR|0,00 EUR|2,75 EUR|0,00 EUR|0,00 EUR|"}));
    QCOMPARE(m_messages, QStringList({"Error: 'zwei Euro' ist kein gültiger Betrag (zum Beispiel 12,50)."}));
    // Read from the ledger once the Kasse is closed, in cents.
    QCOMPARE(paidIn(folder(), March5, "Meier"), Cents(325));
    QCOMPARE(paidIn(folder(), March5, QStringLiteral("Müller")), Cents(80));
    QCOMPARE(paidIn(folder(), March5, "Schulz"), Cents(275));
    window.close();
}

void TestKasse::showsWhatIsOpenFromEarlierDays()
{
    {
        // Meier pays 5 March in full, Müller 0,50 of his 1,05, and Schulz nothing. The figures
        // below all follow from this.
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
        QVERIFY(LedgerTest::payFor(db, March5, "Müller", 50, {}, nullptr));
    }
    {
        TFormKasse dialog(folder(), March12, RuleVariant::PinDifference);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Meier owes 2,00 for 12 March and nothing from before. Müller and Schulz have nothing due
        // on that day, but 1,05 - 0,50 = 0,55 and 2,75 are carried as earlier debt and kept out of
        // the day's own columns.
        QCOMPARE(row(&dialog, "TableKasse", 0), QStringLiteral("Meier|2,00 EUR|0,00 EUR|2,00 EUR|0,00 EUR|0,00 EUR|"));
        QCOMPARE(row(&dialog, "TableKasse", 1),
                 QStringLiteral("Müller|0,00 EUR|0,00 EUR|0,00 EUR|0,55 EUR|0,00 EUR|"));
        QCOMPARE(row(&dialog, "TableKasse", 2),
                 QStringLiteral("Schulz|0,00 EUR|0,00 EUR|0,00 EUR|2,75 EUR|0,00 EUR|"));
        // Over every game day of the book, per member.
        QCOMPARE(gridOf(&dialog, "TableKasseOffen")->rowCount(), 3);
        // Meier's 6,25 is 3,25 + 2,00 for the first two days and 1,00 for the third. 3,25 is paid,
        // so 3,00 is open.
        QCOMPARE(row(&dialog, "TableKasseOffen", 0), QStringLiteral("Meier|6,25 EUR|3,25 EUR|3,00 EUR|0,00 EUR"));
        // 1,05 for 5 March and 0,50 for 19 March make 1,55; less the 0,50 paid, 1,05 is open.
        QCOMPARE(row(&dialog, "TableKasseOffen", 1), QStringLiteral("Müller|1,55 EUR|0,50 EUR|1,05 EUR|0,00 EUR"));
        QCOMPARE(row(&dialog, "TableKasseOffen", 2), QStringLiteral("Schulz|2,75 EUR|0,00 EUR|2,75 EUR|0,00 EUR"));
        dialog.close();
    }

    // The season shows what its game days charged, what was paid for them and what is open, in
    // the window, its CSV file and its printout.
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        // Money of January 2004 for the season 2003: it counts for 2003.
        PaymentInput late;
        late.Name = "Schulz";
        late.Received = QDate(2004, 1, 10);
        late.Amount = 100;
        // The payment gives a member, a date and an amount but no game day. It is to go to the old
        // debt of 2003, which leaves Schulz with 2,75 - 1,00 = 1,75 open.
        QCOMPARE(RecordPayment(db, late, RuleVariant::PinDifference, nullptr), PaymentOutcome::Recorded);
    }
    TFormSaison season(folder(), RuleVariant::PinDifference);
    season.show();
    QVERIFY(QTest::qWaitForWindowExposed(&season));
    QTableWidget* players = gridOf(&season, "TableSaisonSpieler");
    // The money columns are counted from the right, so columns added further left do not disturb
    // the test. The headers are checked to confirm that these are the right ones.
    const int last = players->columnCount() - 1;
    QCOMPARE(players->horizontalHeaderItem(last - 2)->text(), QStringLiteral("Fällig"));
    QCOMPARE(players->horizontalHeaderItem(last - 1)->text(), QStringLiteral("Bezahlt"));
    QCOMPARE(players->horizontalHeaderItem(last)->text(), QStringLiteral("Offen"));
    QStringList money;
    for (int r = 0; r < players->rowCount(); ++r)
        money << QStringList{cellText(&season, "TableSaisonSpieler", r, 0),
                             cellText(&season, "TableSaisonSpieler", r, last - 2),
                             cellText(&season, "TableSaisonSpieler", r, last - 1),
                             cellText(&season, "TableSaisonSpieler", r, last)}
                     .join('|');
    // Sorted by name, because the order of the players in the season table is not the point of
    // this test.
    money.sort();
    QCOMPARE(money, QStringList({"Meier|6,25 EUR|3,25 EUR|3,00 EUR", "Müller|1,55 EUR|0,50 EUR|1,05 EUR",
                                 "Schulz|2,75 EUR|1,00 EUR|1,75 EUR"}));

    const QString csvPath = m_dir->filePath("Saison_2003.csv");
    // Supplies the path that a user would pick in the file dialog.
    SetFileChoiceHook([&](const QString&, const QString&) { return csvPath; });
    clickChild(&season, "ButtonSaisonCsv");
    QVERIFY(StatusConfirmationLabel(&season));
    QCOMPARE(StatusConfirmationLabel(&season)->text(), "Gespeichert: " + QDir::toNativeSeparators(csvPath));
    const QByteArray csv = readAll(csvPath);
    // Compared as bytes: the three at the start are the UTF-8 byte order mark, and the ä of
    // "Fällig" must be two bytes.
    QVERIFY(csv.startsWith("\xEF\xBB\xBFSpieler;Anwesend;Entschuldigt;Unentschuldigt;Pins;Schnitt;Strikes;Fouls;"
                           "F\xC3\xA4llig;Bezahlt;Offen;Hinweis\n"));
    // Schulz was absent three times, 2 excused and 1 unexcused, which is why the remark about more
    // than 2 missed days appears. The amounts carry a decimal comma but no "EUR".
    QVERIFY2(csv.contains("\nSchulz;0;2;1;0;0,0;0;0;2,75;1,00;1,75;mehr als 2 Fehltage\n"), csv.constData());
    season.close();

    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    // The season comes from the game day files and the payments from the ledger. They are joined
    // in the next step, which has to come before the HTML is made.
    Season printed = LoadSeason(folder(), 2003, RuleVariant::PinDifference);
    AddSeasonPayments(printed, *LoadAccounts(db, RuleVariant::PinDifference, nullptr));
    const QString html = SeasonHtml(printed);
    QVERIFY(html.contains("<th>Fällig</th><th>Bezahlt</th><th>Offen</th>"));
    QVERIFY(html.contains("<td align=\"right\">2,75 EUR</td><td align=\"right\">1,00 EUR</td>"
                          "<td align=\"right\">1,75 EUR</td>"));
}

// A payment is booked under the date of a saved day, so the Kasse must first offer to save the day
// in the window. The Kasse then opens for the date chosen there.
void TestKasse::unsavedDayIsOfferedForSaving()
{
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Any change would do; ticking this box is enough to make the day unsaved.
    QTest::mouseClick(child<QCheckBox>(&window, "CheckBoxFehl5"), Qt::LeftButton);
    QVERIFY(window.hasUnsavedChanges());

    m_answers = {MessageAnswer::Yes};
    QString title;
    // Three windows follow from one click: the question, the save dialog and the Kasse. The
    // handler for the Kasse is registered inside the one for the save dialog, before its OK,
    // because the Kasse comes up only after that.
    onNextDialog([&](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
            ->setSelectedDate(QDate(2003, 3, 26));
        onNextDialog([&](QWidget* kasse) {
            title = kasse->windowTitle();
            clickChild(kasse, "ButtonKasseSchliessen");
        });
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonKasse");

    QCOMPARE(m_messages,
             QStringList({"Warning: Der Spieltag im Fenster ist nicht gespeichert. Zahlungen werden unter "
                          "dem Datum des gespeicherten Spieltags eingetragen.\r\rSoll er jetzt "
                          "gespeichert werden ?"}));
    // The date in the title is the one picked in the calendar, which shows that the Kasse works on
    // the day just saved.
    QTRY_COMPARE(title, QStringLiteral("Kasse – Spieltag vom 26. März 2003"));
    // The file name is built from the date as year, month and day.
    QVERIFY(QFileInfo::exists(m_dir->filePath("Bowling_20030326.BWL")));
    QVERIFY(!window.hasUnsavedChanges());
    window.close();
}

// Cancel ends the whole action: no file is written, no Kasse opens, and the change stays in the
// window.
void TestKasse::cancelledSaveOpensNothing()
{
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QCheckBox>(&window, "CheckBoxFehl5"), Qt::LeftButton);

    m_answers = {MessageAnswer::Cancel};
    clickChild(&window, "ButtonKasse");
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(window.hasUnsavedChanges());
    // Still the three files that init() wrote.
    QCOMPARE(QDir(folder()).entryList({"*.BWL"}).size(), 3);
    window.close();
}

// Money for an old debt can arrive after its year was closed. It must settle the old game day
// without altering the closed figures.
void TestKasse::oldDebtPaidAfterItsYearWasClosed()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
        // When the year is closed, Meier's 3,25 is its only income and Schulz still owes 2,75.
        QVERIFY(CloseYear(db, 2003, QDate(2004, 1, 2), nullptr));
    }
    // An empty date opens the Kasse without a game day, so this test works on the table of open
    // amounts per member.
    TFormKasse dialog(folder(), QDate(), RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* members = gridOf(&dialog, "TableKasseOffen");
    QCOMPARE(row(&dialog, "TableKasseOffen", 2), QStringLiteral("Schulz|2,75 EUR|0,00 EUR|2,75 EUR|0,00 EUR"));
    clickCell(members, 2, 0);
    // The money is dated 2004, because entries for the closed year 2003 are no longer taken.
    child<QDateEdit>(&dialog, "DateKasseEingang")->setDate(QDate(2004, 1, 10));
    // The first digit on the list goes into the amount, the rest is typed there.
    QTest::keyClick(members, '2');
    auto* amount = child<QLineEdit>(&dialog, "EditKasseBetrag");
    QVERIFY(amount->hasFocus());
    QTest::keyClicks(amount, ",75");
    QTest::keyClick(amount, Qt::Key_Return);
    // Joined into one string so that a failure prints the unexpected messages instead of only
    // their number.
    QCOMPARE(m_messages.join(" / "), QString());
    QCOMPARE(row(&dialog, "TableKasseOffen", 2), QStringLiteral("Schulz|2,75 EUR|2,75 EUR|0,00 EUR|0,00 EUR"));

    // Booked in the year the money came; the closed year keeps its figures.
    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    const std::optional<CashBookYear> closed = LoadCashBook(db, 2003, nullptr);
    QVERIFY(closed->Closed);
    // 3,25 is what Meier had paid before the closing; the 2,75 of January must not be in it.
    QCOMPARE(closed->TotalIn, Cents(325));
    const std::optional<CashBookYear> open = LoadCashBook(db, 2004, nullptr);
    QCOMPARE(open->Lines.size(), size_t(1));
    QCOMPARE(open->Lines[0].In, Cents(275));
    // The same 2,75 that stands in the book of 2004 counts as paid for 5 March 2003.
    QCOMPARE(paidIn(folder(), March5, "Schulz"), Cents(275));

    // The member's statement says what the money settled.
    const QStringList statement = memberStatement(&dialog);
    QCOMPARE(statement, QStringList({"05.03.2003|Spieltag vom 05.03.2003|2,75 EUR||2,75 EUR",
                                     "12.03.2003|Spieltag vom 12.03.2003|||2,75 EUR",
                                     "19.03.2003|Spieltag vom 19.03.2003|||2,75 EUR",
                                     "10.01.2004|Zahlung||2,75 EUR|0,00 EUR", "Offen: 0,00 EUR"}));
    dialog.close();
}

// More money than a member owes becomes credit only after a Yes. Taking a payment back adds an
// entry and does not erase the first one.
void TestKasse::creditOnlyWhenConfirmedAndTakingBackIsKept()
{
    TFormKasse dialog(folder(), March5, RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* players = gridOf(&dialog, "TableKasse");
    clickCell(players, 1, 0);
    auto* amount = child<QLineEdit>(&dialog, "EditKasseBetrag");
    // Müller owes 1,55 over the book; 5,00 is more than that.
    m_answers = {MessageAnswer::No};
    QTest::keyClick(players, '5');
    QTest::keyClick(amount, Qt::Key_Return);
    // 5,00 less the 1,55 open over all days leaves 3,45, the amount that the question names.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].startsWith(
                 "Confirmation: Für Müller sind nur 1,55 EUR offen. Sollen die übrigen 3,45 EUR als "
                 "Guthaben eingetragen werden?"),
             qPrintable(m_messages[0]));
    QCOMPARE(paidIn(folder(), March5, QStringLiteral("Müller")), Cents(0));
    // After a No the typed amount stays, so Return alone is enough to try again below.
    QCOMPARE(amount->text(), QStringLiteral("5"));

    m_answers = {MessageAnswer::Yes};
    QTest::keyClick(amount, Qt::Key_Return);
    // 1,05 goes to this day and 0,50 to the other open day of the book, so 5,00 - 1,55 = 3,45
    // remains as credit. The day's row shows the 1,05, the member's row below it the full 5,00.
    QCOMPARE(row(&dialog, "TableKasse", 1), QStringLiteral("Müller|1,05 EUR|1,05 EUR|0,00 EUR|0,00 EUR|3,45 EUR|"));
    QCOMPARE(row(&dialog, "TableKasseOffen", 1), QStringLiteral("Müller|1,55 EUR|5,00 EUR|0,00 EUR|3,45 EUR"));

    // Taken back after a question; the history keeps both entries.
    m_answers = {MessageAnswer::Yes};
    clickCell(players, 1, 0);
    clickChild(&dialog, "ButtonKasseZuruecknehmen");
    // Only the beginning is compared; the date after "vom" is left out.
    QVERIFY2(m_messages.last().startsWith("Confirmation: Soll die Zahlung von Müller über 5,00 EUR vom "),
             qPrintable(m_messages.last()));
    // The amount is due again in full and the credit is gone with the payment.
    QCOMPARE(row(&dialog, "TableKasse", 1), QStringLiteral("Müller|1,05 EUR|0,00 EUR|1,05 EUR|0,00 EUR|0,00 EUR|"));
    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    const std::optional<LedgerAccounts> accounts = LoadAccounts(db, RuleVariant::PinDifference, nullptr);
    // Two entries that add up to 0: the payment and its withdrawal.
    QCOMPARE(accounts->memberOfName("Müller")->Payments.size(), size_t(2));
    QCOMPARE(accounts->memberOfName("Müller")->TotalPaid, Cents(0));
    dialog.close();
}

namespace
{

// Answers the questions about new names in order: the member's name, or "" for a new member.
void answerMemberNames(std::shared_ptr<QStringList> answers, std::shared_ptr<QStringList> asked)
{
    // Handles one question and registers itself again for the next. The lists are shared pointers
    // because the handler may run after the calling function has returned.
    onNextDialog([answers, asked](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("FormMitgliedName"));
        asked->append(dialog->findChild<QLabel*>()->text());
        auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("ComboMitgliedName"));
        const QString answer = answers->takeFirst();
        // Entry 0 of the list stands for a new member. The others read "neuer Name von ..." with
        // the name the member had so far; if that text is not found, the index is -1 and the check
        // below fails.
        const int index = answer.isEmpty() ? 0 : choice->findText("neuer Name von " + answer);
        QVERIFY(index >= 0);
        choice->setCurrentIndex(index);
        // Has to happen before OK is clicked, since that click can bring up the next question at
        // once.
        if (!answers->isEmpty())
            answerMemberNames(answers, asked);
        clickChild(dialog, "ButtonMitgliedNameOK");
    });
}

void loadGameDay(QWidget* window, const QString& fileName)
{
    onNextDialog([fileName](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"));
        // Part of the file name is enough, so callers pass just the date, such as "20030312".
        const QList<QListWidgetItem*> found = list->findItems(fileName, Qt::MatchContains);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.first());
        clickChild(dialog, "ButtonOKDatei");
    });
    // The day may be filled in slightly later, so callers wait for its date before they go on.
    clickChild(window, "ButtonLaden");
}

void saveGameDay(QWidget* window, const QDate& date, std::function<void()> then = {})
{
    onNextDialog([date, then](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))->setSelectedDate(date);
        // Runs while the save dialog is still open. This is the place to register handlers for
        // questions that the save itself will ask.
        if (then)
            then();
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(window, "ButtonSpeichern");
}

} // namespace

// A member who changes her name must keep her payments. Saving the day asks who an unknown name
// belongs to, and the answer ties the new name to the existing member.
void TestKasse::renamedMemberKeepsHisPayments()
{
    qint64 meier = 0;
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
        // The id is kept for comparison, since the name is about to change.
        meier = LoadAccounts(db, RuleVariant::PinDifference, nullptr)->memberOfName("Meier")->MemberId;
    }
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The second day is edited; the payment belongs to the first one, which keeps the old name in
    // its file.
    loadGameDay(&window, "20030312");
    QTRY_COMPARE(day.GameDayDate, QStringLiteral("12.03.2003"));
    onNextDialog([](QWidget* dialog) {
        // Row 1 of the first grid is player 1, as row 0 holds the titles.
        gridOf(dialog, "StringGrid1")->item(1, 1)->setText("Meier-Lena");
        clickChild(dialog, "ButtonOKWert");
    });
    clickChild(&window, "ButtonNamen");
    QTRY_COMPARE(day.player(1).Name, QStringLiteral("Meier-Lena"));

    // One answer for each of the three players in their order: Meier-Lena is the former Meier, and
    // Müller and Schulz become new members.
    auto answers = std::make_shared<QStringList>(QStringList{"Meier", "", ""});
    auto asked = std::make_shared<QStringList>();
    // The file of the date holds the day as loaded: replacing it is asked first.
    m_answers = {MessageAnswer::Yes};
    saveGameDay(&window, March12, [answers, asked] { answerMemberNames(answers, asked); });
    // The questions follow one after another, so the test waits until all three were put.
    QTRY_COMPARE(asked->size(), 3);
    QVERIFY2(asked->at(0).contains("\"Meier-Lena\""), qPrintable(asked->at(0)));
    QVERIFY2(asked->at(1).contains("\"Müller\""), qPrintable(asked->at(1)));

    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    const std::optional<LedgerAccounts> accounts = LoadAccounts(db, RuleVariant::PinDifference, nullptr);
    const MemberAccount* renamed = accounts->memberOfName("Meier-Lena");
    QVERIFY(renamed);
    // The same id under the new name means that no second member was made.
    QCOMPARE(renamed->MemberId, meier);
    QCOMPARE(renamed->TotalPaid, Cents(325));
    // One due for each of the three game days, although only the file of 12 March carries the new
    // name.
    QCOMPARE(renamed->Dues.size(), size_t(3));
    // Asked once: saving again asks nothing.
    asked->clear();
    m_answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    saveGameDay(&window, March12);
    QCoreApplication::processEvents();
    QVERIFY(asked->isEmpty());
    window.close();
}

// Correcting a day that was already paid changes what was due. The cashier must be told, and the
// difference must not get lost.
void TestKasse::paidDaySavedAgainIsTold()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
        // Müller and Schulz are made members beforehand, so that saving need not ask about new
        // names.
        QVERIFY(AssignMemberName(db, QStringLiteral("Müller"), 0, nullptr));
        QVERIFY(AssignMemberName(db, "Schulz", 0, nullptr));
    }
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    loadGameDay(&window, "20030305");
    QTRY_COMPARE(day.GameDayDate, QStringLiteral("05.03.2003"));
    // Meier's pins typed again: 190 instead of 150.
    QTableView* grid = window.findChild<QTableView*>(QStringLiteral("StringGridErgebnis"));
    grid->setFocus();
    // Row 1, column 1 of the result grid holds the pins of player 1, as the wait below shows.
    const QModelIndex pins = grid->model()->index(1, 1);
    grid->setCurrentIndex(pins);
    grid->edit(pins);
    QLineEdit* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The old number is selected so that typing replaces it rather than adding digits to it.
    editor->selectAll();
    QTest::keyClicks(editor, "190");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(day.player(1).Pins, 190);

    // Drops whatever loading the day may have reported; from here on the messages belong to the
    // save.
    m_messages.clear();
    // Yes replaces the existing file of that date, Ok confirms the notice about the paid members.
    m_answers = {MessageAnswer::Yes, MessageAnswer::Ok};
    saveGameDay(&window, March5);
    QTRY_VERIFY(!m_messages.isEmpty());
    // value(0) gives an empty string if no such message came. The next check then fails and prints
    // all messages, instead of reading past the end of the list.
    const QString told = m_messages.filter("Mitglieder mit Zahlungen").value(0);
    // The new amount is left open in the pattern, but the difference must be negative: with more
    // pins Meier owes less than the 3,25 he paid.
    QVERIFY2(told.contains(QRegularExpression("Meier am 05\\.03\\.2003: \\d,\\d\\d EUR statt 3,25 EUR \\(-")),
             qPrintable(m_messages.join(" / ")));
    QVERIFY2(told.contains("Guthaben"), qPrintable(told));

    // What he paid over the new due settles his next game day.
    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    const std::optional<LedgerAccounts> accounts = LoadAccounts(db, RuleVariant::PinDifference, nullptr);
    const MemberAccount* meier = accounts->memberOfName("Meier");
    QVERIFY(meier->dueOn(March5)->Due < 325);
    QCOMPARE(meier->dueOn(March5)->Open(), Cents(0));
    // The surplus moves on to 12 March. If the new due were 2,25, for example, 3,25 - 2,25 = 1,00
    // would count as paid there.
    QCOMPARE(meier->dueOn(March12)->Paid, 325 - meier->dueOn(March5)->Due);
    window.close();
}

// If the file of a paid day disappears, the payment stays in the ledger. The Kasse has to name the
// missing day and treat the money as credit.
void TestKasse::deletedPaidDayShowsInTheMemberAccount()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(RecordFullPayment(db, March5, "Schulz", March5, RuleVariant::PinDifference, nullptr));
    }
    // Removed after the payment and before the window opens, so the Kasse finds a payment whose
    // game day is no longer there.
    QVERIFY(QFile::remove(m_dir->filePath("Bowling_20030305.BWL")));
    TFormKasse dialog(folder(), QDate(), RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString notes = child<QLabel>(&dialog, "LabelKasseHinweis")->text();
    QVERIFY2(notes.contains("Der Spieltag vom 05.03.2003 fehlt: für Schulz sind 2,75 EUR nicht mehr fällig."),
             qPrintable(notes));
    QTableWidget* members = gridOf(&dialog, "TableKasseOffen");
    // Nothing is due any more while 2,75 is paid, so the same 2,75 appears in the credit column.
    QCOMPARE(row(&dialog, "TableKasseOffen", 2), QStringLiteral("Schulz|0,00 EUR|2,75 EUR|0,00 EUR|2,75 EUR"));
    clickCell(members, 2, 0);
    const QStringList statement = memberStatement(&dialog);
    // The missing day keeps its line with empty amounts and a balance of 0,00.
    QCOMPARE(statement.value(0), QStringLiteral("05.03.2003|Spieltag vom 05.03.2003 (Datei fehlt, nichts fällig)|||0,00 EUR"));
    // With nothing due, the payment takes the balance to -2,75. The closing line turns this into a
    // credit without the minus sign.
    QCOMPARE(statement.value(1), QStringLiteral("05.03.2003|Zahlung für Spieltag 05.03.2003 (Spieltag fehlt)||2,75 EUR|-2,75 EUR"));
    QCOMPARE(statement.last(), QStringLiteral("Guthaben: 2,75 EUR"));
    dialog.close();
}

// Without a ledger the Kasse still shows what is due but takes no money until the book has been
// begun. Beginning it asks for the year and then for the opening balance.
void TestKasse::bookIsBegunFromTheKasse()
{
    // Takes away the book that init() began, before the window looks for it.
    QVERIFY(QFile::remove(ledgerPath(folder())));
    TFormKasse dialog(folder(), March5, RuleVariant::PinDifference);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* begin = child<QPushButton>(&dialog, "ButtonKasseBeginnen");
    QVERIFY(begin->isVisible());
    QVERIFY(!child<QPushButton>(&dialog, "ButtonKasseBezahlt")->isEnabled());
    // The day's dues are shown all the same.
    QCOMPARE(row(&dialog, "TableKasse", 0), QStringLiteral("Meier|3,25 EUR|0,00 EUR|3,25 EUR|0,00 EUR|0,00 EUR|"));
    const QString sentence = child<QLabel>(&dialog, "LabelKasseOffenSumme")->text();
    QCOMPARE(sentence, QStringLiteral("Offen ist, was seit Beginn des Kassenbuchs fällig und nicht bezahlt ist; das "
                                      "Kassenbuch ist noch nicht begonnen."));

    onNextDialog([](QWidget* year) {
        auto* input = qobject_cast<QInputDialog*>(year);
        QVERIFY(input);
        // The suggested year is that of the game days in the folder.
        QCOMPARE(input->intValue(), 2003);
        // Registered before the year is accepted, because accepting it leads straight to the
        // question about the opening balance.
        onNextDialog([](QWidget* opening) {
            qobject_cast<QInputDialog*>(opening)->setTextValue("12,50");
            qobject_cast<QInputDialog*>(opening)->accept();
        });
        input->accept();
    });
    begin->click();
    // The button goes once there is a book, and the payment button becomes usable without
    // reopening the window.
    QTRY_VERIFY(!begin->isVisible());
    QVERIFY(child<QPushButton>(&dialog, "ButtonKasseBezahlt")->isEnabled());
    // Only the end is compared, as the label may now begin with other text.
    QVERIFY2(child<QLabel>(&dialog, "LabelKasseOffenSumme")->text().endsWith(
                 "Offen ist, was seit Beginn des Kassenbuchs (2003) fällig und nicht bezahlt ist."),
             qPrintable(child<QLabel>(&dialog, "LabelKasseOffenSumme")->text()));
    dialog.close();
    LedgerDatabase db;
    QVERIFY(db.openReadOnly(folder()));
    // The typed 12,50 is stored as 1250 cents.
    QCOMPARE(LoadCashBook(db, 2003, nullptr)->Opening, Cents(1250));
}

// Enters an opening balance and an expense by hand and checks the running balance, then makes sure
// that a wrong amount leaves the book and the typed text alone.
void TestKasse::typedExpenseInTheCashBook()
{
    TFormKassenbuch book(folder(), 2003);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QCOMPARE(book.windowTitle(), QStringLiteral("Kassenbuch 2003"));

    auto* opening = child<QLineEdit>(&book, "EditKassenbuchAnfang");
    opening->clear();
    QTest::keyClicks(opening, "100");
    clickChild(&book, "ButtonKassenbuchAnfang");
    // An amount without a comma means whole euros: "100" is 10000 cents.
    QCOMPARE(book.Book()->Opening, Cents(10000));

    child<QDateEdit>(&book, "DateKassenbuchEintrag")->setDate(QDate(2003, 3, 10));
    QTest::keyClicks(child<QLineEdit>(&book, "EditKassenbuchText"), "Bahnmiete");
    QTest::keyClicks(child<QLineEdit>(&book, "EditKassenbuchBetrag"), "45");
    clickChild(&book, "RadioKassenbuchAusgabe");
    clickChild(&book, "ButtonKassenbuchEintragen");

    QCOMPARE(gridOf(&book, "TableKassenbuch")->rowCount(), 1);
    // An expense stands in the fourth column, the income column before it stays empty, and the
    // balance is 100,00 - 45,00 = 55,00.
    QCOMPARE(row(&book, "TableKassenbuch", 0), QStringLiteral("10.03.2003|Bahnmiete||45,00 EUR|55,00 EUR"));
    // The closing balance is marked as provisional while the year is still open.
    QCOMPARE(child<QLabel>(&book, "LabelKassenbuchEnde")->text(),
             QStringLiteral("Einnahmen 0,00 EUR, Ausgaben 45,00 EUR, Endbestand 55,00 EUR (vorläufig)"));
    // The text field is emptied after a successful entry, ready for the next one.
    QVERIFY(child<QLineEdit>(&book, "EditKassenbuchText")->text().isEmpty());
    QVERIFY(m_messages.isEmpty());

    // A wrong amount is named and nothing is entered.
    QTest::keyClicks(child<QLineEdit>(&book, "EditKassenbuchText"), "Spende");
    QTest::keyClicks(child<QLineEdit>(&book, "EditKassenbuchBetrag"), "1,2,3");
    clickChild(&book, "ButtonKassenbuchEintragen");
    QCOMPARE(m_messages, QStringList({"Error: '1,2,3' ist kein gültiger Betrag (zum Beispiel 12,50)."}));
    QCOMPARE(gridOf(&book, "TableKassenbuch")->rowCount(), 1);
    // A refused entry keeps its text, so only the amount has to be typed again.
    QCOMPARE(child<QLineEdit>(&book, "EditKassenbuchText")->text(), QStringLiteral("Spende"));
    book.close();
}

// Closing a year locks it and hands its balance to the next year. Both closing and reopening are
// carried out only after a Yes.
void TestKasse::yearClosingAsksFirst()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(SetOpeningBalance(db, 2003, 10000, nullptr));
        // A negative amount is an expense; 10000 - 4500 = 5500 cents is the 55,00 EUR in the
        // question.
        QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete", -4500}, nullptr));
    }
    TFormKassenbuch book(folder(), 2003);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    auto* closing = child<QPushButton>(&book, "ButtonKassenbuchAbschluss");
    auto* reopening = child<QPushButton>(&book, "ButtonKassenbuchOeffnen");
    const QString question = QStringLiteral(
        "Confirmation: Soll das Jahr 2003 abgeschlossen werden (Jahresabschluss) ?\r\rDanach können seine "
        "Einträge und "
        "Zahlungen nicht mehr geändert werden; der Endbestand von 55,00 EUR ist der Anfangsbestand von "
        "2004.");

    m_answers = {MessageAnswer::No};
    QTest::mouseClick(closing, Qt::LeftButton);
    QCOMPARE(m_messages, QStringList{question});
    // After a No the year is still open and its fields can be used.
    QVERIFY(!book.Book()->Closed);
    QVERIFY(child<QLineEdit>(&book, "EditKassenbuchText")->isEnabled());

    m_messages.clear();
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(closing, Qt::LeftButton);
    QCOMPARE(m_messages, QStringList{question});
    QVERIFY(book.Book()->Closed);
    QVERIFY(!child<QLineEdit>(&book, "EditKassenbuchText")->isEnabled());
    // The two buttons change places: a closed year can only be reopened, an open one only closed.
    QVERIFY(!closing->isVisible());
    QVERIFY(reopening->isVisible());
    QCOMPARE(child<QLabel>(&book, "LabelKassenbuchStatus")->text(),
             QStringLiteral("abgeschlossen: Einträge und Zahlungen können nicht mehr geändert werden"));

    // The next year opens with the closing balance.
    auto* years = child<QComboBox>(&book, "ComboBoxKassenbuchJahr");
    // The year is kept as the data of the list entry, so it is looked up by number and not by its
    // text.
    years->setCurrentIndex(years->findData(2004));
    QCOMPARE(book.Book()->Opening, Cents(5500));
    QCOMPARE(child<QLabel>(&book, "LabelKassenbuchHerkunft")->text(), QStringLiteral("Endbestand 2003"));
    // Back to 2003, because the reopening button acts on the year shown.
    years->setCurrentIndex(years->findData(2003));

    // Reopening asks too.
    m_messages.clear();
    // The first click is answered with No and must change nothing; the second one reopens the
    // year.
    m_answers = {MessageAnswer::No, MessageAnswer::Yes};
    QTest::mouseClick(reopening, Qt::LeftButton);
    QVERIFY(book.Book()->Closed);
    QTest::mouseClick(reopening, Qt::LeftButton);
    QVERIFY(!book.Book()->Closed);
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages.at(0).startsWith(
        QStringLiteral("Confirmation: Soll der Jahresabschluss 2003 zurückgenommen werden ?")));
    QVERIFY(child<QLineEdit>(&book, "EditKassenbuchText")->isEnabled());
    book.close();
}

// Follows one small book through the PDF, the CSV file and the HTML used for printing.
void TestKasse::cashBookPrintedAndExported()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(SetOpeningBalance(db, 2003, 10000, nullptr));
        QVERIFY(RecordFullPayment(db, March5, "Meier", March5, RuleVariant::PinDifference, nullptr));
        // The angle brackets are there on purpose: unescaped, the HTML would take "<Bahn 3>" for a
        // tag.
        QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), "Bahnmiete <Bahn 3>", -4500}, nullptr));
    }
    TFormKassenbuch book(folder(), 2003);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));

    QStringList offered;
    // Notes the suggested name and picks a file by its ending, so one hook serves both the PDF and
    // the CSV choice.
    SetFileChoiceHook([&](const QString&, const QString& suggested) {
        offered << QFileInfo(suggested).fileName();
        return QFileInfo(suggested).fileName().endsWith(".pdf") ? m_dir->filePath("Buch.pdf")
                                                                : m_dir->filePath("Buch.csv");
    });
    m_answers = {MessageAnswer::Yes};
    clickChild(&book, "ButtonKassenbuchDruck");
    // No printer is found because of the lookup set in initTestCase(), so printing turns into the
    // offer of a PDF file. The queued Yes accepts it.
    QCOMPARE(m_messages,
             QStringList({"Confirmation: Es ist kein Drucker eingerichtet.\r\rSollen die Seiten des "
                          "Kassenbuchs 2003 stattdessen als PDF-Datei gespeichert werden?"}));
    m_messages.clear();
    clickChild(&book, "ButtonKassenbuchCsv");
    QCOMPARE(offered, QStringList({"Kassenbuch_2003.pdf", "Kassenbuch_2003.csv"}));
    // The size shows only that pages were written; the contents are checked through the HTML at
    // the end.
    QVERIFY(QFileInfo(m_dir->filePath("Buch.pdf")).size() > 1000);
    // The payments of a day appear as one line without names. The balance runs 100,00 + 3,25 =
    // 103,25 and then 103,25 - 45,00 = 58,25.
    QCOMPARE(QString::fromUtf8(readAll(m_dir->filePath("Buch.csv"))),
             QStringLiteral("Datum;Text;Einnahme;Ausgabe;Bestand\n"
                            "01.01.2003;Anfangsbestand;;;100,00\n"
                            "05.03.2003;Zahlungen der Mitglieder;3,25;;103,25\n"
                            "10.03.2003;Bahnmiete <Bahn 3>;;45,00;58,25\n"
                            "31.12.2003;Endbestand (vorläufig);;;58,25\n"));
    QVERIFY(m_messages.isEmpty());
    // Texts typed by the cashier are printed as text, never as markup.
    QVERIFY(CashBookHtml(*book.Book()).contains(QStringLiteral("Bahnmiete &lt;Bahn 3&gt;")));
    book.close();
}

// While another copy holds the folder, everything can be looked at but nothing written. Even the
// ledger file must not come into being just because the Kasse was opened.
void TestKasse::folderOpenElsewhereOnlyReads()
{
    // Nothing recorded in the folder yet.
    QVERIFY(QFile::remove(ledgerPath(folder())));
    // Another copy holds the folder; its note names the user.
    QLockFile other(QDir(folder()).filePath(DataFolderLockName));
    // A timeout of 0 tries once without waiting. The lock then belongs to this running process, so
    // it does not count as left over.
    QVERIFY(other.tryLock(0));
    qint64 pid = 0;
    QString host, application;
    // The host is read from the lock itself, so the note written below agrees with it on whichever
    // machine the test runs.
    QVERIFY(other.getLockInfo(&pid, &host, &application));
    QFile info(QDir(folder()).filePath(DataFolderLockInfoName));
    QVERIFY(info.open(QIODevice::WriteOnly));
    // Three lines: host, process number and user. User and host come back in the text of the
    // refusal.
    info.write((host + "\n" + QString::number(pid) + "\nkassierer\n").toUtf8());
    info.close();

    // Returns the reason if the folder cannot be taken and an empty string if it can, as the end
    // of this test shows.
    const QString refusal = LockDataFolder(folder());
    QVERIFY2(refusal.contains(QStringLiteral("ist geöffnet von kassierer auf %1").arg(host)),
             qPrintable(refusal));
    // The reason is kept, so the windows opened later can show the same text.
    QCOMPARE(DataFolderWriteRefusal(), refusal);

    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!child<QPushButton>(&window, "ButtonSpeichern")->isEnabled());
    QCOMPARE(m_messages, QStringList{"Information: " + refusal});
    window.close();

    {
        TFormKasse dialog(folder(), March5, RuleVariant::PinDifference);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dues are still listed for all three players; they come from the game day files and
        // need no ledger.
        QCOMPARE(gridOf(&dialog, "TableKasse")->rowCount(), 3);
        QVERIFY(!child<QPushButton>(&dialog, "ButtonKasseBezahlt")->isEnabled());
        QVERIFY(child<QLabel>(&dialog, "LabelKasseHinweis")->text().contains(refusal));
        dialog.close();
    }
    // Nothing was made in the folder by reading it.
    QVERIFY(!QFileInfo::exists(ledgerPath(folder())));

    // Once the other copy has ended, the folder can be taken.
    other.unlock();
    // Clears the refused attempt before the folder is tried again.
    UnlockDataFolder();
    QCOMPARE(LockDataFolder(folder()), QString());
    QCOMPARE(DataFolderWriteRefusal(), QString());
}

// Covers a save in the short time between the making of the main window and the decision about the
// folder lock. The save has to force that decision first and must not open its dialog once it is
// refused.
void TestKasse::saveRightAtTheStartWaitsForTheFolderLock()
{
    // Another copy has the folder open; this one takes its lock beside the window's making.
    QLockFile other(QDir(folder()).filePath(DataFolderLockName));
    QVERIFY(other.tryLock(0));
    GameDay day;
    TFormBowling window(day);
    // Owned by the window, so it is deleted together with it.
    auto* dataFolder = new DataFolder(&window);
    connect(dataFolder, &DataFolder::decided, &window, &TFormBowling::DataFolderTaken);
    auto* save = child<QPushButton>(&window, "ButtonSpeichern");
    // Nothing has been decided yet, so the button is still enabled and the click below does reach
    // the save.
    QVERIFY(save->isEnabled());
    // A save dialog must not come up; should it, it is closed and counted.
    const auto dialogs = std::make_shared<int>(0);
    // If a dialog did come up, its event loop would run this timer, which closes it so that the
    // test cannot hang. Otherwise it runs at processEvents() below and finds nothing.
    QTimer::singleShot(0, [dialogs] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ++*dialogs;
            dialog->close();
        }
    });

    // Alt+S before the window has even painted: the lock is decided first.
    save->click();
    // The click has brought the decision: saving is switched off and the reason was shown once.
    QVERIFY(!save->isEnabled());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("ist geöffnet von")), qPrintable(m_messages.first()));
    QCOMPARE(m_messages.first(), MessageRecord(MessageKind::Information, DataFolderWriteRefusal()));
    QCoreApplication::processEvents();
    QCOMPARE(*dialogs, 0);
    // The first picture then hands over nothing more.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Showing the window must not report the same refusal a second time.
    QCOMPARE(m_messages.size(), 1);
}

void TestKasse::dataFolderChoiceRefusesWhatIsNoFolder_data()
{
    // "@" stands for a fresh temporary folder that holds the file "datei".
    QTest::addColumn<QString>("typed");
    // "answer" goes to the first message, "messages" lists what must appear in order, and "chosen"
    // says whether the folder is taken over.
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("empty") << "" << MessageAnswer::Ok << QStringList{"Error: Bitte einen Ordner angeben."}
                           << false;
    QTest::newRow("relative") << "DATEN" << MessageAnswer::Ok
                              << QStringList{"Error: \"DATEN\" ist kein vollständiger Pfad eines Ordners."}
                              << false;
    QTest::newRow("a file")
        << "@/datei" << MessageAnswer::Ok
        << QStringList{"Error: \"@/datei\" ist eine Datei, kein Ordner. Bitte einen Ordner angeben."}
        << false;
    QTest::newRow("missing, not made")
        << "@/Verein/DATEN" << MessageAnswer::No
        << QStringList{"Confirmation: Den Ordner \"@/Verein/DATEN\" gibt es nicht. Soll er "
                       "angelegt werden?"}
        << false;
    // Yes creates the missing folder together with its missing parent "Verein". The second message
    // gets Ok, because by then the queue is empty.
    QTest::newRow("missing, made")
        << "@/Verein/DATEN" << MessageAnswer::Yes
        << QStringList{"Confirmation: Den Ordner \"@/Verein/DATEN\" gibt es nicht. Soll er "
                       "angelegt werden?",
                       "Information: Kegloria benutzt den Ordner \"@/Verein/DATEN\" ab dem "
                       "nächsten Start."}
        << true;
    // Here the parent is a file, so creating the folder fails even after a Yes, and the old
    // setting stays.
    QTest::newRow("missing, cannot be made")
        << "@/datei/DATEN" << MessageAnswer::Yes
        << QStringList{"Confirmation: Den Ordner \"@/datei/DATEN\" gibt es nicht. Soll er angelegt werden?",
                       "Error: Der Ordner \"@/datei/DATEN\" konnte nicht angelegt werden. Bitte einen Ordner "
                       "wählen, in dem Sie Ordner anlegen dürfen."}
        << false;
}

// From the info box; a folder that is not there is offered for creation, and a refused
// folder leaves the setting as it was.
void TestKasse::dataFolderChoiceRefusesWhatIsNoFolder()
{
    QFETCH(QString, typed);
    QFETCH(MessageAnswer, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, chosen);
    QTemporaryDir place;
    QFile file(place.filePath("datei"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString root = QDir::toNativeSeparators(place.path());
    // The placeholder is replaced in the input and in the expected messages alike, with native
    // separators, as the messages show the path that way. Rows without "@" never begin with this
    // root, so the check of the folder on disk passes them by.
    typed.replace('@', root);
    messages.replaceInStrings("@", root);
    // The chosen folder is a setting that outlasts the dialog, so it is remembered here to be put
    // back.
    const QString before = ChosenDataDirectory();
    GameDay day;
    TFormBowling window(day);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool stayedOpen = false;
    m_answers = {answer};
    // The info box opens the folder dialog, so the inner handler is registered before the button
    // of the outer one is clicked.
    onNextDialog([&](QWidget* info) {
        onNextDialog([&](QWidget* choice) {
            auto* edit = child<QLineEdit>(choice, "EditDatenordner");
            edit->setText(typed);
            clickChild(choice, "ButtonDatenordnerOK");
            // A dialog still visible after OK means that the input was refused. It then has to be
            // cancelled, or the click that opened it would not return.
            stayedOpen = choice->isVisible();
            if (stayedOpen)
                clickChild(choice, "ButtonDatenordnerAbbruch");
        });
        clickChild(info, "ButtonDatenordner");
        clickChild(info, "ButtonOK");
    });
    clickChild(&window, "ButtonInfo");
    const QString after = ChosenDataDirectory();
    QString restoreError;
    // Restored before the comparisons: a failing check leaves the function at once and would
    // otherwise leave the test's folder in the settings.
    QVERIFY2(SetChosenDataDirectory(before, &restoreError), qPrintable(restoreError));
    QCOMPARE(stayedOpen, !chosen);
    QCOMPARE(m_messages, messages);
    // Made only when the cashier said so.
    if (typed.startsWith(root))
        QCOMPARE(QFileInfo(QDir::fromNativeSeparators(typed)).isDir(), chosen);
    // Both paths are brought to the same form first, so different separators do not count as a
    // difference. A refused folder must leave the setting from before.
    QCOMPARE(QDir::cleanPath(after), QDir::cleanPath(chosen ? QDir::fromNativeSeparators(typed) : before));
    window.close();
}

QTEST_MAIN(TestKasse)
#include "tst_kasse.moc"
