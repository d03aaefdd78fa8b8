// Season overview over a folder of about twenty years of weekly game days: the time the
// overview takes to open (list the years, read the newest one), to read every year once,
// and the peak memory.
#include "GameDay.h"
#include "GameDayFile.h"
#include "Season.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;

    GameDay day;
    for (int n = 1; n <= PlayerCount; ++n) {
        day.player(n).Name = QStringLiteral("Spielerin %1").arg(n);
        day.player(n).Pins = 100 + 11 * n;
        day.player(n).StrikesOfOthers = n % 7;
        day.player(n).Fouls = n % 3;
        day.player(n).Participation = n % 5 ? 1 : 0;
        day.player(n).ThrowSheet.fill(ThrowFillByte);
    }
    QDate date(2005, 1, 5);
    QString error;
    for (int i = 0; i < files; ++i, date = date.addDays(7)) {
        if (!WriteGameDayFile(dir.filePath(GameDayFileName(date)), day, QStringLiteral("1.0.0.1"), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }

    QElapsedTimer open;
    open.start();
    const std::vector<int> years = SeasonYears(dir.path());
    const Season newest = LoadSeason(dir.path(), years.back(), RuleVariant::PinDifference);
    const qint64 openMs = open.elapsed();

    QElapsedTimer all;
    all.start();
    size_t daysRead = 0;
    for (int year : years)
        daysRead += LoadSeason(dir.path(), year, RuleVariant::PinDifference).Days.size();
    const qint64 allMs = all.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files: %d in %zu years\n", files, years.size());
    std::printf("open overview (list years, read newest year of %zu days): %lld ms\n", newest.Days.size(),
                static_cast<long long>(openMs));
    std::printf("read every year once (%zu game days): %lld ms\n", daysRead, static_cast<long long>(allMs));
    std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
