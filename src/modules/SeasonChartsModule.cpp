/*
 * Builds two season charts, one player's pins per game day and the cash total per game day, and
 * offers them through a Qt plug-in interface. Each request makes a fresh QChart from the season
 * passed in. The chart then either replaces the one in an on-screen view or is painted once into a
 * QImage. The widget given to ShowPins or ShowCash must be a QChartView, such as NewChartView
 * returns. The plug-in object keeps no chart or season between calls.
 */
#include "season/SeasonChartDrawing.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace
{

constexpr int MaxPins = 300;

// Game day i of the season stands at x = i in both charts. Labelled "dd.MM.", at most
// eight of them, so that a whole season stays readable.
QCategoryAxis* dayAxis(const Season& season)
{
    auto* axis = new QCategoryAxis;
    const int days = int(season.Days.size());
    // Half a unit is left on either side so that the first and last bars fit whole: 20 days give
    // -0.5 to 19.5. An empty season still gets the valid range -0.5 to 0.5.
    axis->setRange(-0.5, std::max(days, 1) - 0.5);
    axis->setStartValue(-0.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Rounded up, so the label count stays within eight: 8 days give step 1, 9 days give step 2
    // with five labels, 20 days give step 3 with seven. For no days the step is 0, but the loop
    // then never runs.
    const int step = (days + 7) / 8;
    for (int i = 0; i < days; i += step)
        axis->append(season.Days[size_t(i)].Date.toString(QStringLiteral("dd.MM.")), i);
    return axis;
}

// Integer arithmetic keeps the one decimal exact, with a comma whatever the locale: 1234 becomes
// "123,4". Expects a value that is not negative.
QString tenthsText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    // An animated chart could be caught half drawn when renderChart grabs it right after it is
    // built.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    return chart;
}

// Names never go into a chart, whose texts are rich text: the player is named beside it.
QChart* makePinsChart(const Season& season, const SeasonPlayer* player, int averageTenths)
{
    QChart* chart = newChart(QStringLiteral("Pins je Spieltag"));
    auto* pins = new QLineSeries;
    pins->setObjectName(QStringLiteral("SeriePins"));
    pins->setName(QStringLiteral("Pins"));
    // A single day played makes no line segment, so only its point marker shows it.
    pins->setPointsVisible(true);
    auto* average = new QLineSeries;
    average->setObjectName(QStringLiteral("SerieSchnitt"));
    average->setName(QStringLiteral("Saisonschnitt"));
    QPen dashed(QColor(200, 60, 30));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    average->setPen(dashed);
    // Without a player both series stay empty, but the chart still gets its axes and legend.
    if (player) {
        // A game day is its place in the season; a day not played leaves no point.
        for (const SeasonPlayerDay& d : player->Days) {
            // Matched by date, because a player's list may be shorter than the season's: a date
            // found third in the season is drawn at x = 2, wherever it stands in the player's
            // list.
            const auto day = std::find_if(season.Days.begin(), season.Days.end(),
                                          [&](const SeasonDay& s) { return s.Date == d.Date; });
            if (d.State == ParticipationStateKind::Present && day != season.Days.end())
                pins->append(qreal(day - season.Days.begin()), d.Pins);
        }
        // The average needs at least one day present; otherwise the legend keeps the name without
        // a number.
        if (player->Present > 0 && !season.Days.empty()) {
            const qreal value = averageTenths / 10.0;
            // Two points are enough for a level line from the first to the last game day.
            average->append(0, value);
            average->append(qreal(season.Days.size() - 1), value);
            average->setName(QStringLiteral("Saisonschnitt %1").arg(tenthsText(averageTenths)));
        }
    }
    chart->addSeries(pins);
    chart->addSeries(average);

    QCategoryAxis* x = dayAxis(season);
    auto* y = new QValueAxis;
    y->setRange(0, MaxPins);
    // Seven ticks over 0 to 300 put a grid line at every 50 pins.
    y->setTickCount(7);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(QStringLiteral("Pins"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to an axis of the same chart, so addSeries and addAxis must
    // both come before this.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* makeCashChart(const Season& season)
{
    QChart* chart = newChart(QStringLiteral("Kassenstand je Spieltag"));
    auto* set = new QBarSet(QStringLiteral("Kassenstand"));
    set->setObjectName(QStringLiteral("SerieKasse"));
    set->setColor(QColor(40, 110, 180));
    Cents most = 0;
    for (const SeasonDay& d : season.Days) {
        // One value per game day in season order, so that bar i stands over label i of dayAxis.
        // Cents become euros: 12345 is drawn as 123.45.
        set->append(d.CashTotal / 100.0);
        most = std::max(most, d.CashTotal);
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("SerienKasse"));
    series->append(set);
    chart->addSeries(series);

    QCategoryAxis* x = dayAxis(season);
    auto* y = new QValueAxis;
    // The lower bound of one euro keeps the axis from collapsing to nothing when the season is
    // empty or the cash box is at zero.
    y->setRange(0, std::max(1.0, most / 100.0));
    // Widens the range to round tick values, so it has to follow setRange.
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setTitleText(QStringLiteral("EUR"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->hide();
    return chart;
}

// Draws the chart at the given size, whatever the window shows; the chart is used up.
QImage renderChart(QChart* chart, const QSize& size)
{
    // The view takes ownership of the chart and deletes it on return; the caller must not use the
    // pointer afterwards.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setBackgroundBrush(Qt::white);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size);
    // grab() paints the widget without it ever being shown.
    return view.grab().toImage();
}

void replaceChart(QChartView* view, QChart* chart)
{
    // The view gives up its old chart without deleting it.
    QChart* old = view->chart();
    // The new chart goes in first, so the view never holds a deleted one. On the first call the
    // old chart is the empty one that QChartView creates for itself.
    view->setChart(chart);
    delete old;
}

QChartView* newChartView(const char* name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(ChartViewMinimumSize);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

} // namespace

// Q_INTERFACES is what lets qobject_cast find SeasonChartDrawing on the object that Qt's plug-in
// loader creates.
class QtSeasonChartDrawing : public QObject, public SeasonChartDrawing
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SeasonChartDrawing_iid)
    Q_INTERFACES(SeasonChartDrawing)
public:
    QWidget* NewChartView(const char* name, QWidget* parent) override { return newChartView(name, parent); }

    void ShowPins(QWidget* view, const Season& season, const SeasonPlayer* player, int averageTenths) override
    {
        replaceChart(static_cast<QChartView*>(view), makePinsChart(season, player, averageTenths));
    }

    void ShowCash(QWidget* view, const Season& season) override
    {
        replaceChart(static_cast<QChartView*>(view), makeCashChart(season));
    }

    QImage PinsImage(const Season& season, const SeasonPlayer* player, int averageTenths,
                     const QSize& size) override
    {
        return renderChart(makePinsChart(season, player, averageTenths), size);
    }

    QImage CashImage(const Season& season, const QSize& size) override
    {
        return renderChart(makeCashChart(season), size);
    }
};

#include "SeasonChartsModule.moc"
