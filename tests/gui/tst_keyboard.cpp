// The evening at the keyboard: every key lands where the cashier typed it.
#include "FormKegloria.h"
#include "GameDay.h"
#include "GuiTestSupport.h"
#include "MessageBox.h"
#include "Platform.h"
#include "ProgramWindows.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QPoint cellCenter(QTableWidget* g, int row, int column)
{
    return g->visualRect(g->model()->index(row, column)).center();
}

// Mouse input through the window, as the window system delivers it: a press and a release,
// and for a double click the double-click event in place of the second press.
void clickCell(QTableWidget* g, int row, int column)
{
    QWindow* window = g->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      g->viewport()->mapTo(g->window(), cellCenter(g, row, column)));
}

void doubleClickCell(QTableWidget* g, int row, int column)
{
    QWindow* window = g->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {},
                       g->viewport()->mapTo(g->window(), cellCenter(g, row, column)));
}

// Keys at once, each to whatever has the focus now, as a keyboard sends them.
void typeNow(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, c.toLatin1());
    }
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
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        SetDataDirectoryForTesting(m_dir.filePath(QStringLiteral("DATEN")));
        m_messages.clear();
        SetMessageHook([this](int, const QString& text) {
            m_messages << text;
            return int(AnswerOk);
        });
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
        QTableWidget* g = gridOf(&window, "StringGridErgebnis");

        clickCell(g, 10, column);
        QCOMPARE(g->currentRow(), 10);
        if (doubleClick)
            doubleClickCell(g, 10, column);
        else
            clickCell(g, 10, column);
        typeNow(QStringLiteral("12"));

        QTRY_COMPARE(cellText(&window, "StringGridErgebnis", 10, column), QStringLiteral("12"));
        QCOMPARE(day.player(1).Pins, 180);
        QCOMPARE(day.player(1).Fouls, 12);
        QCOMPARE(column == 1 ? day.player(10).Pins : day.player(10).Fouls, 12);
        QCOMPARE(g->currentRow(), 10);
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
    }

    void typeToFindNeverMovesTheCurrentCell()
    {
        QFETCH(QString, window);
        QFETCH(QString, view);
        QFETCH(int, row);
        QFETCH(int, column);
        ProgramFixture fixture;
        fixture.day.player(5).PaymentClass = PaymentClassHalf;
        std::unique_ptr<QWidget> w;
        for (const ProgramWindow& candidate : programWindows())
            if (candidate.name == window)
                w = candidate.make(fixture);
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
        for (int kind = 0; kind <= 4; ++kind) {
            onNextDialog([&clashes, kind](QWidget* box) {
                clashes << sharedAccelerators(QStringLiteral("message box %1").arg(kind), box);
            });
            ShowMessageWithBeep(kind, QStringLiteral("Text"));
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
