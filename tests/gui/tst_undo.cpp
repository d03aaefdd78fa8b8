// Every change in the main window is a step that Ctrl+Z takes back and Ctrl+Y makes again, named
// in the name's menu; the question about unsaved changes follows the saved step.
#include "SheetBuilder.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace
{

// What the window shows of the game day: every cell of the result grid and the boxes.
QString shown(TFormBowling& window)
{
    // Joined into one string, so a single comparison covers the names, counts, boxes, cash balance
    // and date together. A step that brings back the cells but not the cash balance still fails.
    // The rows start at 1, as the numbers of the boxes do.
    QStringList cells;
    for (int row = 1; row <= PlayerCount; ++row) {
        for (int column = 0; column <= 3; ++column)
            cells << cellText(&window, "StringGridErgebnis", row, column);
        cells << (window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl%1").arg(row))->isChecked()
                      ? QStringLiteral("x")
                      : QStringLiteral("-"));
    }
    return cells.join(QLatin1Char('|')) +
           window.findChild<QLabel*>(QStringLiteral("PanelKassenstand"))->text() +
           window.findChild<QLabel*>(QStringLiteral("LabelSpieltag"))->text();
}

// Opens the grid's context menu and returns the texts of its actions. The timer is queued before
// the event is sent, because the menu holds up sendEvent until it closes: the callback runs
// meanwhile, reads the actions and closes the menu. Without a popup the list stays empty and the
// caller's comparison fails.
QStringList menuItems(QTableView* grid)
{
    QStringList items;
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Separators are left out, so positions in the list count real actions only. A disabled
        // action stays in it, marked with " (aus)".
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (aus)"));
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), grid->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid, &event);
    // The keys go to the window again.
    QApplication::setActiveWindow(grid->window());
    grid->setFocus();
    return items;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that every run, and every data row, gets a new directory and the old one
    // is deleted with its files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Waits for activation because the tests send keys to the focus widget, which exists only in
    // an active window. A failed QVERIFY here leaves only this helper; the caller goes on, but the
    // test counts as failed.
    static void show(TFormBowling& window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }

    // Qt Test calls this before each data row too. The directory then holds exactly one game day,
    // which is why the "load" row can pick the first entry of the file list.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        SetDataDirectoryForTesting(m_dir->path() + QLatin1Char('/'));
        QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                    m_dir->filePath(QStringLiteral("Bowling_20030305.BWL")));
        // Answers message boxes in code, since nobody is there to click them: No to confirmations
        // and warnings, Ok to the rest.
        SetMessageHook([](MessageKind kind, const QString&) {
            return kind == MessageKind::Confirmation || kind == MessageKind::Warning ? MessageAnswer::No
                                                                                     : MessageAnswer::Ok;
        });
    }

    // The hook and the data directory are reset before the directory is deleted, so nothing still
    // points to it.
    void cleanup()
    {
        SetMessageHook({});
        SetDataDirectoryForTesting({});
        m_dir.reset();
    }

    // Each kind of change through the real window, then undo and redo by the keys.
    void everyKindOfChangeIsOneStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("stepName");
        QTest::newRow("count") << "count"
                               << "Pins von Anna";
        QTest::newRow("participation") << "participation"
                                       << "Teilnahme von Anna";
        QTest::newRow("accepted game") << "game"
                                       << "Spiel von Anna";
        QTest::newRow("names and payment") << "names"
                                           << "Namen";
        QTest::newRow("rule variant") << "variant"
                                      << "Spielvariante";
        QTest::newRow("rate, in development mode") << "rate"
                                                   << "Koeffizienten";
        QTest::newRow("load") << "load"
                              << "Laden";
    }

    // Makes one change, then checks the cells, the unsaved flag and the menu texts after the
    // change, after undo and after redo. The branches differ only in how the change is made; the
    // checks below them are shared.
    void everyKindOfChangeIsOneStep()
    {
        QFETCH(QString, change);
        QFETCH(QString, stepName);
        GameDay day;
        day.player(1).Name = QStringLiteral("Anna");
        // Counts that the two rule variants charge differently.
        day.player(2).Pins = 150;
        day.player(3).Pins = 120;
        // If both variants charged the same, the "variant" row would see no difference and time
        // out at the wait below.
        day.player(3).StrikesOfOthers = 4;
        TFormBowling window(day);
        show(window);
        QTableView* grid = viewOf(&window, "StringGridErgebnis");
        const QString before = shown(window);

        if (change == QLatin1String("count")) {
            grid->setFocus();
            setCurrentCell(grid, 1, 1);
            QTest::keyClick(grid, Qt::Key_F2);
            // F2 has put an editor over the cell, so the keys go to the focus widget and not to
            // the grid.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (change == QLatin1String("participation")) {
            QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl1")), Qt::LeftButton);
        } else if (change == QLatin1String("game")) {
            // Set up before the key that opens the dialog, because the dialog's handler has to be
            // waiting when it appears. The focus widget is asked for anew each time, as Tab moves
            // it on.
            onNextDialog([](QWidget* dialog) {
                for (int i = 0; i < 12; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                clickChild(dialog, "ButtonUebernahme");
            });
            grid->setFocus();
            setCurrentCell(grid, 1, 0);
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (change == QLatin1String("names")) {
            onNextDialog([](QWidget* dialog) {
                QTableWidget* names = gridOf(dialog, "StringGrid1");
                // A name and a payment kind change in the same dialog, and still only one step may
                // result.
                names->item(2, 1)->setText(QStringLiteral("Bernd"));
                names->item(2, 2)->setText(QStringLiteral("halber Beitrag"));
                clickChild(dialog, "ButtonOKWert");
            });
            clickChild(&window, "ButtonNamen");
        } else if (change == QLatin1String("rate")) {
            // The variable belongs to the whole process, so it is removed after the click;
            // otherwise the rows that follow would run in development mode too.
            qputenv("KEGLORIA_DEV", "1");
            onNextDialog([](QWidget* dialog) {
                clickChild(dialog, "SpinButtonWerteUp");
                clickChild(dialog, "ButtonOKWert");
            });
            QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                              grid->visualRect(grid->model()->index(0, 1)).center());
            qunsetenv("KEGLORIA_DEV");
        } else if (change == QLatin1String("variant")) {
            clickChild(&window, "RadioButtonRalvo");
        } else if (change == QLatin1String("load")) {
            onNextDialog([](QWidget* dialog) {
                dialog->findChild<QListWidget*>(QStringLiteral("FileListBoxDaten"))->setCurrentRow(0);
                clickChild(dialog, "ButtonOKDatei");
            });
            clickChild(&window, "ButtonLaden");
        }
        // A loaded game day is its file's: going back from it leaves the file.
        const bool load = change == QLatin1String("load");
        // A dialog may have taken the activation, and the shortcuts below need the window to have
        // it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(shown(window) != before);
        const QString after = shown(window);
        QCOMPARE(window.hasUnsavedChanges(), !load);
        QCOMPARE(window.undoStack()->count(), 1);
        grid->setFocus();
        setCurrentCell(grid, 1, 0);
        // The first three actions are skipped, leaving undo and redo. With no step to redo the
        // name is empty, hence the two spaces: "Wieder&holen: " and then " (aus)".
        QCOMPARE(menuItems(grid).mid(3), (QStringList{QStringLiteral("&Rückgängig: ") + stepName,
                                                      QStringLiteral("Wieder&holen:  (aus)")}));

        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown(window), before);
        // The flag turns round with the step: undoing an edit returns to the clean start, while
        // undoing a load leaves the state the file holds.
        QCOMPARE(window.hasUnsavedChanges(), load);
        QCOMPARE(menuItems(grid).mid(3), (QStringList{QStringLiteral("&Rückgängig:  (aus)"),
                                                      QStringLiteral("Wieder&holen: ") + stepName}));
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(shown(window), after);
        // Nothing is left to redo here, so Ctrl+Shift+Z must change nothing. If it were taken for
        // Ctrl+Z, the change would vanish. After the next undo the same keys have to bring it
        // back.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shown(window), after);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shown(window), after);
        QCOMPARE(window.hasUnsavedChanges(), !load);
    }

    // After a save the question about unsaved changes follows the steps: back to the saved
    // step, nothing is unsaved.
    void savedStepIsTheCleanOne()
    {
        // The box starts checked: the first click clears it and that state is saved, the second
        // checks it again. One undo returns to the saved, cleared state; another goes past the
        // save to the checked start.
        GameDay day;
        TFormBowling window(day);
        show(window);
        auto* box = window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl2"));
        QTest::mouseClick(box, Qt::LeftButton);
        onNextDialog([](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))
                ->setSelectedDate(QDate(2026, 12, 11));
            clickChild(dialog, "ButtonOKDatei");
        });
        clickChild(&window, "ButtonSpeichern");
        QTRY_VERIFY(!window.hasUnsavedChanges());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(window.hasUnsavedChanges());
        // The recovery file is not there at once after the change, so the test waits for it before
        // undoing; otherwise its absence later would prove nothing.
        QTRY_VERIFY(QFile::exists(window.recoveryFilePath()));
        window.undoStack()->undo();
        QVERIFY(!window.hasUnsavedChanges());
        QVERIFY(!box->isChecked());
        // The saved file holds this game day: a crash now loses nothing.
        QTest::qWait(20);
        QVERIFY(!QFile::exists(window.recoveryFilePath()));
        // Going back behind the saved step counts as unsaved as well: the window again differs
        // from the file.
        window.undoStack()->undo();
        QVERIFY(window.hasUnsavedChanges());
        QVERIFY(box->isChecked());
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
