/*
 * Tests the button in the player names dialog that takes over names and payment classes from the
 * newest saved game day. Small game day files are written to a temporary folder, which is then set
 * as the data directory, and a handler registered with onNextDialog works the dialog while
 * ShowPlayerNamesDialog is running. What the grids showed is collected inside the handler; what
 * the game day holds is compared after the dialog has closed, once for OK and once for Abbruch.
 */
#include "GameDayBytes.h"
#include "gameday/FormBowlingSpieler.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// An older and a newer saved game day; the newer one with names in slots 1..3 and the
// unused slots as the program names them.
void writeFolder(const QString& dir)
{
    GameDayBytes older;
    // Xaver must not turn up in any result: seeing him would mean that the older day was taken.
    older.player(1, "Xaver", 2, 100, 0, 0);
    QVERIFY(older.writeTo(dir + "/Bowling_20231220.BWL"));
    GameDayBytes newer;
    // The name is given as a single byte for the umlaut, as the expected "Müller" shows; the
    // escape ends there because l is no hex digit.
    newer.player(1, "Anna", 1, 150, 0, 0)
        .player(2, "Bernd", 2, 120, 3, 1)
        .player(3, "M\xfcller", 1, 0, 0, 0, 0);
    for (int n = 4; n <= 16; ++n)
        newer.player(n, "Spieler " + QByteArray::number(n), 1, 0, 0, 0);
    QVERIFY(newer.writeTo(dir + "/Bowling_20240110.BWL"));
}

} // namespace

class TestNamesCarryOver : public QObject
{
    Q_OBJECT
private:
    QStringList m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
    }
    void init() { recordMessages(m_messages); }
    void cleanup()
    {
        SetMessageHook({});
        SetDataDirectoryForTesting(QString());
        // Windows waiting for their deferred deletion are deleted now, otherwise they would still
        // count as open in the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left open");
    }
    void takesTheNewestGameDaysNames_data();
    void takesTheNewestGameDaysNames();
    void withoutASavedGameDay();
};

void TestNamesCarryOver::takesTheNewestGameDaysNames_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QString>("closeWith");
    QTest::addColumn<QStringList>("names"); // "name/class" of slots 1..4 after the dialog
    const QStringList carried{"Anna/1", "Bernd/2", "Müller/1", "Spieler 4/1"};
    QTest::newRow("mouse, OK") << false << "ButtonOKWert" << carried;
    QTest::newRow("keyboard, OK") << true << "ButtonOKWert" << carried;
    // The dialog shows the carried names here too, but after Abbruch the game day keeps its own:
    // Zoe with the half rate, and the default names.
    QTest::newRow("Abbruch") << false << "ButtonAbbruchWert"
                             << QStringList{"Zoe/2", "Spieler 2/1", "Spieler 3/1", "Spieler 4/1"};
}

void TestNamesCarryOver::takesTheNewestGameDaysNames()
{
    QFETCH(bool, byKeyboard);
    QFETCH(QString, closeWith);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    writeFolder(dir.path());
    SetDataDirectoryForTesting(dir.path() + QLatin1Char('/'));

    GameDay day;
    // Slot 1 differs from the saved Anna in name, class and pins (123 against 150), so anything
    // carried over by mistake shows up against the copy in before.
    day.player(1).Name = QStringLiteral("Zoe");
    day.player(1).PaymentClass = PaymentClassHalf;
    day.player(1).Pins = 123;
    day.player(1).Participation = 0;
    const GameDay before = day;

    QStringList shown;
    QString nameBeforeOk;
    // Registered before the dialog opens, because ShowPlayerNamesDialog returns only after the
    // handler has closed it.
    onNextDialog([&](QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ButtonNamenUebernehmen"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Namen vom &letzten Spieltag"));
        if (byKeyboard) {
            // The accelerator's click is animated: it lands a moment later.
            QTest::keyClick(dialog, Qt::Key_L, Qt::AltModifier);
            QTRY_COMPARE(cellText(dialog, "StringGrid1", 1, 1), QStringLiteral("Anna"));
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        for (int row = 1; row <= 3; ++row)
            shown << cellText(dialog, "StringGrid1", row, 1) + "|" + cellText(dialog, "StringGrid1", row, 2);
        // Row 8 of the second grid is slot 16, the last one.
        shown << cellText(dialog, "StringGrid2", 8, 1);
        // Read while the dialog is still open: the button changes the grids, but the game day
        // stays as it was until OK.
        nameBeforeOk = day.player(1).Name;
        clickChild(dialog, closeWith.toLatin1().constData());
    });
    ShowPlayerNamesDialog(day);

    QCOMPARE(shown, QStringList({"Anna|voller Beitrag", "Bernd|halber Beitrag", "Müller|voller Beitrag",
                                 "Spieler 16"}));
    QCOMPARE(nameBeforeOk, QStringLiteral("Zoe"));
    QStringList stored;
    for (int n = 1; n <= 4; ++n)
        stored << day.player(n).Name + "/" + day.player(n).PaymentClass;
    QCOMPARE(stored, names);
    // Names and classes only: results and participation stay the game day's own.
    for (int n = 1; n <= PlayerCount; ++n) {
        QCOMPARE(day.player(n).Pins, before.player(n).Pins);
        QCOMPARE(day.player(n).StrikesOfOthers, before.player(n).StrikesOfOthers);
        QCOMPARE(day.player(n).Fouls, before.player(n).Fouls);
        QCOMPARE(day.player(n).Participation, before.player(n).Participation);
        QVERIFY(day.player(n).ThrowSheet == before.player(n).ThrowSheet);
    }
    QCOMPARE(m_messages, QStringList());
}

void TestNamesCarryOver::withoutASavedGameDay()
{
    QTemporaryDir dir;
    GameDayBytes undated;
    undated.player(1, "Anna", 1, 150, 0, 0);
    // Month 13 makes the file name no valid date, so this file doesn't count as a saved game day
    // and Anna must not appear.
    QVERIFY(undated.writeTo(dir.filePath("Bowling_20241301.BWL")));
    SetDataDirectoryForTesting(dir.path() + QLatin1Char('/'));

    GameDay day;
    QStringList shown;
    onNextDialog([&](QWidget* dialog) {
        clickChild(dialog, "ButtonNamenUebernehmen");
        shown << cellText(dialog, "StringGrid1", 1, 1) << cellText(dialog, "StringGrid1", 1, 2);
        clickChild(dialog, "ButtonOKWert");
    });
    // With nothing to take over, the dialog stays usable: OK still closes it with true and the
    // default names remain.
    QVERIFY(ShowPlayerNamesDialog(day));
    QCOMPARE(m_messages,
             QStringList{"Es ist noch kein Spieltag gespeichert, dessen Namen übernommen werden könnten."});
    QCOMPARE(shown, QStringList({"Spieler 1", "voller Beitrag"}));
    QCOMPARE(day.player(1).Name, QStringLiteral("Spieler 1"));
}

QTEST_MAIN(TestNamesCarryOver)
#include "tst_namescarryover.moc"
