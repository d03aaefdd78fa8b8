// The data folder's lock as two computers meet it: locks written by hand as another computer
// (or a crashed copy) leaves them, the main window's read-only line, the take-over, and that a
// copy without the lock never writes and never strands what was typed.
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "files/DataFolder.h"
#include "files/DataFolderLock.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "Platform.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>

namespace
{

// Some expected messages below spell out this name and the time of Since as "15.12.2026 18:30"; a
// change here has to be made there as well.
const QString OtherComputer = QStringLiteral("kasse-pc-2");
const QDateTime Since(QDate(2026, 12, 15), QTime(18, 30));

// A process number that is certainly not running any more.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    p.waitForFinished(10000);
    return p.processId() > 0 ? p.processId() : 4194303;
}

// The lines QLockFile writes on this computer, with the given process and program.
QByteArray lockLinesOfThisComputer(qint64 pid, const QByteArray& program, const QByteArray& bootId)
{
    // The order is process number, program, computer name, machine id, boot id, one per line. Boot
    // id and program are parameters so that a test can falsify just one of them and leave the rest
    // true for this computer.
    return QByteArray::number(pid) + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + bootId + '\n';
}

QByteArray lockLinesOf(const QString& host, const QByteArray& machineId)
{
    // The number 4711 appears again in the info file that holdByOtherComputer() writes, so the two
    // files describe the same copy.
    return "4711\nkegloria\n" + host.toUtf8() + '\n' + machineId + "\n0b1e2c3d-boot\n";
}

} // namespace

// Drives the real main window against a temporary data folder and judges the outcome by three
// things: the bytes of the lock file, the state of the window's buttons and line, and the messages
// recorded. Messages are caught by a hook, so no message box waits for a click. init() and
// cleanup() run around each test and each data row, so no folder, lock or answer carries over.
class TestDataFolderLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lockWithoutLivingOwnerIsTakenOverWithANote_data();
    void lockWithoutLivingOwnerIsTakenOverWithANote();
    void lockOfAnotherComputerShowsWhoWhereAndSince_data();
    void lockOfAnotherComputerShowsWhoWhereAndSince();
    void takingOverAskesFirst_data();
    void takingOverAskesFirst();
    void freedFolderIsNoticedAndSavedNormally_data();
    void freedFolderIsNoticedAndSavedNormally();
    void heldFolderOffersSavingElsewhere_data();
    void heldFolderOffersSavingElsewhere();
    void dataFolderItselfIsRefusedForSavingElsewhere();
    void lockThatCannotBeMadeLeavesTheFolderReadOnly();
    void lockTakenOverElsewhereStopsWriting();
    void lockRemovedUnderneathIsMadeAgainBeforeSaving();
    void kasseOffersNoSavingWhileReadOnly();
    void startUpDecidesOnceAfterTheFirstPicture_data();
    void startUpDecidesOnceAfterTheFirstPicture();
    void startUpClaimOfAWindowNeverShownIsKept();

private:
    QString folder() const { return m_dir->path(); }
    QString lockPath() const { return m_dir->filePath(DataFolderLockName); }
    // A copy of Kegloria on another computer has the folder open since `Since`.
    void holdByOtherComputer(const QByteArray& machineId = "other-machine-id");
    // The window as the program starts it: the folder's lock taken beside its making.
    void show(TFormBowling& window);
    void answerDateDialog(const QDate& date);
    QLabel* line(TFormBowling& window) { return window.findChild<QLabel*>(QStringLiteral("LabelNurLesen")); }
    // isVisibleTo() asks whether the label would show along with its window, so the result doesn't
    // depend on the window itself being on screen. A missing label counts as not shown.
    bool lineShown(TFormBowling& window)
    {
        QLabel* shown = line(window);
        return shown && shown->isVisibleTo(&window);
    }
    // Null when there is no such button; the tests use the result without checking, so a renamed
    // button ends the test run with a crash and not with a failed comparison.
    QPushButton* button(TFormBowling& window, const char* name)
    {
        return window.findChild<QPushButton*>(QLatin1String(name));
    }

    // The data folder under test. It is replaced for each test, and replacing it deletes the one
    // before.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A second folder outside the data folder, as the target for saving elsewhere.
    std::unique_ptr<QTemporaryDir> m_elsewhere;
    // The messages so far, in order, each with its kind in front, such as "Warning: ...".
    QStringList m_messages;
    // Answers for the coming messages, used from the front. A test fills it before the action that
    // asks.
    std::deque<MessageAnswer> m_answers;
};

void TestDataFolderLock::initTestCase()
{
    // The expected messages and dates are German, so this has to happen before the first window is
    // made.
    setUpGermanTestEnvironment();
}

void TestDataFolderLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_elsewhere = std::make_unique<QTemporaryDir>();
    SetDataDirectoryForTesting(folder() + QLatin1Char('/'));
    m_messages.clear();
    m_answers.clear();
    // Stands in for the message boxes: the text is recorded and the answer is returned at once.
    SetMessageHook([this](MessageKind kind, const QString& text) {
        m_messages << MessageRecord(kind, text);
        // Without a prepared answer, questions and warnings get No. A test that closes its window
        // with unsaved changes therefore saves nothing unless it asked for that.
        if (m_answers.empty())
            return kind == MessageKind::Confirmation || kind == MessageKind::Warning ? MessageAnswer::No
                                                                                     : MessageAnswer::Ok;
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

void TestDataFolderLock::cleanup()
{
    // The hooks go first because they refer to this object and to variables of the test that has
    // just ended.
    SetMessageHook({});
    SetFileChoiceHook({});
    // The lock is given up while the data directory is still set and its folder still exists.
    UnlockDataFolder();
    SetDataDirectoryForTesting(QString());
    // A window left open would take part in the next test, so it fails this one, with its object
    // name as the message.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestDataFolderLock::holdByOtherComputer(const QByteArray& machineId)
{
    // Writes both files that a copy on another computer leaves: the lock itself, and the info file
    // with computer, process number and user. The user name "kassierer" appears in the messages
    // checked later.
    QVERIFY(writeAll(lockPath(), lockLinesOf(OtherComputer, machineId)));
    QVERIFY(
        writeAll(m_dir->filePath(DataFolderLockInfoName), (OtherComputer + "\n4711\nkassierer\n").toUtf8()));
    // The time comes last, because writing the lock would set it to now. The "seit" in the
    // messages is expected to show this time.
    QVERIFY(setModified(lockPath(), Since));
}

void TestDataFolderLock::show(TFormBowling& window)
{
    // The result of locking reaches the window before it is shown, so a message about the folder
    // is already recorded when this returns.
    window.DataFolderTaken(LockDataFolder(folder()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestDataFolderLock::answerDateDialog(const QDate& date)
{
    // This just prepares the answer. It has to be called before the click or key that opens the
    // date dialog, since that dialog holds up the code that opened it.
    onNextDialog([date](QWidget* dialog) {
        dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))->setSelectedDate(date);
        clickChild(dialog, "ButtonOKDatei");
    });
}

// Each row is a lock that nobody living holds, together with the reason the message has to give:
// the file says nothing usable, or it names a copy that has ended.
void TestDataFolderLock::lockWithoutLivingOwnerIsTakenOverWithANote_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<QString>("note");
    const QString emptyNote = QStringLiteral("war leer oder unlesbar");
    const QString crashNote = QStringLiteral("dieses Kegloria läuft nicht mehr");
    // What QLockFile writes on this computer, taken from a real one.
    QTemporaryDir scratch;
    // A real lock shows which program name QLockFile writes for this test; the rows below reuse
    // that line. It lies in a folder of its own, so it doesn't touch the data folder.
    QLockFile real(scratch.filePath(QStringLiteral("real.lock")));
    QVERIFY(real.tryLock(0));
    const QList<QByteArray> lines = readAll(real.fileName()).split('\n');
    QVERIFY(lines.size() >= 3);
    // Confirms the order of lines that lockLinesOfThisComputer() relies on; if QLockFile wrote
    // them differently, the rows below would prove nothing.
    QCOMPARE(lines.at(2), QSysInfo::machineHostName().toUtf8());
    const QByteArray bootId = QSysInfo::bootUniqueId();

    // A kill between making the lock and writing it leaves it empty.
    QTest::newRow("empty") << QByteArray() << false << emptyNote;
    QTest::newRow("garbage") << QByteArray("\x01\x02kaputt\n\xff") << false << emptyNote;
    // A number alone names neither program nor computer, so it counts as unreadable although its
    // first line is well formed.
    QTest::newRow("only a number") << QByteArray("123\n") << false << emptyNote;
    QTest::newRow("read-only and empty") << QByteArray() << true << emptyNote;
    QTest::newRow("crashed copy of this computer")
        << lockLinesOfThisComputer(endedProcess(), lines.at(1), bootId) << false << crashNote;
    // The number is running, but as this very test, not as the program that made the lock.
    QTest::newRow("number taken by another program")
        << lockLinesOfThisComputer(QCoreApplication::applicationPid(), "kegloria", bootId) << false
        << crashNote;
    // Where the system gives no boot id, an earlier boot can't be told from this one, so the row
    // is left out.
    if (!bootId.isEmpty())
        QTest::newRow("from before this computer's restart")
            << lockLinesOfThisComputer(QCoreApplication::applicationPid(), lines.at(1), "earlier-boot")
            << false << crashNote;
}

// Opens the window over each dead lock and expects one notice, a writable folder and a lock that
// now names this process.
void TestDataFolderLock::lockWithoutLivingOwnerIsTakenOverWithANote()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, readOnlyFile);
    QFETCH(QString, note);
    // The contents are written before the permissions are taken away, or the write itself would
    // fail.
    QVERIFY(writeAll(lockPath(), lock));
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(lockPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // A week old: age alone never decides.
    QVERIFY(setModified(lockPath(), QDateTime::currentDateTime().addDays(-7)));

    GameDay day;
    TFormBowling window(day);
    show(window);
    // Exactly one message, and it is information: taking over a dead lock is reported but not
    // asked about.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(QStringLiteral("Information: ")) &&
                 m_messages.first().contains(note),
             qPrintable(m_messages.first()));
    QVERIFY(m_messages.first().contains(QStringLiteral("übernommen")));
    QVERIFY(button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(!lineShown(window));
    // The lock is this copy's now.
    QLockFile probe(lockPath());
    qint64 pid = 0;
    QString host, application;
    // getLockInfo() reads the file without trying to take the lock, so the check doesn't disturb
    // the owner.
    QVERIFY(probe.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    window.close();
}

void TestDataFolderLock::lockOfAnotherComputerShowsWhoWhereAndSince_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("machineId");
    QTest::newRow("another computer") << OtherComputer << QByteArray("other-machine-id");
    // Copies of one installation share the machine id, never the name.
    QTest::newRow("cloned from this one") << OtherComputer << QSysInfo::machineUniqueId();
    // Without a machine id here, nothing would set the other machine apart from this one under the
    // same name, so the row is left out.
    if (!QSysInfo::machineUniqueId().isEmpty())
        QTest::newRow("same name, other machine")
            << QSysInfo::machineHostName() << QByteArray("other-machine-id");
}

// A lock from elsewhere has to leave the folder read-only, tell the user who holds it, and stay
// unchanged byte for byte through repeated checks and through ending the program.
void TestDataFolderLock::lockOfAnotherComputerShowsWhoWhereAndSince()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, machineId);
    // Its process number means nothing here, whether or not it runs on this computer.
    QVERIFY(writeAll(lockPath(), QByteArray::number(endedProcess()) + "\nkegloria\n" + host.toUtf8() + '\n' +
                                     machineId + "\nboot\n"));
    // The info file repeats the number from the lock's first line, so both files speak of the same
    // copy.
    QVERIFY(writeAll(m_dir->filePath(DataFolderLockInfoName),
                     (host + '\n' + readAll(lockPath()).split('\n').first() + "\nkassierer\n").toUtf8()));
    QVERIFY(setModified(lockPath(), Since));
    // Kept to compare with later: a lock that was taken and put back would differ from these
    // bytes.
    const QByteArray lock = readAll(lockPath());

    GameDay day;
    TFormBowling window(day);
    show(window);
    QCOMPARE(m_messages.size(), 1);
    const QString& told = m_messages.first();
    QVERIFY2(
        told.contains(QStringLiteral("ist geöffnet von kassierer auf %1 (seit 15.12.2026 18:30)").arg(host)),
        qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Läuft Kegloria auf %1 sicher nicht mehr").arg(host)),
             qPrintable(told));
    QVERIFY(told.contains(QStringLiteral("\"Trotzdem öffnen …\"")));
    // The lock shows up in three places at once: saving is off, the line is visible, and it offers
    // both ways out, taking over and saving elsewhere.
    QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(lineShown(window));
    QCOMPARE(line(window)->text(),
             QStringLiteral("Nur lesen: geöffnet von kassierer auf %1 seit 15.12.2026 18:30").arg(host));
    QVERIFY(button(window, "ButtonTrotzdemOeffnen")->isVisibleTo(&window));
    QVERIFY(button(window, "ButtonSpeichernUnter")->isVisibleTo(&window));
    // Nothing on the line is cut: its buttons lie inside the window, its text has the room it needs.
    QWidget* bar = line(window)->parentWidget();
    // Each button must end more than two pixels before the bar's right edge and be at least as
    // wide as it asks to be.
    for (const char* name : {"ButtonSpeichernUnter", "ButtonTrotzdemOeffnen"}) {
        QPushButton* b = button(window, name);
        QVERIFY2(b->geometry().right() < bar->width() - 2 && b->width() >= b->sizeHint().width(), name);
    }
    // The text may wrap, so the height it needs depends on the width the layout gave it.
    QVERIFY(line(window)->height() >= line(window)->heightForWidth(line(window)->width()));
    // The line sits over the grid and pushes it down.
    QVERIFY(line(window)->parentWidget()->geometry().bottom() <
            viewOf(&window, "StringGridErgebnis")->geometry().top());

    // Looked at again and again, it is never taken: nobody here knows whether that copy runs.
    window.findChild<QTimer*>(QStringLiteral("TimerDatenordner"))->setInterval(5);
    // At 5 ms per check, 100 ms leave time for many checks, and none of them may change the lock
    // or bring a second message.
    QTest::qWait(100);
    QCOMPARE(readAll(lockPath()), lock);
    QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
    QCOMPARE(m_messages.size(), 1);
    window.close();
    // Releasing must not delete a lock that this copy doesn't hold.
    UnlockDataFolder();
    QCOMPARE(readAll(lockPath()), lock);
}

// Cancel has a row of its own because it has to count as No.
void TestDataFolderLock::takingOverAskesFirst_data()
{
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("yes") << MessageAnswer::Yes;
    QTest::newRow("no") << MessageAnswer::No;
    QTest::newRow("cancel") << MessageAnswer::Cancel;
}

// Presses "Trotzdem öffnen" and compares the answers: Yes replaces the lock and makes the window
// writable, while No and Cancel leave file and window as they were.
void TestDataFolderLock::takingOverAskesFirst()
{
    QFETCH(MessageAnswer, answer);
    holdByOtherComputer();
    const QByteArray lock = readAll(lockPath());
    GameDay day;
    TFormBowling window(day);
    show(window);
    // Drops the message from opening, so that the count below covers the click alone.
    m_messages.clear();

    m_answers = {answer};
    clickChild(&window, "ButtonTrotzdemOeffnen");
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(
                 QStringLiteral("Warning: \"Trotzdem öffnen\" ist nur sicher, wenn Kegloria "
                                "auf kasse-pc-2 wirklich nicht mehr läuft")),
             qPrintable(m_messages.first()));
    if (answer != MessageAnswer::Yes) {
        QCOMPARE(readAll(lockPath()), lock);
        QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
        QVERIFY(lineShown(window));
        window.close();
        return;
    }
    QVERIFY(button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(!lineShown(window));
    QVERIFY(DataFolderWriteRefusal().isEmpty());
    // The newline belongs to the comparison: without it, process 123 would also match a lock that
    // starts with 1234.
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QVERIFY(
        readAll(m_dir->filePath(DataFolderLockInfoName)).startsWith(QSysInfo::machineHostName().toUtf8()));
    // The window is as high as without the line again.
    GameDay other;
    // A fresh window that was never locked gives the size to return to; if the hidden line still
    // took up room, the first window would be taller.
    TFormBowling plain(other);
    QCOMPARE(window.size(), plain.size());
    window.close();
}

void TestDataFolderLock::freedFolderIsNoticedAndSavedNormally_data()
{
    QTest::addColumn<bool>("byTimer");
    QTest::newRow("every few seconds") << true;
    QTest::newRow("at the save on closing") << false;
}

// The other copy ends while this window has unsaved changes. The folder then has to become
// writable in one of two ways: through the timer, or through the save on closing with the timer
// stopped.
void TestDataFolderLock::freedFolderIsNoticedAndSavedNormally()
{
    QFETCH(bool, byTimer);
    holdByOtherComputer();
    GameDay day;
    TFormBowling window(day);
    auto* timer = window.findChild<QTimer*>(QStringLiteral("TimerDatenordner"));
    // The timer has to run from the moment the window is made, before the window knows the state
    // of the folder.
    QVERIFY(timer && timer->isActive());
    show(window);
    // This click is what makes the game day unsaved; without it, closing would ask nothing.
    QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl5")), Qt::LeftButton);
    QVERIFY(window.hasUnsavedChanges());
    m_messages.clear();

    // The other computer ends its Kegloria.
    QVERIFY(QFile::remove(lockPath()));
    QVERIFY(QFile::remove(m_dir->filePath(DataFolderLockInfoName)));
    // The name follows from the date chosen in the dialog: 12 December 2003 gives 20031212.
    const QString saved = m_dir->filePath(QStringLiteral("Bowling_20031212.BWL"));
    if (byTimer) {
        // Shortens the wait from seconds to milliseconds; the check itself is the program's own.
        timer->setInterval(5);
        QTRY_VERIFY(button(window, "ButtonSpeichern")->isEnabled());
        QVERIFY(!lineShown(window));
        // Prepared before the key is pressed, because the save asks for the date first.
        answerDateDialog(QDate(2003, 12, 12));
        // A shortcut reaches the active window alone, so the key has to wait for the activation.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(QFile::exists(saved));
        QVERIFY(!window.hasUnsavedChanges());
        window.close();
    } else {
        // With the timer stopped, nothing but the save itself can find out that the folder is
        // free.
        timer->stop();
        m_answers = {MessageAnswer::Yes};
        answerDateDialog(QDate(2003, 12, 12));
        QVERIFY(window.close());
        QVERIFY(QFile::exists(saved));
        // A single question: since the folder is free again, no second one about another folder
        // may follow.
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("Warning: Sollen die Änderungen gespeichert werden ?")});
    }
    // Size and byte 13 + 4 = 17 are checked the same way after saving elsewhere, so both ways of
    // saving have to write the same result.
    QCOMPARE(readAll(saved).size(), 1980);
    QCOMPARE(int(readAll(saved).at(13 + 4)), 0);
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

void TestDataFolderLock::heldFolderOffersSavingElsewhere_data()
{
    QTest::addColumn<bool>("onClosing");
    QTest::newRow("from the read-only line") << false;
    QTest::newRow("when closing") << true;
}

// Saves a changed game day into a second folder while the data folder is held, once through the
// button on the line and once through the questions on closing. The held folder has to stay as it
// was.
void TestDataFolderLock::heldFolderOffersSavingElsewhere()
{
    QFETCH(bool, onClosing);
    holdByOtherComputer();
    const QByteArray lock = readAll(lockPath());
    GameDay day;
    TFormBowling window(day);
    show(window);
    // Fetched while the folder is held, because the second question on closing repeats this text
    // word for word.
    const QString refusal = DataFolderWriteRefusal();
    QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl5")), Qt::LeftButton);
    m_messages.clear();

    const QString target = m_elsewhere->filePath(QStringLiteral("Bowling_20031212.BWL"));
    QString suggested;
    // Takes the place of the file dialog: it remembers the path the program suggests and returns
    // the target of the test.
    SetFileChoiceHook([&](const QString&, const QString& path) {
        suggested = path;
        return target;
    });
    // Both ways ask for the date before they ask for the file, so the answer is prepared once for
    // both.
    answerDateDialog(QDate(2003, 12, 12));
    if (onClosing) {
        // The first Yes wants the changes saved, the second agrees to another folder.
        m_answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        QVERIFY(window.close());
        QCOMPARE(
            m_messages,
            QStringList(
                {QStringLiteral("Warning: Sollen die Änderungen gespeichert werden ?"),
                 QStringLiteral("Confirmation: ") + refusal +
                     QStringLiteral("\r\rSoll der Spieltag in einem anderen Ordner gespeichert werden ?")}));
    } else {
        clickChild(&window, "ButtonSpeichernUnter");
        QVERIFY(m_messages.isEmpty());
        // Not in the data folder yet: it is still saved there once the folder is free.
        QVERIFY(window.hasUnsavedChanges());
        // The changes still count as unsaved, so closing may ask; with no answer prepared, the
        // hook says No.
        window.close();
    }
    // Just the file name is compared. Which folder the program suggests is left open here.
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Bowling_20031212.BWL"));
    QCOMPARE(readAll(target).size(), 1980);
    QCOMPARE(int(readAll(target).at(13 + 4)), 0);
    // Nothing was written into the held folder.
    QCOMPARE(readAll(lockPath()), lock);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Bowling_20031212.BWL"))));
}

// Choosing the held folder in the dialog for saving elsewhere must not get round the lock: the
// program refuses with a message and writes no file.
void TestDataFolderLock::dataFolderItselfIsRefusedForSavingElsewhere()
{
    holdByOtherComputer();
    GameDay day;
    TFormBowling window(day);
    show(window);
    m_messages.clear();
    const QString target = m_dir->filePath(QStringLiteral("Bowling_20031212.BWL"));
    // The suggested path is ignored, and a path inside the data folder is returned as if the user
    // had picked it.
    SetFileChoiceHook([&](const QString&, const QString&) { return target; });
    answerDateDialog(QDate(2003, 12, 12));
    clickChild(&window, "ButtonSpeichernUnter");
    QCOMPARE(m_messages, QStringList{QStringLiteral(
                             "Information: In den Datenordner kann erst wieder gespeichert werden, "
                             "wenn er frei ist. Bitte einen anderen Ordner wählen.")});
    QVERIFY(!QFile::exists(target));
    window.close();
}

// The lock can fail for lack of room and not because of another copy. The folder is then read-only
// too, but with a text of its own, and the timer keeps trying until it works.
void TestDataFolderLock::lockThatCannotBeMadeLeavesTheFolderReadOnly()
{
    GameDay day;
    TFormBowling window(day);
    {
        // The disk fills up under the lock's first bytes: QLockFile cannot write its lines.
        FileSizeLimit limit{8};
        // The limit ends with this block, so the window has to be shown inside it: show() is where
        // the lock is made.
        QVERIFY(limit.isSet());
        show(window);
    }
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(
        m_messages.first(),
        QStringLiteral(
            "Information: Im Datenordner \"%1\" kann die Sperrdatei \"Kegloria.lock\" nicht angelegt werden: "
            "Die Datei ist zu groß.\r\rOhne sie könnte ein anderer Rechner zur selben Zeit in den "
            "Ordner schreiben. Deshalb können hier Spieltage, Zahlungen und das Kassenbuch nur "
            "gelesen werden, bis die Sperrdatei angelegt werden kann; Kegloria versucht es alle "
            "paar Sekunden von selbst.")
            .arg(QDir::toNativeSeparators(folder())));
    QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
    QCOMPARE(line(window)->text(),
             QStringLiteral("Nur lesen: Die Sperrdatei kann nicht angelegt werden (Die Datei ist zu groß)."));
    // There is no other copy to take the folder from, so taking over is not offered, while saving
    // elsewhere still is.
    QVERIFY(!button(window, "ButtonTrotzdemOeffnen")->isVisibleTo(&window));
    QVERIFY(button(window, "ButtonSpeichernUnter")->isVisibleTo(&window));
    // No lock, no probe and no game day left behind.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A second copy then takes the lock; this one still never writes.
    {
        // Holds the lock in place of a second copy until the end of this block. Its destructor
        // then releases it, which lets the timer succeed further down.
        QLockFile other(lockPath());
        QVERIFY(other.tryLock(0));
        m_messages.clear();
        onNextDialog([](QWidget*) {});
        clickChild(&window, "ButtonKasse");
        QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
        QVERIFY(m_messages.isEmpty());
    }
    // Once there is room again, the folder is taken and saved into as usual.
    window.findChild<QTimer*>(QStringLiteral("TimerDatenordner"))->setInterval(5);
    // No click is needed: the next check of the timer takes the lock and lifts the restriction.
    QTRY_VERIFY(button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(!lineShown(window));
    QVERIFY(QFile::exists(lockPath()));
    window.close();
}

// A copy that held the lock loses it while running. The loss has to come to light at the save,
// before anything is written.
void TestDataFolderLock::lockTakenOverElsewhereStopsWriting()
{
    GameDay day;
    TFormBowling window(day);
    show(window);
    QVERIFY(button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(m_messages.isEmpty());
    // Another computer chose "Trotzdem öffnen".
    QVERIFY(QFile::remove(lockPath()));
    // The old lock was removed first, so this one is a new file naming the other computer, just as
    // a take-over there would leave it.
    holdByOtherComputer();
    const QByteArray lock = readAll(lockPath());

    // No date is prepared, because the refusal has to come before the date dialog; the check for a
    // modal window below confirms that none opened.
    clickChild(&window, "ButtonSpeichern");
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(
                 QStringLiteral("Information: Der Datenordner wurde inzwischen von einem anderen "
                                "Kegloria übernommen")),
             qPrintable(m_messages.first()));
    QVERIFY(m_messages.first().contains(QStringLiteral("ist geöffnet von kassierer auf kasse-pc-2")));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!button(window, "ButtonSpeichern")->isEnabled());
    QVERIFY(lineShown(window));
    window.close();
    // Ending never removes the other computer's lock.
    UnlockDataFolder();
    QCOMPARE(readAll(lockPath()), lock);
    // Not one game day may have been written after the take-over, whatever its date.
    QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.BWL")}, QDir::Files), QStringList());
}

// A missing lock differs from a foreign one: nobody else claims the folder, so the save makes the
// lock again without a message and goes on.
void TestDataFolderLock::lockRemovedUnderneathIsMadeAgainBeforeSaving()
{
    GameDay day;
    TFormBowling window(day);
    show(window);
    // Someone deleted the lock file by hand.
    QVERIFY(QFile::remove(lockPath()));
    answerDateDialog(QDate(2003, 12, 12));
    clickChild(&window, "ButtonSpeichern");
    QTRY_VERIFY(QFile::exists(m_dir->filePath(QStringLiteral("Bowling_20031212.BWL"))));
    // The new lock has to carry this process's number, so other copies see the folder as held
    // again.
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QVERIFY(m_messages.isEmpty());
    window.close();
}

// Opens the Kasse with unsaved changes in a held folder. It has to open straight away, without a
// question about saving that could not be carried out.
void TestDataFolderLock::kasseOffersNoSavingWhileReadOnly()
{
    holdByOtherComputer();
    GameDay day;
    TFormBowling window(day);
    show(window);
    QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl5")), Qt::LeftButton);
    m_messages.clear();
    QString opened;
    // Notes which dialog came up; the name is compared once the click has been handled.
    onNextDialog([&opened](QWidget* dialog) { opened = dialog->objectName(); });
    clickChild(&window, "ButtonKasse");
    QTRY_COMPARE(opened, QStringLiteral("FormKasse"));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    window.close();
}

void TestDataFolderLock::startUpDecidesOnceAfterTheFirstPicture_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("free") << false;
    QTest::newRow("held by another computer") << true;
}

// Follows the start of the program: the lock is claimed in the background, but the result is
// announced after the first picture and just once, whether the folder is free or held.
void TestDataFolderLock::startUpDecidesOnceAfterTheFirstPicture()
{
    QFETCH(bool, held);
    if (held)
        holdByOtherComputer();
    GameDay day;
    TFormBowling window(day);
    auto* dataFolder = new DataFolder(&window);
    QStringList decided;
    // This connection is made before the window's own, so the decision is already noted when the
    // window reacts to it.
    connect(dataFolder, &DataFolder::decided, this,
            [&decided](const QString& refusal) { decided << refusal; });
    connect(dataFolder, &DataFolder::decided, &window, &TFormBowling::DataFolderTaken);
    if (!held) {
        // The claim is made on the thread pool; its end alone decides nothing before the picture.
        QTRY_VERIFY(QFile::exists(m_dir->filePath(DataFolderLockInfoName)));
        // Delivers what the finished claim may have queued; if it announced the result too early,
        // the check below would see it.
        QCoreApplication::processEvents();
    }
    QVERIFY(decided.isEmpty());
    QVERIFY(m_messages.isEmpty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(decided.size(), 1);
    // An empty text means that writing is allowed. The signal has to carry the same answer that a
    // direct question gives.
    QCOMPARE(decided.first(), DataFolderWriteRefusal());
    QCOMPARE(decided.first().isEmpty(), !held);
    QCOMPARE(button(window, "ButtonSpeichern")->isEnabled(), !held);
    QCOMPARE(lineShown(window), held);
    // A free folder is opened without a word; a held one brings a single message with exactly the
    // announced text.
    QCOMPARE(m_messages,
             held ? QStringList{MessageRecord(MessageKind::Information, decided.first())} : QStringList());
    // Asking again decides nothing anew.
    SettleDataFolderLock();
    // Asks for another paint, since the first one triggered the decision and later ones must not
    // repeat it.
    window.update();
    QCoreApplication::processEvents();
    QCOMPARE(decided.size(), 1);
    window.close();
}

// The window goes away before it was ever shown, so no decision is announced, and the claim begun
// for it still has to end in a lock that this copy owns and can release.
void TestDataFolderLock::startUpClaimOfAWindowNeverShownIsKept()
{
    {
        GameDay day;
        TFormBowling window(day);
        // The window owns this object, so both are gone at the end of the block, even if the claim
        // is still under way.
        new DataFolder(&window);
    }
    // The lock is this copy's and is given back in order at the end.
    QVERIFY(DataFolderWriteRefusal().isEmpty());
    QVERIFY(QFile::exists(lockPath()));
    // Here the release has to delete the file, in contrast to the tests where the lock belongs to
    // another computer.
    UnlockDataFolder();
    QVERIFY(!QFile::exists(lockPath()));
}

// Supplies main() with an application object, which the windows need. The .moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestDataFolderLock)
#include "tst_datafolderlock.moc"
