/*
 * Brings the ledger in line with a game day just saved. It warns of names shared by several
 * players, asks who each unknown name belongs to, and then reports changed dues of members who
 * have paid. The order matters: the changes come from the first load of the accounts, and the
 * members they are matched with come from a second load, made after the names were assigned. A
 * ledger that cannot be opened or read ends the work without a message, while a name that cannot
 * be assigned is shown as an error.
 */
#include "cash/LedgerReconcile.h"

#include "Accounts.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "cash/LedgerDialogs.h"
#include "LedgerYears.h"
#include "widgets/MessageBox.h"
#include "Platform.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// There are three outcomes: no value when the dialog is put off or closed, 0 for a new member,
// otherwise the Id of the member who has the new name. Choosing "neuer Name von Anna", where Anna
// has the Id 7, returns 7. No real member may have the Id 0, or he would be taken for a new one.
std::optional<qint64> AskMemberForName(QWidget* parent, const QString& name,
                                       const std::vector<Member>& members)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FormMitgliedName"));
    dialog.setWindowTitle(QStringLiteral("Neuer Name in der Kasse"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text =
        new QLabel(QStringLiteral("Den Namen \"%1\" kennt die Kasse noch nicht. Ist das ein neues Mitglied "
                                  "oder der neue Name eines Mitglieds?")
                       .arg(name),
                   &dialog);
    // The name is free text from the game day; as plain text, markup in it is shown and not
    // interpreted.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("ComboMitgliedName"));
    // The first entry is preselected, so OK without a choice means a new member.
    choice->addItem(QStringLiteral("ein neues Mitglied"), qint64(0));
    for (const Member& m : members)
        choice->addItem(QStringLiteral("neuer Name von %1").arg(m.Name), m.Id);
    auto* label = new QLabel(QStringLiteral("&Mitglied:"), &dialog);
    label->setBuddy(choice);
    layout->addWidget(label);
    layout->addWidget(choice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ButtonMitgliedNameOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Später"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ButtonMitgliedNameSpaeter"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    choice->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return choice->currentData().toLongLong();
}

void TellLedgerAboutSavedDay(QWidget* parent, const QDate& date, RuleVariant variant)
{
    const QString folder = DataDirectory();
    // Saving a game day never makes a ledger: nothing is booked where nobody keeps one.
    if (!LedgerWriteRefusal().isEmpty() || !QFileInfo::exists(QDir(folder).filePath(LedgerFileName)))
        return;
    LedgerDatabase db;
    if (!db.open(folder))
        return;
    // The work ends when the start year cannot be read, when it is 0, or when the day lies in an
    // earlier year. With 2024 as the start, a day in December 2023 ends it and one in January 2024
    // goes on.
    const std::optional<int> start = BookStartYear(db, nullptr);
    if (!start || *start == 0 || date.year() < *start)
        return;
    std::optional<LedgerAccounts> accounts = LoadAccounts(db, variant, nullptr);
    if (!accounts)
        return;
    // A day of the right date that is not marked as present does not count as found.
    const auto day = std::find_if(accounts->Days.begin(), accounts->Days.end(),
                                  [&](const BookDay& d) { return d.Date == date && d.Present; });
    if (day == accounts->Days.end())
        return;

    QStringList notes;
    for (const QString& name : day->SharedNames)
        notes << QStringLiteral(
                     "Im Spieltag vom %1 heißen mehrere Spieler \"%2\". In der Kasse werden ihre Beträge "
                     "einem Mitglied zugerechnet; bitte die Namen unterscheiden, bevor für sie "
                     "kassiert wird.")
                     .arg(GameDayDateText(date), name);
    // All shared names of the day go into one message, so the user closes one box and not one for
    // each name.
    if (!notes.isEmpty())
        ShowMessageWithBeep(MessageKind::Warning, notes.join(QStringLiteral("\r\r")), parent);

    // Names met for the first time, each offered once; "Spieler n" is a guest slot, no member.
    std::optional<std::vector<Member>> members = LoadMembers(db, nullptr);
    if (!members)
        return;
    QStringList names;
    // A name is compared with the default of its own slot, so only a player left under that
    // default is passed over.
    for (const MemberDue& m : day->Members)
        if (m.Name != DefaultPlayerName(m.Player))
            names << m.Name;
    // The unknown names are worked out once, before the first question. Putting one off goes on to
    // the next name.
    for (const QString& name : UnknownNames(*members, names)) {
        const std::optional<qint64> member = AskMemberForName(parent, name, *members);
        if (!member)
            continue;
        QString error;
        // A failed assignment ends the questions for this save, but the changed dues below are
        // still reported.
        if (!AssignMemberName(db, name, *member, &error)) {
            ShowMessageWithBeep(MessageKind::Error, error, parent);
            break;
        }
        // Read again so that the next question offers a member just added and shows a new name
        // just given.
        members = LoadMembers(db, nullptr);
        if (!members)
            break;
    }
    // Changed dues of members who have paid something.
    // Read again: the names just given belong to their members now.
    const std::vector<DueChange> found = accounts->Changes;
    // This replaces the days that `day` points into, so `day` must not be used from here on. The
    // changes were copied beforehand because the list inside the old accounts goes too.
    accounts = LoadAccounts(db, variant, nullptr);
    if (!accounts)
        return;
    QStringList changes;
    for (const DueChange& c : found) {
        // The lookup takes the date of the change as well as the name. Members without payments
        // are skipped, as nothing they paid needs to be set off.
        const MemberAccount* m = accounts->memberOfName(c.Name, c.Date);
        if (!m || m->TotalPaid == 0)
            continue;
        // A due that rises from 500 to 750 gets a "+" before the difference of 250. One that falls
        // from 750 to 500 gets no sign here, as the difference of -250 is negative already.
        changes << QStringLiteral("%1 am %2: %3 statt %4 (%5%6)")
                       .arg(c.Name, GameDayDateText(c.Date), MoneyText(c.After, MoneyStyle::Plain),
                            MoneyText(c.Before, MoneyStyle::Plain),
                            c.After > c.Before ? QStringLiteral("+") : QString(),
                            MoneyText(c.After - c.Before, MoneyStyle::Plain));
    }
    if (!changes.isEmpty())
        ShowMessageWithBeep(
            MessageKind::Information,
            QStringLiteral("Der gespeicherte Spieltag ändert, was Mitglieder mit Zahlungen schulden:"
                           "\r\r%1\r\rWas dadurch zu viel bezahlt ist, wird als Guthaben mit den "
                           "nächsten Beträgen verrechnet.")
                .arg(changes.join(QLatin1Char('\r'))),
            parent);
}
