// Opening the season overview window over a folder, as a click in the running program does:
// from the dialog's construction to the end of its first paint, and on to the first paint of
// its charts, which come right after.
//   season-overview-bench FOLDER [RUNS]
// prints the first opening ("first" and "charts") and, with RUNS > 1, the median, minimum and
// maximum of the openings after it to their first paint, then the median to their charts (the
// first opening also fills Qt's font and style caches and loads the charts module).
#include "season/FormSaison.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{

// Paints of the window, and of the cash chart's view (the last of the two charts).
class Paints : public QObject
{
public:
    bool window = false;
    bool charts = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (object->objectName() == QLatin1String("FormSaison"))
                window = true;
            else if (object->parent() && object->parent()->objectName() == QLatin1String("ChartSaisonKasse"))
                charts = true;
        }
        return false;
    }
};

struct Opening {
    double Window = 0; // milliseconds to the first paint, with every child painted in the same pass
    double Charts = 0; // to the charts' first paint
};

// Null when the charts did not load: the figures would then leave out what a user sees.
std::optional<Opening> openOnce(const QString& folder)
{
    Paints paints;
    qApp->installEventFilter(&paints);
    QElapsedTimer timer;
    timer.start();
    TFormSaison dialog(folder, RuleVariant::PinDifference);
    dialog.show();
    Opening opening;
    while (!paints.window)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    opening.Window = double(timer.nsecsElapsed()) / 1e6;
    while (!paints.charts && !dialog.findChild<QWidget*>(QStringLiteral("LabelDiagrammeFehlen")))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    opening.Charts = double(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&paints);
    if (!paints.charts)
        return std::nullopt;
    return opening;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: season-overview-bench FOLDER [RUNS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    std::vector<Opening> openings;
    for (int r = 0; r < runs; ++r) {
        const std::optional<Opening> opening = openOnce(folder);
        if (!opening) {
            std::fprintf(stderr, "season-overview-bench: the charts module was not loaded\n");
            return 1;
        }
        openings.push_back(*opening);
    }
    std::printf("first %.1f charts %.1f", openings.front().Window, openings.front().Charts);
    if (openings.size() > 1) {
        std::vector<double> windows, charts;
        for (auto o = openings.begin() + 1; o != openings.end(); ++o) {
            windows.push_back(o->Window);
            charts.push_back(o->Charts);
        }
        std::printf(" median %.1f min %.1f max %.1f charts %.1f", median(windows),
                    *std::min_element(windows.begin(), windows.end()),
                    *std::max_element(windows.begin(), windows.end()), median(charts));
    }
    std::printf("\n");
    return 0;
}
