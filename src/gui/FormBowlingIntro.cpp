#include "FormBowlingIntro.h"
#include "ui_FormBowlingIntro.h"

#include "StartUp.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// The resources live in a static library: nothing would pull them in by itself.
static void initIntroResources()
{
    Q_INIT_RESOURCE(intro);
}

namespace
{

// Qt's GStreamer back end has been seen to drop the demuxer's error on a cut file now and then
// and wait for data that never comes. Such a file is refused before the player sees it; for
// whatever else stalls the back end, a video that has not loaded by then has failed.
constexpr int LoadingLimitMilliseconds = 3000;

QString& startUpVideoForTesting()
{
    static QString path;
    return path;
}

quint32 littleEndian32(const char* bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

// An AVI file whose RIFF length lies within the data and whose chunks up to that length fit
// in it and hold the stream headers and the pictures. Only chunk headers are read; the file is
// left at its start.
bool isCompleteAviFile(QFile& file)
{
    char head[12];
    if (file.read(head, sizeof head) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "AVI ", 4) != 0)
        return false;
    const qint64 end = 8 + qint64(littleEndian32(head + 4));
    if (end > file.size())
        return false;
    bool headers = false;
    bool pictures = false;
    for (qint64 at = 12; at + 8 <= end;) {
        char chunk[12];
        if (!file.seek(at) || file.read(chunk, sizeof chunk) < 8)
            return false;
        const qint64 length = littleEndian32(chunk + 4);
        if (at + 8 + length > end)
            return false;
        if (std::memcmp(chunk, "LIST", 4) == 0 && length >= 4) {
            headers = headers || std::memcmp(chunk + 8, "hdrl", 4) == 0;
            pictures = pictures || std::memcmp(chunk + 8, "movi", 4) == 0;
        }
        at += 8 + length + (length & 1);
    }
    return headers && pictures && file.seek(0);
}

} // namespace

TFormIntro::TFormIntro(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(std::make_unique<Ui::TFormIntro>()),
      m_videoSource(startUpVideoForTesting().isEmpty() ? DefaultVideoSource() : startUpVideoForTesting())
{
    initIntroResources();
    m_ui->setupUi(this);
    FormCreate();
}

TFormIntro::~TFormIntro()
{
    releasePlayer();
}

void TFormIntro::releasePlayer()
{
    if (!m_player)
        return;
    // The player reads from m_videoFile: it goes first, having let go of its source.
    m_player->stop();
    m_player->setSource(QUrl());
    delete m_player;
    m_player = nullptr;
}

QString TFormIntro::DefaultVideoSource()
{
    initIntroResources();
    return QStringLiteral(":/intro/kegloria-intro.avi");
}

void TFormIntro::FormCreate()
{
    setFixedSize(327, 360);

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    m_ui->LabelIntroProgrammName->setFont(titleFont);
    m_ui->LabelIntroProgrammName->setText(ProgramTitle());
    m_ui->LabelIntroVersion->setText(VersionCaptionText());

    m_videoWidget = new QVideoWidget(m_ui->PanelVideoWand);
    m_videoWidget->setObjectName(QStringLiteral("VideoIntro"));
    auto* layout = new QVBoxLayout(m_ui->PanelVideoWand);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_videoWidget);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormIntro::SetStartUpVideoForTesting(const QString& path)
{
    startUpVideoForTesting() = path;
}

void TFormIntro::SetVideoSource(const QString& path)
{
    m_videoSource = path.isEmpty() ? DefaultVideoSource() : path;
}

void TFormIntro::SetMaximumPlayMilliseconds(int milliseconds)
{
    m_maximumPlayMilliseconds = milliseconds;
}

bool TFormIntro::PlayIntroVideo()
{
    // Played from memory through a device: nothing is extracted to disk.
    releasePlayer();
    m_videoFile = std::make_unique<QFile>(m_videoSource);
    if (!m_videoFile->open(QIODevice::ReadOnly) || !isCompleteAviFile(*m_videoFile))
        return false;

    m_player = new QMediaPlayer(this);
    m_player->setObjectName(QStringLiteral("MediaPlayerVideo"));
    // Without a sound device the video still plays, silently.
    if (!QMediaDevices::audioOutputs().isEmpty())
        m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoOutput(m_videoWidget);

    QEventLoop loop;
    bool ended = false;
    connect(m_player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            ended = true;
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            loop.quit();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_maximumPlayMilliseconds, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::min(LoadingLimitMilliseconds, m_maximumPlayMilliseconds), &loop, [&] {
        const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
        if (status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia)
            loop.quit();
    });

    // The address only names the stream (some back ends go by its extension).
    const QUrl name = m_videoSource.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + m_videoSource)
                                                                 : QUrl::fromLocalFile(m_videoSource);
    m_player->setSourceDevice(m_videoFile.get(), name);
    m_player->play();
    // A failure reported at once would be lost to a loop that is not running yet.
    if (m_player->error() == QMediaPlayer::NoError && m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
    }
    // Paused rather than stopped: the last picture stays while the intro is still shown.
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    return ended;
}

void TFormIntro::stopWaiting()
{
    if (m_waiting)
        m_waiting->quit();
}

void TFormIntro::keyPressEvent(QKeyEvent* event)
{
    stopWaiting();
    event->accept();
}

void TFormIntro::mousePressEvent(QMouseEvent* event)
{
    stopWaiting();
    event->accept();
}

void TFormIntro::closeEvent(QCloseEvent* event)
{
    stopWaiting();
    QWidget::closeEvent(event);
}
