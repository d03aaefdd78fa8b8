#pragma once

#include "Season.h"

#include <QImage>
#include <QWidget>
#include <memory>

class QTextDocument;

// The season as charts: one player's pins per game day with his season average, and the
// cash per game day. Nothing of Qt Charts shows through this header, so that the charts
// can live in a library of their own that only the season overview loads. It is loaded and
// the charts are built right after the first paint, so that the tables show without waiting
// for them.
class TSeasonCharts : public QWidget
{
    Q_OBJECT
public:
    explicit TSeasonCharts(QWidget* parent = nullptr);
    ~TSeasonCharts() override;

    void SetSeason(const Season& season);
    // Index into the season's players; the chart follows the player box.
    void SetPlayer(int index);

Q_SIGNALS:
    void PlayerShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void PlayerChanged(int index);
    void ButtonDiagrammPngClick();
    void ShowCharts();

private:
    void ShowPins(int index);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
    Season m_season;
};

// The player's pins chart under his name, for printing and saving.
QImage SeasonPlayerChartImage(const Season& season, int playerIndex, const QSize& size);
// The cash per game day.
QImage SeasonCashChartImage(const Season& season, const QSize& size);

// Adds the charts of the season to the document as images and returns the HTML that shows
// them: the cash per game day, then every player who played at least once, two side by side,
// all within `width` (in the document's pixels).
QString SeasonChartsHtml(QTextDocument& document, const Season& season, qreal width = 700);

// Writes the bytes of a picture to the file; false and a German message on failure.
bool WriteChartFile(const QString& path, const QByteArray& bytes, QString* error);
