/*
 * Drives the main window as an operator would, with real mouse clicks and keystrokes, and checks
 * the texts, amounts and dialogs that result as well as the game day behind them. A test typically
 * makes a game day, builds the window on it, shows it, acts, and then reads back grid cells,
 * panels and data. Data set directly on the game day reaches the window through ShowGameDay, while
 * typed or clicked changes show by themselves. Before each test the message hook starts collecting
 * message boxes and giving a preset answer, so none waits for a person, and the data directory
 * moves into a temporary folder. After each test both are reset and widgets left alive count as a
 * failure.
 */
#include "gameday/FormKegloria.h"
#include "app/UserInterface.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>

#include <functional>

namespace
{

// One message box the program asked for, as the hook received it; the tests compare both its kind
// and its exact text.
struct Message {
    MessageKind kind;
    QString text;
};

// Amounts in the grids and average panels are padded on the left to seven characters before the
// currency, so the leading blanks are part of the expected text. The cash total is not padded and
// is compared with its own literal.
const QString Zero = QStringLiteral("   0,00 EUR");

// Gives null when no child table has that name; the callers use the result unchecked.
QTableView* grid(QWidget* w, const char* name)
{
    return w->findChild<QTableView*>(QLatin1String(name));
}

// `column` counts the grid's shown columns, as the user sees them.
QString text(QWidget* w, const char* gridName, int row, int column)
{
    const QTableView* g = grid(w, gridName);
    // Counts visible columns only, because several grids can show different columns of one model.
    // If model columns 0 and 1 were hidden, column 0 here would read model column 2.
    int shown = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c) && ++shown == column)
            return g->model()->index(row, c).data().toString();
    // A column beyond the visible ones gives an empty text, which then fails the comparison in the
    // caller instead of crashing.
    return {};
}

// In spite of the object name, a checked box means that the player takes part; unchecking it sets
// Participation to 0. Players are numbered from 1, as are the rows of the grids, whose row 0 is
// the header.
QCheckBox* box(QWidget* w, int player)
{
    return w->findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl%1").arg(player));
}

// The click goes to the viewport, since that is the widget of an item view that receives mouse
// events for the cells. Row 0 reaches the header cells, because they are ordinary cells of this
// grid.
void rightClick(QWidget* w, int row, int column)
{
    QTableView* g = grid(w, "StringGridErgebnis");
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, cellCenter(g, row, column));
}

// Types into a count cell the way an operator does: keys on the current cell, then Enter.
void typeCount(QWidget* w, int row, int column, const QString& keys)
{
    // Row and column here are model indexes, unlike those of text(). For the counts in this grid
    // the two agree, so the tests pass the same numbers to both.
    QTableView* g = grid(w, "StringGridErgebnis");
    g->setFocus();
    const QModelIndex cell = g->model()->index(row, column);
    g->setCurrentIndex(cell);
    g->edit(cell);
    // Committing the input makes the view dispose of the editor, possibly later through the event
    // loop. The guarded pointer turns null then, so the wait at the end never touches a deleted
    // widget.
    QPointer<QLineEdit> editor = g->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The editor opens with the old value in it; selecting everything makes the keys replace that
    // value rather than add to it.
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    // Without keys the old value would stay in place, so the selection is deleted to really enter
    // an empty field.
    if (keys.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    // Returns only once the editor is gone, so that the caller sees the state after the commit.
    QTRY_VERIFY(!editor || !editor->isVisible());
}

// Keys into the pin-entry dialog: one character a throw, then Tab.
void typeThrows(const QString& throws)
{
    // The focus is looked up anew for every character and again before Tab, because each keystroke
    // may move it to another field. A failed check leaves only this helper, not the calling test.
    for (const QChar c : throws) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, char(c.toLatin1()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

} // namespace

// Qt Test runs the private slots as tests, and init() and cleanup() around every data row too. In
// each test the game day is declared before the window, so it is destroyed after the window that
// works on it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run: files that a test leaves in it are still there for later
    // tests, and it is removed with the test object.
    QTemporaryDir m_dir;
    QList<Message> m_messages;
    // The hook reads this at the moment a message appears, so a test may still change the answer
    // after init() has run.
    MessageAnswer m_answer = MessageAnswer::Ok;

    // Keystrokes and focus changes depend on an active window, so the tests wait for activation
    // and not merely for the window to be visible.
    void showWindow(TFormBowling& window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first window, as the expected texts are German, with a decimal
        // comma in the amounts.
        setUpGermanTestEnvironment();
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Must be set before a window is built, because the constructor already deals with the
        // data directory: it reports one that cannot be created.
        SetDataDirectoryForTesting(m_dir.filePath(QStringLiteral("DATEN")));
        // Tests that switch on development mode do not switch it off again; removing the variable
        // here keeps it from reaching the next test or data row.
        qunsetenv("KEGLORIA_DEV");
        m_messages.clear();
        m_answer = MessageAnswer::Ok;
        // The hook captures this object and stands in for the message box: it records the message
        // and returns at once.
        SetMessageHook([this](MessageKind kind, const QString& text) {
            m_messages.append({kind, text});
            return m_answer;
        });
    }

    void cleanup()
    {
        SetMessageHook({});
        SetDataDirectoryForTesting({});
        QToolTip::hideText();
        // Widgets released with deleteLater() only go when their deferred deletion is processed.
        // Without this step they would be reported as leaked below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        // The test's own window was a local variable and is gone by now, so any remaining
        // top-level widget was left behind. The tooltip label is excepted because Qt manages it
        // and may keep it a while after hiding.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qstrcmp(w->metaObject()->className(), "QTipLabel") != 0)
                leaked << w->objectName() + QLatin1Char(':') + w->metaObject()->className();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(QLatin1Char(' '))));
    }

    // The bowling picture comes at the size the window shows it, with the pixels that the label
    // made of the large one: nothing to scale at start, nothing that looks different.
    void bowlingPictureAtItsShownSize()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        auto* label = window.findChild<QLabel*>(QStringLiteral("ImageBowling"));
        QVERIFY(label);
        // The size comparison below holds only at one pixel per point; at a ratio of 2 the pixmap
        // would need twice the label's width and height.
        QCOMPARE(label->devicePixelRatio(), 1.0);
        const QSize shown = label->contentsRect().size();
        QCOMPARE(label->pixmap().size(), shown);
        // Both sides are brought to the same format, as images of different formats do not compare
        // equal. Scaling happens in the premultiplied format, so the colour of transparent pixels
        // does not bleed into the edges.
        const QImage scaledByLabel = QImage(QStringLiteral(":/mainwindow/bowling.png"))
                                         .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                         .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), scaledByLabel);
    }

    // Where the screen has more pixels per point than a copy has, the large picture is shown.
    void largePicturesForFinerScreens_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<qreal>("pixelRatio");
        QTest::addColumn<QSize>("pixels");
        // The small copy fits exactly: 84 x 89 points at ratio 1 need 84 x 89 pixels.
        QTest::newRow("bowling") << QStringLiteral("bowling") << QSize(84, 89) << 1.0 << QSize(84, 89);
        // At ratio 1.5 the width needs 84 x 1.5 = 126 pixels, more than the 84 of the copy, so the
        // 168 x 178 picture is expected.
        QTest::newRow("bowling 1.5") << QStringLiteral("bowling") << QSize(84, 89) << 1.5 << QSize(168, 178);
        QTest::newRow("bowling 2") << QStringLiteral("bowling") << QSize(84, 89) << 2.0 << QSize(168, 178);
        // A larger place has the same effect as a finer screen: 100 pixels are needed where the
        // copy has 84.
        QTest::newRow("larger place") << QStringLiteral("bowling") << QSize(100, 106) << 1.0 << QSize(168, 178);
        // Without a small copy the large picture comes back even at ratio 1, so the result can be
        // bigger than the place asked for.
        QTest::newRow("no copy") << QStringLiteral("namen") << QSize(16, 16) << 1.0 << QSize(32, 32);
    }

    void largePicturesForFinerScreens()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, shown);
        QFETCH(qreal, pixelRatio);
        QFETCH(QSize, pixels);
        QCOMPARE(ShownPicture(picture, shown, pixelRatio).size(), pixels);
    }

    // The grids' models keep Qt's contract while the game day is shown, typed into and loaded.
    void gridModelsKeepQtsContract()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        // The grids' own models and the game day's model behind them.
        QSet<QAbstractItemModel*> models;
        // Collected in a set, so a model shared by several views gets a single tester. A proxy's
        // source is added as well, and the null entry that a proxy without a source would give is
        // removed afterwards.
        for (QTableView* view : window.findChildren<QTableView*>()) {
            if (!view->model())
                continue;
            models << view->model();
            if (auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model()))
                models << proxy->sourceModel();
        }
        models.remove(nullptr);
        // The testers listen to the models' signals from here on, so they are created before the
        // first change. They do not own the models, and being declared after the window they are
        // destroyed before it.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel* model : std::as_const(models))
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // One model behind all three grids.
        QCOMPARE(testers.size(), size_t(1));
        typeCount(&window, 1, 1, QStringLiteral("150"));
        typeCount(&window, 2, 2, QStringLiteral("3"));
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl4")), Qt::LeftButton);
        QCOMPARE(day.player(1).Pins, 150);
        // A step taken back, and a game day replaced as loading does.
        window.undoStack()->undo();
        // Written straight into the game day, past the model, so ShowGameDay has to tell the views
        // about it. The attached testers check that this is done within the rules.
        day.player(4).Name = QStringLiteral("Meier");
        day.player(4).Pins = 120;
        window.ShowGameDay();
        QCOMPARE(text(&window, "StringGridErgebnis", 4, 1), QStringLiteral("120"));
        window.close();
    }

    void startUpState()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);

        const TVersionInfo& v = VersionInfo();
        QCOMPARE(window.windowTitle(), QStringLiteral("Kegloria  Version: %1.%2.%3.%4")
                                           .arg(v.Major)
                                           .arg(v.Minor)
                                           .arg(v.Release)
                                           .arg(v.Build));
        QCOMPARE(text(&window, "StringGridErgebnis", 0, 2), QStringLiteral("STRIKES"));
        QCOMPARE(text(&window, "StringGridZwischenSumme", 0, 0), QStringLiteral("PINS"));
        QCOMPARE(text(&window, "StringGridBetrag", 0, 0), QStringLiteral("BETRAG"));
        for (int n = 1; n <= PlayerCount; ++n) {
            // An unnamed player appears under a default name made from the number.
            QCOMPARE(text(&window, "StringGridErgebnis", n, 0), QStringLiteral("Spieler %1").arg(n));
            QCOMPARE(text(&window, "StringGridErgebnis", n, 1), QStringLiteral("0"));
            QVERIFY(box(&window, n)->isChecked());
            QCOMPARE(box(&window, n)->property("Tag").toInt(), n);
            // The hint depends on the box and on the results: checked without results means
            // excused, checked with results means present, and unchecked means absent without
            // excuse. At the start everyone is in the first case.
            QCOMPARE(box(&window, n)->toolTip(), QStringLiteral("Spieler fehlt entschuldigt"));
            for (int c = 0; c < 3; ++c)
                QCOMPARE(text(&window, "StringGridZwischenSumme", n, c), Zero);
            QCOMPARE(text(&window, "StringGridBetrag", n, 0), Zero);
        }
        // Before there are any results the average counts show a bare 0; computed averages are
        // padded to three characters, as in "  3".
        for (const char* name : {"PanelSchnittPins", "PanelSchnittStrikes", "PanelSchnittFouls"})
            QCOMPARE(panel(&window, name), QStringLiteral("0"));
        for (const char* name : {"PanelSchnittSummePins", "PanelSchnittSummeStrikes",
                                 "PanelSchnittSummeFouls", "PanelSchnittSummeBetrag"})
            QCOMPARE(panel(&window, name), Zero);
        QCOMPARE(panel(&window, "PanelKassenstand"), QStringLiteral("0,00 EUR"));
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("RadioButtonDrosk"))->isVisible());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("PanelHintPreisklasse"))->isVisible());
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("ButtonSpeichern"))->isEnabled());
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("DATEN"))).isDir());
        QVERIFY(m_messages.isEmpty());
        // Building and showing the window together must cost exactly one computation, not one per
        // grid or per player.
        QCOMPARE(window.recomputeCount(), 1);
    }

    void dataDirectoryThatCannotBeCreated()
    {
        // A plain file stands where a parent folder would have to be.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path below a plain file can never become a folder, so the failure does not depend on
        // the permissions of whoever runs the test.
        SetDataDirectoryForTesting(blocker.fileName() + QStringLiteral("/DATEN"));
        GameDay day;
        TFormBowling window(day);
        // The window is never shown here: the message has to come from the constructor itself.
        // Saving is then disabled, while loading stays possible.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Information);
        QCOMPARE(m_messages[0].text, QStringLiteral("Das Datenverzeichnis konnte nicht angelegt werden !\r\r"
                                                    "Eingegebene Daten können nicht gespeichert werden."));
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("ButtonSpeichern"))->isEnabled());
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("ButtonLaden"))->isEnabled());
    }

    // The day of the cash-box example, entered as an operator does.
    void exampleDayThroughTheWindow()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);

        // The handler has to be registered before the click that opens the dialog. The click into
        // column 2 of row 2 selects payment class 2 for player 2.
        onNextDialog([](QWidget* dialog) {
            QTableWidget* names = gridOf(dialog, "StringGrid1");
            names->item(2, 1)->setText(QStringLiteral("Bernd"));
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, cellCenter(names, 2, 2));
            clickChild(dialog, "ButtonOKWert");
        });
        clickChild(&window, "ButtonNamen");
        QCOMPARE(day.player(2).PaymentClass, QStringLiteral("2"));

        typeCount(&window, 1, 1, QStringLiteral("150"));
        typeCount(&window, 1, 2, QStringLiteral("3"));
        typeCount(&window, 1, 3, QStringLiteral("1"));
        typeCount(&window, 2, 1, QStringLiteral("200"));
        typeCount(&window, 2, 2, QStringLiteral("2"));
        QTest::mouseClick(box(&window, 4), Qt::LeftButton);

        QCOMPARE(day.player(4).Participation, 0);
        // 300 - 150 = 150 missing pins at 2 cents make 3,00.
        QCOMPARE(text(&window, "StringGridZwischenSumme", 1, 0), QStringLiteral("   3,00 EUR"));
        // 3 strikes of others at 5 cents and 1 foul at 10 cents are added: 3,00 + 0,15 + 0,10 =
        // 3,25.
        QCOMPARE(text(&window, "StringGridBetrag", 1, 0), QStringLiteral("   3,25 EUR"));
        // 100 missing pins give 2,00 and 2 strikes 0,10; payment class 2 pays half of the 2,10.
        QCOMPARE(text(&window, "StringGridBetrag", 2, 0), QStringLiteral("   1,05 EUR"));
        // Player 3 is checked but has no results, so he pays nothing and does not pull down the
        // averages either.
        QCOMPARE(text(&window, "StringGridBetrag", 3, 0), Zero);
        // Unchecked, so he is charged the average sum, the same amount as in
        // PanelSchnittSummeBetrag.
        QCOMPARE(text(&window, "StringGridBetrag", 4, 0), QStringLiteral("   2,75 EUR"));
        for (int n = 5; n <= PlayerCount; ++n)
            QCOMPARE(text(&window, "StringGridBetrag", n, 0), Zero);
        QCOMPARE(panel(&window, "PanelSchnittPins"), QStringLiteral("175"));
        // The averages count players 1 and 2 only. 5 strikes / 2 = 2.5 shows as 3, and 1 foul / 2
        // = 0.5 shows as 1; with these rounded counts the sum is 2,50 + 0,15 + 0,10 = 2,75.
        QCOMPARE(panel(&window, "PanelSchnittStrikes"), QStringLiteral("  3"));
        QCOMPARE(panel(&window, "PanelSchnittFouls"), QStringLiteral("  1"));
        QCOMPARE(panel(&window, "PanelSchnittSummePins"), QStringLiteral("   2,50 EUR"));
        QCOMPARE(panel(&window, "PanelSchnittSummeBetrag"), QStringLiteral("   2,75 EUR"));
        // The sum of all amounts due: 3,25 + 1,05 + 2,75 = 7,05.
        QCOMPARE(panel(&window, "PanelKassenstand"), QStringLiteral("7,05 EUR"));
        QCOMPARE(box(&window, 4)->toolTip(), QStringLiteral("Spieler fehlt unentschuldigt"));
        QCOMPARE(box(&window, 1)->toolTip(), QStringLiteral("Spieler anwesend"));
        QVERIFY(m_messages.isEmpty());
    }

    void uncheckingAPlayerChargesTheAbsentAmount()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        day.player(1).Pins = 150;
        day.player(5).Pins = 250;
        window.ShowGameDay();
        // Present with 250 pins, player 5 pays for 50 missing pins at 2 cents.
        QCOMPARE(text(&window, "StringGridBetrag", 5, 0), QStringLiteral("   1,00 EUR"));

        QTest::mouseClick(box(&window, 5), Qt::LeftButton);
        QCOMPARE(box(&window, 5)->toolTip(), QStringLiteral("Spieler fehlt unentschuldigt"));
        // The average is now player 1's alone: 150 pins.
        QCOMPARE(text(&window, "StringGridBetrag", 5, 0), QStringLiteral("   3,00 EUR"));
        QCOMPARE(text(&window, "StringGridBetrag", 5, 0), panel(&window, "PanelSchnittSummeBetrag"));

        // Checking the box again brings back the old amount, so unchecking must not have erased
        // the player's pins.
        QTest::mouseClick(box(&window, 5), Qt::LeftButton);
        QCOMPARE(box(&window, 5)->toolTip(), QStringLiteral("Spieler anwesend"));
        QCOMPARE(text(&window, "StringGridBetrag", 5, 0), QStringLiteral("   1,00 EUR"));
    }

    void rightClickOnAPlayerWithThrows_data()
    {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Nein") << MessageAnswer::No << false;
        QTest::newRow("Ja") << MessageAnswer::Yes << true;
    }

    void rightClickOnAPlayerWithThrows()
    {
        QFETCH(MessageAnswer, answer);
        QFETCH(bool, opens);
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        // The markup in the name must arrive in the grid and in the question as typed characters.
        day.player(3).Name = QStringLiteral("<b>Bo</b>");
        day.player(3).ThrowSheet.fill(ThrowFillByte);
        // A single strike on an otherwise empty sheet is enough for the player to count as having
        // throws, which is what triggers the question.
        day.player(3).ThrowSheet[0] = 'X';
        day.player(3).Pins = 120;
        day.player(5).StrikesOfOthers = 1;
        window.ShowGameDay();
        QCOMPARE(text(&window, "StringGridErgebnis", 3, 0), QStringLiteral("<b>Bo</b>"));
        // A full copy of the game day, taken before the click, to compare the sheet with
        // afterwards.
        const GameDay before = day;

        m_answer = answer;
        bool opened = false;
        // For the answer No there is no handler, and the wait below is met at once. For Yes the
        // dialog is closed without accepting, so the old throws, pins and strikes of others have
        // to survive it.
        if (opens)
            onNextDialog([&opened](QWidget* dialog) {
                opened = true;
                dialog->close();
            });
        rightClick(&window, 3, 0);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Confirmation);
        QCOMPARE(m_messages[0].text, QStringLiteral("Für <b>Bo</b> existieren bereits Ergebnisse !\r\r"
                                                    "Sollen diese Ergebnisse überschrieben werden ?"));
        QTRY_COMPARE(opened, opens);
        QCOMPARE(day.player(3).ThrowSheet, before.player(3).ThrowSheet);
        QCOMPARE(day.player(3).Pins, 120);
        QCOMPARE(day.player(5).StrikesOfOthers, 1);
        QCOMPARE(text(&window, "StringGridErgebnis", 3, 1), QStringLiteral("120"));
    }

    void clicksThatOpenNoDialog()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        QTableView* g = grid(&window, "StringGridErgebnis");
        // The pin entry opens only for a right click on a name: here a left click hits the name,
        // then a right click hits a count.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 2, 0));
        rightClick(&window, 2, 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_messages.isEmpty());
    }

    void acceptedSheetRaisesTheOtherPlayersStrikes()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        day.player(7).StrikesOfOthers = 2;
        window.ShowGameDay();

        // Four strikes fill four frames, and the other six take two throws each, which gives the
        // 12 zeros. The accept button must be enabled once the sheet is complete.
        onNextDialog([](QWidget*) {
            // Four strikes, then open frames to the end of frame 10.
            typeThrows(QStringLiteral("XXXX") + QString(12, QLatin1Char('0')));
            QWidget* accept =
                QApplication::activeModalWidget()->findChild<QWidget*>(QStringLiteral("ButtonUebernahme"));
            QVERIFY(accept && accept->isEnabled());
            QTest::mouseClick(static_cast<QAbstractButton*>(accept), Qt::LeftButton);
        });
        rightClick(&window, 3, 0);

        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(CountThrowSymbol(day, 3, 'X'), 4);
        // The strikes score with the next two throws: 30 + 30 + 20 + 10 = 90, and the open frames
        // add nothing.
        QCOMPARE(day.player(3).Pins, 90);
        QCOMPARE(text(&window, "StringGridErgebnis", 3, 1), QStringLiteral("90"));
        // A player's own strikes count for the others, not for himself.
        QCOMPARE(text(&window, "StringGridErgebnis", 3, 2), QStringLiteral("0"));
        // The four new strikes are added to the 2 already there rather than replacing them.
        QCOMPARE(text(&window, "StringGridErgebnis", 7, 2), QStringLiteral("6"));
        for (int n = 1; n <= PlayerCount; ++n)
            if (n != 3 && n != 7)
                QCOMPARE(text(&window, "StringGridErgebnis", n, 2), QStringLiteral("4"));
        // Player 3 pays for 210 missing pins and the strikes of others (none).
        QCOMPARE(text(&window, "StringGridBetrag", 3, 0), QStringLiteral("   4,20 EUR"));
    }

    void keyboardOpensThePinEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("F2") << int(Qt::Key_F2);
    }

    void keyboardOpensThePinEntry()
    {
        QFETCH(int, key);
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        QTableView* g = grid(&window, "StringGridErgebnis");
        g->setFocus();
        // The current cell decides whose entry opens; on a name cell the keys open the dialog
        // instead of an editor.
        setCurrentCell(g, 6, 0);
        QString caption;
        onNextDialog([&caption](QWidget* dialog) {
            caption = dialog->windowTitle();
            dialog->close();
        });
        QTest::keyClick(g, Qt::Key(key));
        QTRY_COMPARE(caption, QStringLiteral("Ergebnis-Eingabe für Spieler 6"));
        QCOMPARE(day.player(6).Pins, 0);
        QVERIFY(!HasThrows(day, 6));
    }

    // Typed into player 2's pins, which hold 150.
    void typedCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("computations");
        QTest::addColumn<QString>("message");

        // The third value is the number of computations the entry may cause: one for an accepted
        // count, none for a refused one.
        QTest::newRow("number") << "200"
                                << "200" << 1 << "";
        // A number above 300 but within the accepted integer range is cut down to 300 without a
        // message.
        QTest::newRow("301 becomes 300") << "301"
                                         << "300" << 1 << "";
        QTest::newRow("empty counts 0") << ""
                                        << "0" << 1 << "";
        QTest::newRow("blanks between digits") << " 1 2 "
                                               << "12" << 1 << "";
        QTest::newRow("letters") << "abc"
                                 << "150" << 0
                                 << "'abc' ist kein gültiger Integerwert."
                                    "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt "
                                    "wieder den Wert von vorher.";
        QTest::newRow("negative") << "-5"
                                  << "150" << 0
                                  << "'-5' ist kein gültiger Integerwert."
                                     "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt "
                                     "wieder den Wert von vorher.";
        QTest::newRow("decimal") << "1,5"
                                 << "150" << 0
                                 << "'1,5' ist kein gültiger Integerwert."
                                    "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt "
                                    "wieder den Wert von vorher.";
        // Beyond 65535 the number is refused like text, not cut down to 300.
        QTest::newRow("above 65535") << "70000"
                                     << "150" << 0
                                     << "'70000' ist kein gültiger Integerwert."
                                        "\r\rBitte eine ganze Zahl von 0 bis 65535 eingeben; das Feld zeigt "
                                        "wieder den Wert von vorher.";
    }

    void typedCounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        day.player(2).Pins = 150;
        window.ShowGameDay();
        // Taken after ShowGameDay, so that its computation is not counted with the typed entry.
        const int before = window.recomputeCount();

        typeCount(&window, 2, 1, typed);
        QTEST(text(&window, "StringGridErgebnis", 2, 1), "shown");
        QTEST(window.recomputeCount() - before, "computations");
        if (message.isEmpty()) {
            // A message could also come a little later through the event loop, so the test gives
            // it time before concluding that there is none.
            QTest::qWait(20);
            QVERIFY(m_messages.isEmpty());
        } else {
            QTRY_COMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages[0].kind, MessageKind::Error);
            QCOMPARE(m_messages[0].text, message);
            QCOMPARE(day.player(2).Pins, 150);
            // Nothing repeats, and the computation goes on with the next change.
            QTest::qWait(20);
            QCOMPARE(m_messages.size(), 1);
            // A valid count after the refused one causes the first computation since the start: 4
            // strikes at 5 cents make 0,20.
            typeCount(&window, 2, 2, QStringLiteral("4"));
            QCOMPARE(window.recomputeCount() - before, 1);
            QCOMPARE(text(&window, "StringGridZwischenSumme", 2, 1), QStringLiteral("   0,20 EUR"));
        }
    }

    void headerRightClick_data()
    {
        QTest::addColumn<bool>("development");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("caption");

        QTest::newRow("PINS") << false << 1 << true << "";
        QTest::newRow("empty header") << false << 0 << true << "";
        QTest::newRow("development PINS") << true << 1 << false << "Wertänderung:  PINS";
        QTest::newRow("development FOULS") << true << 3 << false << "Wertänderung:  FOULS";
        // In development mode the empty header does nothing at all: neither the notice nor a
        // dialog appears.
        QTest::newRow("development empty header") << true << 0 << false << "";
    }

    void headerRightClick()
    {
        QFETCH(bool, development);
        QFETCH(int, column);
        QFETCH(bool, message);
        QFETCH(QString, caption);
        // Set before the window is built, so it applies to everything the window does.
        if (development)
            qputenv("KEGLORIA_DEV", "1");
        GameDay day;
        TFormBowling window(day);
        showWindow(window);

        QString shownCaption;
        // A handler is registered only where a dialog is expected; otherwise the caption stays
        // empty and matches the row.
        if (!caption.isEmpty())
            onNextDialog([&shownCaption](QWidget* dialog) {
                shownCaption = dialog->windowTitle();
                clickChild(dialog, "ButtonAbbruchWert");
            });
        rightClick(&window, 0, column);
        QTRY_COMPARE(shownCaption, caption);
        QCOMPARE(m_messages.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(m_messages[0].kind, MessageKind::Information);
            QCOMPARE(m_messages[0].text, QStringLiteral("Hier könnte ein Eingabe-Dialog erscheinen,\r"
                                                        "der die Änderung der Koeffizienten zuläßt !"));
        }
        // The notice and the cancelled dialog both leave the rate at its initial 2 cents.
        QCOMPARE(day.Tariffs.PinRate, Cents(2));
    }

    void changedRateShowsAtOnce()
    {
        qputenv("KEGLORIA_DEV", "1");
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        day.player(1).Pins = 200;
        window.ShowGameDay();
        // One click on the up button takes the rate from 2 to 4 cents. The 100 missing pins of
        // player 1 then cost 4,00 without any further action.
        onNextDialog([](QWidget* dialog) {
            clickChild(dialog, "SpinButtonWerteUp");
            clickChild(dialog, "ButtonOKWert");
        });
        rightClick(&window, 0, 1);
        QCOMPARE(day.Tariffs.PinRate, Cents(4));
        QCOMPARE(text(&window, "StringGridZwischenSumme", 1, 0), QStringLiteral("   4,00 EUR"));
    }

    void namesDialogOkMakesEveryoneTakePart()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        QTest::mouseClick(box(&window, 3), Qt::LeftButton);
        QTest::mouseClick(box(&window, 16), Qt::LeftButton);
        QVERIFY(!box(&window, 16)->isChecked());
        const int before = window.recomputeCount();

        onNextDialog([](QWidget* dialog) {
            // Row 8 of the second grid belongs to player 16, one of the two players unchecked
            // above.
            gridOf(dialog, "StringGrid2")->item(8, 1)->setText(QStringLiteral("<i>Eva</i> & Co"));
            clickChild(dialog, "ButtonOKWert");
        });
        clickChild(&window, "ButtonNamen");

        for (int n = 1; n <= PlayerCount; ++n) {
            QVERIFY(box(&window, n)->isChecked());
            QCOMPARE(day.player(n).Participation, 1);
            QCOMPARE(box(&window, n)->toolTip(), QStringLiteral("Spieler fehlt entschuldigt"));
        }
        QCOMPARE(text(&window, "StringGridErgebnis", 16, 0), QStringLiteral("<i>Eva</i> & Co"));
        // The new name and the returning players must lead to one computation together, not one
        // per change.
        QCOMPARE(window.recomputeCount() - before, 1);
    }

    void namesDialogCancelChangesNothing()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        QTest::mouseClick(box(&window, 3), Qt::LeftButton);
        const int before = window.recomputeCount();
        onNextDialog([](QWidget* dialog) { clickChild(dialog, "ButtonAbbruchWert"); });
        clickChild(&window, "ButtonNamen");
        // Only OK brings everyone back; after cancelling, player 3 stays unchecked and nothing is
        // computed.
        QVERIFY(!box(&window, 3)->isChecked());
        QCOMPARE(window.recomputeCount(), before);
    }

    void paymentClassHintFollowsTheMouse()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        day.player(4).PaymentClass = PaymentClassHalf;
        window.ShowGameDay();
        QTableView* g = grid(&window, "StringGridErgebnis");
        auto* hint = window.findChild<QLabel*>(QStringLiteral("PanelHintPreisklasse"));

        const QPoint onName = cellCenter(g, 4, 0);
        QTest::mouseMove(g->viewport(), onName);
        QTRY_VERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("halber Beitrag"));
        // The pointer is converted from viewport to window coordinates before comparing. The hint
        // has to lie below the pointer, so as not to cover it, but less than 40 pixels away.
        const QPoint pointer = g->viewport()->mapTo(&window, onName);
        QVERIFY(hint->y() > pointer.y());
        QVERIFY(hint->y() < pointer.y() + 40);

        QTest::mouseMove(g->viewport(), cellCenter(g, 5, 0));
        QTRY_COMPARE(hint->text(), QStringLiteral("voller Beitrag"));
        // Over a count column the hint disappears, though the row still belongs to the same
        // player.
        QTest::mouseMove(g->viewport(), cellCenter(g, 5, 2));
        QTRY_VERIFY(!hint->isVisible());
    }

    void hintsSwitchOffAndOn()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        auto* button = window.findChild<QPushButton*>(QStringLiteral("ButtonNamen"));
        // Sends the tooltip event directly instead of waiting for the hover delay. The text is
        // compared too, so that a tip from another widget does not count.
        auto showHint = [button] {
            QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(button, &event);
            return QToolTip::isVisible() && QToolTip::text() == button->toolTip();
        };
        QVERIFY(showHint());
        QToolTip::hideText();

        clickChild(&window, "CheckBoxHilfeZeigen");
        QVERIFY(!window.hintsShown());
        QVERIFY(!showHint());
        clickChild(&window, "CheckBoxHilfeZeigen");
        QVERIFY(window.hintsShown());
        QVERIFY(showHint());
    }

    void infoBox()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        QStringList texts;
        // The texts are copied inside the handler, while the dialog and its labels still exist,
        // and only then is it closed.
        onNextDialog([&texts](QWidget* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            clickChild(dialog, "ButtonOK");
        });
        clickChild(&window, "ButtonInfo");
        QVERIFY(texts.contains(QStringLiteral("K e g l o r i a")));
        QVERIFY(texts.contains(VersionCaptionText()));
        // Where the game days are kept, for backups.
        QVERIFY2(texts.contains(QStringLiteral("Die Spieltage werden gespeichert in:\n") +
                                QDir::toNativeSeparators(DataDirectory())),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    void endClosesTheWindow()
    {
        GameDay day;
        TFormBowling window(day);
        showWindow(window);
        clickChild(&window, "ButtonEnde");
        // The window is a local variable, so closing only hides it and it can still be asked here.
        QVERIFY(!window.isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
