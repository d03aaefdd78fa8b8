// Makes a bench folder of game days: season-folder FOLDER FILES [LAYOUT]
//   gamedays (default): FILES weekly game days back from the last Wednesday of 2024;
//   others: the 52 weekly game days of 2024 and FILES - 52 other files.
// The newest season, 2024, is the one the bench reads and opens in both.
#include "WeeklyGameDays.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: season-folder FOLDER FILES [gamedays|others]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int files = std::atoi(argv[2]);
    const bool others = argc > 3 && std::strcmp(argv[3], "others") == 0;
    if (files < 52 || !QDir().mkpath(folder) || !QDir(folder).isEmpty()) {
        std::fprintf(stderr, "season-folder: needs at least 52 files and a new or empty folder\n");
        return 2;
    }
    const int gameDays = others ? 52 : files;
    return WriteWeeklyGameDays(folder, gameDays) && WriteOtherFiles(folder, files - gameDays) ? 0 : 1;
}
