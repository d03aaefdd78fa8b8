// Ledger over a folder of about twenty years of weekly game days, every member's payment of
// every day stored: the time to open (and check) the file, to work out the open amounts, to
// show one game day's payments, to load a year's cash book and to record one payment.
#include "../season/WeeklyGameDays.h"
#include "CashBook.h"
#include "GameDay.h"
#include "GameDayFile.h"
#include "LedgerDatabase.h"
#include "Payments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace
{

template <typename F> qint64 milliseconds(F f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? std::atoi(argv[1]) : 1000;
    constexpr RuleVariant variant = RuleVariant::PinDifference;
    QTemporaryDir dir;

    const GameDay day = BenchGameDay();
    QDate date(2005, 1, 5);
    QDate last;
    QString error;
    for (int i = 0; i < days; ++i, date = date.addDays(7)) {
        if (!WriteGameDayFile(dir.filePath(GameDayFileName(date)), day, QStringLiteral("1.0.0.1"), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        last = date;
    }

    {
        LedgerDatabase db;
        if (!db.open(dir.path()) || !SetOpeningBalance(db, 2005, 10000, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.errorMessage() + error));
            return 1;
        }
        // Stored in one go: recording 16,000 payments one by one would only time the disk.
        QSqlQuery q = db.query();
        q.exec(QStringLiteral("BEGIN"));
        for (int y = 2005; y <= last.year(); ++y)
            q.exec(QStringLiteral("INSERT OR IGNORE INTO cash_year (year) VALUES (%1)").arg(y));
        q.prepare(
            QStringLiteral("INSERT INTO payment (game_day, member, year, paid_cents) VALUES (?, ?, ?, ?)"));
        for (QDate d(2005, 1, 5); d <= last; d = d.addDays(7))
            for (int n = 1; n <= PlayerCount; ++n) {
                q.bindValue(0, d.toString(Qt::ISODate));
                q.bindValue(1, day.player(n).Name);
                q.bindValue(2, d.year());
                q.bindValue(3, n * 3);
                q.exec();
            }
        q.exec(QStringLiteral("COMMIT"));
    }

    LedgerDatabase db;
    const qint64 openMs = milliseconds([&] { db.open(dir.path()); });
    std::optional<OpenAmounts> open;
    const qint64 openAmountsMs = milliseconds([&] { open = LoadOpenAmounts(db, variant, {}, &error); });
    std::optional<GameDayPayments> payments;
    const qint64 dayMs = milliseconds([&] { payments = LoadGameDayPayments(db, last, variant, &error); });
    std::optional<CashBookYear> book;
    const qint64 bookMs = milliseconds([&] { book = LoadCashBook(db, last.year(), &error); });
    bool recorded = false;
    const qint64 recordMs = milliseconds(
        [&] { recorded = RecordFullPayment(db, last, QStringLiteral("Spielerin 5"), variant, &error); });
    if (!open || !payments || !book || !recorded) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("game days: %d, payments stored: %d, ledger file: %lld KiB\n", days, days * PlayerCount,
                static_cast<long long>(QFileInfo(db.filePath()).size() / 1024));
    std::printf("open the ledger (integrity check included): %lld ms\n", static_cast<long long>(openMs));
    std::printf("open amounts of %zu members over every game day: %lld ms\n", open->Members.size(),
                static_cast<long long>(openAmountsMs));
    std::printf("payments of the last game day with what is open from before: %lld ms\n",
                static_cast<long long>(dayMs));
    std::printf("cash book of %d (%zu lines): %lld ms\n", last.year(), book->Lines.size(),
                static_cast<long long>(bookMs));
    std::printf("record one full payment: %lld ms\n", static_cast<long long>(recordMs));
    std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
