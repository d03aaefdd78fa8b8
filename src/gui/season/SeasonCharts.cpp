/*
 * Shows a player's pins and the season's cash as charts beside a player box, and makes pictures of
 * them for PNG files and the printout. Drawing goes through the SeasonChartDrawing of a separately
 * loaded module; the widget asks for it after its first paint and shows empty places until then.
 * SetSeason keeps a copy of the season and fills the box, and a change of player runs
 * PlayerChanged, which redraws the pins and emits PlayerShown. The picture functions need no
 * widget and give a white picture when the module cannot be loaded.
 */
#include "season/SeasonCharts.h"

#include "CheckedFile.h"
#include "files/FileChoice.h"
#include "widgets/MessageBox.h"
#include "Platform.h"
#include "app/ProgramModules.h"
#include "season/SeasonChartDrawing.h"
#include "widgets/StatusConfirmation.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The saved PNG stacks both: 1000 wide and 450 + 450 = 900 high. Its width is taken from the
// player's size alone, so the two widths should stay equal.
const QSize PlayerPictureSize(1000, 450);
const QSize CashPictureSize(1000, 450);

// Null, with the reason in `error`, when the module cannot be loaded.
SeasonChartDrawing* chartDrawing(QString* error = nullptr)
{
    // The object belongs to the module; callers use the pointer and do not delete it.
    return ModuleInterface<SeasonChartDrawing>(QStringLiteral("kegloria-charts"), error);
}

// Null when no player is picked.
const SeasonPlayer* playerAt(const Season& season, int index)
{
    // An index of -1, as an empty player box gives, ends up here as null. The pointer leads into
    // season.Players and is valid only as long as that list is unchanged.
    return index >= 0 && index < int(season.Players.size()) ? &season.Players[size_t(index)] : nullptr;
}

int averageTenthsOf(const SeasonPlayer* player)
{
    return player ? player->AveragePinsTenths() : 0;
}

// A blank picture where the charts cannot be drawn.
QImage chartImage(const Season& season, const SeasonPlayer* player, const QSize& size, bool cash)
{
    if (SeasonChartDrawing* drawing = chartDrawing())
        return cash ? drawing->CashImage(season, size)
                    : drawing->PinsImage(season, player, averageTenthsOf(player), size);
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

// One picture: the player's name as plain text, his chart below, the cash chart under it
// when asked for.
QImage playerPicture(const Season& season, int index, const QSize& size, bool withCash)
{
    const SeasonPlayer* player = playerAt(season, index);
    // Heading and type grow with the width but keep a readable minimum. At 1000 x 900 with cash
    // the heading is 40 and each chart (900 - 40) / 2 = 430 high, drawn at 40 and 470. At 500 x
    // 300 without cash the minimum of 28 applies and leaves 272 for the chart.
    const int heading = std::max(28, size.width() / 25);
    const int chartHeight = withCash ? (size.height() - heading) / 2 : size.height() - heading;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(std::max(14, size.width() / 45));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The name is filled in last, so a percent sign in it is not taken for a placeholder.
    const QString name = player ? player->Name : QString();
    painter.drawText(QRect(10, 0, size.width() - 20, heading),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("Saison %1: %2").arg(season.Year).arg(name));
    painter.drawImage(QPoint(0, heading), chartImage(season, player, {size.width(), chartHeight}, false));
    if (withCash)
        painter.drawImage(QPoint(0, heading + chartHeight),
                          chartImage(season, nullptr, {size.width(), chartHeight}, true));
    return picture;
}

// Where a chart will be, empty until it is shown.
QWidget* chartPlace(QWidget* parent)
{
    // Already claims the least room of a chart view, so the layout need not grow for it when the
    // real one takes its place.
    auto* place = new QWidget(parent);
    place->setMinimumSize(ChartViewMinimumSize);
    return place;
}

// Letters and digits of a name, so that it can stand in a file name.
QString fileNamePart(const QString& name)
{
    // A whole run of other characters becomes one underscore: "Gast 1/2" gives "Gast_1_2" and "A,
    // B" gives "A_B". With Unicode properties, umlauts count as letters and stay.
    static const QRegularExpression others(QStringLiteral("[^\\w-]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString part = name;
    part.replace(others, QStringLiteral("_"));
    return part;
}

} // namespace

struct TSeasonCharts::Parts {
    QComboBox* Players = nullptr;
    // Set at the first paint, so that ShowCharts is queued just once. It says nothing about
    // whether the module could be loaded.
    bool ChartsAsked = false;
    SeasonChartDrawing* Drawing = nullptr; // null before the charts are shown, and without the module
    QVBoxLayout* Layout = nullptr;
    // Pins and Cash are empty places at first; ShowCharts swaps in the chart views, or a message
    // and an empty widget. Code that draws into them must check Drawing first.
    QWidget* Pins = nullptr;
    QWidget* Cash = nullptr;
    QPushButton* Png = nullptr;
};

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
    // Inside a dialog a push button would otherwise become a candidate for the Enter key.
    m_parts->Png->setAutoDefault(false);
    m_parts->Pins = chartPlace(this);
    m_parts->Cash = chartPlace(this);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_parts->Players);
    top->addStretch(1);
    top->addWidget(m_parts->Png);
    m_parts->Layout = new QVBoxLayout(this);
    m_parts->Layout->setContentsMargins(0, 0, 0, 0);
    m_parts->Layout->addLayout(top);
    m_parts->Layout->addWidget(m_parts->Pins, 1);
    m_parts->Layout->addWidget(m_parts->Cash, 1);

    connect(m_parts->Players, &QComboBox::currentIndexChanged, this, &TSeasonCharts::PlayerChanged);
    connect(m_parts->Png, &QPushButton::clicked, this, &TSeasonCharts::ButtonDiagrammPngClick);
    // Nothing can be picked or saved until SetSeason brings players.
    m_parts->Players->setEnabled(false);
    m_parts->Png->setEnabled(false);
}

TSeasonCharts::~TSeasonCharts() = default;

// Queued rather than called, so that this paint finishes and the window appears before the module
// is loaded. If the widget is deleted first, Qt drops the pending call.
void TSeasonCharts::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_parts->ChartsAsked) {
        m_parts->ChartsAsked = true;
        QMetaObject::invokeMethod(this, &TSeasonCharts::ShowCharts, Qt::QueuedConnection);
    }
}

void TSeasonCharts::ShowCharts()
{
    QString error;
    m_parts->Drawing = chartDrawing(&error);
    QWidget* pins = nullptr;
    QWidget* cash = nullptr;
    if (m_parts->Drawing) {
        pins = m_parts->Drawing->NewChartView("ChartSaisonPins", this);
        cash = m_parts->Drawing->NewChartView("ChartSaisonKasse", this);
    } else {
        // Plain text keeps a message with angle brackets from being read as markup. Carriage
        // returns become line breaks so that the parts stand on separate lines.
        auto* missing = new QLabel(QStringLiteral("Die Diagramme können nicht gezeigt werden.\n") +
                                       error.replace(QLatin1Char('\r'), QLatin1Char('\n')),
                                   this);
        missing->setObjectName(QStringLiteral("LabelDiagrammeFehlen"));
        missing->setTextFormat(Qt::PlainText);
        missing->setAlignment(Qt::AlignCenter);
        pins = missing;
        cash = new QWidget(this);
    }
    // Each pair holds the address of the field in Parts, so the last assignment updates Pins or
    // Cash itself.
    for (auto [place, shown] : {std::pair{&m_parts->Pins, pins}, std::pair{&m_parts->Cash, cash}}) {
        // replaceWidget returns the old layout item, which the caller must delete; the old widget
        // is not deleted with it and needs the second delete.
        delete m_parts->Layout->replaceWidget(*place, shown);
        delete *place;
        *place = shown;
    }
    // The season was set before there was anything to draw on, so both charts are caught up here.
    if (m_parts->Drawing) {
        m_parts->Drawing->ShowCash(m_parts->Cash, m_season);
        ShowPins(m_parts->Players->currentIndex());
    }
}

// Fills the box silently and then calls PlayerChanged once by hand. The box's own signals would
// come while it is half filled, and none would come at all if index 0 stayed index 0 for a new
// season.
void TSeasonCharts::SetSeason(const Season& season)
{
    m_season = season;
    QComboBox* players = m_parts->Players;
    {
        const QSignalBlocker quiet(players);
        players->clear();
        for (const SeasonPlayer& p : m_season.Players)
            players->addItem(p.Name);
        players->setCurrentIndex(m_season.Players.empty() ? -1 : 0);
    }
    // Before the charts are shown there is no view to draw in; ShowCharts then uses the stored
    // m_season.
    if (m_parts->Drawing)
        m_parts->Drawing->ShowCash(m_parts->Cash, m_season);
    PlayerChanged(players->currentIndex());
    players->setEnabled(!m_season.Players.empty());
    m_parts->Png->setEnabled(!m_season.Players.empty());
}

// Goes through the box, so the chart and PlayerShown follow from its signal. The index it already
// has causes no signal, which ends the exchange with a listener that calls back.
void TSeasonCharts::SetPlayer(int index)
{
    m_parts->Players->setCurrentIndex(index);
}

// Runs both on the box's signal and from SetSeason. For a season without players the index is -1:
// the pins chart is emptied, and listeners get the -1 too.
void TSeasonCharts::PlayerChanged(int index)
{
    ShowPins(index);
    Q_EMIT PlayerShown(index);
}

void TSeasonCharts::ShowPins(int index)
{
    const SeasonPlayer* player = playerAt(m_season, index);
    if (m_parts->Drawing)
        m_parts->Drawing->ShowPins(m_parts->Pins, m_season, player, averageTenthsOf(player));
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
    // The picture is encoded in memory first, so the chosen file is not touched when that fails.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QSize size(PlayerPictureSize.width(), PlayerPictureSize.height() + CashPictureSize.height());
    QString error;
    if (!playerPicture(m_season, index, size, true).save(&buffer, "PNG"))
        error = QStringLiteral("Das Bild für %1 konnte nicht erzeugt werden.").arg(path);
    else
        WriteChartFile(path, png, &error);
    // Success is judged by the text staying empty, so each failing step has to leave a message in
    // it.
    if (!error.isEmpty())
        ShowMessageWithBeep(MessageKind::Error, error, this);
    else
        ConfirmExport(this, path);
}

QImage SeasonPlayerChartImage(const Season& season, int playerIndex, const QSize& size)
{
    return playerPicture(season, playerIndex, size, false);
}

QImage SeasonCashChartImage(const Season& season, const QSize& size)
{
    return chartImage(season, nullptr, size, true);
}

QString SeasonChartsHtml(QTextDocument& document, const Season& season, qreal width)
{
    // Sizes follow the page up to a limit. A width of 718 gives a cash chart of 700 x 280 and
    // player charts of 340 x 204; a width of 600 gives 600 x 240 and 290 x 174. The heights keep
    // the shape of the pictures drawn below, 1000 x 400 and 500 x 300, so a change to one side
    // needs the other.
    const int cashWidth = int(std::min<qreal>(700, width));
    // Two to a row, each with its cell's padding on both sides.
    const int playerWidth = int(std::min<qreal>(340, width / 2 - 10));
    // Pictures a little larger than they are shown: sharp on paper, their texts readable.
    const QUrl cash(QStringLiteral("kegloria-chart:kasse"));
    // The address is just a key into the document's resources; the img tag must use the same text
    // to find the picture.
    document.addResource(QTextDocument::ImageResource, cash, SeasonCashChartImage(season, {1000, 400}));
    QString html = QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                       .arg(cash.toString())
                       .arg(cashWidth)
                       .arg(cashWidth * 2 / 5);
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\">");
    // Counts the charts placed, not the players, because players who were never present are
    // skipped. An even count opens a row and an odd one closes it; with three charts the third
    // opens a row that is closed after the loop.
    int shown = 0;
    for (int i = 0; i < int(season.Players.size()); ++i) {
        if (season.Players[size_t(i)].Present == 0)
            continue;
        // Built from the player's index, so each picture has its own key even when players before
        // it are skipped.
        const QUrl url(QStringLiteral("kegloria-chart:spieler%1").arg(i));
        document.addResource(QTextDocument::ImageResource, url,
                             SeasonPlayerChartImage(season, i, {500, 300}));
        html += (shown % 2 == 0 ? QStringLiteral("<tr>") : QString()) +
                QStringLiteral("<td><img src=\"%1\" width=\"%2\" height=\"%3\"></td>")
                    .arg(url.toString())
                    .arg(playerWidth)
                    .arg(playerWidth * 3 / 5);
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
    // On failure the message is written through `error`, which must therefore not be null; on
    // success it is left untouched.
    const FileWriteResult written = WriteFileReplacing(path, bytes);
    if (!written.Written)
        *error = written.Message;
    return written.Written;
}
