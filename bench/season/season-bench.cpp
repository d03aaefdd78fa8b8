// Season overview over a folder of about twenty years of weekly game days, ending with a
// full year: the time the overview takes to read what it shows on opening (one listing of
// the folder, the newest year's files), to read every year once, and the peak memory.
#include "Season.h"
#include "WeeklyGameDays.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;

    if (!WriteWeeklyGameDays(dir.path(), files))
        return 1;

    // The first reading warms the file cache; the median of the others counts.
    std::vector<double> opening;
    size_t newestDays = 0;
    for (int run = 0; run < 22; ++run) {
        QElapsedTimer open;
        open.start();
        const SeasonFolder listing = ListSeasonFolder(dir.path());
        const Season newest = LoadSeason(listing, SeasonYears(listing).back(), RuleVariant::PinDifference);
        if (run > 0)
            opening.push_back(double(open.nsecsElapsed()) / 1e6);
        newestDays = newest.Days.size();
    }
    std::sort(opening.begin(), opening.end());
    const SeasonFolder folder = ListSeasonFolder(dir.path());
    const std::vector<int> years = SeasonYears(folder);

    QElapsedTimer all;
    all.start();
    size_t daysRead = 0;
    for (int year : years)
        daysRead += LoadSeason(folder, year, RuleVariant::PinDifference).Days.size();
    const qint64 allMs = all.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files: %d in %zu years\n", files, years.size());
    std::printf(
        "overview's reading on opening (one listing, newest year of %zu days): median %.2f ms of %zu\n",
        newestDays, opening[opening.size() / 2], opening.size());
    std::printf("read every year once (%zu game days): %lld ms\n", daysRead, static_cast<long long>(allMs));
    std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
