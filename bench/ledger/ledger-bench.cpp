// The ledger over 1, 5, 10 and 20 years of weekly game days, each member paying every game day:
// opening "Kasse" (ledger, accounts, the last game day's payments), recording one payment and
// reading the accounts again as the window does, and the exports beside what they must read
// anyway (their game-day files plus one query). Each figure is the median of several runs.
#include "../season/WeeklyGameDays.h"
#include "Accounts.h"
#include "CashBook.h"
#include "cash/FormKasse.h"
#include "LedgerCsv.h"
#include "LedgerDatabase.h"
#include "LedgerYears.h"
#include "Members.h"
#include "Payments.h"
#include "Season.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "Platform.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Every load and window below that takes a rule variant gets this one, so all figures rest on the
// same way of computing dues.
constexpr RuleVariant Variant = RuleVariant::PinDifference;
// More runs for a steadier median on a busy machine: KEGLORIA_BENCH_RUNS.
int runs()
{
    // Read from the environment once, on the first call. An unset, non-numeric, zero or negative
    // value gives 7, so there is always at least one run for medianMs to pick from.
    static const int n = qEnvironmentVariableIntValue("KEGLORIA_BENCH_RUNS") > 0
                             ? qEnvironmentVariableIntValue("KEGLORIA_BENCH_RUNS")
                             : 7;
    return n;
}

// Runs f runs() times and returns the middle time in milliseconds. With 7 runs that is the fourth
// smallest; with an even number, say 4, it is the upper of the two middle ones, index 2. Whatever
// f changes stays changed for the next run, so payments recorded by f pile up in the book.
template <typename F> double medianMs(F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs(); ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One row of the printed table. The times are milliseconds and medians, except FirstOpening, which
// is a single measurement because a book can be opened for the first time only once.
struct Figures {
    int Years = 0;
    double Window = 0;
    double WindowPayment = 0;
    double OpenKasse = 0;
    double FirstOpening = 0;
    double Payment = 0;
    double OpenAmountsExport = 0;
    double SeasonExport = 0;
    double CashBookExport = 0;
    double ReadFilesPlusQuery = 0;
    double ReadYearPlusQuery = 0;
};

// Makes the game-day files and a ledger to match them in the folder, and hands back the newest
// game day through last. It needs years of at least 1, because the first and last dates are taken
// from the listing.
bool fill(const QString& folder, int years, QDate* last)
{
    // A bench year is 52 weeks: one year gives 52 files from 3 January to 25 December 2024, twenty
    // years give 1040 files beginning in January 2005.
    if (!WriteWeeklyGameDays(folder, years * 52))
        return false;
    const SeasonFolder listing = ListSeasonFolder(folder);
    *last = listing.Dates.back().Date;
    const int first = listing.Dates.front().Date.year();
    LedgerDatabase db;
    QString error;
    if (!db.open(folder) || !BeginBook(db, first, 10000, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorMessage() + error));
        return false;
    }
    const GameDay day = BenchGameDay();
    // Stored in one go: recording thousands of payments one by one would only time the disk.
    QSqlQuery q = db.query();
    q.exec(QStringLiteral("BEGIN"));
    // OR IGNORE leaves a year that the book already holds as it is and adds only those still
    // absent.
    for (int y = first; y <= last->year(); ++y)
        q.exec(QStringLiteral("INSERT OR IGNORE INTO cash_year (year) VALUES (%1)").arg(y));
    // The files were written from this same game day, so the ledger's member names equal the names
    // in them, and member id n is player number n.
    for (int n = 1; n <= PlayerCount; ++n) {
        q.exec(
            QStringLiteral("INSERT INTO member (id, name) VALUES (%1, '%2')").arg(n).arg(day.player(n).Name));
        // arg() fills the lowest placeholder number first, so n goes to %1 although %2 stands
        // before it in the text.
        q.exec(QStringLiteral("INSERT INTO member_name (name, member_id) VALUES ('%2', %1)")
                   .arg(n)
                   .arg(day.player(n).Name));
    }
    // Prepared once and bound anew for each payment: sixteen players on 52 days make 832 rows per
    // bench year.
    q.prepare(QStringLiteral("INSERT INTO payment_entry (received_on, year, member_id, amount_cents, note,"
                             " for_game_day) VALUES (?, ?, ?, ?, '', ?)"));
    for (const SeasonFolder::DateFiles& d : listing.Dates)
        for (int n = 1; n <= PlayerCount; ++n) {
            q.bindValue(0, LedgerDateText(d.Date));
            q.bindValue(1, d.Date.year());
            q.bindValue(2, n);
            // The amount depends on the player, from 3 cents for player 1 to 48 cents for player
            // 16, and is the same on each game day.
            q.bindValue(3, n * 3);
            q.bindValue(4, LedgerDateText(d.Date));
            q.exec();
        }
    // Written past the program: its running totals are made again at the first opening.
    q.exec(QStringLiteral("DELETE FROM account_state"));
    return q.exec(QStringLiteral("COMMIT"));
}

// Fills a fresh temporary folder and takes all figures from it, in an order that matters: the
// first opening must come before anything else loads the accounts, and the payments recorded on
// the way are part of the book that the later figures read. Returns false when filling fails or
// any checked step did.
bool measure(int years, Figures* f)
{
    QTemporaryDir dir;
    QDate last;
    if (!fill(dir.path(), years, &last))
        return false;
    f->Years = years;
    // Any non-empty value keeps the folder after the run and prints where it is; otherwise it is
    // deleted when measure returns.
    if (const QByteArray keep = qgetenv("KEGLORIA_BENCH_KEEP"); !keep.isEmpty())
        dir.setAutoRemove(false), std::fprintf(stderr, "kept %s\n", qPrintable(dir.path()));
    QString error;
    bool ok = true;
    // Each call opens its own connection, so connecting is part of the figure. ok is shared by the
    // lambdas here and can only go from true to false, so one failed run fails the whole
    // measurement.
    auto openKasse = [&] {
        LedgerDatabase db;
        ok = ok && db.open(dir.path());
        const std::optional<LedgerAccounts> accounts = LoadAccountsFrom(db, Variant, last, &error);
        ok = ok && accounts && GameDayPaymentsOf(db, *accounts, last, &error);
    };
    // The first opening reads every game day once and keeps its dues.
    QElapsedTimer first;
    first.start();
    openKasse();
    f->FirstOpening = double(first.nsecsElapsed()) / 1e6;
    f->OpenKasse = medianMs(openKasse);

    // This connection stays open over all the payment runs, so unlike OpenKasse the payment figure
    // does not include connecting.
    LedgerDatabase db;
    ok = ok && db.open(dir.path());
    int member = 0;
    f->Payment = medianMs([&] {
        PaymentInput p;
        // Goes round the players beginning with the second: member 1 gives "Spielerin 2", 15 gives
        // 16, and 16 wraps to 1.
        p.Name = QStringLiteral("Spielerin %1").arg(++member % PlayerCount + 1);
        p.Received = last;
        p.Amount = 1;
        p.AsCredit = true;
        ok = ok && RecordPayment(db, p, Variant, &error) == PaymentOutcome::Recorded;
        ok = ok && LoadAccountsFrom(db, Variant, last, &error);
    });
    db.close();

    // The real window, as the cashier opens it and records a typed payment in it.
    SetDataDirectoryForTesting(dir.path());
    // The first window of the process pays for fonts and styles: not part of any book's size.
    {
        TFormKasse window(dir.path(), last, Variant);
        window.show();
        QCoreApplication::processEvents();
    }
    // The timer stops after the lambda has returned, so the figure covers building the window,
    // handling the events that show() queued, and destroying the window again.
    f->Window = medianMs([&] {
        TFormKasse window(dir.path(), last, Variant);
        window.show();
        QCoreApplication::processEvents();
    });
    {
        TFormKasse window(dir.path(), last, Variant);
        window.show();
        QCoreApplication::processEvents();
        // The widgets are found by their object names. Renaming one in the form still compiles,
        // but findChild then returns null here.
        auto* players = window.findChild<QTableWidget*>(QStringLiteral("TableKasse"));
        auto* amount = window.findChild<QLineEdit*>(QStringLiteral("EditKasseBetrag"));
        auto* record = window.findChild<QPushButton*>(QStringLiteral("ButtonKasseEintragen"));
        int row = 0;
        f->WindowPayment = medianMs([&] {
            // Moves one row down per run and starts again at the top after the last row, so the
            // payments spread over the members.
            players->setCurrentCell(row++ % players->rowCount(), 0);
            amount->setText(QStringLiteral("0,01"));
            record->click();
            QCoreApplication::processEvents();
        });
    }
    SetDataDirectoryForTesting(QString());

    // The text is built but not written to a file, so no disk writing for the export is timed. An
    // empty text counts as a failure.
    f->OpenAmountsExport = medianMs([&] {
        LedgerDatabase reader;
        ok = ok && reader.openForReading(dir.path());
        const std::optional<OpenAmounts> open = LoadOpenAmounts(reader, Variant, &error);
        ok = ok && open && !OpenAmountsCsv(*open).isEmpty();
    });
    f->SeasonExport = medianMs([&] {
        const SeasonFolder listing = ListSeasonFolder(dir.path());
        Season season = LoadSeason(listing, last.year(), Variant);
        LedgerDatabase reader;
        ok = ok && reader.openForReading(dir.path());
        // Takes the listing already made for LoadSeason, so the folder is listed explicitly once
        // per run.
        const std::optional<LedgerAccounts> accounts =
            LoadAccountsFrom(reader, listing, Variant, QDate(last.year(), 1, 1), &error);
        ok = ok && accounts;
        if (accounts)
            AddSeasonPayments(season, *accounts);
        ok = ok && !SeasonCsv(season).isEmpty();
    });
    f->CashBookExport = medianMs([&] {
        LedgerDatabase reader;
        ok = ok && reader.openForReading(dir.path());
        const std::optional<CashBookYear> book = LoadCashBook(reader, last.year(), &error);
        ok = ok && book && !CashBookCsv(*book).isEmpty();
    });
    // What an export cannot do without: its game-day files read and one query.
    auto filesPlusQuery = [&](int fromYear) {
        // A fromYear of 0 lets every game day through; the newest year lets only its own through,
        // which is 52 of the 1040 files in a twenty-year book.
        const FolderDues dues =
            ReadFolderDues(dir.path(), Variant, [&](const QDate& d) { return d.year() >= fromYear; });
        LedgerDatabase reader;
        ok = ok && reader.openForReading(dir.path());
        QSqlQuery q = reader.query();
        ok = ok && q.exec(QStringLiteral(
                       "SELECT member_id, SUM(amount_cents) FROM payment_entry GROUP BY member_id"));
        // Steps through all rows so that fetching them is timed too; the sums themselves are not
        // needed.
        while (q.next()) {
        }
        ok = ok && !dues.Days.empty();
    };
    f->ReadFilesPlusQuery = medianMs([&] { filesPlusQuery(0); });
    f->ReadYearPlusQuery = medianMs([&] { filesPlusQuery(last.year()); });
    if (!ok)
        std::fprintf(stderr, "%d years: %s\n", years, qPrintable(error));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::vector<int> years{1, 5, 10, 20};
    // Arguments replace the default sizes instead of adding to them.
    if (argc > 1) {
        years.clear();
        for (int i = 1; i < argc; ++i)
            years.push_back(std::atoi(argv[i]));
    }
    std::vector<Figures> all;
    for (int y : years) {
        Figures f;
        if (!measure(y, &f))
            return 1;
        all.push_back(f);
    }
    // The first size measured is the base of the "×" columns. With the arguments 10 and 20 the
    // first row shows 1.00 and the second its ratio to ten years, so the order of the arguments
    // matters.
    const Figures& base = all.front();
    std::printf("| years | game days | first opening ms | Kasse window ms | × %d y | ledger part ms | "
                "payment in window ms | × %d y | payment ms | --offene-betraege ms | files+query ms | "
                "--season-csv ms | --kassenbuch-csv ms | year's files+query ms |\n",
                base.Years, base.Years);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Figures& f : all)
        std::printf("| %d | %d | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                    f.Years, f.Years * 52, f.FirstOpening, f.Window, f.Window / base.Window, f.OpenKasse,
                    f.WindowPayment, f.WindowPayment / base.WindowPayment, f.Payment, f.OpenAmountsExport,
                    f.ReadFilesPlusQuery, f.SeasonExport, f.CashBookExport, f.ReadYearPlusQuery);
    return 0;
}
