/*
 * Keeps the choice of the club server in the user's settings and its password in the desktop's
 * keyring, and at start hands both to LedgerDatabase. The server's address is the key in the
 * keyring, so it ties the two stores together: under another address the old password is not
 * found. Each keyring access waits in a local event loop until its job has finished.
 * UseChosenLedgerServer has to run before a ledger is opened that should be on the server.
 */
#include "cash/LedgerServerSetting.h"

#include "widgets/MessageBox.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QSettings>
#include <qt6keychain/keychain.h>

namespace
{

// A QSettings cannot be copied; returning it as a temporary builds it directly in the caller's
// variable. Each call makes a new object over the same stored values.
QSettings settings()
{
    return QSettings(QStringLiteral("kegloria"), QStringLiteral("kegloria"));
}

const QString Group = QStringLiteral("Vereinsserver");
const QString KeyringService = QStringLiteral("Kegloria Vereinsserver");

// Runs a keyring job to its end; the desktop's keyring answers over D-Bus.
bool runJob(QKeychain::Job& job, QString* error)
{
    // The jobs live on the caller's stack, so they must not delete themselves when they finish.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before the start, so that the end of the job is not missed. While the loop runs,
    // other events of the program are handled too.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() == QKeychain::NoError)
        return true;
    // Callers that need only success or failure pass null.
    if (error)
        *error = job.errorString();
    return false;
}

// Cancelling and confirming an empty field both give an empty string, so the caller cannot tell
// them apart.
QString askPassword(const LedgerServer& server, QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FormVereinsserverPasswort"));
    dialog.setWindowTitle(QStringLiteral("Vereinsserver"));
    // This call creates the dialog's label, so the loop that sets the text format has to come
    // after it.
    dialog.setLabelText(
        QStringLiteral("Passwort für die Kasse auf dem Vereinsserver\n%1:").arg(server.address()));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    // The address comes from the settings: plain text.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

} // namespace

LedgerServerChoice ChosenLedgerServer()
{
    QSettings s = settings();
    s.beginGroup(Group);
    LedgerServerChoice choice;
    choice.Server.Host = s.value(QStringLiteral("Rechner")).toString();
    // 5432 is PostgreSQL's usual port, taken while none is stored.
    choice.Server.Port = s.value(QStringLiteral("Port"), 5432).toInt();
    choice.Server.Database = s.value(QStringLiteral("Datenbank")).toString();
    choice.Server.User = s.value(QStringLiteral("Benutzer")).toString();
    choice.RememberPassword = s.value(QStringLiteral("PasswortMerken"), false).toBool();
    // The stored switch counts only together with a server that is set; otherwise the choice reads
    // as not used.
    choice.Used = s.value(QStringLiteral("Benutzen"), false).toBool() && choice.Server.isSet();
    return choice;
}

bool SetChosenLedgerServer(const LedgerServerChoice& choice, QString* error)
{
    // Read before anything is overwritten, because the old address is the key of the password to
    // remove. That happens when remembering is switched off, or when it stays on and the address
    // changes.
    const LedgerServerChoice before = ChosenLedgerServer();
    QSettings s = settings();
    s.beginGroup(Group);
    s.setValue(QStringLiteral("Benutzen"), choice.Used);
    s.setValue(QStringLiteral("Rechner"), choice.Server.Host);
    s.setValue(QStringLiteral("Port"), choice.Server.Port);
    s.setValue(QStringLiteral("Datenbank"), choice.Server.Database);
    s.setValue(QStringLiteral("Benutzer"), choice.Server.User);
    s.setValue(QStringLiteral("PasswortMerken"), choice.RememberPassword);
    s.endGroup();
    // Writes the values out now, so that the status checked below covers this very save.
    s.sync();
    // A password no longer wanted in the keyring goes from it.
    if (before.RememberPassword &&
        (!choice.RememberPassword || before.Server.address() != choice.Server.address()))
        RemovePasswordFromKeyring(before.Server);
    if (s.status() == QSettings::NoError)
        return true;
    if (error)
        *error =
            QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: \"%1\".").arg(s.fileName());
    return false;
}

QString PasswordFromKeyring(const LedgerServer& server)
{
    QKeychain::ReadPasswordJob job(KeyringService);
    job.setKey(server.address());
    // A missing entry and a keyring that fails both come back as empty; at start, either one leads
    // to the password being asked.
    return runJob(job, nullptr) ? job.textData() : QString();
}

bool StorePasswordInKeyring(const LedgerServer& server, const QString& password, QString* error)
{
    QKeychain::WritePasswordJob job(KeyringService);
    job.setKey(server.address());
    job.setTextData(password);
    return runJob(job, error);
}

bool RemovePasswordFromKeyring(const LedgerServer& server)
{
    QKeychain::DeletePasswordJob job(KeyringService);
    job.setKey(server.address());
    return runJob(job, nullptr);
}

// A remembered password is looked up first, and the user is asked only when that gives nothing.
// Without remembering, the question comes at every start with a server chosen.
void UseChosenLedgerServer(QWidget* parent)
{
    const LedgerServerChoice choice = ChosenLedgerServer();
    if (!choice.Used)
        return;
    LedgerServer server = choice.Server;
    if (choice.RememberPassword)
        server.Password = PasswordFromKeyring(server);
    if (server.Password.isEmpty()) {
        // After a cancelled question the password stays empty and nothing is stored, but the
        // server is still set below.
        server.Password = askPassword(server, parent);
        QString error;
        // The server is used with the typed password even when storing it fails; the message only
        // says that it will be asked again.
        if (choice.RememberPassword && !server.Password.isEmpty() &&
            !StorePasswordInKeyring(server, server.Password, &error))
            ShowMessageWithBeep(
                MessageKind::Error,
                QStringLiteral("Das Passwort konnte nicht im Schlüsselbund des Desktops gespeichert "
                               "werden (%1); es wird beim nächsten Start wieder gefragt.")
                    .arg(error),
                parent);
    }
    // Without a password the server's own library still looks at PGPASSWORD and ~/.pgpass; a
    // refusal is told where the ledger is opened.
    LedgerDatabase::useServer(server);
}
