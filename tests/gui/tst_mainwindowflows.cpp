/*
 * Drives the main window the way a user does, with clicks, keys and the dialogs they open, and
 * then checks its labels, the GameDay behind it and the files it leaves. Window and test share one
 * GameDay: it is declared first, so it outlives the window, and a change made on either side is
 * seen on the other. Each test starts with an empty temporary data folder and a message hook that
 * records every text and answers from a queue. The handler for a dialog is handed to onNextDialog
 * before the click that opens it, because several tests read what it collected straight after that
 * click.
 */
#include "FileSizeLimit.h"
#include "SheetBuilder.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "print/Printing.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <deque>

namespace
{

// KEGLORIA_TEST_DATA has to expand to a string literal, since it is joined with the file name at
// compile time. Tests work on a copy in their own folder and open this file for reading only.
const QString Fixture = QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL");

// Player numbers start at 1 and are part of the object name, so player 5 gives CheckBoxFehl5.
// findChild returns null for a name the window lacks, so the number must lie between 1 and
// PlayerCount.
QCheckBox* participationBox(QWidget* w, int player)
{
    return w->findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl%1").arg(player));
}

} // namespace

// Qt Test calls the private slots by itself: initTestCase() once, then init() and cleanup() around
// each test and around each row of a test with data. A slot ending in _data supplies the rows for
// the slot of the same name without that ending.
class TestMainWindowFlows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsAGameDayThroughTheWindow();
    void savesAGameDayThroughTheWindow();
    void failedSaveKeepsTheWindowAndItsGameDay();
    void readOnlyDataFolderStillLoads();
    void longNameIsSavedAsItsFirst15Characters();
    void closingWithUnsavedChangesAsks_data();
    void closingWithUnsavedChangesAsks();
    void loadingAsksBeforeChangesAreLost();
    void contextMenuShowsTheStoredGame();
    void correctingOneThrowOfAStoredGame_data();
    void correctingOneThrowOfAStoredGame();
    void rulesAndResultsPrintout();
    void seasonOverviewOpens();

private:
    // Returns void because QVERIFY leaves a function with a plain return.
    void show(TFormBowling& window);
    // Player 3, Meier, has the example game of 180 stored; the keyboard is on his name.
    QTableView* showMeiersStoredGame(TFormBowling& window);

    // QTemporaryDir deletes its folder on destruction, so a test's files last until init() puts
    // the next folder here or the test object goes.
    std::unique_ptr<QTemporaryDir> m_dataDir;
    // Each message in the order shown, as its kind, a colon and its text, for instance "Warning:
    // Sollen die Änderungen gespeichert werden ?".
    QStringList m_messages;
    // Answers for the coming messages, used from the front, one per message. A test fills it
    // before the click that raises the question.
    std::deque<MessageAnswer> m_answers;
};

void TestMainWindowFlows::initTestCase()
{
    setUpGermanTestEnvironment();
    // A default QPrinterInfo is a null one, so the lookup finds no printer whatever the machine
    // has installed. The printout test thus gets the same result everywhere and ends in a PDF.
    SetPrinterLookupForTesting([] { return QPrinterInfo(); });
}

void TestMainWindowFlows::init()
{
    // The folder has to be set before a test builds its window, and it starts out empty:
    // QFile::copy refuses to overwrite, and the file dialog's row 0 is then the one file a test
    // has copied in.
    m_dataDir = std::make_unique<QTemporaryDir>();
    SetDataDirectoryForTesting(m_dataDir->path());
    m_messages.clear();
    m_answers.clear();
    // With no answer queued, Confirmation and Warning get Yes and every other kind gets Ok.
    // CautiousConfirmation is among those others, so a test that wants Yes to it must queue that
    // answer itself.
    SetMessageHook([this](MessageKind kind, const QString& text) {
        m_messages << MessageRecord(kind, text);
        if (m_answers.empty())
            return kind == MessageKind::Confirmation || kind == MessageKind::Warning ? MessageAnswer::Yes
                                                                                     : MessageAnswer::Ok;
        const MessageAnswer answer = m_answers.front();
        // An answer serves one message only; once the queue is empty, later messages fall back to
        // the defaults above.
        m_answers.pop_front();
        return answer;
    });
}

void TestMainWindowFlows::cleanup()
{
    // The hooks are dropped after every test because their lambdas hold references: this one to
    // the test object, the file choice hook of the printout test to local variables that are gone
    // by now.
    SetMessageHook({});
    SetFileChoiceHook({});
    SetDataDirectoryForTesting(QString());
    // A dialog still on the screen here was opened but not closed by the test, and it would get in
    // the way of the next one. The main window itself is exempt.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || qobject_cast<TFormBowling*>(w), qPrintable(w->objectName()));
}

void TestMainWindowFlows::show(TFormBowling& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Stores the game straight in the GameDay instead of typing it, so tests of the stored game don't
// depend on the pin entry. The frames add up to 20, 39, 48, 76, 94, 102, 111, 131, 151 and 180,
// which matches the 180 handed over with them.
QTableView* TestMainWindowFlows::showMeiersStoredGame(TFormBowling& window)
{
    show(window);
    GameDay& day = window.gameDay();
    day.player(3).Name = QStringLiteral("Meier");
    AcceptThrowSheet(
        day, 3,
        PinEntryOutcome{PinEntryResult::Accepted, 180, SheetFromFrames("X 7/ 9- X X 8- F9 X 7/ XX9")});
    // The GameDay was changed behind the window's back, so the window has to be told to display it
    // again.
    window.ShowGameDay();
    QTableView* grid = viewOf(&window, "StringGridErgebnis");
    grid->setFocus();
    // Rows of the results grid carry the player number, so row 3 is player 3, and column 0 holds
    // the name. The current cell decides whose game the menu and the keys act on.
    setCurrentCell(grid, 3, 0);
    return grid;
}

void TestMainWindowFlows::loadsAGameDayThroughTheWindow()
{
    QVERIFY(QFile::copy(Fixture, m_dataDir->filePath("Bowling_20030305.BWL")));
    GameDay day;
    TFormBowling window(day);
    show(window);
    // Taken after the window is shown, so that recomputing during its start doesn't count towards
    // the load.
    const int before = window.recomputeCount();

    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"))->setCurrentRow(0);
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonLaden");

    // Waits for the new title while events are processed, so the plain comparisons after it see
    // the finished load.
    QTRY_COMPARE(panel(&window, "LabelSpieltag"), QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QCOMPARE(day.GameDayDate, QStringLiteral("05.03.2003"));
    QCOMPARE(panel(&window, "PanelKassenstand"), QStringLiteral("17,73 EUR"));
    // A load recomputes exactly once, not once per player or per field.
    QCOMPARE(window.recomputeCount(), before + 1);
    for (int n = 1; n <= PlayerCount; ++n) {
        QCOMPARE(cellText(&window, "StringGridErgebnis", n, 0), day.player(n).Name);
        QCOMPARE(cellText(&window, "StringGridErgebnis", n, 1), QString::number(day.player(n).Pins));
        QCOMPARE(participationBox(&window, n)->isChecked(), day.player(n).Participation == 1);
    }
    // Filling the check boxes from the file must not count as an edit by the user.
    QVERIFY(!window.hasUnsavedChanges());
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindowFlows::savesAGameDayThroughTheWindow()
{
    GameDay day;
    TFormBowling window(day);
    show(window);
    // In a new game day the players take part, so one click on the box turns player 5 from 1 to 0.
    QTest::mouseClick(participationBox(&window, 5), Qt::LeftButton);
    QVERIFY(window.hasUnsavedChanges());

    // The chosen date names the file: 12 March 2003 becomes Bowling_20030312.BWL.
    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
            ->setSelectedDate(QDate(2003, 3, 12));
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonSpeichern");

    QTRY_COMPARE(panel(&window, "LabelSpieltag"), QStringLiteral("Bowling-Ergebnisse vom 12. März 2003"));
    QFile file(m_dataDir->filePath("Bowling_20030312.BWL"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file has a fixed size however little was entered: 1980 bytes is 18 times the 110-byte
    // record that longNameIsSavedAsItsFirst15Characters() cuts out.
    QCOMPARE(bytes.size(), 1980);
    // Participation takes one byte per player from offset 13, so player n is at 13 + n - 1: byte
    // 17 for player 5, and byte 16 for player 4, whose box was left alone.
    QCOMPARE(int(bytes.at(13 + 4)), 0); // player 5 absent without excuse
    QCOMPARE(int(bytes.at(13 + 3)), 1);
    QVERIFY(!window.hasUnsavedChanges());
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindowFlows::failedSaveKeepsTheWindowAndItsGameDay()
{
    // The same date is saved to further down, so this file is the one that the failing save sets
    // out to replace.
    const QString earlier = m_dataDir->filePath("Bowling_20030305.BWL");
    QVERIFY(QFile::copy(Fixture, earlier));
    GameDay day;
    TFormBowling window(day);
    show(window);
    QTest::mouseClick(participationBox(&window, 5), Qt::LeftButton);
    // The change is kept for a crash before the disk fills up.
    QTRY_VERIFY(QFile::exists(window.recoveryFilePath()));

    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
            ->setSelectedDate(QDate(2003, 3, 5));
        clickChild(dialog, "ButtonOKDatei");
    });
    // The file holds another game day: the cashier says yes to replacing it.
    m_answers = {MessageAnswer::Yes, MessageAnswer::Ok};
    {
        // The disk fills up half way through the file (a file-size limit stands for it).
        FileSizeLimit limit{1000};
        QVERIFY(limit.isSet());
        clickChild(&window, "ButtonSpeichern");
        // Waiting for both messages, the question and the error, inside the block makes sure that
        // the whole save ran while the limit object was alive.
        QTRY_COMPARE(m_messages.size(), 2);
    }

    // takeFirst() removes the question, so the next comparison also proves that the error is the
    // only message left.
    QCOMPARE(m_messages.takeFirst(),
             QStringLiteral("CautiousConfirmation: Den Spieltag vom 5. März 2003 ersetzen?"));
    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Error: I/O-Fehler 27\rDie Datei %1 konnte nicht geschrieben werden: "
                                        "Die Datei ist zu groß.")
                             .arg(earlier)});
    QVERIFY(window.isVisible());
    // The failed save must leave the change marked as unsaved, or closing the window would drop it
    // without asking.
    QVERIFY(window.hasUnsavedChanges());
    QCOMPARE(day.player(5).Participation, std::uint8_t(0));
    QVERIFY(!participationBox(&window, 5)->isChecked());
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QFile fixture(Fixture);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // Byte for byte the old game day: a save that breaks off half way must not cut short the file
    // it was to replace.
    QCOMPARE(file.readAll(), fixture.readAll());
}

void TestMainWindowFlows::readOnlyDataFolderStillLoads()
{
    // The club's folder exists but cannot be written (root could write it anyway, so the
    // test says so): its game days are still offered, only saving is switched off.
    QVERIFY(QFile::copy(Fixture, m_dataDir->filePath("Bowling_20030305.BWL")));
    // The false only makes the folder count as read-only; its real permissions stay as they are.
    // It has to come before the window is built, as the message is already there once the window
    // is shown.
    SetDataDirectoryForTesting(m_dataDir->path(), false);
    GameDay day;
    TFormBowling window(day);
    show(window);
    // The message names the folder and says it is read-only, not that it is missing.
    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Information: ") + ReadOnlyDataFolderMessage(DataDirectory())});
    QVERIFY(m_messages.first().contains(QDir::toNativeSeparators(m_dataDir->path())));
    QVERIFY(m_messages.first().contains(QStringLiteral("nur lesbar")));
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("ButtonSpeichern"))->isEnabled());

    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"))->setCurrentRow(0);
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonLaden");
    QTRY_COMPARE(panel(&window, "LabelSpieltag"), QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QCOMPARE(panel(&window, "PanelKassenstand"), QStringLiteral("17,73 EUR"));
}

void TestMainWindowFlows::longNameIsSavedAsItsFirst15Characters()
{
    GameDay day;
    TFormBowling window(day);
    show(window);
    // Setting the item's text goes past the cell editor, so a length limit in the editor can't
    // shorten the name first. Row 1, column 1 is the name of player 1.
    onNextDialog([](QWidget* dialog) {
        // Pasted text of 20 characters, with an umlaut.
        gridOf(dialog, "StringGrid1")->item(1, 1)->setText(QStringLiteral("Hans-Jürgen Müllerle"));
        clickChild(dialog, "ButtonOKWert");
    });
    clickChild(&window, "ButtonNamen");
    QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 0), QStringLiteral("Hans-Jürgen Mül"));

    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
            ->setSelectedDate(QDate(2003, 3, 19));
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonSpeichern");
    QFile file(m_dataDir->filePath("Bowling_20030319.BWL"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The record at offset 220, the third of 110 bytes, holds player 1. It begins with a length
    // byte, and the characters follow it.
    const QByteArray record = file.readAll().mid(2 * 110, 110);
    QCOMPARE(int(record.at(0)), 15);
    // Each ü is the single byte FC, so 15 characters take 15 bytes. In UTF-8 the two umlauts would
    // make it 17, and the length byte would no longer agree.
    QCOMPARE(record.mid(1, 15), QByteArray("Hans-J\xfcrgen M\xfcl"));
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindowFlows::closingWithUnsavedChangesAsks_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // The two flags are independent: Cancel neither closes nor saves, No only closes, and Yes does
    // both.
    QTest::newRow("Abbrechen goes back") << MessageAnswer::Cancel << false << false;
    QTest::newRow("Nein closes without saving") << MessageAnswer::No << true << false;
    QTest::newRow("Ja saves, then closes") << MessageAnswer::Yes << true << true;
}

void TestMainWindowFlows::closingWithUnsavedChangesAsks()
{
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    GameDay day;
    TFormBowling window(day);
    show(window);

    // Nothing changed: closing asks nothing.
    {
        // A second window with a GameDay of its own, so that the first one stays as it is for the
        // real check.
        GameDay other;
        TFormBowling untouched(other);
        show(untouched);
        QVERIFY(untouched.close());
        QVERIFY(m_messages.isEmpty());
    }

    QTest::mouseClick(participationBox(&window, 2), Qt::LeftButton);
    m_answers = {answer};
    // Only Yes leads to the save dialog. For the other answers a handler would be left waiting for
    // a dialog that doesn't open.
    if (saved)
        onNextDialog([](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
                ->setSelectedDate(QDate(2003, 3, 5));
            clickChild(dialog, "ButtonOKDatei");
        });
    clickChild(&window, "ButtonEnde");

    // Exactly one message in all three rows: saving under a date that has no file yet asks nothing
    // further.
    QCOMPARE(m_messages,
             QStringList({QStringLiteral("Warning: Sollen die Änderungen gespeichert werden ?")}));
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(QFile::exists(m_dataDir->filePath("Bowling_20030305.BWL")), saved);
}

void TestMainWindowFlows::loadingAsksBeforeChangesAreLost()
{
    QVERIFY(QFile::copy(Fixture, m_dataDir->filePath("Bowling_20030305.BWL")));
    GameDay day;
    TFormBowling window(day);
    show(window);
    QTest::mouseClick(participationBox(&window, 2), Qt::LeftButton);

    m_answers = {MessageAnswer::Cancel};
    // No dialog handler is set up for this click, since Cancel has to stop before the file dialog
    // opens.
    clickChild(&window, "ButtonLaden");
    QCOMPARE(m_messages,
             QStringList({QStringLiteral("Warning: Sollen die Änderungen gespeichert werden ?")}));
    QCOMPARE(int(day.player(2).Participation), 0);
    // The title still has no date, which shows that nothing was loaded.
    QCOMPARE(panel(&window, "LabelSpieltag"), QStringLiteral("Bowling-Ergebnisse"));

    // "Nein" goes on to the file dialog without saving.
    m_answers = {MessageAnswer::No};
    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"))->setCurrentRow(0);
        clickChild(dialog, "ButtonOKDatei");
    });
    clickChild(&window, "ButtonLaden");
    QTRY_COMPARE(panel(&window, "LabelSpieltag"), QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QVERIFY(!window.hasUnsavedChanges());
}

void TestMainWindowFlows::contextMenuShowsTheStoredGame()
{
    GameDay day;
    TFormBowling window(day);
    QTableView* grid = showMeiersStoredGame(window);

    QStringList items;
    QString viewTitle, lastTotal;
    // The menu runs its own event loop, so sendEvent() further down doesn't return while it is
    // open. The timer is set beforehand and fires inside that loop, where the menu can be read and
    // operated.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Disabled entries get " (aus)" added, so one list checks texts, order and state together.
        // The separator shows up as an empty string.
        for (QAction* a : menu->actions())
            items << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (aus)"));
        onNextDialog([&](QWidget* view) {
            viewTitle = view->windowTitle();
            QTableWidget* table = gridOf(view, "TableSpielA");
            QVERIFY(table);
            // Column 9, counted from 0, is the tenth frame, whose total is that of the whole game.
            lastTotal = table->item(1, 9)->text();
        });
        // Entry 1 is the second one, "Gespeichertes Spiel ansehen"; Return then triggers whichever
        // entry is active.
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), grid->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid, &event);

    QCOMPARE(
        items,
        QStringList({QStringLiteral("&Würfe eingeben …"), QStringLiteral("Gespeichertes &Spiel ansehen …"),
                     QStringLiteral("Spiel &korrigieren …"), QString(), QStringLiteral("&Rückgängig:  (aus)"),
                     QStringLiteral("Wieder&holen:  (aus)")}));
    QCOMPARE(viewTitle, QStringLiteral("Gespeichertes Spiel von Meier"));
    QCOMPARE(lastTotal, QStringLiteral("180"));

    // The first item opens the pin entry, as Enter on the name does.
    QString caption;
    setCurrentCell(grid, 4, 0);
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(!menu->actions().at(1)->isEnabled()); // player 4 has no game stored
        onNextDialog([&](QWidget* dialog) { caption = dialog->windowTitle(); });
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The same event with the same point now opens the menu for player 4: the current cell counts,
    // not the position.
    QApplication::sendEvent(grid, &event);
    QCOMPARE(caption, QStringLiteral("Ergebnis-Eingabe für Spieler 4"));
}

void TestMainWindowFlows::correctingOneThrowOfAStoredGame_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Shift+F2") << false;
    QTest::newRow("context menu") << true;
}

// The stored game opens in the pin entry; one throw is changed and taken over, without the
// question about overwriting and without typing the game again.
void TestMainWindowFlows::correctingOneThrowOfAStoredGame()
{
    QFETCH(bool, fromMenu);
    GameDay day;
    TFormBowling window(day);
    QTableView* grid = showMeiersStoredGame(window);

    QString shownBefore;
    // Set up ahead of the branch below, as the menu and Shift+F2 both lead to this dialog. The two
    // fields hold the throws of the third frame, 9 and a miss.
    onNextDialog([&](QWidget* dialog) {
        shownBefore = dialog->findChild<QLabel*>(QStringLiteral("PanelSpielA"))->text() + QLatin1Char('|') +
                      dialog->findChild<QLineEdit*>(QStringLiteral("EditPinwert1031"))->text() +
                      dialog->findChild<QLineEdit*>(QStringLiteral("EditPinwert1032"))->text();
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("EditPinwert1031"));
        // The click lands at the right edge, behind the 9. Even so the 8 has to replace it, as the
        // sheet compared at the end shows.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 2, field->height() / 2));
        QTest::keyClick(field, Qt::Key_8);
        QTest::keyClick(field, Qt::Key_Tab);
        clickChild(dialog, "ButtonUebernahme");
    });
    if (fromMenu) {
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // Entry 2 is "Spiel korrigieren".
            menu->setActiveAction(menu->actions().at(2));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), grid->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(grid, &event);
    } else {
        QTest::keyClick(grid, Qt::Key_F2, Qt::ShiftModifier);
    }
    // The one pin counts twice: the spare in frame 2 drops from 19 to 18 and frame 3 from 9 to 8,
    // so 180 becomes 178.
    QTRY_COMPARE(cellText(&window, "StringGridErgebnis", 3, 1), QStringLiteral("178"));
    QCOMPARE(shownBefore, QStringLiteral("180|9-"));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(day.player(3).ThrowSheet, SheetFromFrames("X 7/ 8- X X 8- F9 X 7/ XX9"));
    // The strikes of the game are still counted once for the others.
    QCOMPARE(day.player(1).StrikesOfOthers, 6);
    QVERIFY(window.hasUnsavedChanges());
}

void TestMainWindowFlows::rulesAndResultsPrintout()
{
    GameDay day;
    TFormBowling window(day);
    show(window);

    QString rulesTitle;
    int rulesLines = 0;
    onNextDialog([&](QWidget* dialog) {
        rulesTitle = dialog->windowTitle();
        rulesLines =
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("MemoRegeln"))->document()->blockCount();
    });
    clickChild(&window, "ButtonRegeln");
    QCOMPARE(rulesTitle, QStringLiteral("Bowling-Regeln"));
    QCOMPARE(rulesLines, 28);

    const QString pdf = m_dataDir->filePath("Ergebnisse.pdf");
    QString suggested;
    // Stands in for the file dialog: it keeps the suggested name and returns a different path, so
    // the PDF lands in the test's folder.
    SetFileChoiceHook([&](const QString&, const QString& suggestion) {
        suggested = suggestion;
        return pdf;
    });
    clickChild(&window, "ButtonDruck");
    // QFile gives size 0 for a file that doesn't exist, so this catches a missing PDF as well as
    // an almost empty one.
    QVERIFY(QFile(pdf).size() > 1000);
    QCOMPARE(QFileInfo(suggested).fileName(),
             QStringLiteral("Bowling-Ergebnisse_%1.pdf").arg(QDate::currentDate().toString("yyyyMMdd")));
    // Run after the rules and the printout, so a button that either of them hid and didn't bring
    // back is found here.
    for (const char* name :
         {"ButtonNamen", "ButtonLaden", "ButtonSpeichern", "ButtonDruck", "ButtonEnde", "ButtonRegeln",
          "ButtonInfo", "ButtonSaison", "ButtonKasse", "CheckBoxHilfeZeigen"})
        QVERIFY2(window.findChild<QWidget*>(QLatin1String(name))->isVisible(), name);
}

void TestMainWindowFlows::seasonOverviewOpens()
{
    QVERIFY(QFile::copy(Fixture, m_dataDir->filePath("Bowling_20030305.BWL")));
    GameDay day;
    TFormBowling window(day);
    show(window);
    QString title, total;
    onNextDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        total = dialog->findChild<QLabel*>(QStringLiteral("LabelSaisonSumme"))->text();
    });
    clickChild(&window, "ButtonSaison");
    QCOMPARE(title, QStringLiteral("Saison 2003"));
    // The folder holds one game day, so the season's sum is that day's 17,73 EUR, and the text has
    // to use the singular "Spieltag".
    QCOMPARE(total, QStringLiteral("Gesamtsumme der Saison 2003: 17,73 EUR, 1 Spieltag"));
}

// The Q_OBJECT class is defined in a source file, not a header, so the output of moc is included
// at the end, after the class.
QTEST_MAIN(TestMainWindowFlows)
#include "tst_mainwindowflows.moc"
