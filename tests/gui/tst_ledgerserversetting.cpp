// Choosing the club server in "Datenordner …" and its password at start: kept in the settings
// without the password, asked in a dialog, and used by every ledger of the run.
#include "files/FormDatenordner.h"
#include "GuiTestSupport.h"
#include "cash/LedgerServerSetting.h"
#include "Platform.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

// Drives the settings dialogs as a user would: a test hands onNextDialog a handler, then makes the
// call that opens the dialog, and the handler fills and closes it before that call returns. The
// order matters, because a handler registered after the call would come too late. What the handler
// sees goes out through captured locals. The tests then compare the collected messages, the stored
// choice and the server LedgerDatabase holds for the process. Those last two are shared by the
// tests, so init() and cleanup() reset both.
class TestLedgerServerSetting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpGermanTestEnvironment(); }
    void init();
    void cleanup();
    void serverChosenInTheFolderDialog();
    void incompleteServerIsRefused();
    void passwordAskedAtStartAndNeverStored();

private:
    // Filled through the message hook that init() installs. Tests compare the whole list, so an
    // unexpected extra message fails them as well as a missing one.
    QStringList m_messages;
};

namespace
{

// Reads the raw file rather than asking QSettings for keys, so a value is found under whatever key
// it was written. A file that can't be opened gives an empty array, so a caller checking that
// something is absent must also check that something known is present.
QByteArray settingsBytes()
{
    QFile file(QSettings(QStringLiteral("kegloria"), QStringLiteral("kegloria")).fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Passes the texts on exactly as given, blanks and empty strings included, so that tidying or
// refusing them is left to the dialog.
void fillServer(QWidget* dialog, const QString& host, int port, const QString& database, const QString& user)
{
    dialog->findChild<QGroupBox*>(QStringLiteral("GroupVereinsserver"))->setChecked(true);
    dialog->findChild<QLineEdit*>(QStringLiteral("EditServerRechner"))->setText(host);
    dialog->findChild<QSpinBox*>(QStringLiteral("SpinServerPort"))->setValue(port);
    dialog->findChild<QLineEdit*>(QStringLiteral("EditServerDatenbank"))->setText(database);
    dialog->findChild<QLineEdit*>(QStringLiteral("EditServerBenutzer"))->setText(user);
}

} // namespace

void TestLedgerServerSetting::init()
{
    QSettings(QStringLiteral("kegloria"), QStringLiteral("kegloria")).clear();
    // An empty server means none is set. Without this, the server put in use by the password test
    // would still be there for a test that expects none.
    LedgerDatabase::useServer({});
    collectMessages(m_messages);
}

void TestLedgerServerSetting::cleanup()
{
    SetMessageHook({});
    QSettings(QStringLiteral("kegloria"), QStringLiteral("kegloria")).clear();
    LedgerDatabase::useServer({});
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void TestLedgerServerSetting::serverChosenInTheFolderDialog()
{
    // Starts false, so the check after the call also fails if the handler never ran or left early:
    // a failing QVERIFY inside the lambda returns from the lambda only.
    bool closed = false;
    onNextDialog([&](QWidget* dialog) {
        QVERIFY(!dialog->findChild<QGroupBox*>(QStringLiteral("GroupVereinsserver"))->isChecked());
        fillServer(dialog, " vereinsheim ", 5433, "kegeln", "kasse");
        clickChild(dialog, "ButtonDatenordnerOK");
        closed = !dialog->isVisible();
    });
    ShowDataFolderSetting();
    QVERIFY(closed);
    QCOMPARE(m_messages,
             QStringList{"Zahlungen und Kassenbuch liegen ab dem nächsten Start auf dem Vereinsserver "
                         "\"postgresql://kasse@vereinsheim:5433/kegeln\"."});
    const LedgerServerChoice chosen = ChosenLedgerServer();
    QVERIFY(chosen.Used);
    QCOMPARE(chosen.Server.address(), QStringLiteral("postgresql://kasse@vereinsheim:5433/kegeln"));
    QVERIFY(!chosen.RememberPassword);
    // The running program stays with the ledger it has.
    QVERIFY(!LedgerDatabase::server().isSet());

    // Shown again as chosen; switched off, the folder's file holds the ledger again.
    m_messages.clear();
    // Only the group's check mark is changed here; the host and port stay filled in, so the check
    // mark alone decides whether the server is used.
    onNextDialog([&](QWidget* dialog) {
        auto* group = dialog->findChild<QGroupBox*>(QStringLiteral("GroupVereinsserver"));
        QVERIFY(group->isChecked());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("EditServerRechner"))->text(), "vereinsheim");
        QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("SpinServerPort"))->value(), 5433);
        group->setChecked(false);
        clickChild(dialog, "ButtonDatenordnerOK");
    });
    ShowDataFolderSetting();
    QCOMPARE(m_messages, QStringList{"Zahlungen und Kassenbuch liegen ab dem nächsten Start wieder in der "
                                     "Kassendatei des Datenordners."});
    QVERIFY(!ChosenLedgerServer().Used);
}

void TestLedgerServerSetting::incompleteServerIsRefused()
{
    bool stayedOpen = false;
    onNextDialog([&](QWidget* dialog) {
        // Only the database is left empty, so the refusal can come from nothing else.
        fillServer(dialog, "vereinsheim", 5432, "", "kasse");
        clickChild(dialog, "ButtonDatenordnerOK");
        stayedOpen = dialog->isVisible();
        // The refused dialog is still open, and ShowDataFolderSetting() returns only once it is
        // closed.
        clickChild(dialog, "ButtonDatenordnerAbbruch");
    });
    ShowDataFolderSetting();
    QVERIFY(stayedOpen);
    QCOMPARE(m_messages, QStringList{"Bitte Rechner, Datenbank und Benutzer des Vereinsservers angeben."});
    QVERIFY(!ChosenLedgerServer().Used);
}

void TestLedgerServerSetting::passwordAskedAtStartAndNeverStored()
{
    LedgerServerChoice choice;
    choice.Used = true;
    choice.Server.Host = "vereinsheim";
    choice.Server.Database = "kegeln";
    // Markup in the user name shows whether the prompt treats it as text: a QLabel left at its
    // automatic format would render the tags as bold.
    choice.Server.User = "<b>kasse</b>";
    QVERIFY(SetChosenLedgerServer(choice, nullptr));
    QString label;
    onNextDialog([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("FormVereinsserverPasswort"));
        auto* input = qobject_cast<QInputDialog*>(dialog);
        QVERIFY(input);
        QCOMPARE(input->textEchoMode(), QLineEdit::Password);
        label = input->labelText();
        for (QLabel* l : dialog->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        input->setTextValue("geheim");
        input->accept();
    });
    UseChosenLedgerServer(nullptr);
    // No port was set in the choice, so 5432 is the default of LedgerServer. The user's part
    // between the two matched ends is left open, as the address may write the angle brackets
    // differently.
    QVERIFY2(
        label.startsWith(QStringLiteral("Passwort für die Kasse auf dem Vereinsserver\npostgresql://")) &&
            label.endsWith(QStringLiteral("@vereinsheim:5432/kegeln:")),
        qPrintable(label));
    const LedgerServer used = LedgerDatabase::server();
    QCOMPARE(used.Host, QStringLiteral("vereinsheim"));
    QCOMPARE(used.User, QStringLiteral("<b>kasse</b>"));
    QCOMPARE(used.Password, QStringLiteral("geheim"));
    QVERIFY(m_messages.isEmpty());
    const QByteArray stored = settingsBytes();
    // Shows that the file was really read; with an empty result the password check below would
    // pass without proving anything.
    QVERIFY(stored.contains("vereinsheim"));
    QVERIFY(!stored.contains("geheim"));
}

QTEST_MAIN(TestLedgerServerSetting)
#include "tst_ledgerserversetting.moc"
