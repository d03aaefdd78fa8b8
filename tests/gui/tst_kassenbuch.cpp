// The cash book window's own manners: what stays possible after a deletion, and questions
// asked only when their "Ja" can be carried out.
#include "CashBook.h"
#include "cash/FormKassenbuch.h"
#include "GuiTestSupport.h"
#include "LedgerDatabase.h"
#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Searches all descendants of the widget, not just direct children, so the name must equal the
// object name set in the form. A name that matches nothing gives nullptr.
QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Each test fills a ledger in its own temporary folder, opens the real window on it and clicks its
// buttons. Message boxes go through the hook set in init(), which logs them in m_messages and
// replies from m_answers, so a test can check both what was asked and what the reply did.
class TestKassenbuch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init()
    {
        // Must come before folder(), which dereferences m_dir. Assigning the new directory
        // destroys the one from the previous test, and its files with it.
        m_dir = std::make_unique<QTemporaryDir>();
        SetDataDirectoryForTesting(folder());
        m_messages.clear();
        m_answers.clear();
        // Answers are used up in order. With none queued the reply is Ok, not Yes, so an
        // unexpected question is logged but not confirmed.
        SetMessageHook([this](MessageKind kind, const QString& text) {
            m_messages << MessageRecord(kind, text);
            return m_answers.isEmpty() ? MessageAnswer::Ok : m_answers.takeFirst();
        });
    }
    void cleanup()
    {
        // The hook captures this test object, so it is taken out again after each test, including
        // a failed one.
        SetMessageHook({});
        SetDataDirectoryForTesting(QString());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
    void deletingLeavesTheNextEntryReadyToDelete();
    void reopeningAsksOnlyWhenItCanBeDone();

private:
    QString folder() const { return m_dir->path(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages;
    QList<MessageAnswer> m_answers;
};

void TestKassenbuch::deletingLeavesTheNextEntryReadyToDelete()
{
    {
        // The inner scope ends the database object before the window opens the same folder.
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(SetOpeningBalance(db, 2003, 10000, nullptr));
        // All three share one date; the checks below rely on the rows standing in the order
        // entered.
        for (const char* text : {"Bahnmiete", "Getränke", "Pokal"})
            QVERIFY(AddCashEntry(db, {QDate(2003, 3, 10), QString::fromUtf8(text), -1000}, nullptr));
    }
    TFormKassenbuch book(folder(), 2003);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QTableWidget* table = gridOf(&book, "TableKassenbuch");
    QPushButton* remove = button(&book, "ButtonKassenbuchLoeschen");
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(!remove->isEnabled());

    // visualRect() gives viewport coordinates, so the click goes to the viewport rather than the
    // table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 1)).center());
    QVERIFY(remove->isEnabled());
    // Queued before the click, because the question is answered while mouseClick() is still
    // running.
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    // The row that moved up is the current one, and it can be deleted at once.
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Getränke"));
    QVERIFY(remove->isEnabled());

    // The last entry deleted: the one before is current and deletable.
    table->setCurrentCell(1, 1);
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
    // Row 1 is gone, so the current row has to fall back to 0.
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(remove->isEnabled());
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!remove->isEnabled());
    // Three deletions, one question each, and no further message.
    QCOMPARE(m_messages.size(), 3);
    book.close();
}

void TestKassenbuch::reopeningAsksOnlyWhenItCanBeDone()
{
    {
        LedgerDatabase db;
        QVERIFY(db.open(folder()));
        QVERIFY(SetOpeningBalance(db, 2024, 10000, nullptr));
        QVERIFY(CloseYear(db, 2024, QDate(2025, 1, 5), nullptr));
        QVERIFY(CloseYear(db, 2025, QDate(2026, 1, 5), nullptr));
    }
    TFormKassenbuch book(folder(), 2024);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QPushButton* reopen = button(&book, "ButtonKassenbuchOeffnen");
    QVERIFY(reopen->isVisible() && reopen->isEnabled());

    // 2025 is closed too: no question, at once what to do first.
    QTest::mouseClick(reopen, Qt::LeftButton);
    // Comparing the whole list also proves that no confirmation came before or after the notice.
    QCOMPARE(m_messages, QStringList{QStringLiteral("Information: Der Jahresabschluss 2024 kann jetzt nicht "
                                                    "zurückgenommen werden.\r\rZuerst muss das Jahr 2025 "
                                                    "wieder geöffnet werden.")});
    QVERIFY(book.Book()->Closed);

    // The latest closing can be taken back: asked, and "Ja" does it.
    auto* years = book.findChild<QComboBox*>(QStringLiteral("ComboBoxKassenbuchJahr"));
    // The year is found by the item's data, not its label or position.
    years->setCurrentIndex(years->findData(2025));
    // Drops the earlier notice so that the count covers this click alone.
    m_messages.clear();
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(reopen, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(
        QStringLiteral("Confirmation: Soll der Jahresabschluss 2025 zurückgenommen")));
    QVERIFY(!book.Book()->Closed);

    // Then 2024 in turn.
    years->setCurrentIndex(years->findData(2024));
    // With 2025 open again, 2024 is the latest closed year, so the button that refused before now
    // asks.
    m_messages.clear();
    m_answers = {MessageAnswer::Yes};
    QTest::mouseClick(reopen, Qt::LeftButton);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(
        QStringLiteral("Confirmation: Soll der Jahresabschluss 2024 zurückgenommen")));
    QVERIFY(!book.Book()->Closed);
    book.close();
}

QTEST_MAIN(TestKassenbuch)
#include "tst_kassenbuch.moc"
