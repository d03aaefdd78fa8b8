/*
 * Checks the window that shows a player's stored bowling game, frame by frame with running totals,
 * and the message that replaces it when there is no game. The game is put into a GameDay in
 * memory, so no files are involved.
 */
#include "SheetBuilder.h"
#include "gameday/FormSpielAnsicht.h"
#include "GameDay.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <optional>

// After each test, cleanup() lets closed windows live on but fails if one is still visible.
class TestStoredGame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsFramesWithRunningTotals();
    void playerWithoutGameIsTold();
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty() || allHidden()); }

private:
    static bool allHidden()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return false;
        return true;
    }
};

void TestStoredGame::showsFramesWithRunningTotals()
{
    GameDay day;
    // Markup in the name shows whether the window prints it literally or renders it as bold.
    day.player(3).Name = QStringLiteral("<b>Meier</b>");
    AcceptThrowSheet(
        day, 3,
        PinEntryOutcome{PinEntryResult::Accepted, 180, SheetFromFrames("X 7/ 9- X X 8- F9 X 7/ XX9")});

    QStringList marks, totals;
    QString summary, title;
    // Has to be queued first, as ShowStoredGame() returns only after close().
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        title = dialog->windowTitle();
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("TableSpielA"));
        QVERIFY(table);
        for (int f = 0; f < 10; ++f) {
            marks << table->item(0, f)->text();
            totals << table->item(1, f)->text();
        }
        summary = dialog->findChild<QLabel*>(QStringLiteral("LabelSpielSumme"))->text();
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("LabelSpielAnsicht"))->textFormat() ==
                Qt::PlainText);
        dialog->close();
    });
    ShowStoredGame(day, 3);

    QCOMPARE(title, QStringLiteral("Gespeichertes Spiel von <b>Meier</b>"));
    QCOMPARE(marks, QStringList({"X", "7 /", "9 -", "X", "X", "8 -", "F 9", "X", "7 /", "X X 9"}));
    // Strikes and spares wait for later throws: frame 4 is 10 + 10 + 8 = 28, taking 48 to 76. The
    // foul scores 0, so frame 7 adds 9.
    QCOMPARE(totals, QStringList({"20", "39", "48", "76", "94", "102", "111", "131", "151", "180"}));
    QCOMPARE(summary, QStringLiteral("Pins gesamt: 180   6 Strikes, 2 Spares, 1 Fouls"));
}

void TestStoredGame::playerWithoutGameIsTold()
{
    GameDay day;
    // Stays empty if no message comes, which then fails the comparison.
    std::optional<MessageKind> kind;
    QString text;
    SetMessageHook([&](MessageKind k, const QString& t) {
        kind = k;
        text = t;
        return MessageAnswer::Ok;
    });
    ShowStoredGame(day, 5);
    // The hook refers to locals of this test, and cleanup() does not remove it here.
    SetMessageHook({});
    QCOMPARE(kind, std::optional(MessageKind::Information));
    QCOMPARE(text, QStringLiteral("Für Spieler 5 ist kein Spiel gespeichert."));
}

QTEST_MAIN(TestStoredGame)
#include "tst_storedgame.moc"
