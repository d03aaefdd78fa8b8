#pragma once

#include "Season.h"

#include <QImage>
#include <QtPlugin>

class QWidget;

// The season's charts drawn with Qt Charts. They live in the module "kegloria-charts", loaded
// when the season overview opens, so that Qt Charts and OpenGL stay out of start-up.
class SeasonChartDrawing
{
public:
    virtual ~SeasonChartDrawing() = default;

    // A view for one chart, named `name`.
    virtual QWidget* NewChartView(const char* name, QWidget* parent) = 0;
    // Shows the player's pins per game day with his season average (no player: an empty chart),
    // or the cash per game day, in a view of NewChartView.
    virtual void ShowPins(QWidget* view, const Season& season, const SeasonPlayer* player,
                          int averageTenths) = 0;
    virtual void ShowCash(QWidget* view, const Season& season) = 0;
    // The same charts as pictures of the given size.
    virtual QImage PinsImage(const Season& season, const SeasonPlayer* player, int averageTenths,
                             const QSize& size) = 0;
    virtual QImage CashImage(const Season& season, const QSize& size) = 0;
};

// The smallest size of a chart view in the window.
inline constexpr QSize ChartViewMinimumSize(360, 220);

// The module's one object is its drawing.
#define SeasonChartDrawing_iid "io.github.kegloria.SeasonChartDrawing/1"
Q_DECLARE_INTERFACE(SeasonChartDrawing, SeasonChartDrawing_iid)
