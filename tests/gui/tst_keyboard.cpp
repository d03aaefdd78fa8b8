// The evening at the keyboard: every key lands where the cashier typed it.
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "ProgramWindows.h"
#include "widgets/StatusConfirmation.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Mouse input through the window, as the window system delivers it: a press and a release,
// and for a double click the double-click event in place of the second press.
void clickCell(QTableView* g, int row, int column)
{
    QWindow* window = g->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      g->viewport()->mapTo(g->window(), cellCenter(g, row, column)));
}

void doubleClickCell(QTableView* g, int row, int column)
{
    QWindow* window = g->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       g->viewport()->mapTo(g->window(), cellCenter(g, row, column)));
}

// Keys at once, each to whatever has the focus now, as a keyboard sends them.
void typeKeys(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, c.toLatin1());
    }
}

void typeNow(const QString& keys)
{
    typeKeys(keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The first character of another item in the view's current column: the key that a
// "type to find" would jump with.
QString keyOfAnotherItem(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, current.column()).data().toString().trimmed();
        if (row != current.row() && !text.isEmpty())
            return text.left(1);
    }
    return QStringLiteral("1");
}

// "Window: Alt+X of 'A' and 'B'" for every accelerator letter that two controls share.
QStringList sharedAccelerators(const QString& windowName, QWidget* window)
{
    QMap<int, QString> seen;
    QStringList clashes;
    auto note = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            return;
        const int combined = key[0].toCombined();
        if (seen.contains(combined))
            clashes << QStringLiteral("%1: %2 of '%3' and '%4'")
                           .arg(windowName, key.toString(), seen.value(combined), text);
        else
            seen.insert(combined, text);
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        note(button->text());
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy())
            note(label->text());
    return clashes;
}

// Where the keyboard focus is: a control's name, or the current cell of a grid.
QString focusStop()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    // Inner parts of a control (a calendar's table, a button box's buttons) stand for the control.
    while (focus->parentWidget() && !focus->isWindow() &&
           (focus->objectName().isEmpty() || focus->objectName().startsWith(QLatin1String("qt_"))))
        focus = focus->parentWidget();
    if (auto* grid = qobject_cast<QTableView*>(focus))
        if (grid->tabKeyNavigation() || grid->objectName().startsWith(QLatin1String("StringGrid")))
            return QStringLiteral("%1 %2,%3")
                .arg(grid->objectName())
                .arg(grid->currentIndex().row())
                .arg(grid->currentIndex().column());
    return focus->objectName();
}

// The stops of `count` presses of Tab (or Shift+Tab), each to whatever has the focus.
QStringList tabStops(int count, bool backwards = false)
{
    QStringList stops;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        stops << focusStop();
    }
    return stops;
}

// The stops of Tab (or Shift+Tab) once round the window, back to where the focus is now. A
// control with stops inside (the manual's links, a date's day, month and year) counts once for
// each visit.
QStringList tabRound(bool backwards = false)
{
    const QString start = focusStop();
    QStringList stops;
    bool left = false;
    for (int i = 0; i < 200 && !(left && stops.last() == start); ++i) {
        const QString stop = tabStops(1, backwards).constFirst();
        left = left || stop != start;
        if (stops.isEmpty() ? stop != start : stop != stops.last())
            stops << stop;
    }
    return stops;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
        QVERIFY(m_dir.isValid());
        // Short, so that waiting out a pending double click costs little; the keys of these
        // tests still come far within it.
        QApplication::setDoubleClickInterval(150);
    }

    void init()
    {
        SetDataDirectoryForTesting(m_dir.filePath(QStringLiteral("DATEN")));
        collectMessages(m_messages);
    }

    void cleanup()
    {
        SetMessageHook({});
        SetDataDirectoryForTesting({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList leaked;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                leaked << w->objectName();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(QLatin1Char(' '))));
    }

    // Player 1 has 180 pins; the cashier types a count into player 10's cell right after
    // the mouse, without a pause.
    void typedCountLandsInTheCurrentCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click on the current PINS cell") << 1 << false;
        QTest::newRow("double click on PINS") << 1 << true;
        QTest::newRow("click on the current FOULS cell") << 3 << false;
        QTest::newRow("double click on FOULS") << 3 << true;
    }

    void typedCountLandsInTheCurrentCell()
    {
        QFETCH(int, column);
        QFETCH(bool, doubleClick);
        GameDay day;
        TFormBowling window(day);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        day.player(1).Pins = 180;
        day.player(1).Fouls = 12;
        window.ShowGameDay();
        QTableView* g = viewOf(&window, "StringGridErgebnis");

        clickCell(g, 10, column);
        QCOMPARE(g->currentIndex().row(), 10);
        if (doubleClick)
            doubleClickCell(g, 10, column);
        else
            clickCell(g, 10, column);
        typeNow(QStringLiteral("12"));

        QTRY_COMPARE(cellText(&window, "StringGridErgebnis", 10, column), QStringLiteral("12"));
        QCOMPARE(day.player(1).Pins, 180);
        QCOMPARE(day.player(1).Fouls, 12);
        QCOMPARE(column == 1 ? day.player(10).Pins : day.player(10).Fouls, 12);
        QCOMPARE(g->currentIndex().row(), 10);
        // Nothing is still waiting to open an editor somewhere else.
        QTest::qWait(2 * QApplication::doubleClickInterval());
        QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 1), QStringLiteral("180"));
        QVERIFY(!g->viewport()->findChild<QLineEdit*>() ||
                !g->viewport()->findChild<QLineEdit*>()->isVisible());
        QVERIFY(m_messages.isEmpty());
        window.close();
    }

    // Player 7 is already called Anna; the cashier clicks player 3's name twice and types.
    void typedNameLandsInTheCurrentCell()
    {
        GameDay day;
        day.player(7).Name = QStringLiteral("Anna");
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableWidget* names = gridOf(&dialog, "StringGrid1");
        clickCell(names, 3, 1);
        clickCell(names, 3, 1);
        typeNow(QStringLiteral("Alf"));
        QTRY_COMPARE(names->item(3, 1)->text(), QStringLiteral("Alf"));
        QCOMPARE(names->item(7, 1)->text(), QStringLiteral("Anna"));
        QCOMPARE(names->currentRow(), 3);
        dialog.reject();
    }

    // Keys typed where nothing can be edited leave the current cell where it is.
    void typeToFindNeverMovesTheCurrentCell_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("main window, a name") << "main window"
                                             << "StringGridErgebnis" << 3 << 0;
        QTest::newRow("names dialog, a payment") << "names dialog"
                                                 << "StringGrid1" << 2 << 2;
        QTest::newRow("load dialog, the file list") << "load dialog"
                                                    << "FileListBoxDaten" << 0 << 0;
        QTest::newRow("season, the players") << "season"
                                             << "TableSaisonSpieler" << 0 << 0;
        QTest::newRow("season, the game days") << "season"
                                               << "TableSaisonSpieltage" << 0 << 1;
        QTest::newRow("stored game") << "stored game"
                                     << "TableSpielA" << 0 << 0;
        QTest::newRow("Mitgliedskonto") << "Mitgliedskonto"
                                        << "TableMitgliedskonto" << 0 << 0;
    }

    void typeToFindNeverMovesTheCurrentCell()
    {
        QFETCH(QString, window);
        QFETCH(QString, view);
        QFETCH(int, row);
        QFETCH(int, column);
        ProgramFixture fixture;
        fixture.day.player(5).PaymentClass = PaymentClassHalf;
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* items = w->findChild<QAbstractItemView*>(view);
        QVERIFY(items);
        QVERIFY(items->model()->rowCount() > 1);
        items->setFocus();
        const QModelIndex start = items->model()->index(row, column);
        items->setCurrentIndex(start);
        const QString keys = keyOfAnotherItem(items) + QStringLiteral("9");
        QTest::keyClicks(items, keys);
        QCOMPARE(items->currentIndex(), start);
        QCOMPARE(QApplication::focusWidget(), items);
        w->close();
    }

    // Alt and a letter reach one control only, in every window and message box.
    void acceleratorsAreUniqueInEveryWindow()
    {
        ProgramFixture fixture;
        QStringList clashes;
        for (const ProgramWindow& window : programWindows()) {
            std::unique_ptr<QWidget> w = window.make(fixture);
            clashes << sharedAccelerators(window.name, w.get());
        }
        QFileDialog files(nullptr, QStringLiteral("Als PDF-Datei speichern"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        clashes << sharedAccelerators(QStringLiteral("file dialog"), &files);

        SetMessageHook({});
        for (MessageKind kind : {MessageKind::Information, MessageKind::Confirmation, MessageKind::Warning,
                                 MessageKind::Error, MessageKind::Plain}) {
            onNextDialog([&clashes, kind](QWidget* box) {
                clashes << sharedAccelerators(QStringLiteral("message box %1").arg(int(kind)), box);
            });
            ShowMessageWithBeep(kind, QStringLiteral("Text"));
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // Tab runs through the players' rows cell by cell, the participation boxes, the help box
    // and the buttons, and back; Shift+Tab the other way.
    void mainWindowTabOrder()
    {
        GameDay day;
        TFormBowling window(day);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView* g = viewOf(&window, "StringGridErgebnis");
        QTRY_VERIFY(g->hasFocus());
        QCOMPARE(focusStop(), QStringLiteral("StringGridErgebnis 1,0"));

        QStringList expected;
        for (int row = 1; row <= PlayerCount; ++row)
            for (int column = 0; column <= 3; ++column)
                expected << QStringLiteral("StringGridErgebnis %1,%2").arg(row).arg(column);
        for (int n = 1; n <= PlayerCount; ++n)
            expected << QStringLiteral("CheckBoxFehl%1").arg(n);
        expected << "CheckBoxHilfeZeigen"
                 << "ButtonNamen"
                 << "ButtonLaden"
                 << "ButtonSpeichern"
                 << "ButtonDruck"
                 << "ButtonEnde"
                 << "ButtonRegeln"
                 << "ButtonInfo"
                 << "ButtonSaison"
                 << "ButtonKasse";
        expected.move(0, expected.size() - 1);
        QCOMPARE(tabStops(int(expected.size())), expected);

        QStringList backwards(expected.rbegin() + 1, expected.rend());
        backwards << expected.last();
        QCOMPARE(tabStops(int(expected.size()), true), backwards);

        // Nor do the arrows reach the money columns of the window's one model, in the editor
        // at the end of a count neither.
        g->setFocus();
        setCurrentCell(g, 2, 3);
        QTest::keyClick(g, Qt::Key_Right);
        QCOMPARE(focusStop(), QStringLiteral("StringGridErgebnis 2,3"));
        QTest::keyClick(g, Qt::Key_Home);
        QCOMPARE(focusStop(), QStringLiteral("StringGridErgebnis 2,0"));
        QTest::keyClick(g, Qt::Key_End);
        QCOMPARE(focusStop(), QStringLiteral("StringGridErgebnis 2,3"));
        typeKeys(QStringLiteral("7"));
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(focusStop(), QStringLiteral("StringGridErgebnis 2,3"));
        QCOMPARE(day.player(2).Fouls, 7);
        window.close();
    }

    // Names 1 to 16 across both grids, then OK and Abbruch; Tab also ends a name being typed.
    void namesDialogTabOrder()
    {
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 1,1"));

        QStringList expected;
        for (int n = 2; n <= PlayerCount; ++n)
            expected << QStringLiteral("StringGrid%1 %2,1").arg(n <= 8 ? 1 : 2).arg(n <= 8 ? n : n - 8);
        expected << "ButtonOKWert"
                 << "ButtonAbbruchWert"
                 << "ButtonNamenUebernehmen"
                 << "StringGrid1 1,1";
        QCOMPARE(tabStops(int(expected.size())), expected);
        QStringList backwards(expected.rbegin() + 1, expected.rend());
        backwards << expected.last();
        QCOMPARE(tabStops(int(expected.size()), true), backwards);

        // Typed names are kept when Tab moves on, also out of a grid.
        tabStops(7);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 8,1"));
        typeKeys(QStringLiteral("Hugo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid2 1,1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        typeKeys(QStringLiteral("Otto"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 7,1"));
        QCOMPARE(gridOf(&dialog, "StringGrid1")->item(8, 1)->text(), QStringLiteral("Otto"));
        tabStops(9);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid2 8,1"));
        typeKeys(QStringLiteral("Eva"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusStop(), QStringLiteral("ButtonOKWert"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(day.player(8).Name, QStringLiteral("Otto"));
        QCOMPARE(day.player(16).Name, QStringLiteral("Eva"));
    }

    // The cash windows: Tab goes as the eye reads, line by line.
    void cashWindowsTabOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("Kasse") << "Kasse"
                               << QStringList{"DateKasseEingang",
                                              "EditKasseBetrag",
                                              "ComboKasseFuer",
                                              "EditKasseNotiz",
                                              "ButtonKasseEintragen",
                                              "ButtonKasseBezahlt",
                                              "ButtonKasseZuruecknehmen",
                                              "ButtonKasseKonto",
                                              "TableKasseOffen",
                                              "ButtonKassenbuch",
                                              "ButtonKasseSchliessen",
                                              "TableKasse"};
        QTest::newRow("Kassenbuch") << "Kassenbuch"
                                    << QStringList{"EditKassenbuchBetrag",
                                                   "RadioKassenbuchAusgabe",
                                                   "ButtonKassenbuchEintragen",
                                                   "ButtonKassenbuchAbschluss",
                                                   "ButtonKassenbuchDruck",
                                                   "ButtonKassenbuchCsv",
                                                   "ButtonKassenbuchSchliessen",
                                                   "ComboBoxKassenbuchJahr",
                                                   "EditKassenbuchAnfang",
                                                   "TableKassenbuch",
                                                   "DateKassenbuchEintrag",
                                                   "EditKassenbuchText"};
    }

    void cashWindowsTabOrder()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, stops);
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_COMPARE(focusStop(), stops.constLast());
        QCOMPARE(tabRound(), stops);
        w->close();
    }

    // Every control of every window is reached by Tab, and Shift+Tab goes back the same way.
    void everyControlIsReachedByTab_data()
    {
        QTest::addColumn<QString>("window");
        for (const ProgramWindow& window : programWindows())
            if (window.name != QStringLiteral("pin entry")) // its fields follow the throw rules
                QTest::newRow(qPrintable(window.name)) << window.name;
    }

    void everyControlIsReachedByTab()
    {
        QFETCH(QString, window);
        ProgramFixture fixture;
        std::unique_ptr<QWidget> w = makeProgramWindow(fixture, window);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_VERIFY(QApplication::focusWidget());

        const QString start = focusStop();
        // Tab into a list makes its first row current, and the buttons that act on a row come
        // alive (the cash book's "Eintrag löschen"): a first round lets that happen.
        tabRound();

        // Radio buttons that exclude each other are one stop, at the checked one; the arrow keys
        // reach the others.
        QMap<QWidget*, QList<QRadioButton*>> groups;
        for (QRadioButton* radio : w->findChildren<QRadioButton*>())
            if (radio->isVisible() && radio->isEnabled() && radio->autoExclusive())
                groups[radio->parentWidget()] << radio;
        QStringList controls;
        for (QWidget* child : w->findChildren<QWidget*>()) {
            auto* radio = qobject_cast<QRadioButton*>(child);
            if (child->isVisible() && child->isEnabled() && !(radio && radio->autoExclusive()) &&
                (child->focusPolicy() & Qt::TabFocus) && !child->objectName().isEmpty() &&
                !child->objectName().startsWith(QLatin1String("qt_")) &&
                !qobject_cast<QAbstractItemView*>(
                    child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr))
                controls << child->objectName();
        }
        QStringList arrowOnly;
        for (const QList<QRadioButton*>& group : std::as_const(groups)) {
            QRadioButton* stop = group.constFirst();
            for (QRadioButton* radio : group)
                if (radio->isChecked())
                    stop = radio;
            controls << stop->objectName();
            for (QRadioButton* radio : group)
                if (radio != stop)
                    arrowOnly << radio->objectName();
        }
        const QStringList forward = tabRound();
        QCOMPARE(forward.last(), start);
        for (const QString& control : controls)
            QVERIFY2(forward.join(QLatin1Char(' ')).contains(control),
                     qPrintable(control + QStringLiteral(" is never reached")));
        for (const QString& radio : arrowOnly)
            QVERIFY2(!forward.contains(radio),
                     qPrintable(radio + QStringLiteral(" is a Tab stop, not checked")));
        QStringList backwards(forward.rbegin() + 1, forward.rend());
        backwards << start;
        QCOMPARE(tabRound(true), backwards);

        for (const QList<QRadioButton*>& group : std::as_const(groups)) {
            QStringList reached;
            for (QRadioButton* radio : group)
                if (radio->isChecked())
                    reached << radio->objectName();
            if (reached.isEmpty())
                reached << group.constFirst()->objectName();
            for (qsizetype i = 0; i < reached.size(); ++i)
                for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
                    auto* from = w->findChild<QRadioButton*>(reached.at(i));
                    from->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(from, key);
                    auto* now = qobject_cast<QRadioButton*>(QApplication::focusWidget());
                    QVERIFY2(!now || now == from || now->isChecked(),
                             qPrintable(now->objectName() + QStringLiteral(" has the focus, not checked")));
                    if (now && !reached.contains(now->objectName()))
                        reached << now->objectName();
                }
            for (QRadioButton* radio : group)
                QVERIFY2(
                    reached.contains(radio->objectName()),
                    qPrintable(radio->objectName() + QStringLiteral(" is never reached by the arrow keys")));
        }
        w->close();
    }

    // A key on a player's name switches his participation, as a click on his box does.
    void spaceOnANameSwitchesParticipation()
    {
        GameDay day;
        TFormBowling window(day);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView* g = viewOf(&window, "StringGridErgebnis");
        g->setFocus();
        setCurrentCell(g, 4, 0);
        auto* box = window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl4"));
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(!box->isChecked());
        QCOMPARE(day.player(4).Participation, 0);
        QCOMPARE(box->toolTip(), QStringLiteral("Spieler fehlt unentschuldigt"));
        QCOMPARE(g->currentIndex().row(), 4);
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QCOMPARE(day.player(4).Participation, 1);
        QCOMPARE(box->toolTip(), QStringLiteral("Spieler fehlt entschuldigt"));
        // The count cells have no hint that would cover the rows below them.
        QVERIFY(g->model()->index(4, 1).data(Qt::ToolTipRole).toString().isEmpty());
        QVERIFY(m_messages.isEmpty());
        window.close();
    }

    // Coming into the result grid by Tab, the status line tells its keys, and fades.
    void statusLineTellsTheGridKeys()
    {
        SetStatusConfirmationTimesForTesting(50, 50);
        GameDay day;
        TFormBowling window(day);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView* g = viewOf(&window, "StringGridErgebnis");
        auto* help = window.findChild<QCheckBox*>(QStringLiteral("CheckBoxHilfeZeigen"));
        help->setFocus();
        for (int i = 0; i < 60 && QApplication::focusWidget() != g; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), g);
        QLabel* line = StatusConfirmationLabel(&window);
        QVERIFY(line);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), ResultGridKeysText());
        QVERIFY(line->text().contains(QStringLiteral("Leertaste schaltet die Spielteilnahme um")));
        QTRY_VERIFY(!line->isVisible());
        SetStatusConfirmationTimesForTesting(0, 0);
        window.close();
    }

    // As in the grids the cashiers know: Right at the end of a typed name ends it and goes on
    // to the payment, Left at its start goes back; inside the text the arrows move the caret.
    void arrowsLeaveTheEditorAtTheTextEnds()
    {
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        tabStops(1);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 2,1"));
        typeKeys(QStringLiteral("Bernt"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        typeKeys(QStringLiteral("d"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 2,1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 2,2"));
        QTableWidget* names = gridOf(&dialog, "StringGrid1");
        QCOMPARE(names->item(2, 1)->text(), QStringLiteral("Bernd"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(names->item(2, 2)->text(), QStringLiteral("halber Beitrag"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 2,1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        typeKeys(QStringLiteral("C"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(focusStop(), QStringLiteral("StringGrid1 3,0"));
        QCOMPARE(names->item(3, 1)->text(), QStringLiteral("C"));
        dialog.reject();
    }

    // Every press of the mouse switches the payment, also the second one of a double click.
    void doubleClickOnAPaymentSwitchesTwice()
    {
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTableWidget* names = gridOf(&dialog, "StringGrid1");
        clickCell(names, 3, 2);
        QCOMPARE(names->item(3, 2)->text(), QStringLiteral("halber Beitrag"));
        doubleClickCell(names, 3, 2);
        QCOMPARE(names->item(3, 2)->text(), QStringLiteral("halber Beitrag"));
        doubleClickCell(names, 4, 2);
        QCOMPARE(names->item(4, 2)->text(), QStringLiteral("voller Beitrag"));
        dialog.reject();
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
