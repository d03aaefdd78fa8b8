// A game day typed into the real windows survives the end of the program without a save:
// the recovery file, the question at the next start, and what the answers do.
#include "TestFiles.h"
#include "CheckedFile.h"
#include "gameday/FormKegloria.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "gameday/GameDayRecovery.h"
#include "GuiTestSupport.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "RecoveryFile.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace
{

// Keys as the cashier types them into the focused control; '\t' is Tab.
void typeKeys(const QString& keys)
{
    for (const QChar key : keys) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        if (key == QLatin1Char('\t'))
            QTest::keyClick(target, Qt::Key_Tab);
        else
            QTest::keyClick(target, char(key.toLatin1()));
    }
}

// Eight games of an evening, as keys of the pin entry.
const QStringList Games{
    QStringLiteral("X\t").repeated(12),
    QStringLiteral("X\t7\t3\t9\t0\tX\tX\t8\t0\tF\t9\tX\t7\t3\tX\tX\t9\t"),
    QStringLiteral("9\t0\t").repeated(10),
    QStringLiteral("5\t5\t").repeated(10) + QStringLiteral("5\t"),
    QStringLiteral("F\t1\t").repeated(10),
    QStringLiteral("3\t4\t").repeated(9) + QStringLiteral("X\tX\tX\t"),
    QStringLiteral("0\t0\t").repeated(10),
    QStringLiteral("8\t2\tX\t").repeated(5) + QStringLiteral("3\t4\t"),
};

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QStringList m_messages;
    MessageAnswer m_confirmationAnswer = MessageAnswer::Yes;

    QString dataRecovery() const { return m_data + RecoveryFileName(); }
    static QString userRecovery() { return GameDayRecovery::userFolder() + RecoveryFileName(); }

    static void show(TFormBowling& window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Alt+S and the date dialog confirmed on `date`.
    static void saveWithAltS(TFormBowling& window, const QDate& date)
    {
        onNextDialog([date](QWidget* dialog) {
            dialog->findChild<QCalendarWidget*>(QStringLiteral("KalenderSpieltag"))->setSelectedDate(date);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(QFile::exists(DataDirectory() + GameDayFileName(date)));
    }

    // Names through the names dialog, eight games through the pin entry, a count, an absence.
    static void typeAnEvening(TFormBowling& window)
    {
        onNextDialog([](QWidget* dialog) {
            for (int n = 1; n <= PlayerCount; ++n) {
                QTableWidget* grid = gridOf(dialog, n <= 8 ? "StringGrid1" : "StringGrid2");
                const int row = n <= 8 ? n : n - 8;
                grid->setFocus();
                grid->setCurrentCell(row, 1);
                QTest::keyClick(grid, Qt::Key_F2);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kegler %1").arg(n));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (n == 4)
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(row, 2)).center());
            }
            clickChild(dialog, "ButtonOKWert");
        });
        QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(cellText(&window, "StringGridErgebnis", 16, 0), QStringLiteral("Kegler 16"));

        QTableView* grid = viewOf(&window, "StringGridErgebnis");
        for (int n = 1; n <= 8; ++n) {
            onNextDialog([n](QWidget* dialog) {
                typeKeys(Games.at(n - 1));
                clickChild(dialog, "ButtonUebernahme");
            });
            grid->setFocus();
            setCurrentCell(grid, n, 0);
            QTest::keyClick(grid, Qt::Key_Return);
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        }
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        setCurrentCell(grid, 10, 3);
        QTest::keyClicks(grid, QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl12")), Qt::LeftButton);
        QCOMPARE(cellText(&window, "StringGridErgebnis", 10, 3), QStringLiteral("3"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        setUpGermanTestEnvironment();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->filePath(QStringLiteral("DATEN")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(m_data));
        SetDataDirectoryForTesting(m_data);
        QFile::remove(userRecovery());
        m_messages.clear();
        m_confirmationAnswer = MessageAnswer::Yes;
        SetMessageHook([this](MessageKind kind, const QString& text) {
            m_messages << MessageRecord(kind, text);
            if (kind == MessageKind::CautiousConfirmation)
                return MessageAnswer::Yes;
            return kind == MessageKind::Confirmation ? m_confirmationAnswer : MessageAnswer::Ok;
        });
    }

    void cleanup()
    {
        SetMessageHook({});
        SetDataDirectoryForTesting({});
        QFile::remove(userRecovery());
        m_dir.reset();
    }

    // The program ends without a save after eight games; the next start restores the evening and
    // its save is, byte for byte, the save that the evening would have had.
    void restoredEveningSavesTheSameBytes()
    {
        QByteArray atTheKill;
        {
            GameDay day;
            TFormBowling window(day);
            show(window);
            window.DataFolderTaken(QString());
            QVERIFY(m_messages.isEmpty());
            typeAnEvening(window);
            // Every game was taken over: none was closed with a question.
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
            QTRY_VERIFY(DecodeRecoveryFile(readAll(dataRecovery())) &&
                        DecodeRecoveryFile(readAll(dataRecovery()))->Day.player(12).Participation == 0);
            QCOMPARE(window.recoveryFilePath(), dataRecovery());
            atTheKill = readAll(dataRecovery());
            // The save the evening would have had; it takes the recovery file away.
            saveWithAltS(window, QDate(2026, 12, 11));
            QVERIFY(!QFile::exists(dataRecovery()));
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
            // The window goes without its close: the program was killed before the save.
        }
        QVERIFY(writeAll(dataRecovery(), atTheKill));

        GameDay day;
        TFormBowling window(day);
        show(window);
        QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 0), QStringLiteral("Spieler 1"));
        window.DataFolderTaken(QString());
        QCOMPARE(m_messages.size(), 1);
        const QRegularExpression question(QStringLiteral(
            "^Confirmation: Ein nicht gespeicherter Spieltag vom \\d{1,2}\\. \\S+ \\d{4}, \\d\\d:\\d\\d "
            "Uhr wurde gefunden\\. "
            "Wiederherstellen\\?$"));
        QVERIFY2(question.match(m_messages.first()).hasMatch(), qPrintable(m_messages.first()));
        QCOMPARE(cellText(&window, "StringGridErgebnis", 16, 0), QStringLiteral("Kegler 16"));
        QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 1), QStringLiteral("300"));
        QVERIFY(!window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl12"))->isChecked());
        QVERIFY(window.hasUnsavedChanges());

        saveWithAltS(window, QDate(2026, 12, 12));
        QCOMPARE(readAll(m_data + QStringLiteral("Bowling_20261212.BWL")),
                 readAll(m_data + QStringLiteral("Bowling_20261211.BWL")));
        QVERIFY(!QFile::exists(dataRecovery()));
        QCOMPARE(m_messages.size(), 1);
    }

    // Nein keeps the file aside until the next save; a normal end takes the live file away.
    void declinedFileIsKeptUntilTheNextSave()
    {
        // The question is German on an English desktop too.
        const auto english = onAnEnglishDesktop();
        RecoveryState left;
        left.Day.player(1).Name = QStringLiteral("Anna");
        left.WrittenAt = QDateTime(QDate(2026, 12, 11), QTime(22, 5));
        const QByteArray bytes = EncodeRecoveryFile(left);
        QVERIFY(writeAll(dataRecovery(), bytes));
        m_confirmationAnswer = MessageAnswer::No;

        GameDay day;
        TFormBowling window(day);
        show(window);
        window.DataFolderTaken(QString());
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("Confirmation: Ein nicht gespeicherter Spieltag vom 11. Dezember "
                                            "2026, 22:05 Uhr wurde gefunden. Wiederherstellen?")});
        QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 0), QStringLiteral("Spieler 1"));
        QVERIFY(!QFile::exists(dataRecovery()));
        QCOMPARE(readAll(m_data + DeclinedRecoveryFileName()), bytes);

        // A change is kept again; the declined file stays beside it.
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl3")), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(dataRecovery()));
        QVERIFY(QFile::exists(m_data + DeclinedRecoveryFileName()));
        saveWithAltS(window, QDate(2026, 12, 12));
        QVERIFY(!QFile::exists(dataRecovery()));
        QVERIFY(!QFile::exists(m_data + DeclinedRecoveryFileName()));

        // A change, then a normal end without saving: nothing is left for the next start.
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl3")), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(dataRecovery()));
        m_messages.clear();
        SetMessageHook([](MessageKind, const QString&) { return MessageAnswer::No; });
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!QFile::exists(dataRecovery()));
    }

    void damagedFileIsReportedAndKept()
    {
        const QByteArray damaged =
            EncodeRecoveryFile(RecoveryState{{}, {}, {}, QDateTime::currentDateTime()}).left(200);
        QVERIFY(writeAll(dataRecovery(), damaged));
        GameDay day;
        TFormBowling window(day);
        show(window);
        window.DataFolderTaken(QString());
        const QStringList kept =
            QDir(m_data).entryList({QStringLiteral("Kegloria-Wiederherstellung-beschaedigt-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(m_data + kept.first()), damaged);
        QCOMPARE(
            m_messages,
            QStringList{QStringLiteral("Error: Die Wiederherstellungsdatei %1 ist beschädigt und kann nicht "
                                       "gelesen werden. Ein nicht gespeicherter Spieltag kann daraus nicht "
                                       "wiederhergestellt werden.\r\rDie Datei bleibt als %2 erhalten.")
                            .arg(QDir::toNativeSeparators(dataRecovery()),
                                 QDir::toNativeSeparators(m_data + kept.first()))});
        QCOMPARE(cellText(&window, "StringGridErgebnis", 1, 0), QStringLiteral("Spieler 1"));
        // The next change writes a new file; the damaged one stays.
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl3")), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(dataRecovery()));
        QCOMPARE(readAll(m_data + kept.first()), damaged);
    }

    // A data folder held by another computer is not written: the file goes into the user's own
    // folder, and a file the other computer keeps in the data folder is not offered.
    void dataFolderHeldElsewhereKeepsTheFileInTheUsersFolder()
    {
        QVERIFY(writeAll(dataRecovery(),
                         EncodeRecoveryFile(RecoveryState{{}, {}, {}, QDateTime::currentDateTime()})));
        const QByteArray othersFile = readAll(dataRecovery());
        GameDay day;
        TFormBowling window(day);
        show(window);
        window.DataFolderTaken(
            QStringLiteral("Der Datenordner wird gerade von einem anderen Rechner benutzt."));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().startsWith(QStringLiteral("Information: Der Datenordner")));
        QCOMPARE(window.recoveryFilePath(), userRecovery());
        QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("CheckBoxFehl3")), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(userRecovery()));
        QCOMPARE(DecodeRecoveryFile(readAll(userRecovery()))->Day.player(3).Participation, std::uint8_t(0));
        QCOMPARE(readAll(dataRecovery()), othersFile);
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
