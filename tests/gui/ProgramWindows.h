/*
 * Builds a throwaway data folder and a table of recipes from which tests create the program's
 * windows one at a time. The fixture's constructor fills the folder and points the program's data
 * directory at it, so a fixture has to exist before a window is made and has to outlive it. Each
 * recipe is a function taking the fixture, so reading the table opens nothing. Recipes that need a
 * cash book ask the fixture for it, and the first such request creates it. The data directory is
 * one setting for the whole program, so two fixtures must not be alive at once.
 */
#pragma once

// Every window and dialog of the program, made as the program makes them, for tests that
// check something of each one (keys, titles, layout).
#include "SheetBuilder.h"
#include "CashBook.h"
#include "LedgerDatabase.h"
#include "LedgerYears.h"
#include "cash/FormKasse.h"
#include "cash/FormKassenbuch.h"
#include "cash/FormMitgliedskonto.h"
#include "files/FormDatenordner.h"
#include "files/FormBowlingOpenDaten.h"
#include "gameday/FormBowlingPinEingabe.h"
#include "help/FormBowlingRegeln.h"
#include "files/FormBowlingSaveDaten.h"
#include "gameday/FormBowlingSpieler.h"
#include "gameday/FormBowlingWerte.h"
#include "help/FormHandbuch.h"
#include "help/FormInfo.h"
#include "gameday/FormKegloria.h"
#include "season/FormSaison.h"
#include "gameday/FormSpielAnsicht.h"
#include "GameDay.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// A data folder holding a game day of 2003 and two of 2004, and a game day whose player 1 has a
// stored game.
class ProgramFixture
{
public:
    ProgramFixture()
    {
        // The slash at the end matters: the file names below are appended to this string directly.
        const QString folder = m_dir.filePath(QStringLiteral("DATEN")) + QLatin1Char('/');
        QDir().mkpath(folder);
        // One recorded game day is stored under three names; the contents are identical, and the
        // dates differ just in the file names.
        QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                    folder + QStringLiteral("Bowling_20030305.BWL"));
        QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                    folder + QStringLiteral("Bowling_20040107.BWL"));
        QFile::copy(QStringLiteral(KEGLORIA_TEST_DATA "/Bowling_20030305.BWL"),
                    folder + QStringLiteral("Bowling_20040114.BWL"));
        SetDataDirectoryForTesting(folder);
        // The frames add up to the 180 passed beside them: 20, 39, 48, 76, 94, 102, 111, 131, 151,
        // 180. Whoever changes the frames has to change the total too.
        AcceptThrowSheet(
            day, 1,
            PinEntryOutcome{PinEntryResult::Accepted, 180, SheetFromFrames("X 7/ 9- X X 8- F9 X 7/ XX9")});
    }
    // This body runs before m_dir is destroyed, so the program lets go of the folder before it is
    // deleted.
    ~ProgramFixture() { SetDataDirectoryForTesting({}); }
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    QString dataDirectory() const { return DataDirectory(); }

    // The folder with a cash book begun in 2003 and one entry of 2004, made on first use.
    QString ledgerFolder()
    {
        // The flag is set once all three steps succeed, so a failed attempt is repeated on the
        // next call. The database object ends with this block, before a window opens the same
        // folder.
        if (!m_ledger) {
            LedgerDatabase db;
            m_ledger =
                db.open(dataDirectory()) && BeginBook(db, 2003, 1000, nullptr) &&
                AddCashEntry(db, CashEntry{QDate(2004, 1, 7), QStringLiteral("Bahnmiete"), -1500}, nullptr);
        }
        return dataDirectory();
    }

    // A member who owes for one game day and paid part of it.
    static MemberAccount memberAccount()
    {
        // One due of 325 against one payment of 200 leaves 125 open, so the account is neither
        // settled nor untouched.
        MemberAccount account;
        account.MemberId = 1;
        account.Name = QStringLiteral("Meier");
        DueState due;
        due.Date = QDate(2004, 1, 7);
        due.FileName = QStringLiteral("Bowling_20040107.BWL");
        due.Name = account.Name;
        due.Due = 325;
        account.Dues.push_back(due);
        JournalEntry paid;
        paid.Id = 1;
        paid.Received = QDate(2004, 1, 14);
        paid.MemberId = account.MemberId;
        paid.Amount = 200;
        paid.Note = QStringLiteral("bar");
        account.Payments.push_back(AccountPayment{paid, {}, 0});
        // The totals are set by hand and must match the entries above. SettleAccount comes last
        // because it works on the filled account.
        account.TotalDue = 325;
        account.TotalPaid = 200;
        SettleAccount(account);
        return account;
    }

    GameDay day;

private:
    QTemporaryDir m_dir;
    bool m_ledger = false;
};

// A name to look a window up by, and the function that makes a new one on each call.
struct ProgramWindow {
    QString name;
    std::function<std::unique_ptr<QWidget>(ProgramFixture&)> make;
};

inline std::vector<ProgramWindow> programWindows()
{
    using W = std::unique_ptr<QWidget>;
    return {
        {QStringLiteral("main window"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormBowling>(f.day); }},
        {QStringLiteral("names dialog"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormSpielerDialog>(f.day); }},
        {QStringLiteral("value dialog"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormWerteDialog>(f.day, RateKind::Pins); }},
        {QStringLiteral("pin entry"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormPinEingabe>(f.day, 2); }},
        {QStringLiteral("save dialog"),
         [](ProgramFixture&) -> W { return std::make_unique<TFormSaveFile>(QString()); }},
        {QStringLiteral("load dialog"),
         [](ProgramFixture&) -> W { return std::make_unique<TFormOpenFile>(); }},
        {QStringLiteral("rules"),
         [](ProgramFixture&) -> W { return std::make_unique<TFormRegelBox>(RuleVariant::PinDifference); }},
        {QStringLiteral("info"), [](ProgramFixture&) -> W { return std::make_unique<TFormInfo>(); }},
        {QStringLiteral("manual"), [](ProgramFixture&) -> W { return std::make_unique<TFormHandbuch>(); }},
        {QStringLiteral("season"),
         [](ProgramFixture& f) -> W {
             return std::make_unique<TFormSaison>(f.dataDirectory(), RuleVariant::PinDifference);
         }},
        {QStringLiteral("stored game"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormSpielAnsicht>(f.day, 1); }},
        {QStringLiteral("Mitgliedskonto"),
         [](ProgramFixture& f) -> W {
             return std::make_unique<TFormMitgliedskonto>(f.dataDirectory(), ProgramFixture::memberAccount(),
                                                          std::vector<BookDay>{});
         }},
        {QStringLiteral("data folder"), [](ProgramFixture&) -> W { return std::make_unique<TFormDatenordner>(); }},
        {QStringLiteral("Kasse"),
         [](ProgramFixture& f) -> W {
             // The folder is requested through ledgerFolder(), so the cash book is there before
             // the dialog's constructor runs.
             return std::make_unique<TFormKasse>(f.ledgerFolder(), QDate(2004, 1, 7),
                                                 RuleVariant::PinDifference);
         }},
        {QStringLiteral("Kasse without a game day"),
         [](ProgramFixture& f) -> W {
             // A null date stands for the missing game day.
             return std::make_unique<TFormKasse>(f.ledgerFolder(), QDate(), RuleVariant::PinDifference);
         }},
        {QStringLiteral("Kassenbuch"),
         [](ProgramFixture& f) -> W { return std::make_unique<TFormKassenbuch>(f.ledgerFolder(), 2004); }},
    };
}

// The window of that name, or null when there is none.
inline std::unique_ptr<QWidget> makeProgramWindow(ProgramFixture& fixture, const QString& name)
{
    // The names in the table differ, so the first match is the sole one. Comparison is exact,
    // including case.
    for (const ProgramWindow& window : programWindows())
        if (window.name == name)
            return window.make(fixture);
    // A mistyped name ends here, so callers should check the result before using it.
    return nullptr;
}
