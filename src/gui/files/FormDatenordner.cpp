/*
 * Edits two settings in one dialog: the data folder and the optional club server for payments and
 * the cash book. The constructor fills the fields from the stored choices, and the buttons beside
 * the folder only change its text. Confirming checks the folder, then the server, and only then
 * stores both; a failed check leaves the dialog open with the settings untouched. The running
 * program keeps its folder and server, so the closing messages speak of the next start.
 */
#include "files/FormDatenordner.h"

#include "widgets/KeyboardViews.h"
#include "cash/LedgerServerSetting.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "ui_FormDatenordner.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{

QString shown(const QString& folder)
{
    // Also resolves "." and ".." and drops doubled or trailing separators, so a folder appears in
    // one form throughout the dialog.
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

bool sameFolder(const QString& a, const QString& b)
{
    // Compares text only, so a trailing separator makes no difference, but letter case does, and
    // links are not followed.
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

} // namespace

TFormDatenordner::TFormDatenordner(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormDatenordner>())
{
    m_ui->setupUi(this);
    // The folder in use can differ from the one in the edit field below, as a choice made during
    // this run waits for the next start.
    m_ui->LabelDatenordnerJetzt->setText(QStringLiteral("Kegloria benutzt jetzt den Ordner\n") +
                                         shown(DataDirectory()));
    const QString chosen = ChosenDataDirectory();
    m_ui->EditDatenordner->setText(shown(chosen.isEmpty() ? DefaultDataDirectory() : chosen));
    m_ui->LabelDatenordnerHinweis->setText(
        QStringLiteral(
            "Ein anderer Ordner gilt ab dem nächsten Start von Kegloria.\nOhne Einstellung ist es ") +
        shown(DefaultDataDirectory()));
    RefuseUnassignedAltKeys(m_ui->EditDatenordner);
    connect(m_ui->ButtonDatenordnerWaehlen, &QPushButton::clicked, this,
            &TFormDatenordner::ButtonDatenordnerWaehlenClick);
    connect(m_ui->ButtonDatenordnerStandard, &QPushButton::clicked, this,
            &TFormDatenordner::ButtonDatenordnerStandardClick);
    connect(m_ui->ButtonDatenordnerOK, &QPushButton::clicked, this,
            &TFormDatenordner::ButtonDatenordnerOKClick);
    connect(m_ui->ButtonDatenordnerAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    const LedgerServerChoice server = ChosenLedgerServer();
    // The fields are filled even when the server is switched off, so the stored details can be
    // seen and reused.
    m_ui->GroupVereinsserver->setChecked(server.Used);
    m_ui->EditServerRechner->setText(server.Server.Host);
    m_ui->SpinServerPort->setValue(server.Server.Port);
    m_ui->EditServerDatenbank->setText(server.Server.Database);
    m_ui->EditServerBenutzer->setText(server.Server.User);
    m_ui->CheckServerPasswortMerken->setChecked(server.RememberPassword);
    m_ui->EditDatenordner->setFocus();
    m_ui->EditDatenordner->selectAll();
}

TFormDatenordner::~TFormDatenordner() = default;

void TFormDatenordner::ButtonDatenordnerWaehlenClick()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Datenordner wählen"),
                                                             m_ui->EditDatenordner->text());
    // The file dialog returns an empty text when cancelled; the typed folder then stays.
    if (!folder.isEmpty())
        m_ui->EditDatenordner->setText(shown(folder));
}

void TFormDatenordner::ButtonDatenordnerStandardClick()
{
    m_ui->EditDatenordner->setText(shown(DefaultDataDirectory()));
}

void TFormDatenordner::ButtonDatenordnerOKClick()
{
    // Each check runs only when the ones before it passed. A relative path is refused because its
    // meaning would depend on the working directory of the next start.
    const QString typed = m_ui->EditDatenordner->text().trimmed();
    QString refusal;
    if (typed.isEmpty())
        refusal = QStringLiteral("Bitte einen Ordner angeben.");
    else if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(typed)))
        refusal = QStringLiteral("\"%1\" ist kein vollständiger Pfad eines Ordners.").arg(typed);
    else if (const QString path = QDir::fromNativeSeparators(typed);
             !QFileInfo(path).isDir() && !sameFolder(typed, DefaultDataDirectory())) {
        // Reached only when the path is no existing folder and not the default one, which is
        // accepted even while missing. A file of that name is ruled out first, as no folder could
        // be created there.
        if (QFileInfo::exists(path)) {
            refusal =
                QStringLiteral("\"%1\" ist eine Datei, kein Ordner. Bitte einen Ordner angeben.").arg(typed);
        } else if (ShowMessageWithBeep(
                       MessageKind::Confirmation,
                       QStringLiteral("Den Ordner \"%1\" gibt es nicht. Soll er angelegt werden?").arg(typed),
                       this) != MessageAnswer::Yes) {
            // Declining is not an error: no further message appears, and the user can correct the
            // path.
            m_ui->EditDatenordner->setFocus();
            return;
        } else if (!QDir().mkpath(path)) {
            // mkpath() also creates missing parent folders, so this means that some part of the
            // path could not be made.
            refusal = QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden. Bitte einen Ordner "
                                     "wählen, in dem Sie Ordner anlegen dürfen.")
                          .arg(typed);
        }
    }
    if (!refusal.isEmpty()) {
        ShowMessageWithBeep(MessageKind::Error, refusal, this);
        m_ui->EditDatenordner->setFocus();
        return;
    }
    LedgerServerChoice server;
    server.Used = m_ui->GroupVereinsserver->isChecked();
    server.Server.Host = m_ui->EditServerRechner->text().trimmed();
    server.Server.Port = m_ui->SpinServerPort->value();
    server.Server.Database = m_ui->EditServerDatenbank->text().trimmed();
    server.Server.User = m_ui->EditServerBenutzer->text().trimmed();
    server.RememberPassword = m_ui->CheckServerPasswortMerken->isChecked();
    // The details are required only while the server is switched on. With it off, incomplete
    // fields are passed on to be stored as they are.
    if (server.Used &&
        (server.Server.Host.isEmpty() || server.Server.Database.isEmpty() || server.Server.User.isEmpty())) {
        ShowMessageWithBeep(
            MessageKind::Error,
            QStringLiteral("Bitte Rechner, Datenbank und Benutzer des Vereinsservers angeben."), this);
        m_ui->EditServerRechner->setFocus();
        return;
    }
    // Read before the new choice is stored, since the comparison needs the old one.
    const LedgerServerChoice before = ChosenLedgerServer();
    // With the server off before and after, edited details count as no change. A change of only
    // the password option is stored but not announced.
    const bool serverChanged =
        before.Used != server.Used || (server.Used && before.Server.address() != server.Server.address());
    // The default is no setting: it moves with the program.
    const QString folder = sameFolder(typed, DefaultDataDirectory()) ? QString() : typed;
    QString error;
    // The folder goes first; if storing it fails, the server choice is not attempted. Either
    // failure shows its error and keeps the dialog open.
    if (!SetChosenDataDirectory(folder, &error) || !SetChosenLedgerServer(server, &error)) {
        ShowMessageWithBeep(MessageKind::Error, error, this);
        return;
    }
    if (serverChanged)
        ShowMessageWithBeep(MessageKind::Information,
                            server.Used
                                ? QStringLiteral("Zahlungen und Kassenbuch liegen ab dem nächsten Start auf "
                                                 "dem Vereinsserver \"%1\".")
                                      .arg(server.Server.address())
                                : QStringLiteral("Zahlungen und Kassenbuch liegen ab dem nächsten Start "
                                                 "wieder in der Kassendatei des Datenordners."),
                            this);
    // Compares with the folder in use, not the one stored before: going back to the current folder
    // after choosing another brings no message.
    if (!sameFolder(typed, DataDirectory()))
        ShowMessageWithBeep(MessageKind::Information,
                            QStringLiteral("Kegloria benutzt den Ordner \"%1\" ab dem nächsten Start.")
                                .arg(shown(QDir::fromNativeSeparators(typed))),
                            this);
    accept();
}

void ShowDataFolderSetting(QWidget* parent)
{
    TFormDatenordner dialog(parent);
    // The result is not needed, because the OK handler has already stored everything before it
    // accepts.
    dialog.exec();
}
