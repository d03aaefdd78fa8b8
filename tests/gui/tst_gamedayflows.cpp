/*
 * Drives the dialogs and flows that save and load a bowling game day, and compares the results
 * with files on disk, recorded messages and the GameDay in memory. A flow call blocks while its
 * modal dialog is open, so a test first queues its clicks or keys with onNextModal() and then
 * calls RunSaveFlow(), RunLoadFlow() or ChooseLoadFile(). The init() slot points the program at a
 * fresh temporary data folder and installs a message hook that records texts and returns an
 * answer. The cleanup() slot undoes both, since hook and folder are global to the program. Tests
 * of refused or cancelled operations take a snapshot or read the files first and check afterwards
 * that nothing changed.
 */
#include "FileSizeLimit.h"
#include "CashBox.h"
#include "files/FormBowlingOpenDaten.h"
#include "files/FormBowlingSaveDaten.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "gameday/GameDayFlows.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "VersionInfo.h"
#include "GuiTestSupport.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace
{

// The folder comes from the build as a string literal, which the preprocessor output joins with
// the file name. Tests copy this file into their data folder and read it again as the reference,
// so it must stay unmodified.
const QString FixturePath = QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL");
// Message texts are compared word for word, so a change of wording in the program has to be
// repeated here.
const QString NotAGameDayFile = QStringLiteral("Datendatei nicht korrekt !");
const QString DateRefused = QStringLiteral("Ungültiges Argument für Datumskodierung");

using Message = QPair<MessageKind, QString>;

// Acts on the next modal dialog once exec() has shown it.
void onNextModal(std::function<void(QWidget*)> action, int attempts = 300)
{
    // Must be queued before the blocking call, because the timer fires inside the dialog's own
    // event loop. With 300 further attempts at 10 ms each it looks for about 3 seconds and then
    // gives up without a failure of its own.
    QTimer::singleShot(10, [action, attempts]() {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // The action has to end the dialog itself, by a button or a key; otherwise the flow
            // under test does not return.
            action(dialog);
        } else if (attempts > 0) {
            // Each shot is single, so a new one is queued with one attempt fewer. The count is
            // passed by value and reaches 0 after the last retry.
            onNextModal(action, attempts - 1);
        }
    });
}

// Sends a real mouse click to the middle of the button, so a disabled or wrongly connected button
// shows up in the test. If no button is found, nothing is clicked.
void click(QWidget* parent, const char* name)
{
    QAbstractButton* button = child<QAbstractButton>(parent, name);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Returns true only if the name occurs exactly once and is the sole selected entry after the
// click. Callers that go on to load can use the result to cancel instead of confirming a wrong
// choice.
bool selectFile(QWidget* dialog, const QString& name)
{
    QListWidget* list = child<QListWidget>(dialog, "FileListBoxDaten");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    // visualItemRect() is given in viewport coordinates, so the click goes to the viewport and not
    // to the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    return list->selectedItems() == items;
}

// Everything of the game day that a load or save may touch, for before/after checks.
QByteArray snapshot(const GameDay& day)
{
    // A day that cannot be encoded contributes a fixed word instead of its bytes. Date, pin rate
    // and variant are appended separately, so a change to them shows even then.
    QString error;
    return EncodeGameDayFile(day, QString(), &error).value_or(QByteArray("unsavable")) +
           day.GameDayDate.toUtf8() + QByteArray::number(day.Tariffs.PinRate) +
           QByteArray::number(int(day.Variant));
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for the slot of the same name, which then runs once for each row.
class TestGameDayFlows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase() once, but init() and cleanup() around each test and each data
    // row, so no row sees files or messages of another.
    void initTestCase();
    void init();
    void cleanup();

    void saveDialogLayout();
    void saveDialogStartsOnToday();
    void saveDialogSteps_data();
    void saveDialogSteps();
    void saveDialogKeyboard();
    void saveDialogIsGermanOnAnEnglishDesktop_data();
    void saveDialogIsGermanOnAnEnglishDesktop();
    void saveFlowCancelSavesNothing();
    void saveFlowWritesTheChosenDate();
    void saveFlowReportsFailures();
    void saveFlowAsksBeforeReplacingAnotherGameDay_data();
    void saveFlowAsksBeforeReplacingAnotherGameDay();
    void failedSaveKeepsTheEarlierFile_data();
    void failedSaveKeepsTheEarlierFile();

    void openDialogListsGameDayFiles();
    void chooseLoadFile();
    void loadFlowLoadsTheFixture();
    void loadFlowByKeyboard();
    void loadFlowRefusesOtherSizes_data();
    void loadFlowRefusesOtherSizes();
    void loadFlowOpenFailure();
    void loadFlowRefusesLinks();
    void loadFlowNameWithoutDate();
    void loadFlowCancelled();

private:
    // Owns the folder on disk: resetting the pointer deletes the folder with its contents. Files
    // placed here but outside m_data lie beyond the data folder of the program.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, so tests can append a file name directly.
    QString m_data;
    // Holds kind and text in the order of arrival. An empty list at the end of a test therefore
    // shows that the user was told nothing.
    QList<Message> m_messages;
    // Questions before another game day is replaced: answered with yes.
    QStringList m_replaceQuestions;
};

void TestGameDayFlows::initTestCase()
{
    setUpGermanTestEnvironment();
}

void TestGameDayFlows::init()
{
    // Replaces the previous folder object, so the paths below belong to this test alone.
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->filePath(QStringLiteral("DATEN")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_data));
    SetDataDirectoryForTesting(m_data);
    m_messages.clear();
    m_replaceQuestions.clear();
    // The hook captures this and writes to members, so it must be removed before the test object
    // goes away; cleanup() does that after each test.
    SetMessageHook([this](MessageKind kind, const QString& text) {
        // Confirmations are answered with yes and kept out of m_messages, so tests that expect an
        // empty list are about errors and information. The test of the replace question installs
        // its own hook.
        if (kind == MessageKind::CautiousConfirmation) {
            m_replaceQuestions << text;
            return MessageAnswer::Yes;
        }
        m_messages.append({kind, text});
        return MessageAnswer::Ok;
    });
}

void TestGameDayFlows::cleanup()
{
    // Hook and data directory are reset before the folder is deleted, so the program is not left
    // pointing at a path that no longer exists.
    SetMessageHook(nullptr);
    SetDataDirectoryForTesting(QString());
    m_dir.reset();
    // Every dialog is gone when its operation has returned.
    const QWidgetList left = QApplication::topLevelWidgets();
    // Dialogs that a test creates as local variables are already destroyed here, because cleanup()
    // runs after the test function has returned. A QDialog still among the top-level widgets was
    // left behind by a flow.
    for (QWidget* w : left)
        QVERIFY2(!qobject_cast<QDialog*>(w), qPrintable(w->objectName()));
}

// Fixes the visible contract of the save dialog: texts, size, default button and the date it opens
// on.
void TestGameDayFlows::saveDialogLayout()
{
    TFormSaveFile dialog(QStringLiteral("05.03.2003"));
    dialog.show();
    // Visibility and final size are reliable only once the window is exposed, so the checks wait
    // for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bowling-Spieltag speichern"));
    QCOMPARE(dialog.size(), QSize(180, 237));
    // Without the close button in the title bar, the user leaves through the two buttons below or
    // by key.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(child<QLabel>(&dialog, "LabelDatei")->text(),
             QStringLiteral("Wählen Sie den Spieltag aus und speichern die Daten:"));
    QCOMPARE(child<QLabel>(&dialog, "LabelKalender")->text(), QStringLiteral("Bowling-Spieltag speichern"));
    QPushButton* ok = child<QPushButton>(&dialog, "ButtonOKDatei");
    QCOMPARE(ok->text(), QStringLiteral("Speichern"));
    QVERIFY(ok->isDefault());
    QCOMPARE(child<QPushButton>(&dialog, "ButtonAbbruchDatei")->text(), QStringLiteral("Abbruch"));
    // Passing the name as the failure message tells which of the five widgets is missing from
    // view.
    for (const char* name :
         {"EditMonatsname", "EditJahr", "SpinButtonMonate", "SpinButtonJahre", "KalenderSpieltag"})
        QVERIFY2(child<QWidget>(&dialog, name)->isVisible(), name);

    QCalendarWidget* calendar = child<QCalendarWidget>(&dialog, "KalenderSpieltag");
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    // The same date must appear in three places: the calendar, chosenDate() and the month and year
    // fields. For 05.03.2003 these are 5 March 2003, "März" and "2003".
    QCOMPARE(calendar->selectedDate(), QDate(2003, 3, 5));
    QCOMPARE(dialog.chosenDate(), QDate(2003, 3, 5));
    QCOMPARE(child<QLineEdit>(&dialog, "EditMonatsname")->text(), QStringLiteral("März"));
    QCOMPARE(child<QLineEdit>(&dialog, "EditJahr")->text(), QStringLiteral("2003"));
    QVERIFY(child<QLineEdit>(&dialog, "EditJahr")->isReadOnly());
}

void TestGameDayFlows::saveDialogStartsOnToday()
{
    // An empty date text stands for a day without a date. Braces are used because parentheses
    // around QString() would declare a function here.
    TFormSaveFile dialog{QString()};
    QCOMPARE(dialog.chosenDate(), QDate::currentDate());
    QCOMPARE(child<QCalendarWidget>(&dialog, "KalenderSpieltag")->selectedDate(), QDate::currentDate());
}

void TestGameDayFlows::saveDialogSteps_data()
{
    // Each row gives a start date, the half of a spin button to click, and the resulting date. An
    // invalid QDate() means the step is refused and the start date stays.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected"); // invalid: refused

    // Month steps wrap within the same year: one down from 15 January 2003 gives 15 December 2003,
    // not December 2002.
    QTest::newRow("month down from January")
        << QDate(2003, 1, 15) << "SpinButtonMonateDown" << QDate(2003, 12, 15);
    QTest::newRow("month up from December")
        << QDate(2003, 12, 15) << "SpinButtonMonateUp" << QDate(2003, 1, 15);
    QTest::newRow("month up from 30 April")
        << QDate(2003, 4, 30) << "SpinButtonMonateUp" << QDate(2003, 5, 30);
    // The day number is kept and not shortened to fit: 31 February and, in the next row, 31
    // February again do not exist, so the step is refused.
    QTest::newRow("31 January month up") << QDate(2003, 1, 31) << "SpinButtonMonateUp" << QDate();
    QTest::newRow("31 March month down") << QDate(2003, 3, 31) << "SpinButtonMonateDown" << QDate();
    QTest::newRow("year up") << QDate(2003, 3, 5) << "SpinButtonJahreUp" << QDate(2004, 3, 5);
    // Year steps stop at 2100 and at 2000, and reaching a limit gives no message.
    QTest::newRow("year up stays at 2100") << QDate(2100, 6, 10) << "SpinButtonJahreUp" << QDate(2100, 6, 10);
    QTest::newRow("year down stays at 2000")
        << QDate(2000, 6, 10) << "SpinButtonJahreDown" << QDate(2000, 6, 10);
    // A start below the range shows that each direction checks its own limit. Down from 1995 is
    // lifted to 2000, while up from 1995 gives plain 1996, as the upper limit is not reached.
    QTest::newRow("year down from 1995 gives 2000")
        << QDate(1995, 6, 10) << "SpinButtonJahreDown" << QDate(2000, 6, 10);
    QTest::newRow("year up from 1995 gives 1996")
        << QDate(1995, 6, 10) << "SpinButtonJahreUp" << QDate(1996, 6, 10);
    // 29 February 2004 has no counterpart in 2005 or 2003, so both year steps are refused like an
    // impossible month step.
    QTest::newRow("29 February year up") << QDate(2004, 2, 29) << "SpinButtonJahreUp" << QDate();
    QTest::newRow("29 February year down") << QDate(2004, 2, 29) << "SpinButtonJahreDown" << QDate();
}

void TestGameDayFlows::saveDialogSteps()
{
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);

    TFormSaveFile dialog(GameDayDateText(start));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(&dialog, button.toLatin1().constData());

    QCalendarWidget* calendar = child<QCalendarWidget>(&dialog, "KalenderSpieltag");
    // After a refusal the widgets must still agree on the start date, so the same four comparisons
    // serve both outcomes.
    const QDate shown = expected.isValid() ? expected : start;
    QCOMPARE(calendar->selectedDate(), shown);
    QCOMPARE(dialog.chosenDate(), shown);
    QCOMPARE(child<QLineEdit>(&dialog, "EditMonatsname")->text(), QLocale().monthName(shown.month()));
    QCOMPARE(child<QLineEdit>(&dialog, "EditJahr")->text(), QString::number(shown.year()));
    if (expected.isValid())
        QVERIFY(m_messages.isEmpty());
    else
        QCOMPARE(m_messages, (QList<Message>{{MessageKind::Error, DateRefused}}));
}

void TestGameDayFlows::saveDialogKeyboard()
{
    TFormSaveFile dialog(QStringLiteral("31.03.2003"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCalendarWidget* calendar = child<QCalendarWidget>(&dialog, "KalenderSpieltag");
    // The days are drawn by a table inside QCalendarWidget, which can be reached only by the
    // object name Qt gives it. Keys must go to this inner view.
    QWidget* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    // One day on from 31 March crosses into April, which shows that the month field follows the
    // calendar and not just the spin buttons.
    QTest::keyClick(days, Qt::Key_Right);
    QCOMPARE(dialog.chosenDate(), QDate(2003, 4, 1));
    QCOMPARE(child<QLineEdit>(&dialog, "EditMonatsname")->text(), QStringLiteral("April"));
}

void TestGameDayFlows::saveDialogIsGermanOnAnEnglishDesktop_data()
{
    // The dialog opens on 5 February 2003 and the test types "24". The column typed holds the text
    // the calendar then shows, and chosen the date after Return: a year back gives "24.02.02" and
    // 24 February 2002.
    QTest::addColumn<QString>("button"); // empty: as opened
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("chosen");

    QTest::newRow("as opened") << ""
                               << "Februar"
                               << "24.02.03" << QDate(2003, 2, 24);
    QTest::newRow("a month on") << "SpinButtonMonateUp"
                                << "März"
                                << "24.03.03" << QDate(2003, 3, 24);
    QTest::newRow("a year back") << "SpinButtonJahreDown"
                                 << "Februar"
                                 << "24.02.02" << QDate(2002, 2, 24);
}

// The calendar speaks German like the rest of the window: weekdays, the month beside it, and a
// date typed into it (day first, with dots), however the desktop's language is set. A typed
// day belongs to the month and year shown, not to today's.
void TestGameDayFlows::saveDialogIsGermanOnAnEnglishDesktop()
{
    QFETCH(QString, button);
    QFETCH(QString, month);
    QFETCH(QString, typed);
    QFETCH(QDate, chosen);

    // Kept in a variable declared before the dialog, so it is destroyed after it and lasts for the
    // whole test.
    const auto english = onAnEnglishDesktop();
    TFormSaveFile dialog(QStringLiteral("05.02.2003"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCalendarWidget* calendar = child<QCalendarWidget>(&dialog, "KalenderSpieltag");
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    QStringList weekdays;
    // Row 0 of the calendar's model holds the weekday names. Comparing the complete row also
    // proves that the week starts on Monday and that no column of week numbers is shown.
    for (int column = 0; column < days->model()->columnCount(); ++column)
        weekdays << days->model()->index(0, column).data().toString();
    QCOMPARE(weekdays, (QStringList{"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."}));

    if (!button.isEmpty())
        click(&dialog, button.toLatin1().constData());
    QCOMPARE(child<QLineEdit>(&dialog, "EditMonatsname")->text(), month);

    // Typing a digit makes QCalendarWidget show a small label with the date being entered. Two
    // digits fill in the day, and month and year come from the page shown.
    QTest::keyClicks(days, QStringLiteral("24"));
    QLabel* date = nullptr;
    // The label has no name to search for, so it is recognised by being the visible one among the
    // calendar's labels.
    for (QLabel* label : calendar->findChildren<QLabel*>())
        if (label->isVisible())
            date = label;
    QVERIFY(date);
    // The part being typed is marked in bold.
    QCOMPARE(date->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))), typed);
    // Return takes over the typed date and accepts the dialog in one go, without a click on the
    // save button.
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenDate(), chosen);
}

void TestGameDayFlows::saveFlowCancelSavesNothing()
{
    GameDay day;
    const QByteArray before = snapshot(day);
    // The month is changed before cancelling, so the test also covers a date that was picked and
    // then dropped.
    onNextModal([](QWidget* dialog) {
        click(dialog, "SpinButtonMonateUp");
        click(dialog, "ButtonAbbruchDatei");
    });
    const SaveFlowResult result = RunSaveFlow(nullptr, day);
    QVERIFY(!result.dateChosen);
    QVERIFY(!result.written);
    QVERIFY(result.heading.isEmpty());
    // Hidden files are included, so a leftover temporary file with a leading dot would be noticed
    // as well.
    QVERIFY(QDir(m_data).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(snapshot(day), before);
    QVERIFY(m_messages.isEmpty());
}

void TestGameDayFlows::saveFlowWritesTheChosenDate()
{
    GameDay day;
    day.GameDayDate = QStringLiteral("05.03.2003");
    day.player(1).Name = QStringLiteral("Jürgen");
    day.player(1).Pins = 180;
    QDate opened;
    // The lambda writes to a local variable by reference. That works because RunSaveFlow() returns
    // only after the dialog, and with it the lambda, is done.
    onNextModal([&opened](QWidget* dialog) {
        opened = child<QCalendarWidget>(dialog, "KalenderSpieltag")->selectedDate();
        // One month up turns 05.03.2003 into 5 April 2003, which must then appear in the heading
        // and in the name Bowling_20030405.BWL.
        click(dialog, "SpinButtonMonateUp");
        click(dialog, "ButtonOKDatei");
    });
    SaveFlowResult result = RunSaveFlow(nullptr, day);
    QCOMPARE(opened, QDate(2003, 3, 5));
    QVERIFY(result.dateChosen);
    QVERIFY(result.written);
    QCOMPARE(result.heading, QStringLiteral("Bowling-Ergebnisse vom 5. April 2003"));
    QString error;
    // The file must match the encoder's output byte for byte, with the program's file version
    // passed in.
    QCOMPARE(readAll(m_data + QStringLiteral("Bowling_20030405.BWL")),
             *EncodeGameDayFile(day, VersionInfo().FileVersion, &error));
    // Saving keeps the loaded date: the next save opens on it again; Enter confirms it.
    QCOMPARE(day.GameDayDate, QStringLiteral("05.03.2003"));
    onNextModal([&opened](QWidget* dialog) {
        opened = child<QCalendarWidget>(dialog, "KalenderSpieltag")->selectedDate();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    result = RunSaveFlow(nullptr, day);
    QCOMPARE(opened, QDate(2003, 3, 5));
    QVERIFY(result.written);
    QCOMPARE(result.heading, QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    // The listing is sorted by name, so March comes before April although it was saved later.
    // Nothing else may lie in the folder.
    QCOMPARE(QDir(m_data).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("Bowling_20030305.BWL"), QStringLiteral("Bowling_20030405.BWL")}));
    QVERIFY(m_messages.isEmpty());

    // Without a loaded game day the dialog starts on today.
    day.GameDayDate.clear();
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    result = RunSaveFlow(nullptr, day);
    QVERIFY(result.written);
    QVERIFY(QFile::exists(m_data + GameDayFileName(QDate::currentDate())));
}

void TestGameDayFlows::saveFlowReportsFailures()
{
    GameDay day;
    day.GameDayDate = QStringLiteral("05.03.2003");
    // A data folder below a plain file cannot be made or written.
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("Datei")), "x"));
    // The path leads through the plain file "Datei", so the system reports ENOTDIR, which works
    // regardless of the user's access rights.
    SetDataDirectoryForTesting(m_dir->filePath(QStringLiteral("Datei/DATEN")));
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    SaveFlowResult result = RunSaveFlow(nullptr, day);
    QVERIFY(result.dateChosen);
    QVERIFY(!result.written);
    // The heading is that of the chosen date even though the write failed.
    QCOMPARE(result.heading, QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QCOMPARE(
        m_messages,
        (QList<Message>{{MessageKind::Error,
                         QStringLiteral("I/O-Fehler %1\rDie Datei %2 konnte nicht geschrieben "
                                        "werden: Ist kein Verzeichnis.")
                             .arg(ENOTDIR)
                             .arg(m_dir->filePath(QStringLiteral("Datei/DATEN/Bowling_20030305.BWL")))}}));

    // A value the file cannot hold stops the save and keeps an earlier file.
    SetDataDirectoryForTesting(m_data);
    // Cleared so that the next comparison sees just the message of the second save.
    m_messages.clear();
    const QString earlier = m_data + QStringLiteral("Bowling_20030305.BWL");
    QVERIFY(QFile::copy(FixturePath, earlier));
    // The name has 23 characters and the limit is 15, so encoding fails before anything is
    // written.
    day.player(7).Name = QStringLiteral("Bartholomäus Mustermann");
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    result = RunSaveFlow(nullptr, day);
    QVERIFY(!result.written);
    QCOMPARE(m_messages,
             (QList<Message>{
                 {MessageKind::Error,
                  QStringLiteral(
                      "Der Name \"Bartholomäus Mustermann\" von Spieler 7 ist länger als 15 Zeichen.")}}));
    // The earlier file must still equal the fixture it was copied from, so the failed save did not
    // even truncate it.
    QCOMPARE(readAll(earlier), readAll(FixturePath));
}

void TestGameDayFlows::saveFlowAsksBeforeReplacingAnotherGameDay_data()
{
    // The column existing names what lies at the target path before the save. In rows with the
    // answer No and asked false, a successful write proves that no confirmation was needed, as No
    // would have stopped it.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::newRow("no file of that date") << "none" << MessageAnswer::No << false << true;
    QTest::newRow("the same bytes") << "same" << MessageAnswer::No << false << true;
    QTest::newRow("another game day, Nein") << "other" << MessageAnswer::No << true << false;
    QTest::newRow("another game day, Ja") << "other" << MessageAnswer::Yes << true << true;
    // The file still holds what this window wrote last, so newer results may replace it without a
    // question. In the next row the file was altered in between, and the question comes back.
    QTest::newRow("this window's last save, changed since")
        << "previous" << MessageAnswer::No << false << true;
    QTest::newRow("last save elsewhere, file changed since")
        << "previous changed" << MessageAnswer::No << true << false;
}

void TestGameDayFlows::saveFlowAsksBeforeReplacingAnotherGameDay()
{
    QFETCH(QString, existing);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    // The question is German on an English desktop too.
    const auto english = onAnEnglishDesktop();
    // Replaces the hook from init(), so that the question is recorded in m_messages and answered
    // as the row demands.
    SetMessageHook([this, answer](MessageKind kind, const QString& text) {
        m_messages.append({kind, text});
        return answer;
    });
    const QString path = m_data + QStringLiteral("Bowling_20030305.BWL");
    GameDay day;
    day.GameDayDate = QStringLiteral("05.03.2003");
    day.player(1).Name = QStringLiteral("Anna");
    QString error;
    // Stays empty for rows without an earlier save, and is passed to the flow in either case.
    SaveFlowResult previous;
    if (existing == QLatin1String("other"))
        QVERIFY(QFile::copy(FixturePath, path));
    if (existing == QLatin1String("same"))
        QVERIFY(writeAll(path, *EncodeGameDayFile(day, VersionInfo().FileVersion, &error)));
    if (existing.startsWith(QLatin1String("previous"))) {
        onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
        previous = RunSaveFlow(nullptr, day);
        QVERIFY(previous.written);
        // The result carries the bytes as written. They let a later save tell its own file from
        // one that was changed elsewhere.
        QCOMPARE(previous.bytes, readAll(path));
        // The evening goes on after the first save.
        day.player(1).Pins = 150;
        // Puts a different game day at the same path after the first save, which makes
        // previous.bytes out of date.
        if (existing.endsWith(QLatin1String("changed")))
            QVERIFY(writeAll(path, readAll(FixturePath)));
    }
    // Needed for the rows where the user declines; the other rows compare with the newly encoded
    // day instead.
    const QByteArray before = readAll(path);

    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    const SaveFlowResult result = RunSaveFlow(nullptr, day, &previous);
    const QList<Message> question{
        {MessageKind::CautiousConfirmation, QStringLiteral("Den Spieltag vom 5. März 2003 ersetzen?")}};
    QCOMPARE(m_messages, asked ? question : QList<Message>());
    // Declining also clears dateChosen, unlike a failed write, where the date counts as chosen and
    // only written is false.
    QCOMPARE(result.written, written);
    // Declined, nothing happens: no heading, the file as it was.
    QCOMPARE(result.dateChosen, written);
    QCOMPARE(readAll(path), written ? *EncodeGameDayFile(day, VersionInfo().FileVersion, &error) : before);
}

void TestGameDayFlows::failedSaveKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // The placeholder is left open here, because the data folder is known only once init() has run
    // for the row; the test fills it in.
    const QString path = QStringLiteral("%1Bowling_20030305.BWL");
    QTest::newRow("file-size limit") << "limit"
                                     << QStringLiteral("I/O-Fehler 27\rDie Datei ") + path +
                                            QStringLiteral(
                                                " konnte nicht geschrieben werden: Die Datei ist zu groß.");
    QTest::newRow("link named like the game day")
        << "link"
        << QStringLiteral("Die Datei ") + path +
               QStringLiteral(" ist eine Verknüpfung (ein Link) und wird nicht ersetzt.");
}

void TestGameDayFlows::failedSaveKeepsTheEarlierFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // The earlier game day lies in the folder, or, for the link, outside it.
    QTemporaryDir outside;
    const QString target = m_data + QStringLiteral("Bowling_20030305.BWL");
    // For the link row the real file lies in a second temporary folder and the data folder holds
    // just a link to it. Writing through the link would damage a file outside the data folder.
    const QString earlier =
        kind == QLatin1String("link") ? outside.filePath(QStringLiteral("fremd.BWL")) : target;
    QVERIFY(QFile::copy(FixturePath, earlier));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(earlier, target));
    // Taken after the setup and with hidden entries, so the comparison below finds both a vanished
    // file and a leftover partial one.
    const QStringList before = QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    GameDay day;
    day.GameDayDate = QStringLiteral("05.03.2003");
    day.player(1).Name = QStringLiteral("Neuer Name");
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    SaveFlowResult result;
    {
        // Scoped to the save: the limit ends with the block, before the files are read back. 1000
        // is below the size of a game day file, which is more than 1979 bytes, so the write breaks
        // off partway.
        FileSizeLimit limit{kind == QLatin1String("limit") ? 1000u : 0u};
        QVERIFY(limit.isSet());
        result = RunSaveFlow(nullptr, day);
    }
    QVERIFY(result.dateChosen);
    QVERIFY(!result.written);
    QCOMPARE(m_messages, (QList<Message>{{MessageKind::Error, message.arg(m_data)}}));
    // Reads the real file, which for the link row is the one outside the folder.
    QCOMPARE(readAll(earlier), readAll(FixturePath));
    QCOMPARE(QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files),
             kind == QLatin1String("link") ? QStringList{QStringLiteral("fremd.BWL")} : QStringList());
    // A failed save must not cost the user the data entered, so the day in memory keeps the new
    // name.
    QCOMPARE(day.player(1).Name, QStringLiteral("Neuer Name"));
}

void TestGameDayFlows::openDialogListsGameDayFiles()
{
    // Letter case does not matter, and exactly eight characters must stand between the underscore
    // and the extension, though they need not be digits: "2003ab05" is listed, "2003030" with
    // seven and "200303051" with nine are not.
    for (const char* name :
         {"Bowling_20030305.BWL", "bowling_20021231.bwl", "BOWLING_20040101.BWL", "Bowling_2003ab05.BWL",
          "Bowling_2003030.BWL", "Bowling_20030305.BWL.bak", "Bowling_200303051.BWL", "Notiz.txt"})
        QVERIFY(writeAll(m_data + QLatin1String(name), "x"));
    // A folder and a link with fitting names must be left out too, so the name alone does not
    // decide.
    QVERIFY(QDir(m_data).mkdir(QStringLiteral("Bowling_20990101.BWL")));
    QVERIFY(writeAll(m_dir->filePath(QStringLiteral("fremd.BWL")), "x"));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("fremd.BWL")),
                        m_data + QStringLiteral("Bowling_20050101.BWL")));

    TFormOpenFile dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bowlingdaten laden"));
    QCOMPARE(dialog.size(), QSize(168, 219));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(child<QLabel>(&dialog, "LabelDialogText")->text(),
             QStringLiteral("Wählen Sie eine Datei aus, die geladen werden soll:"));
    QCOMPARE(child<QPushButton>(&dialog, "ButtonOKDatei")->text(), QStringLiteral("Laden"));
    QVERIFY(child<QPushButton>(&dialog, "ButtonOKDatei")->isDefault());
    QCOMPARE(child<QPushButton>(&dialog, "ButtonAbbruchDatei")->text(), QStringLiteral("Abbruch"));

    QListWidget* list = child<QListWidget>(&dialog, "FileListBoxDaten");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // Sorted without regard to case, so the lower-case file of 2002 comes first. "2003ab05"
    // follows "20030305" because digits sort before letters.
    QCOMPARE(shown, (QStringList{"bowling_20021231.bwl", "Bowling_20030305.BWL", "Bowling_2003ab05.BWL",
                                 "BOWLING_20040101.BWL"}));
    // No file is preselected, so confirming at once yields an empty path and not the first file.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(dialog.selectedPath(), QString());
}

void TestGameDayFlows::chooseLoadFile()
{
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("Bowling_20030305.BWL")));
    // Three cases in turn: confirming without a selection and cancelling with one both give an
    // empty path; selecting and confirming gives the full path.
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    QCOMPARE(ChooseLoadFile(), QString());

    onNextModal([](QWidget* dialog) {
        selectFile(dialog, QStringLiteral("Bowling_20030305.BWL"));
        click(dialog, "ButtonAbbruchDatei");
    });
    QCOMPARE(ChooseLoadFile(), QString());

    onNextModal([](QWidget* dialog) {
        // If the selection fails, the dialog is cancelled so that the call returns and the
        // comparison below reports the problem.
        if (selectFile(dialog, QStringLiteral("Bowling_20030305.BWL")))
            click(dialog, "ButtonOKDatei");
        else
            click(dialog, "ButtonAbbruchDatei");
    });
    QCOMPARE(ChooseLoadFile(), m_data + QStringLiteral("Bowling_20030305.BWL"));
}

void TestGameDayFlows::loadFlowLoadsTheFixture()
{
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("Bowling_20030305.BWL")));
    // A second file of the correct size but filled with zeros sorts first. Loading it by mistake
    // would make the checks of names and amounts fail.
    QVERIFY(writeAll(m_data + QStringLiteral("Bowling_20030101.BWL"), QByteArray(GameDayFileSize, '\0')));
    GameDay day;
    onNextModal([](QWidget* dialog) {
        if (selectFile(dialog, QStringLiteral("Bowling_20030305.BWL")))
            click(dialog, "ButtonOKDatei");
        else
            click(dialog, "ButtonAbbruchDatei");
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(result.loaded);
    QCOMPARE(result.heading, QStringLiteral("Bowling-Ergebnisse vom 5. März 2003"));
    QCOMPARE(day.GameDayDate, QStringLiteral("05.03.2003"));
    QVERIFY(m_messages.isEmpty());

    QCOMPARE(day.player(1).Name, QStringLiteral("Jürgen Müller"));
    QCOMPARE(day.player(2).PaymentClass, PaymentClassHalf);
    QCOMPARE(day.player(4).Pins, 120);
    QCOMPARE(day.Tariffs.FoulRate, Cents(20));
    // Three of the participation states are covered: absent without excuse, absent with excuse,
    // and present.
    QCOMPARE(ParticipationStateText(ParticipationState(day, 3)),
             QStringLiteral("Spieler fehlt unentschuldigt"));
    QCOMPARE(ParticipationStateText(ParticipationState(day, 5)),
             QStringLiteral("Spieler fehlt entschuldigt"));
    QCOMPARE(ParticipationStateText(ParticipationState(day, 1)), QStringLiteral("Spieler anwesend"));

    // The recomputation that follows: 3.95 + 4.95 / 2 (to the even cent) + 5.05 absent + 6.25.
    const CashBoxResult cash = ComputeCashBox(day);
    // The index starts at 0 while player() counts from 1, so entry 1 belongs to player 2, who pays
    // half: 4.95 / 2 = 2.475, rounded to 2.48. The sum 3.95 + 2.48 + 5.05 + 6.25 is 17.73, which
    // leaves nothing due from anyone else.
    QCOMPARE(cash.AmountDue[0], Cents(395));
    QCOMPARE(cash.AmountDue[1], Cents(248));
    QCOMPARE(cash.AmountDue[2], Cents(505));
    QCOMPARE(cash.AmountDue[3], Cents(625));
    QCOMPARE(CashTotalText(cash), QStringLiteral("17,73 EUR"));
}

void TestGameDayFlows::loadFlowByKeyboard()
{
    // The list has the focus with its first file current; Down and Enter load the second.
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("Bowling_20030305.BWL")));
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("Bowling_20040401.BWL")));
    GameDay day;
    onNextModal([](QWidget* dialog) {
        QListWidget* list = child<QListWidget>(dialog, "FileListBoxDaten");
        // Keys reach the list only in an active window with the focus there. If that cannot be
        // had, the dialog is cancelled and the test fails instead of hanging.
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog) && list->hasFocus()) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            click(dialog, "ButtonAbbruchDatei");
        }
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(result.loaded);
    // Both files have the same content, so the date shows that the second one was loaded and that
    // the date is taken from the file name.
    QCOMPARE(day.GameDayDate, QStringLiteral("01.04.2004"));
}

void TestGameDayFlows::loadFlowRefusesOtherSizes_data()
{
    QTest::addColumn<int>("size");
    // One byte too few and one too many around the accepted size, plus an empty file, show that
    // the size must match exactly.
    QTest::newRow("1979") << 1979;
    QTest::newRow("1981") << 1981;
    QTest::newRow("empty") << 0;
}

void TestGameDayFlows::loadFlowRefusesOtherSizes()
{
    QFETCH(int, size);
    QByteArray bytes = readAll(FixturePath);
    // Shortens the fixture or pads it with a zero byte, so the remaining content is genuine and
    // the size alone is the reason for the refusal.
    bytes.resize(size, '\0');
    QVERIFY(writeAll(m_data + QStringLiteral("Bowling_20030305.BWL"), bytes));
    GameDay day;
    // Values that differ from a new GameDay are set first, so a load that reset the day before
    // refusing would change the snapshot.
    day.GameDayDate = QStringLiteral("24.12.2010");
    day.player(2).Pins = 77;
    const QByteArray before = snapshot(day);
    onNextModal([](QWidget* dialog) {
        selectFile(dialog, QStringLiteral("Bowling_20030305.BWL"));
        click(dialog, "ButtonOKDatei");
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(!result.loaded);
    QVERIFY(result.heading.isEmpty());
    QCOMPARE(m_messages, (QList<Message>{{MessageKind::Information, NotAGameDayFile}}));
    QCOMPARE(snapshot(day), before);
}

void TestGameDayFlows::loadFlowOpenFailure()
{
    const QString path = m_data + QStringLiteral("Bowling_20030305.BWL");
    QVERIFY(QFile::copy(FixturePath, path));
    GameDay day;
    const QByteArray before = snapshot(day);
    // The file goes away while the dialog is open.
    onNextModal([path](QWidget* dialog) {
        // The entry is selected before the file is removed, so the dialog still passes on a path
        // that no longer exists.
        selectFile(dialog, QStringLiteral("Bowling_20030305.BWL"));
        QFile::remove(path);
        click(dialog, "ButtonOKDatei");
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(!result.loaded);
    // A failed open gives two messages in this order: the access error with its number, then the
    // general text also used for a wrong size.
    QCOMPARE(m_messages,
             (QList<Message>{{MessageKind::Information,
                              QStringLiteral("Zugriffsfehler auf Bowlingdaten (Fehler %1)").arg(ENOENT)},
                             {MessageKind::Information, NotAGameDayFile}}));
    QCOMPARE(snapshot(day), before);
}

void TestGameDayFlows::loadFlowRefusesLinks()
{
    // The list offers no links; a file that becomes one while the dialog is open is not
    // read either, and the file outside the folder stays as it was.
    QTemporaryDir outside;
    const QString foreign = outside.filePath(QStringLiteral("fremd.BWL"));
    QVERIFY(QFile::copy(FixturePath, foreign));
    const QString path = m_data + QStringLiteral("Bowling_20030305.BWL");
    // An ordinary file of the correct size is needed at first, since the dialog would not list a
    // link. It is swapped for the link after the selection.
    QVERIFY(writeAll(path, QByteArray(GameDayFileSize, '\0')));
    GameDay day;
    const QByteArray before = snapshot(day);
    onNextModal([path, foreign](QWidget* dialog) {
        selectFile(dialog, QStringLiteral("Bowling_20030305.BWL"));
        QFile::remove(path);
        QFile::link(foreign, path);
        click(dialog, "ButtonOKDatei");
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(!result.loaded);
    // Just one message appears here, without the general text that follows a failed open.
    QCOMPARE(m_messages, (QList<Message>{{MessageKind::Information,
                                          QStringLiteral("Die Datei ist eine Verknüpfung (ein Link) und wird "
                                                         "nicht gelesen; gelesen werden nur Dateien, die im "
                                                         "Datenverzeichnis selbst liegen.")}}));
    QCOMPARE(snapshot(day), before);
    QCOMPARE(readAll(foreign), readAll(FixturePath));
    // The link itself must survive, so the refusal neither deletes nor replaces it.
    QVERIFY(QFileInfo(path).isSymLink());
}

void TestGameDayFlows::loadFlowNameWithoutDate()
{
    // The name passes the filter of the list but contains no valid date, so loading works and the
    // heading has no date.
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("bowling_2003ab05.bwl")));
    GameDay day;
    day.GameDayDate = QStringLiteral("24.12.2010");
    onNextModal([](QWidget* dialog) {
        selectFile(dialog, QStringLiteral("bowling_2003ab05.bwl"));
        click(dialog, "ButtonOKDatei");
    });
    const LoadFlowResult result = RunLoadFlow(nullptr, day);
    QVERIFY(result.loaded);
    QCOMPARE(result.heading, QStringLiteral("Bowling-Ergebnisse"));
    // The date of the day held before must be cleared; otherwise the loaded results would appear
    // under 24.12.2010.
    QCOMPARE(day.GameDayDate, QString());
    QCOMPARE(day.player(1).Name, QStringLiteral("Jürgen Müller"));
    QVERIFY(m_messages.isEmpty());
}

void TestGameDayFlows::loadFlowCancelled()
{
    QVERIFY(QFile::copy(FixturePath, m_data + QStringLiteral("Bowling_20030305.BWL")));
    GameDay day;
    const QByteArray before = snapshot(day);
    onNextModal([](QWidget* dialog) {
        // Cancelling counts even with a file selected, and the second run shows that confirming
        // without a selection has the same outcome, without a message.
        selectFile(dialog, QStringLiteral("Bowling_20030305.BWL"));
        click(dialog, "ButtonAbbruchDatei");
    });
    QVERIFY(!RunLoadFlow(nullptr, day).loaded);
    onNextModal([](QWidget* dialog) { click(dialog, "ButtonOKDatei"); });
    QVERIFY(!RunLoadFlow(nullptr, day).loaded);
    QCOMPARE(snapshot(day), before);
    QVERIFY(m_messages.isEmpty());
}

// Creates the application object and runs the slots. The class is defined in a .cpp file, so the
// moc output has to be included after it.
QTEST_MAIN(TestGameDayFlows)
#include "tst_gamedayflows.moc"
