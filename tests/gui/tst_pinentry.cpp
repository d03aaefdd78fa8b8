/*
 * Drives the dialog for entering one player's throws with real key presses and mouse clicks, and
 * checks fields, focus, running score and the sheet handed back. Each test passes a function to
 * runDialog(), which opens the dialog through ShowPinEntryDialog, lets the function act from a
 * timer while the dialog is open, then closes it and returns the outcome. Message boxes go to a
 * hook set once for the whole run, which keeps the question about discarding apart from other
 * messages. Expected sheets are written as strings of three characters per frame, with a dot for
 * the fill byte.
 */
#include "SheetBuilder.h"
#include "gameday/FormBowlingPinEingabe.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace
{

// Keys as an operator types them: '\t' Tab, '\n' Enter, '<' Shift+Tab, '#' Delete, '?' F1;
// any other character is typed as it stands.
void typeKeys(const QString& keys)
{
    for (const QChar key : keys) {
        // Looked up anew for each key, because the key before it may have moved the focus.
        QWidget* target = QApplication::focusWidget();
        // A failure here leaves only this helper; the calling function goes on, with the test
        // already marked as failed.
        QVERIFY2(target, "no widget has the focus");
        switch (key.unicode()) {
        case '\t':
            QTest::keyClick(target, Qt::Key_Tab);
            break;
        case '\n':
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case '<':
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case '#':
            QTest::keyClick(target, Qt::Key_Delete);
            break;
        case '?':
            QTest::keyClick(target, Qt::Key_F1);
            break;
        default:
            QTest::keyClick(target, char(key.toLatin1()));
            break;
        }
    }
}

// An empty name stands for no focus at all, so a comparison fails instead of following a null
// pointer.
QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Builds the object name of a field in game A. Adding 1000 and keeping three digits pads the frame
// to two places: frame 1, throw 2 gives 1012, thus "012" and EditPinwert1012; frame 10, throw 3
// gives 1103 and EditPinwert1103.
QString field(int frame, int throwNo)
{
    return QStringLiteral("EditPinwert1") + QString::number(1000 + 10 * frame + throwNo).right(3);
}

QString frames(const QString& keysOfOneFrame, int count)
{
    return keysOfOneFrame.repeated(count);
}

// The example game: X, 7/, 9-, X, X, 8-, F9, X, 7/, XX9, typed as digits and marks.
const QString ExampleGame = QStringLiteral("X\t7\t3\t9\t0\tX\tX\t8\t0\tF\t9\tX\t7\t3\tX\tX\t9\t");

// Game A's 30 bytes as marks, '.' standing for the fill byte; game B all fill bytes.
QByteArray filledSheet(const QByteArray& gameA)
{
    // Throw t of frame f is byte 3 * (f - 1) + t - 1, so the first throw of frame 2 is byte 3.
    // Whatever gameA doesn't reach keeps the fill byte, game B included.
    QByteArray sheet(ThrowSheetSize, char(ThrowFillByte));
    for (int i = 0; i < gameA.size(); ++i)
        if (gameA[i] != '.')
            sheet[i] = gameA[i];
    return sheet;
}

// Copies the sheet into a byte array, so that it can be compared with filledSheet() and printed
// when the two differ.
QByteArray bytes(const ThrowSheetBytes& sheet)
{
    return QByteArray(reinterpret_cast<const char*>(sheet.data()), qsizetype(sheet.size()));
}

} // namespace

// Tests the dialog from the operator's side. All tests share one game day and one message hook;
// init() resets what the hook has recorded and how it answers.
class TestPinEntry : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests. Only the name of player 3 is set in it, and results are read from the
    // outcome, not from here.
    GameDay m_day;
    QList<QPair<MessageKind, QString>> m_messages;
    // The question before typed throws are thrown away, and its answer.
    QStringList m_discardQuestions;
    // A test may set No before it opens the dialog; init() sets Yes again for the next one.
    MessageAnswer m_discardAnswer = MessageAnswer::Yes;
    // A stored sheet to correct, or none for a blank entry.
    const ThrowSheetBytes* m_stored = nullptr;

    // Opens the dialog for player 3 through ShowPinEntryDialog and lets act drive it; the dialog
    // is then closed by "Übernehmen" when accept is set and it is enabled, else by the close box.
    PinEntryOutcome runDialog(const std::function<void(QDialog*)>& act, bool accept = false)
    {
        // Proves that the timer fired; without it a dialog that never opened would leave the
        // checks in act unnoticed.
        bool ran = false;
        // ShowPinEntryDialog returns only when the dialog is closed, so the work is queued
        // beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            ran = true;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Without an active window no field has the focus, and typeKeys() would have nowhere
            // to send its keys.
            if (QTest::qWaitForWindowActive(dialog))
                act(dialog);
            auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ButtonUebernahme"));
            if (accept && button && button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
            // Closing puts the discard question if something was typed. With the answer No the
            // dialog stays open and the call below would not return, so a test that sets No has to
            // end through accept.
            if (dialog->isVisible())
                dialog->close();
        });
        const PinEntryOutcome outcome = ShowPinEntryDialog(m_day, 3, nullptr, m_stored);
        // QVERIFY contains a plain return, which doesn't compile in a function returning a value;
        // the lambda gives it a void function to leave.
        [&] { QVERIFY(ran); }();
        return outcome;
    }

    // Reads an edit field or a label by its object name. An unknown name yields a text that
    // contains it, so the comparison fails and tells which widget was not found.
    static QString text(QDialog* dialog, const QString& name)
    {
        if (auto* edit = dialog->findChild<QLineEdit*>(name))
            return edit->text();
        if (auto* label = dialog->findChild<QLabel*>(name))
            return label->text();
        return QStringLiteral("<missing %1>").arg(name);
    }

    // Joins game A's score and its three counters into one string, so a single comparison covers
    // them, for example "180|6 Strikes|2 Spares|1 Fouls".
    static QString counts(QDialog* dialog)
    {
        return QStringList{text(dialog, "PanelSpielA"), text(dialog, "LabelAnzahlStrikes"),
                           text(dialog, "LabelAnzahlSpares"), text(dialog, "LabelAnzahlFouls")}
            .join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // Also called by discardQuestionDefaultsToNein() to put the hook back, so it has to bear being
    // run twice.
    void initTestCase()
    {
        setUpGermanTestEnvironment();
        m_day.player(3).Name = QStringLiteral("Meier");
        SetMessageHook([this](MessageKind kind, const QString& text) {
            // Kept out of m_messages, so that a test can demand an empty message list even when
            // the discard question was asked.
            if (kind == MessageKind::CautiousConfirmation) {
                m_discardQuestions << text;
                return m_discardAnswer;
            }
            m_messages.append({kind, text});
            return MessageAnswer::Ok;
        });
    }

    void cleanupTestCase() { SetMessageHook(nullptr); }

    void init()
    {
        m_messages.clear();
        m_discardQuestions.clear();
        m_discardAnswer = MessageAnswer::Yes;
        // It may still point to a local sheet of the test before, which no longer exists.
        m_stored = nullptr;
    }

    void cleanup()
    {
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Polled rather than checked once, so a window that goes away a little later is not
        // counted as left over.
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void opensBlankWithOnlyGameA()
    {
        runDialog([](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("FormPinEingabe"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Ergebnis-Eingabe für Meier"));
            QCOMPARE(focusName(), QStringLiteral("EditPinwert1011"));
            QCOMPARE(counts(dialog), QStringLiteral("0|0 Strikes|0 Spares|0 Fouls"));
            QCOMPARE(text(dialog, "PanelSpielB"), QStringLiteral("0"));
            QCOMPARE(text(dialog, "PanelBeideSpiele"), QStringLiteral("0"));
            QVERIFY(!dialog->findChild<QWidget*>("ButtonUebernahme")->isEnabled());
            QVERIFY(!dialog->findChild<QWidget*>("ButtonNeueEingabe")->isEnabled());
            QVERIFY(!dialog->findChild<QWidget*>("LabelSpielB")->isVisible());
            QVERIFY(dialog->findChild<QWidget*>("PanelSpielB")->isVisible());
            int fieldsA = 0;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                const bool gameA = edit->objectName().startsWith("EditPinwert1");
                // Game B's fields exist but are hidden: a field is visible exactly when its name
                // begins with EditPinwert1.
                QCOMPARE(edit->isVisible(), gameA);
                fieldsA += gameA;
            }
            // Nine frames of two throws and a tenth of three: 9 * 2 + 3 = 21.
            QCOMPARE(fieldsA, 21);

            // Both games are in the order, the hidden one too: 2 * 21 fields and two buttons make
            // 44 names.
            QStringList expectedOrder;
            for (const QString& game : {QStringLiteral("1"), QStringLiteral("2")})
                for (int frame = 1; frame <= 10; ++frame)
                    for (int t = 1; t <= (frame == 10 ? 3 : 2); ++t)
                        expectedOrder << QStringLiteral("EditPinwert") + game +
                                             QString::number(1000 + 10 * frame + t).right(3);
            expectedOrder << "ButtonUebernahme"
                          << "ButtonNeueEingabe";
            QStringList tabOrder;
            QWidget* w = dialog->findChild<QWidget*>(field(1, 1));
            // Follows the focus chain from the first throw and keeps what Tab can reach by its
            // focus policy. The chain is a ring, so with too few such widgets names would repeat
            // and the comparison would fail.
            while (tabOrder.size() < expectedOrder.size()) {
                if (w->focusPolicy() & Qt::TabFocus)
                    tabOrder << w->objectName();
                w = w->nextInFocusChain();
            }
            QCOMPARE(tabOrder, expectedOrder);
        });
    }

    // Each row types a key sequence from the start of an empty game and looks at one field,
    // the focus and the scores.
    void inputRules_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("scores");

        const QString nineStrikes = frames("X\t", 9);
        // Score after nine strikes and nothing more, each frame counted with the bonus known so
        // far: frames 1 to 7 give 30 each, frame 8 has one strike after it and gives 20, frame 9
        // gives 10, together 240.
        const QString strikesScore = QStringLiteral("240|9 Strikes|0 Spares|0 Fouls");
        // The mark changes as soon as the key is typed, but the score counts a throw only once its
        // field is left; rows without a closing Tab therefore show the score before that throw.
        QTest::newRow("0 shows -") << "0" << field(1, 1) << "-" << field(1, 1)
                                   << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("- kept, left")
            << "-\t" << field(1, 1) << "-" << field(1, 2) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("3 then 7 is a spare")
            << "3\t7\t" << field(1, 2) << "/" << field(2, 1) << "10|0 Strikes|1 Spares|0 Fouls";
        // 6 + 5 = 11 is more than ten pins, so the key is refused. A refused key leaves a blank in
        // the field, and the focus stays.
        QTest::newRow("6 then 5 blanks")
            << "6\t5" << field(1, 2) << " " << field(1, 2) << "6|0 Strikes|0 Spares|0 Fouls";
        // The blank doesn't hold the operator back: leaving the field counts the throw as 0, and
        // the score stays at 6.
        QTest::newRow("blank left stores 0")
            << "6\t5\t" << field(1, 2) << " " << field(2, 1) << "6|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("X in second throw")
            << "5\tX" << field(1, 2) << " " << field(1, 2) << "5|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("/ in first throw")
            << "/" << field(1, 1) << " " << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("/ in frame 10 first throw")
            << nineStrikes + "/" << field(10, 1) << " " << field(10, 1) << strikesScore;
        QTest::newRow("lower-case x")
            << "x\t" << field(1, 1) << "X" << field(2, 1) << "10|1 Strikes|0 Spares|0 Fouls";
        QTest::newRow("lower-case f")
            << "f\t" << field(1, 1) << "F" << field(1, 2) << "0|0 Strikes|0 Spares|1 Fouls";
        QTest::newRow("* is no strike")
            << "*" << field(1, 1) << " " << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("other letter")
            << "a" << field(1, 1) << " " << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        // The second key replaces the first; a field never holds two marks.
        QTest::newRow("7 then 2 in one field")
            << "72" << field(1, 1) << "2" << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("blank then digit")
            << "5\t6" << field(1, 2) << " " << field(1, 2) << "5|0 Strikes|0 Spares|0 Fouls";
        // 6 is refused after 5 and leaves the blank, then 4 fits (5 + 4 = 9) and takes its place.
        // The score is still 5, since the field has not been left.
        QTest::newRow("blank replaced by digit")
            << "5\t64" << field(1, 2) << "4" << field(1, 2) << "5|0 Strikes|0 Spares|0 Fouls";
        // A deleted or never typed field holds an empty text, unlike the single blank of a refused
        // key; both count as 0 when left.
        QTest::newRow("deleted character stays empty")
            << "5#" << field(1, 1) << "" << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("deleted character left as 0")
            << "5#\t" << field(1, 1) << "" << field(1, 2) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("left without typing")
            << "\t" << field(1, 1) << "" << field(1, 2) << "0|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("strike skips second throw")
            << "X\t" << field(1, 2) << " " << field(2, 1) << "10|1 Strikes|0 Spares|0 Fouls";
        // The bonus is added as soon as the throw is known: 10 + 7 for frame 1 and 7 for frame 2
        // make 24.
        QTest::newRow("X then 7 scores the bonus")
            << "X\t7\t" << field(2, 1) << "7" << field(2, 2) << "24|1 Strikes|0 Spares|0 Fouls";
        QTest::newRow("Enter moves like Tab")
            << "4\n5\n"
            << field(1, 2) << "5" << field(2, 1) << "9|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("Enter on empty field")
            << "\n"
            << field(1, 1) << "" << field(1, 2) << "0|0 Strikes|0 Spares|0 Fouls";
        // Going back is not possible this way: the 5 is taken and the focus goes to the next throw
        // due, as with Tab.
        QTest::newRow("Shift+Tab ends on next throw")
            << "4\t5<" << field(1, 2) << "5" << field(2, 1) << "9|0 Strikes|0 Spares|0 Fouls";
        QTest::newRow("F1 keeps field and focus")
            << "7?" << field(1, 1) << "7" << field(1, 1) << "0|0 Strikes|0 Spares|0 Fouls";
        // Frames 8 and 9 now have their full bonus: nine times 30 is 270, and the two strikes of
        // frame 10 add 20.
        QTest::newRow("frame 10 X X opens throw 3") << nineStrikes + "X\tX\t" << field(10, 2) << "X"
                                                    << field(10, 3) << "290|11 Strikes|0 Spares|0 Fouls";
        // Frames 1 to 8 give 240, frame 9 gives 10 + 10 + 7 = 27 and frame 10 so far 17, together
        // 284.
        QTest::newRow("frame 10 X 7 opens throw 3") << nineStrikes + "X\t7\t" << field(10, 2) << "7"
                                                    << field(10, 3) << "284|10 Strikes|0 Spares|0 Fouls";
        // After a strike in frame 10 the second throw meets ten new pins, so 8 is not refused as
        // too many.
        QTest::newRow("frame 10 X 8 keeps the digit") << nineStrikes + "X\t8" << field(10, 2) << "8"
                                                      << field(10, 2) << "270|10 Strikes|0 Spares|0 Fouls";
        // 4 + 5 leaves pins standing, so there is no third throw: its field holds a blank and the
        // focus goes straight to the button. The score is 210 + 24 + 19 + 9 = 262.
        QTest::newRow("frame 10 4 5 completes") << nineStrikes + "4\t5\t" << field(10, 3) << " "
                                                << "ButtonUebernahme"
                                                << "262|9 Strikes|0 Spares|0 Fouls";
        QTest::newRow("frame 10 4 6 is a spare") << nineStrikes + "4\t6" << field(10, 2) << "/"
                                                 << field(10, 2) << "252|9 Strikes|0 Spares|0 Fouls";
        // Once the spare is entered, frame 8 gives 24, frame 9 gives 20 and frame 10 gives 10: 210
        // + 54 = 264. In the row above, the 6 is not yet counted.
        QTest::newRow("frame 10 spare opens throw 3") << nineStrikes + "4\t6\t" << field(10, 2) << "/"
                                                      << field(10, 3) << "264|9 Strikes|1 Spares|0 Fouls";
        QTest::newRow("frame 10 5 X blanks") << nineStrikes + "5\tX" << field(10, 2) << " " << field(10, 2)
                                             << "255|9 Strikes|0 Spares|0 Fouls";
        QTest::newRow("frame 10 5 8 blanks") << nineStrikes + "5\t8" << field(10, 2) << " " << field(10, 2)
                                             << "255|9 Strikes|0 Spares|0 Fouls";
        // The third throw is added as it is: 284 + 5 = 289.
        QTest::newRow("frame 10 X 7 5 accepted") << nineStrikes + "X\t7\t5\t" << field(10, 3) << "5"
                                                 << "ButtonUebernahme"
                                                 << "289|10 Strikes|0 Spares|0 Fouls";
        QTest::newRow("frame 10 no spare on throw 3") << nineStrikes + "X\t7\t/" << field(10, 3) << " "
                                                      << field(10, 3) << "284|10 Strikes|0 Spares|0 Fouls";
    }

    void inputRules()
    {
        QFETCH(QString, keys);
        QFETCH(QString, fieldName);
        QFETCH(QString, fieldText);
        QFETCH(QString, focus);
        QFETCH(QString, scores);
        runDialog([&](QDialog* dialog) {
            typeKeys(keys);
            QCOMPARE(text(dialog, fieldName), fieldText);
            QCOMPARE(focusName(), focus);
            QCOMPARE(counts(dialog), scores);
            // Game B stays at 0 here, so the total must equal game A's score.
            QCOMPARE(text(dialog, "PanelBeideSpiele"), text(dialog, "PanelSpielA"));
            QCOMPARE(text(dialog, "PanelSpielB"), QStringLiteral("0"));
        });
        // A failed comparison inside the lambda leaves only the lambda, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed())
            return;
        // Only the F1 row may bring up a message; typing a refused key must stay silent.
        const bool helpAsked = keys.contains(QLatin1Char('?'));
        QCOMPARE(m_messages.size(), helpAsked ? 1 : 0);
        if (helpAsked) {
            QCOMPARE(m_messages.first().first, MessageKind::Information);
            QCOMPARE(m_messages.first().second, TFormPinEingabe::helpText());
        }
    }

    void helpTextIsExact()
    {
        const QString expected = QStringLiteral("Folgende Eingaben sind erlaubt:\r"
                                                "\r"
                                                "-              für 0 Pins (Kugel bleibt auf der Bahn)\r"
                                                "1...9        für 1 bis 9 Pins\r"
                                                "/             für einen Spare (alle 10 im 2. Set)\r"
                                                "X             für einen Strike (alle 10 im 1. Set)\r"
                                                "F             für ein Foul (z.B. übergetreten)");
        QCOMPARE(TFormPinEingabe::helpText(), expected);
    }

    void exampleGameAccepted()
    {
        // Frame by frame the game adds up to 20, 39, 48, 76, 94, 102, 111, 131, 151 and 180. The
        // foul in frame 7 counts as 0 pins, so that frame gives 9.
        const PinEntryOutcome outcome = runDialog(
            [](QDialog* dialog) {
                typeKeys(ExampleGame);
                QCOMPARE(focusName(), QStringLiteral("ButtonUebernahme"));
                QCOMPARE(counts(dialog), QStringLiteral("180|6 Strikes|2 Spares|1 Fouls"));
                QCOMPARE(text(dialog, "PanelBeideSpiele"), QStringLiteral("180"));
                QVERIFY(dialog->findChild<QWidget*>("ButtonNeueEingabe")->isEnabled());
                // A strike in frames 1..9 shows as one double-width field over its frame.
                QCOMPARE(dialog->findChild<QWidget*>(field(1, 1))->width(), 36);
                // The second field is disabled after a strike, which is why one Tab per strike is
                // enough in the key sequence.
                QVERIFY(!dialog->findChild<QWidget*>(field(1, 2))->isEnabled());
                QCOMPARE(dialog->findChild<QWidget*>(field(2, 1))->width(), 18);
                // Typed as 0, shown as a dash.
                QCOMPARE(text(dialog, field(3, 2)), QStringLiteral("-"));
            },
            true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(outcome.Pins, 180);
        //                                       1  2  3  4  5  6  7  8  9  10
        QCOMPARE(bytes(outcome.Sheet), filledSheet(QByteArray("X..7/.9-.X..X..8-.F9.X..7/.XX9")));
    }

    void twelveStrikesAccepted()
    {
        const PinEntryOutcome outcome = runDialog(
            [](QDialog* dialog) {
                // One Tab per strike: nine for frames 1 to 9 and three for frame 10, where each
                // throw has its own field.
                typeKeys(frames("X\t", 12));
                QCOMPARE(counts(dialog), QStringLiteral("300|12 Strikes|0 Spares|0 Fouls"));
            },
            true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(outcome.Pins, 300);
        QCOMPARE(bytes(outcome.Sheet), filledSheet(QByteArray("X..X..X..X..X..X..X..X..X..XXX")));
    }

    void enterOnUebernehmenAccepts()
    {
        // The last Tab of the game puts the focus on the button, and accept is not set, so the
        // Enter key alone must do the accepting.
        const PinEntryOutcome outcome = runDialog([](QDialog*) { typeKeys(ExampleGame + "\n"); });
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(outcome.Pins, 180);
    }

    void untypedFieldsStoreZero()
    {
        // Twenty fields left empty: every throw stored as "0", not as the fill byte.
        const PinEntryOutcome outcome = runDialog([](QDialog*) { typeKeys(frames("\t", 20)); }, true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(outcome.Pins, 0);
        QCOMPARE(bytes(outcome.Sheet), filledSheet(QByteArray("00.00.00.00.00.00.00.00.00.00.")));
    }

    void closeBoxHandsNothingBack_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("asked");
        QTest::newRow("untouched") << "" << false;
        // A key counts as typed work even before its field is left and scored.
        QTest::newRow("one key, not yet left") << "7" << true;
        QTest::newRow("half a game") << "X\t7\t3\t9\t" << true;
        QTest::newRow("complete game") << ExampleGame << true;
    }

    // Discarding typed throws was answered with yes.
    void closeBoxHandsNothingBack()
    {
        QFETCH(QString, keys);
        QFETCH(bool, asked);
        const PinEntryOutcome outcome = runDialog([&](QDialog*) { typeKeys(keys); }, false);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Closed);
        // Even a complete game of 180 pins hands back 0 when the dialog is closed without
        // accepting.
        QCOMPARE(outcome.Pins, 0);
        QCOMPARE(m_discardQuestions,
                 asked ? QStringList{QStringLiteral("Eingabe verwerfen?")} : QStringList());
    }

    void closeBoxAnsweredNoKeepsTheGame()
    {
        m_discardAnswer = MessageAnswer::No;
        const PinEntryOutcome outcome = runDialog(
            [this](QDialog* dialog) {
                typeKeys(ExampleGame);
                // Closes inside act, while the answer is No: the dialog must stay, with score and
                // focus unchanged, and runDialog() then accepts the game.
                dialog->close();
                QVERIFY(dialog->isVisible());
                QCOMPARE(m_discardQuestions.size(), 1);
                QCOMPARE(text(dialog, "PanelSpielA"), QStringLiteral("180"));
                QCOMPARE(focusName(), QStringLiteral("ButtonUebernahme"));
            },
            true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(outcome.Pins, 180);
    }

    // The real box: Return on it keeps the work.
    void discardQuestionDefaultsToNein()
    {
        // The hook would answer in place of the box, so it is taken out to let the real one
        // appear.
        SetMessageHook({});
        QString defaultButton;
        onNextDialog([&defaultButton](QWidget* box) {
            // If another kind of window comes up, the name stays empty and the comparison below
            // fails.
            if (auto* b = qobject_cast<QMessageBox*>(box))
                defaultButton = b->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const MessageAnswer answer =
            ShowMessageWithBeep(MessageKind::CautiousConfirmation, QStringLiteral("Eingabe verwerfen?"));
        // Done before the comparisons, because a failing one returns at once and the following
        // tests would then meet real boxes.
        initTestCase();
        QCOMPARE(defaultButton, QStringLiteral("&Nein"));
        QCOMPARE(answer, MessageAnswer::No);
    }

    void escapeKeepsTheDialogOpen()
    {
        bool stillOpen = false;
        runDialog([&](QDialog* dialog) {
            typeKeys("7");
            // Escape normally closes a QDialog; here it must neither close it nor clear the typed
            // 7.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            stillOpen = dialog->isVisible();
            QCOMPARE(text(dialog, field(1, 1)), QStringLiteral("7"));
        });
        // Checked after the dialog has gone, from the value noted while it was open.
        QVERIFY(stillOpen);
    }

    void neueEingabeClearsEverything()
    {
        const PinEntryOutcome outcome = runDialog(
            [](QDialog* dialog) {
                typeKeys(ExampleGame);
                QTest::mouseClick(dialog->findChild<QPushButton*>("ButtonNeueEingabe"), Qt::LeftButton);
                // The first field has the focus again and both buttons are disabled, as when the
                // dialog opens.
                QCOMPARE(focusName(), QStringLiteral("EditPinwert1011"));
                QCOMPARE(counts(dialog), QStringLiteral("0|0 Strikes|0 Spares|0 Fouls"));
                QCOMPARE(text(dialog, "PanelBeideSpiele"), QStringLiteral("0"));
                QVERIFY(!dialog->findChild<QWidget*>("ButtonUebernahme")->isEnabled());
                QVERIFY(!dialog->findChild<QWidget*>("ButtonNeueEingabe")->isEnabled());
                for (int frame = 1; frame <= 10; ++frame) {
                    for (int t = 1; t <= (frame == 10 ? 3 : 2); ++t) {
                        const auto* edit = dialog->findChild<QLineEdit*>(field(frame, t));
                        QCOMPARE(edit->text(), QStringLiteral(" "));
                        // The strikes of the example game had widened their fields to 36, so this
                        // also shows that the width is set back.
                        QCOMPARE(edit->width(), 18);
                    }
                }
                // The new entry runs as the first did.
                typeKeys(frames("X\t", 12));
                QCOMPARE(counts(dialog), QStringLiteral("300|12 Strikes|0 Spares|0 Fouls"));
            },
            true);
        QCOMPARE(outcome.Pins, 300);
        QCOMPARE(bytes(outcome.Sheet), filledSheet(QByteArray("X..X..X..X..X..X..X..X..X..XXX")));
    }

    // After the game is complete the operator clicks back into a field and corrects it.
    void corrections_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("clickField");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("scores");
        QTest::addColumn<QByteArray>("sheet");

        // An open game without strike or spare: ten frames of 9 pins, 90 in all, so each
        // correction's effect on the score is easy to follow.
        const QString open = QStringLiteral("5\t4\t") + frames("9\t0\t", 8) + "4\t5\t";
        // The 4 in the second throw gives way to the fill byte. Frame 1 is now worth 10 + 9 + 0 =
        // 19 instead of 9, which makes 100.
        QTest::newRow("strike voids the second throw")
            << open << field(1, 1) << "X\t" << field(2, 1) << "100|1 Strikes|0 Spares|0 Fouls"
            << QByteArray("X..9-.9-.9-.9-.9-.9-.9-.9-.45.");
        // Without the strike the second throw is due again, so the focus stops there for the 6; 3
        // + 6 brings the game to 90.
        QTest::newRow("strike taken back opens the second throw")
            << QStringLiteral("X\t") + frames("9\t0\t", 8) + "4\t5\t" << field(1, 1) << "3\t6\t"
            << field(2, 1) << "90|0 Strikes|0 Spares|0 Fouls" << QByteArray("36.9-.9-.9-.9-.9-.9-.9-.9-.45.");
        // 8 and the old 4 would make 12, so the 4 is dropped. The second Tab leaves that field
        // untyped and it is stored as 0: 8 + 8 * 9 + 9 = 89.
        QTest::newRow("first throw too high for the second")
            << open << field(1, 1) << "8\t\t" << field(2, 1) << "89|0 Strikes|0 Spares|0 Fouls"
            << QByteArray("80.9-.9-.9-.9-.9-.9-.9-.9-.45.");
        // The old 7 still fits after 2 and is kept, so the second Tab only passes it. 2 + 7 = 9
        // earns no third throw, and the 5 is dropped.
        QTest::newRow("frame 10 closed voids throw 3")
            << frames("9\t0\t", 9) + "X\t7\t5\t" << field(10, 1) << "2\t\t"
            << "ButtonUebernahme"
            << "90|0 Strikes|0 Spares|0 Fouls" << QByteArray("9-.9-.9-.9-.9-.9-.9-.9-.9-.27.");
        // A strike can't follow a 4 as second throw, so the X is blanked and typed anew. 6 makes
        // it a spare, which keeps a third throw: 81 + 10 + 3 = 94.
        QTest::newRow("frame 10 strike taken back blanks X")
            << frames("9\t0\t", 9) + "X\tX\t5\t" << field(10, 1) << "4\t6\t3\t"
            << "ButtonUebernahme"
            << "94|0 Strikes|1 Spares|0 Fouls" << QByteArray("9-.9-.9-.9-.9-.9-.9-.9-.9-.4/3");
    }

    void corrections()
    {
        QFETCH(QString, game);
        QFETCH(QString, clickField);
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QString, scores);
        QFETCH(QByteArray, sheet);
        const PinEntryOutcome outcome = runDialog(
            [&](QDialog* dialog) {
                typeKeys(game);
                QCOMPARE(focusName(), QStringLiteral("ButtonUebernahme"));
                // The point lies near the left edge, so the click also hits a field of single
                // width.
                QTest::mouseClick(dialog->findChild<QWidget*>(clickField), Qt::LeftButton, {}, QPoint(2, 11));
                QCOMPARE(focusName(), clickField);
                typeKeys(keys);
                QCOMPARE(focusName(), focus);
                QCOMPARE(counts(dialog), scores);
            },
            true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(bytes(outcome.Sheet), filledSheet(sheet));
    }

    // A click into a field and a key: the key replaces that field's mark, wherever the click put
    // the caret; in an open game only a field already entered takes the click.
    void keyAfterClickReplacesTheField_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("clickField");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QByteArray>("sheet");

        // 9 becomes 8 in frame 3: one pin less there and one less for the spare before it.
        QTest::newRow("complete game, caret after the mark")
            << ExampleGame << field(3, 1) << "8\t" << field(3, 2)
            << QByteArray("X..7/.8-.X..X..8-.F9.X..7/.XX9");
        // Frame 3 is already entered, so the click is accepted; its second throw still fits after
        // the 8 and is kept.
        QTest::newRow("open game, an earlier field")
            << "X\t7\t3\t9\t0\tX\t" << field(3, 1) << "8\t" << field(3, 2) << QByteArray("X..7/.8-.X..");
        QTest::newRow("open game, the field being typed")
            << "X\t7\t3\t9" << field(3, 1) << "8\t" << field(3, 2) << QByteArray("X..7/.8..");
        // Frame 6 can't be entered yet, so the focus stays on the second throw of frame 2; the 3
        // goes there and completes the spare.
        QTest::newRow("open game, a later field keeps the due one")
            << "X\t7\t" << field(6, 1) << "3\t" << field(3, 1) << QByteArray("X..7/.");
        // The strike in frame 4 makes the first throw of frame 5 due. A click on its second field
        // doesn't change that: the 5 lands in the first, and Tab then leads to the second.
        QTest::newRow("open game, a frame not yet due")
            << "X\t7\t3\t9\t0\tX\t" << field(5, 2) << "5\t" << field(5, 2) << QByteArray("X..7/.9-.X..5");
    }

    void keyAfterClickReplacesTheField()
    {
        QFETCH(QString, game);
        QFETCH(QString, clickField);
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QByteArray, sheet);
        // Fields as they show after the keys; '.' is not looked at.
        runDialog([&](QDialog* dialog) {
            typeKeys(game);
            auto* clicked = dialog->findChild<QLineEdit*>(clickField);
            // At the right edge: the caret would stand after the mark.
            QTest::mouseClick(clicked, Qt::LeftButton, {},
                              QPoint(clicked->width() - 2, clicked->height() / 2));
            typeKeys(keys);
            QCOMPARE(focusName(), focus);
            for (int i = 0; i < sheet.size(); ++i) {
                // Turns the byte index into frame and throw: index 10 is frame 4, throw 2.
                const QByteArray at = QByteArray::number(i / 3 + 1) + "/" + QByteArray::number(i % 3 + 1);
                const QString shown = text(dialog, field(i / 3 + 1, i % 3 + 1));
                // Third throws are passed over, as frames 1 to 9 have no field for them.
                if (sheet[i] != '.' && i % 3 != 2)
                    QVERIFY2(shown == QString(QLatin1Char(sheet[i])), at + " shows " + shown.toUtf8());
            }
            if (game == ExampleGame)
                QCOMPARE(text(dialog, "PanelSpielA"), QStringLiteral("178"));
        });
    }

    // A stored game opens as it was; a corrected throw makes the throw after it void, which is
    // cleared and marked until it is typed again.
    void correctionOpensOnTheStoredSheet()
    {
        // This game is worth 169: frame 1 gives 10 + 5 + 4 = 19, and the open second frame gives
        // 9.
        const ThrowSheetBytes stored = SheetFromFrames("X 54 9- X X 8- F9 X 7/ XX9");
        // Only the address is kept, so the sheet has to live until the dialog has closed.
        m_stored = &stored;
        const PinEntryOutcome outcome = runDialog(
            [](QDialog* dialog) {
                QCOMPARE(counts(dialog), QStringLiteral("169|6 Strikes|1 Spares|1 Fouls"));
                QCOMPARE(text(dialog, field(2, 2)), QStringLiteral("4"));
                QCOMPARE(dialog->findChild<QLineEdit*>(field(1, 1))->width(), 36);
                QVERIFY(!dialog->findChild<QLineEdit*>(field(1, 2))->isEnabled());
                QVERIFY(dialog->findChild<QLineEdit*>(field(10, 3))->isEnabled());
                // The stored game is complete, so it could be accepted without touching a field.
                QVERIFY(dialog->findChild<QWidget*>("ButtonUebernahme")->isEnabled());
                QCOMPARE(focusName(), field(1, 1));

                auto* first = dialog->findChild<QLineEdit*>(field(2, 1));
                QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 2, first->height() / 2));
                // 8 and the stored 4 exceed ten pins, which voids the 4.
                typeKeys("8\t");
                auto* second = dialog->findChild<QLineEdit*>(field(2, 2));
                QCOMPARE(focusName(), field(2, 2));
                QCOMPARE(second->text(), QStringLiteral(" "));
                QCOMPARE(second->toolTip(),
                         QStringLiteral("Durch die Korrektur ungültig: bitte neu eingeben"));
                typeKeys("1\t");
                // The mark goes away once the throw has been typed again and its field left.
                QCOMPARE(second->toolTip(), QString());
                QCOMPARE(focusName(), field(3, 1));
            },
            true);
        QCOMPARE(outcome.ResultCode, PinEntryResult::Accepted);
        QCOMPARE(bytes(outcome.Sheet), bytes(SheetFromFrames("X 81 9- X X 8- F9 X 7/ XX9")));
        // 8 + 1 knocks down as many pins as 5 + 4, in frame 2 and in the bonus of the strike
        // before it, so the total stays at 169.
        QCOMPARE(outcome.Pins, 169);
    }

    void clickElsewhereEndsOnNextThrow()
    {
        runDialog([](QDialog* dialog) {
            typeKeys("5");
            // The click ends the typing in the first field: the 5 is counted, but the focus goes
            // to the throw that is due, not to the field clicked.
            QTest::mouseClick(dialog->findChild<QWidget*>(field(6, 1)), Qt::LeftButton, {}, QPoint(2, 11));
            QCOMPARE(focusName(), field(1, 2));
            QCOMPARE(counts(dialog), QStringLiteral("5|0 Strikes|0 Spares|0 Fouls"));
        });
    }
};

QTEST_MAIN(TestPinEntry)
#include "tst_pinentry.moc"
