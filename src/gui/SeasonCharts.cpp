/*
 * Draws a season as two charts, a player's pins and the cash total per game day, for the window,
 * for a PNG file and for an HTML document. The same chart builders serve all three: the widget
 * puts their charts into its views, while the picture functions render them off screen. SetSeason
 * must come first, since the widget keeps its own copy of the season and its player list and
 * buttons work on that copy. Choosing a player rebuilds only the pins chart and then emits
 * PlayerShown.
 */
#include "SeasonCharts.h"

#include "CheckedFile.h"
#include "FileChoice.h"
#include "MessageBox.h"
#include "Platform.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace
{

constexpr int MaxPins = 300;
const QSize PlayerPictureSize(1000, 450);
const QSize CashPictureSize(1000, 450);

// Game day i of the season stands at x = i in both charts. Labelled "dd.MM.", at most
// eight of them, so that a whole season stays readable.
QCategoryAxis* dayAxis(const Season& season)
{
    auto* axis = new QCategoryAxis;
    const int days = int(season.Days.size());
    // Half a unit of room on both sides, so that the first and last bars are not cut. Without game
    // days the range is -0.5 to 0.5 instead of an empty one.
    axis->setRange(-0.5, std::max(days, 1) - 0.5);
    axis->setStartValue(-0.5);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Rounded up, so that eight labels are never exceeded: 8 days give step 1 and 8 labels, 20
    // days give step 3 and 7 labels (0, 3 to 18). With no days the step is 0, but the loop does
    // not run then.
    const int step = (days + 7) / 8;
    for (int i = 0; i < days; i += step)
        axis->append(season.Days[size_t(i)].Date.toString(QStringLiteral("dd.MM.")), i);
    return axis;
}

// Tenths as text with a decimal comma: 2457 becomes "245,7". Expects a value that is not negative.
QString tenthsText(int tenths)
{
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    // The charts are also grabbed right after they are built; an animation would then be caught at
    // its start.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    return chart;
}

// Names never go into a chart, whose texts are rich text: the player is named beside it.
QChart* makePinsChart(const Season& season, const SeasonPlayer* player)
{
    QChart* chart = newChart(QStringLiteral("Pins je Spieltag"));
    auto* pins = new QLineSeries;
    pins->setObjectName(QStringLiteral("SeriePins"));
    pins->setName(QStringLiteral("Pins"));
    pins->setPointsVisible(true);
    auto* average = new QLineSeries;
    average->setObjectName(QStringLiteral("SerieSchnitt"));
    average->setName(QStringLiteral("Saisonschnitt"));
    QPen dashed(QColor(200, 60, 30));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    average->setPen(dashed);
    // Without a player both series stay empty, and the chart shows just its axes and legend.
    if (player) {
        // A game day is its place in the season; a day not played leaves no point.
        for (const SeasonPlayerDay& d : player->Days) {
            // Matched by date, because a player's own list need not have the same positions as the
            // season's. The distance from the start is the x value that dayAxis() labels.
            const auto day = std::find_if(season.Days.begin(), season.Days.end(),
                                          [&](const SeasonDay& s) { return s.Date == d.Date; });
            if (d.State == ParticipationStateKind::Present && day != season.Days.end())
                pins->append(qreal(day - season.Days.begin()), d.Pins);
        }
        // The test for days also guards size() - 1, which is unsigned and would wrap around at 0.
        // With a single game day both points fall together at x = 0, and the value can be read
        // from the legend.
        if (player->Present > 0 && !season.Days.empty()) {
            const qreal value = player->AveragePinsTenths() / 10.0;
            average->append(0, value);
            average->append(qreal(season.Days.size() - 1), value);
            average->setName(QStringLiteral("Saisonschnitt %1").arg(tenthsText(player->AveragePinsTenths())));
        }
    }
    chart->addSeries(pins);
    chart->addSeries(average);

    QCategoryAxis* x = dayAxis(season);
    auto* y = new QValueAxis;
    // A fixed range keeps the charts of different players comparable; 7 ticks over 300 pins put
    // one at every 50.
    y->setRange(0, MaxPins);
    y->setTickCount(7);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(QStringLiteral("Pins"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Only now: a series can be attached to an axis only after both belong to the chart, which
    // also owns them from then on.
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
        // The bar set has one value per game day in season order, so bar i stands at x = i. Cents
        // become euros: 12345 is drawn as 123.45.
        set->append(d.CashTotal / 100.0);
        most = std::max(most, d.CashTotal);
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("SerienKasse"));
    series->append(set);
    chart->addSeries(series);

    QCategoryAxis* x = dayAxis(season);
    auto* y = new QValueAxis;
    // At least one euro high, so that a season without cash still has a usable axis.
    // applyNiceNumbers() then rounds the range to even steps.
    y->setRange(0, std::max(1.0, most / 100.0));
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
    // The view takes ownership of the chart and deletes it when it goes out of scope, so callers
    // must not use the pointer again.
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setBackgroundBrush(Qt::white);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size);
    return view.grab().toImage();
}

// One picture: the player's name as plain text, his chart below, the cash chart under it
// when asked for.
QImage playerPicture(const Season& season, int index, const QSize& size, bool withCash)
{
    // An index outside the list is allowed and gives a picture with an empty name and an empty
    // chart.
    const SeasonPlayer* player =
        index >= 0 && index < int(season.Players.size()) ? &season.Players[size_t(index)] : nullptr;
    // The heading takes its strip first, and the charts share the rest. At 1000 x 900 with cash it
    // is 40 high and each chart 430; at 500 x 300 without cash the minimum of 28 applies and
    // leaves 272.
    const int heading = std::max(28, size.width() / 25);
    const int chartHeight = withCash ? (size.height() - heading) / 2 : size.height() - heading;
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(std::max(14, size.width() / 45));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString name = player ? player->Name : QString();
    // drawText() takes the name literally, without markup. The name is inserted last, so that a
    // "%1" inside it is not replaced by the year.
    painter.drawText(QRect(10, 0, size.width() - 20, heading),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("Saison %1: %2").arg(season.Year).arg(name));
    painter.drawImage(QPoint(0, heading),
                      renderChart(makePinsChart(season, player), {size.width(), chartHeight}));
    if (withCash)
        painter.drawImage(QPoint(0, heading + chartHeight),
                          renderChart(makeCashChart(season), {size.width(), chartHeight}));
    return picture;
}

// Letters and digits of a name, so that it can stand in a file name.
QString fileNamePart(const QString& name)
{
    // With Unicode properties umlauts count as letters and stay. A run of other characters becomes
    // a single underscore: "Ä. B" turns into "Ä_B".
    static const QRegularExpression others(QStringLiteral("[^\\w-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString part = name;
    part.replace(others, QStringLiteral("_"));
    return part;
}

} // namespace

// The child widgets that the methods need again. The pointers do not own them: each widget has the
// TSeasonCharts as its parent and is deleted with it.
struct TSeasonCharts::Parts {
    QComboBox* Players = nullptr;
    QChartView* Pins = nullptr;
    QChartView* Cash = nullptr;
    QPushButton* Png = nullptr;
};

namespace
{

void replaceChart(QChartView* view, QChart* chart)
{
    // The view gives up its old chart without deleting it.
    QChart* old = view->chart();
    // The new chart goes in first, so that the view has let go of the old one before it is
    // deleted. On the first call the old one is the empty chart that QChartView creates itself.
    view->setChart(chart);
    delete old;
}

QChartView* newChartView(const char* name, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 220);
    // The charts only show something, so Tab passes them by.
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

} // namespace

TSeasonCharts::TSeasonCharts(QWidget* parent) : QWidget(parent), m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("SeasonCharts"));
    auto* label = new QLabel(QStringLiteral("&Spieler:"), this);
    label->setObjectName(QStringLiteral("LabelDiagrammSpieler"));
    m_parts->Players = new QComboBox(this);
    m_parts->Players->setObjectName(QStringLiteral("ComboBoxDiagrammSpieler"));
    m_parts->Players->setToolTip(QStringLiteral("der Spieler, dessen Pins das Diagramm zeigt"));
    m_parts->Players->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(m_parts->Players);
    m_parts->Png = new QPushButton(QStringLiteral("Als &PNG speichern"), this);
    m_parts->Png->setObjectName(QStringLiteral("ButtonDiagrammPng"));
    m_parts->Png->setToolTip(
        QStringLiteral("das Diagramm des Spielers und den Kassenstand als PNG-Bild speichern"));
    // In a dialog the button would otherwise become an automatic default, and Enter could start
    // the export.
    m_parts->Png->setAutoDefault(false);
    m_parts->Pins = newChartView("ChartSaisonPins", this);
    m_parts->Cash = newChartView("ChartSaisonKasse", this);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_parts->Players);
    top->addStretch(1);
    top->addWidget(m_parts->Png);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_parts->Pins, 1);
    layout->addWidget(m_parts->Cash, 1);

    connect(m_parts->Players, &QComboBox::currentIndexChanged, this, &TSeasonCharts::PlayerChanged);
    connect(m_parts->Png, &QPushButton::clicked, this, &TSeasonCharts::ButtonDiagrammPngClick);
    // Nothing to choose or save until SetSeason() brings players.
    m_parts->Players->setEnabled(false);
    m_parts->Png->setEnabled(false);
}

// Defaulted here, where Parts is a complete type, because the smart pointer needs that to delete
// it.
TSeasonCharts::~TSeasonCharts() = default;

void TSeasonCharts::SetSeason(const Season& season)
{
    // Copied before the list is filled, since PlayerChanged() reads the players from m_season.
    m_season = season;
    QComboBox* players = m_parts->Players;
    {
        // Clearing and filling the list changes its current index several times. The signals are
        // held back, so that PlayerChanged() runs just once, by the direct call below, and
        // PlayerShown is emitted once per season.
        const QSignalBlocker quiet(players);
        players->clear();
        for (const SeasonPlayer& p : m_season.Players)
            players->addItem(p.Name);
        players->setCurrentIndex(m_season.Players.empty() ? -1 : 0);
    }
    replaceChart(m_parts->Cash, makeCashChart(m_season));
    PlayerChanged(players->currentIndex());
    players->setEnabled(!m_season.Players.empty());
    m_parts->Png->setEnabled(!m_season.Players.empty());
}

void TSeasonCharts::SetPlayer(int index)
{
    // Leads to PlayerChanged() through the combo box's signal; if the index is already current,
    // nothing happens.
    m_parts->Players->setCurrentIndex(index);
}

void TSeasonCharts::PlayerChanged(int index)
{
    // The index is -1 when the list has no selection; the pins chart is then drawn empty.
    const SeasonPlayer* player =
        index >= 0 && index < int(m_season.Players.size()) ? &m_season.Players[size_t(index)] : nullptr;
    replaceChart(m_parts->Pins, makePinsChart(m_season, player));
    // Emitted after the exchange, so that a receiver already finds the new chart in place.
    Q_EMIT PlayerShown(index);
}

void TSeasonCharts::ButtonDiagrammPngClick()
{
    const int index = m_parts->Players->currentIndex();
    if (index < 0 || index >= int(m_season.Players.size()))
        return;
    const QString suggested = DataDirectory() + QStringLiteral("Saison_%1_%2.png")
                                                    .arg(m_season.Year)
                                                    .arg(fileNamePart(m_season.Players[size_t(index)].Name));
    const QString path = ChooseSaveFileName(this, QStringLiteral("Diagramme als PNG-Datei speichern"),
                                            suggested, QStringLiteral("PNG-Bilder (*.png)"));
    if (path.isEmpty())
        return;
    // The picture is encoded in memory first, so that a failure there never touches an existing
    // file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Both pictures stacked: 1000 x 900.
    const QSize size(PlayerPictureSize.width(), PlayerPictureSize.height() + CashPictureSize.height());
    QString error;
    if (!playerPicture(m_season, index, size, true).save(&buffer, "PNG"))
        error = QStringLiteral("Das Bild für %1 konnte nicht erzeugt werden.").arg(path);
    else
        WriteChartFile(path, png, &error);
    // The error text doubles as the failure flag: it stays empty when the file was written.
    if (!error.isEmpty())
        ShowMessageWithBeep(MessageError, error, this);
}

QImage SeasonPlayerChartImage(const Season& season, int playerIndex, const QSize& size)
{
    return playerPicture(season, playerIndex, size, false);
}

QImage SeasonCashChartImage(const Season& season, const QSize& size)
{
    return renderChart(makeCashChart(season), size);
}

QString SeasonChartsHtml(QTextDocument& document, const Season& season)
{
    // Pictures a little larger than they are shown: sharp on paper, their texts readable.
    const QUrl cash(QStringLiteral("kegloria-chart:kasse"));
    // The HTML refers to its pictures by URL only, so it has to be shown in this same document.
    // 1000 x 400 and the displayed 700 x 280 have the same proportions.
    document.addResource(QTextDocument::ImageResource, cash, SeasonCashChartImage(season, {1000, 400}));
    QString html =
        QStringLiteral("<p><img src=\"%1\" width=\"700\" height=\"280\"></p>").arg(cash.toString());
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\">");
    int shown = 0;
    for (int i = 0; i < int(season.Players.size()); ++i) {
        // Players who were never present get no picture. That is why `shown`, not `i`, decides the
        // column, while `i` keeps each URL unique.
        if (season.Players[size_t(i)].Present == 0)
            continue;
        const QUrl url(QStringLiteral("kegloria-chart:spieler%1").arg(i));
        document.addResource(QTextDocument::ImageResource, url,
                             SeasonPlayerChartImage(season, i, {500, 300}));
        // Two pictures per row: an even count opens a row, an odd one closes it. With three
        // players the third opens a second row, which is closed after the loop. Names appear only
        // inside the pictures, so nothing here needs escaping.
        html += (shown % 2 == 0 ? QStringLiteral("<tr>") : QString()) +
                QStringLiteral("<td><img src=\"%1\" width=\"340\" height=\"204\"></td>").arg(url.toString());
        if (shown % 2 == 1)
            html += QStringLiteral("</tr>");
        ++shown;
    }
    if (shown % 2 == 1)
        html += QStringLiteral("</tr>");
    html += QStringLiteral("</table>");
    return html;
}

// The one place where pictures reach the disk.
bool WriteChartFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // `error` must not be null: on failure it receives the message, on success it is left as it
    // was.
    const FileWriteResult written = WriteFileReplacing(path, bytes);
    if (!written.Written)
        *error = written.Message;
    return written.Written;
}
