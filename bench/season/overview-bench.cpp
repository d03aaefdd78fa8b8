// Opening the season overview window over a folder of about twenty years of weekly game
// days ending with a full year: from the dialog's construction to its first paint, a few
// times, median and range.
#include "FormSaison.h"
#include "WeeklyGameDays.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    QTemporaryDir dir;

    if (!WriteWeeklyGameDays(dir.path(), files))
        return 1;

    std::vector<double> times;
    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer timer;
        timer.start();
        {
            TFormSaison dialog(dir.path(), RuleVariant::PinDifference);
            dialog.show();
            QApplication::processEvents();
            dialog.repaint();
            if (r > 0) // the first opening warms the file cache and Qt's own caches
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("files: %d; open the season overview (construct, show, first paint), %d runs:\n", files,
                runs);
    std::printf("  median %.1f ms, min %.1f ms, max %.1f ms\n", times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
