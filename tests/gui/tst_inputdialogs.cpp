/*
 * Opens the dialogs for player names, rates and the data folder, works them with simulated clicks
 * and keys, and checks both what they show and what they leave in the GameDay. Widgets are found
 * by object name, so renaming one in a dialog breaks the lookup here. Message boxes do not appear:
 * a hook records the text and supplies the answer. Tests of blocking dialog functions queue their
 * clicks with a zero timer before the call, since the call returns only once the dialog is closed.
 * Functions ending in _data supply the rows for the test of the same name.
 */
#include "gameday/FormBowlingSpieler.h"
#include "gameday/FormBowlingWerte.h"
#include "files/FormDatenordner.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "widgets/MessageBox.h"
#include "Money.h"
#include "Platform.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestInputDialogs : public QObject
{
    Q_OBJECT

private:
    // Filled by the hook that init() installs. A test that sets its own hook has to append here
    // itself, or its message checks see an empty list.
    QStringList m_messages;

    // Builds the expected refusal text. The player number is filled in before the name, so a
    // percent sign in a name is not taken for a marker of the number.
    static QString refusal(int player, const QString& name)
    {
        return QStringLiteral("Der Name von Spieler %1 enthält Zeichen, die nicht gespeichert werden können:"
                              "\r\r%2\r\rBitte ändern Sie den Namen.")
            .arg(player)
            .arg(name);
    }

    // Clicks the middle of a cell. visualRect() answers in viewport coordinates, so the click has
    // to go to the viewport and not to the grid itself.
    static void clickCell(QTableWidget* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
    }

    void init()
    {
        m_messages.clear();
        // The hook returns at once, so a message cannot block a test that runs without a user.
        SetMessageHook([this](MessageKind, const QString& text) {
            m_messages << text;
            return MessageAnswer::Ok;
        });
    }

    void cleanup()
    {
        // The hook holds a pointer to this object and is taken out before anything else is cleaned
        // up.
        SetMessageHook({});
        // Widgets given to deleteLater() exist until their delete event is handled. Without this
        // flush they would still count as top-level widgets in the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left open");
    }

    // Row 0 of each grid holds the column titles. In the second grid the players are offset by 8:
    // row 4 shows player 12, and row 2 shows player 10 in the tests further down.
    void namesDialogShowsPlayersInTwoGrids()
    {
        GameDay day;
        day.player(12).Name = QStringLiteral("Meier");
        day.player(12).PaymentClass = PaymentClassHalf;
        TFormSpielerDialog dialog(day);
        auto* second = dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
        QVERIFY(second);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Spielernamen eingeben"));
        QCOMPARE(second->item(4, 0)->text(), QStringLiteral("Spieler 12"));
        QCOMPARE(second->item(4, 1)->text(), QStringLiteral("Meier"));
        QCOMPARE(second->item(4, 2)->text(), QStringLiteral("halber Beitrag"));
        QCOMPARE(second->item(0, 1)->text(), QStringLiteral("Name"));
        QCOMPARE(second->item(0, 2)->text(), QStringLiteral("Bezahlung"));
    }

    // What "OK" stores for player 3 after his name and payment cells were set.
    void namesDialogStoresOnOk_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("paymentClicks");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("paymentClass");

        // The letters a to t are 20 characters; the first 15 end at o.
        QTest::newRow("20 characters cut to 15") << "Spieler 3"
                                                 << "Abcdefghijklmnopqrst" << 0 << "Abcdefghijklmno"
                                                 << "1";
        QTest::newRow("half payer") << "Spieler 3"
                                    << "Meier" << 1 << "Meier"
                                    << "2";
        // One click on the payment cell switches from full to half, the next one back, so "1"
        // becomes "2" and then "1" again.
        QTest::newRow("two clicks restore full") << "Spieler 3"
                                                 << "Meier" << 2 << "Meier"
                                                 << "1";
        // An empty name is a real entry: it replaces "Meier", and the payment click is stored with
        // it. The default name in the rows below behaves differently.
        QTest::newRow("emptied name") << "Meier"
                                      << "" << 1 << ""
                                      << "2";
        QTest::newRow("blanks kept") << "Spieler 3"
                                     << "  Ute Klein " << 0 << "  Ute Klein "
                                     << "1";
        // A cell that reads "Spieler 3" counts as not filled in. The whole slot is skipped, so
        // even the payment click is dropped and the class stays "1".
        QTest::newRow("default name leaves slot unchanged") << "Spieler 3"
                                                            << "Spieler 3" << 1 << "Spieler 3"
                                                            << "1";
        // The same skip with another name in the slot: "Meier" survives although the cell now
        // shows the default name.
        QTest::newRow("default name keeps an old name") << "Meier"
                                                        << "Spieler 3" << 1 << "Meier"
                                                        << "1";
        QTest::newRow("markup stays text") << "Spieler 3"
                                           << "<b>Bo</b>" << 0 << "<b>Bo</b>"
                                           << "1";
    }

    // Sets the cell text directly instead of typing it. That goes round the cell editor and its
    // length limit, so the cut to 15 has to happen on the way from the grid to the GameDay.
    void namesDialogStoresOnOk()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, typed);
        QFETCH(int, paymentClicks);
        GameDay day;
        day.player(3).Name = oldName;
        TFormSpielerDialog dialog(day);
        dialog.show();
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        grid->item(3, 1)->setText(typed);
        for (int i = 0; i < paymentClicks; ++i)
            clickCell(grid, 3, 2);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonOKWert")), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTEST(day.player(3).Name, "name");
        QTEST(day.player(3).PaymentClass, "paymentClass");
        // The neighbour was not touched and must keep its default name after OK.
        QCOMPARE(day.player(4).Name, QStringLiteral("Spieler 4"));
        QVERIFY(m_messages.isEmpty());
    }

    // However the name's editor is opened: by the program, by typing onto the cell, by F2.
    void namesDialogTypingStopsAtFifteen_data()
    {
        // The number selects the branch in the test below: 0 calls editItem(), 1 types a letter
        // onto the cell, 2 presses F2.
        QTest::addColumn<int>("opening");
        QTest::newRow("opened for the name") << 0;
        QTest::newRow("typed onto the cell") << 1;
        QTest::newRow("F2") << 2;
    }

    void namesDialogTypingStopsAtFifteen()
    {
        QFETCH(int, opening);
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        // Simulated keys depend on the focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
        grid->setFocus();
        grid->setCurrentCell(2, 1);
        // 18 characters; "Wilhelmine" and the blank make 11, so the limit of 15 leaves "Fisc" of
        // the surname.
        QString typed = QStringLiteral("Wilhelmine Fischer");
        if (opening == 0)
            grid->editItem(grid->item(2, 1));
        else if (opening == 2)
            QTest::keyClick(grid, Qt::Key_F2);
        else {
            // This key opens the editor and is already its first letter. It is taken off the text
            // still to be typed, or the name would begin with "WW".
            QTest::keyClick(grid, 'W');
            typed.remove(0, 1);
        }
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // In the other two cases the editor opens with the old name, which has to be selected so
        // that typing replaces it. After typing onto the cell, selecting would let the next letter
        // overwrite the "W".
        if (opening != 1)
            editor->selectAll();
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), QStringLiteral("Wilhelmine Fisc"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The item delegate commits on Return through a queued call, so the cell may get its text
        // only after events have run.
        QTRY_COMPARE(grid->item(2, 1)->text(), QStringLiteral("Wilhelmine Fisc"));
        // Enter ends the name only; the dialog stays open.
        QVERIFY(dialog.isVisible());
        // Ending the cell editor changes the grid alone; the GameDay waits for OK.
        QCOMPARE(day.player(2).Name, QStringLiteral("Spieler 2"));
    }

    // One name that cannot be stored holds back the whole dialog. Player 1 gets a valid name and
    // comes before player 10, so storing player by player until the first bad name would show up
    // here.
    void namesDialogRefusesNameOutsideTheFileCharacters()
    {
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
        grid->item(2, 1)->setText(QStringLiteral("Łukasz"));
        dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid1"))
            ->item(1, 1)
            ->setText(QStringLiteral("Jörg €"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonOKWert")), Qt::LeftButton);

        QCOMPARE(m_messages, QStringList{refusal(10, QStringLiteral("Łukasz"))});
        QVERIFY(dialog.isVisible());
        QCOMPARE(day.player(1).Name, QStringLiteral("Spieler 1"));
        QCOMPARE(day.player(10).Name, QStringLiteral("Spieler 10"));
    }

    // The dialog asks the file's own encoder: what it takes, the save writes, and what the save
    // would refuse never gets past OK.
    void namesDialogTakesWhatTheFileHolds_data()
    {
        // "held" says whether Windows-1252 has a code for every character of the name. The names
        // are shorter than 15 characters, so the length cut cannot blur the result.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");
        QTest::newRow("umlauts and euro") << QStringLiteral("Jörg Müß €") << true;
        QTest::newRow("Windows-1252's own letters") << QStringLiteral("Œlig Šimon Ÿ") << true;
        QTest::newRow("typographic quotes and dash") << QStringLiteral("„Bo“ – ‰") << true;
        QTest::newRow("Polish L") << QStringLiteral("Łukasz") << false;
        // Windows-1252 has ö but not ő, so looking like a German umlaut is not enough.
        QTest::newRow("Hungarian double acute") << QStringLiteral("Győző") << false;
        QTest::newRow("c acute") << QStringLiteral("Ivić") << false;
        QTest::newRow("Cyrillic") << QStringLiteral("Иван") << false;
        QTest::newRow("emoji") << QStringLiteral("Bo 🎳") << false;
    }

    void namesDialogTakesWhatTheFileHolds()
    {
        QFETCH(QString, name);
        QFETCH(bool, held);
        // Checks the row against the encoder first. If this fails, the row's expectation is wrong
        // and not the dialog.
        QCOMPARE(EncodeWindows1252(name).has_value(), held);
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid2"))->item(2, 1)->setText(name);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonOKWert")), Qt::LeftButton);

        if (!held) {
            QCOMPARE(m_messages, QStringList{refusal(10, name)});
            QVERIFY(dialog.isVisible());
            QCOMPARE(day.player(10).Name, QStringLiteral("Spieler 10"));
            return;
        }
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(day.player(10).Name, name);
        QString error;
        // Takes the accepted name through the file format and back. player() counts from 1 and
        // Players from 0, so player 10 is found at index 9.
        const std::optional<QByteArray> bytes = EncodeGameDayFile(day, QStringLiteral("1.0"), &error);
        QVERIFY2(bytes, qPrintable(error));
        QCOMPARE(DecodeGameDayFile(*bytes)->Players[9].Name, name);
    }

    // Uses the blocking function in place of a dialog object. The zero timer fires inside the
    // dialog's own event loop, where activeModalWidget() finds it.
    void namesDialogCancelChangesNothing()
    {
        GameDay day;
        // Starts as true, so the false checked below must come from the call.
        bool accepted = true;
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            grid->item(1, 1)->setText(QStringLiteral("Meier"));
            clickCell(grid, 1, 2);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonAbbruchWert")),
                              Qt::LeftButton);
        });
        accepted = ShowPlayerNamesDialog(day);
        QVERIFY(!accepted);
        QCOMPARE(day.player(1).Name, QStringLiteral("Spieler 1"));
        QCOMPARE(day.player(1).PaymentClass, QStringLiteral("1"));
    }

    // Escape throws typed names away only after a yes; unchanged names go at once.
    void namesDialogEscapeAsksWhenNamesChanged_data()
    {
        // "answer" is what the hook returns if a question comes, "asked" whether one should come,
        // "closed" whether the dialog should then be gone.
        QTest::addColumn<bool>("typeName");
        QTest::addColumn<bool>("togglePayment");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // The answer here is No and the dialog still closes, because without a change there is no
        // question to answer.
        QTest::newRow("nothing changed") << false << false << MessageAnswer::No << false << true;
        QTest::newRow("typed name, Nein") << true << false << MessageAnswer::No << true << false;
        QTest::newRow("typed name, Ja") << true << false << MessageAnswer::Yes << true << true;
        QTest::newRow("payment switched, Nein") << false << true << MessageAnswer::No << true << false;
    }

    void namesDialogEscapeAsksWhenNamesChanged()
    {
        QFETCH(bool, typeName);
        QFETCH(bool, togglePayment);
        QFETCH(MessageAnswer, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QList<MessageKind> kinds;
        // Replaces the hook of init() to record the kind of message as well and to give the row's
        // answer. It refers to local variables, which is fine as long as no message comes after
        // the test has returned; cleanup() removes it.
        SetMessageHook([&](MessageKind kind, const QString& text) {
            kinds << kind;
            m_messages << text;
            return answer;
        });
        GameDay day;
        TFormSpielerDialog dialog(day);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("StringGrid2"));
        // Row 3 of the second grid is player 11. Tab commits the name and ends its editor; Escape
        // pressed inside that editor would be spent on the editor instead of the dialog.
        if (typeName) {
            grid->setFocus();
            grid->setCurrentCell(3, 1);
            QTest::keyClick(grid, Qt::Key_F2);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Meier"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        if (togglePayment)
            clickCell(grid, 5, 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(m_messages, asked ? QStringList{QStringLiteral("Eingabe verwerfen?")} : QStringList{});
        const QList<MessageKind> questionKind{MessageKind::CautiousConfirmation};
        QCOMPARE(kinds, asked ? questionKind : QList<MessageKind>());
        QCOMPARE(dialog.isVisible(), !closed);
        // The name stays in the cell after a No, so nothing has to be typed twice. After a Yes the
        // dialog is only hidden and its grid can still be read.
        if (typeName)
            QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("Meier"));
        // Holds for both outcomes: a QDialog that has not finished reports 0, which is also the
        // value of Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(day.player(11).Name, QStringLiteral("Spieler 11"));
    }

    // Steps of the value change dialog: + up, - down.
    void valueDialogSteps_data()
    {
        // "kind" is a RateKind number and also the index into the table of rates in the test.
        // Amounts are whole cents.
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("stored");

        // One step is 2 cents: 5, 7, 9, 11.
        QTest::newRow("strikes three up") << 2 << qint64(5) << "+++"
                                          << "   0,11 EUR" << qint64(11);
        // 10, 8, 6, 4, 2 takes four clicks; the other 46 must not go below 2.
        QTest::newRow("fouls fifty down stop at 0,02")
            << 3 << qint64(10) << QString(50, '-') << "   0,02 EUR" << qint64(2);
        // 49 + 2 would be 51 and is held at 50; the second click changes nothing.
        QTest::newRow("0,49 up stops at 0,50") << 1 << qint64(49) << "++"
                                               << "   0,50 EUR" << qint64(50);
        // A value above the upper limit is not pulled down to 0,50 by a step down: 100 - 2 = 98.
        QTest::newRow("1,00 down") << 1 << qint64(100) << "-"
                                   << "   0,98 EUR" << qint64(98);
        // A step up does apply the upper limit, so 1,00 falls to 0,50 although the button points
        // up.
        QTest::newRow("1,00 up") << 1 << qint64(100) << "+"
                                 << "   0,50 EUR" << qint64(50);
        // Opening the dialog and pressing OK without a step leaves a value beyond the limit as it
        // is.
        QTest::newRow("1,00 unchanged") << 1 << qint64(100) << ""
                                        << "   1,00 EUR" << qint64(100);
        QTest::newRow("fee from 0 up") << 5 << qint64(0) << "+"
                                       << "   0,02 EUR" << qint64(2);
        // 0 - 2 is below the lower limit and is raised to 2, so both directions lead from 0 to
        // 0,02.
        QTest::newRow("fee from 0 down") << 5 << qint64(0) << "-"
                                         << "   0,02 EUR" << qint64(2);
    }

    void valueDialogSteps()
    {
        QFETCH(int, kind);
        QFETCH(qint64, start);
        QFETCH(QString, steps);
        GameDay day;
        // Kinds 0 and 4 have no rate, hence the null entries. A row of this test may use only 1,
        // 2, 3 or 5, because the pointer is followed without a check.
        Cents* rates[] = {nullptr, &day.Tariffs.PinRate,     &day.Tariffs.StrikeRate, &day.Tariffs.FoulRate,
                          nullptr, &day.Tariffs.ViolationFee};
        *rates[kind] = start;

        TFormWerteDialog dialog(day, RateKind(kind));
        dialog.show();
        auto* up = dialog.findChild<QToolButton*>(QStringLiteral("SpinButtonWerteUp"));
        auto* down = dialog.findChild<QToolButton*>(QStringLiteral("SpinButtonWerteDown"));
        for (QChar step : steps)
            QTest::mouseClick(step == QLatin1Char('+') ? up : down, Qt::LeftButton);
        QTEST(dialog.findChild<QLineEdit*>(QStringLiteral("EditWert"))->text(), "shown");
        // The steps have moved only the shown value; the rate itself changes with OK.
        QCOMPARE(*rates[kind], start);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonOKWert")), Qt::LeftButton);
        QTEST(*rates[kind], "stored");
    }

    // Up, up, down is a net step of 2 cents, so 0,07 also shows that a new GameDay has a strike
    // rate of 0,05. The field is read-only, yet the arrow keys still work in it.
    void valueDialogCaptionAndKeys()
    {
        GameDay day;
        TFormWerteDialog dialog(day, RateKind::Strikes);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Wertänderung:  STRIKES"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EditWert"));
        QVERIFY(edit->isReadOnly());
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("   0,07 EUR"));
    }

    void valueDialogWithoutRate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NAME") << 0 << "0";
        QTest::newRow("BETRAG") << 4 << "   0,02 EUR";
    }

    void valueDialogWithoutRate()
    {
        QFETCH(int, kind);
        GameDay day;
        // A copy taken before the dialog opens, to compare all four rates after OK. A kind without
        // a rate must not write into a neighbouring one.
        const TariffSet before = day.Tariffs;
        TFormWerteDialog dialog(day, RateKind(kind));
        dialog.show();
        QTEST(dialog.findChild<QLineEdit*>(QStringLiteral("EditWert"))->text(), "shown");
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonOKWert")), Qt::LeftButton);
        QCOMPARE(day.Tariffs.PinRate, before.PinRate);
        QCOMPARE(day.Tariffs.StrikeRate, before.StrikeRate);
        QCOMPARE(day.Tariffs.FoulRate, before.FoulRate);
        QCOMPARE(day.Tariffs.ViolationFee, before.ViolationFee);
    }

    // Both ways out must count as a cancel, the button and the Escape key pressed in the value
    // field.
    void valueDialogCancelKeepsRate_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Abbruch") << false;
        QTest::newRow("Escape") << true;
    }

    void valueDialogCancelKeepsRate()
    {
        QFETCH(bool, escape);
        GameDay day;
        // Three steps up would make 8 of the 2 cents if anything were stored on the way out.
        QTimer::singleShot(0, [escape] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("SpinButtonWerteUp")),
                                  Qt::LeftButton);
            if (escape)
                QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("EditWert")), Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonAbbruchWert")),
                                  Qt::LeftButton);
        });
        // A cancelled dialog returns 0. That is not the rate, which stays at 2.
        QCOMPARE(ShowValueChangeDialog(day, RateKind::Pins), Cents(0));
        QCOMPARE(day.Tariffs.PinRate, Cents(2));
    }

    // The foul rate of a new day is 10 cents; one step down gives 8, both as the return value and
    // in the GameDay.
    void valueDialogReturnsValueOnOk()
    {
        GameDay day;
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("SpinButtonWerteDown")),
                              Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonOKWert")),
                              Qt::LeftButton);
        });
        QCOMPARE(ShowValueChangeDialog(day, RateKind::Fouls), Cents(8));
        QCOMPARE(day.Tariffs.FoulRate, Cents(8));
    }

    // The note under the path: the first sentence on its own line, the default folder right
    // after "Ohne Einstellung ist es" rather than below a line of three words.
    void dataFolderDialogNote()
    {
        QTemporaryDir dir;
        SetDataDirectoryForTesting(dir.path());
        TFormDatenordner dialog;
        const QString note = dialog.findChild<QLabel*>(QStringLiteral("LabelDatenordnerHinweis"))->text();
        // The single line break stands after the first sentence, and the path follows the second
        // one directly. The expected path is built with native separators, so the comparison works
        // on each platform.
        QCOMPARE(note, QStringLiteral("Ein anderer Ordner gilt ab dem nächsten Start von Kegloria.\n"
                                      "Ohne Einstellung ist es ") +
                           QDir::toNativeSeparators(QDir::cleanPath(DefaultDataDirectory())));
        // Ends the override before the temporary folder is deleted with its object.
        SetDataDirectoryForTesting({});
    }

    // Alt with a letter no control has is no typing: the folder path keeps its text.
    void dataFolderPathIgnoresUnassignedAltKeys()
    {
        QTemporaryDir dir;
        SetDataDirectoryForTesting(dir.path());
        TFormDatenordner dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EditDatenordner"));
        // The path field receives the focus by itself after the dialog is shown, possibly a little
        // later, so the test waits for it.
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("/srv/kegeln"));
        // One key without and one with Shift, since Shift with Alt is a different combination and
        // could slip past a check for Alt alone.
        QTest::keyClick(edit, Qt::Key_U, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("/srv/kegeln"));
        // Plain typing goes on as before.
        QTest::keyClicks(edit, QStringLiteral("/u"));
        // The "u" refused with Alt is accepted here without it.
        QCOMPARE(edit->text(), QStringLiteral("/srv/kegeln/u"));
        SetDataDirectoryForTesting({});
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included at
// the end of this same file.
QTEST_MAIN(TestInputDialogs)
#include "tst_inputdialogs.moc"
