// Opening the season overview window over a folder, as a click in the running program does:
// from the dialog's construction to the end of its first paint.
//   season-overview-bench FOLDER [RUNS]
// prints the first opening and, with RUNS > 1, the median, minimum and maximum of the
// openings after it (the first one also fills Qt's font and style caches).
#include "FormSaison.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Milliseconds from construction until the window's first paint has been delivered, with
// every child painted in the same pass; negative when the charts did not load, as the figures
// would then leave out what a user sees.
double openOnce(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    TFormSaison dialog(folder, RuleVariant::PinDifference);
    FirstPaint paint;
    dialog.installEventFilter(&paint);
    dialog.show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return dialog.findChild<QWidget*>(QStringLiteral("LabelDiagrammeFehlen")) ? -1 : ms;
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

    const double first = openOnce(folder);
    std::vector<double> times;
    for (int r = 1; r < runs && first >= 0; ++r)
        times.push_back(openOnce(folder));
    if (first < 0 || std::any_of(times.begin(), times.end(), [](double t) { return t < 0; })) {
        std::fprintf(stderr, "season-overview-bench: the charts module was not loaded\n");
        return 1;
    }
    std::printf("first %.1f", first);
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf(" median %.1f min %.1f max %.1f", times[times.size() / 2], times.front(), times.back());
    }
    std::printf("\n");
    return 0;
}
