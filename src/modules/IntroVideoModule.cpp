#include "app/IntroVideoPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>
#include <memory>

namespace
{

// Qt's GStreamer player crashes as it is made when GStreamer's base plug-ins are missing (a
// package installed without its recommendations, a broken plug-in folder). The back end is
// asked first whether it can read the intro's container and picture codec at all; without
// them there is nothing to play either.
bool backEndCanPlayIntro()
{
    QMediaFormat avi(QMediaFormat::AVI);
    return avi.supportedFileFormats(QMediaFormat::Decode).contains(QMediaFormat::AVI) &&
           avi.supportedVideoCodecs(QMediaFormat::Decode).contains(QMediaFormat::VideoCodec::MPEG4);
}

class MediaIntroVideoPlayer : public IntroVideoPlayer
{
public:
    explicit MediaIntroVideoPlayer(QWidget* area) : m_videoWidget(new QVideoWidget(area))
    {
        m_videoWidget->setObjectName(QStringLiteral("VideoIntro"));
        auto* layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_videoWidget);
    }

    ~MediaIntroVideoPlayer() override { releasePlayer(); }

    bool Play(QIODevice* video, const QUrl& name, int maximumMilliseconds, int loadingMilliseconds) override
    {
        releasePlayer();
        if (!m_videoWidget || !backEndCanPlayIntro())
            return false;
        m_player = new QMediaPlayer(m_videoWidget);
        m_player->setObjectName(QStringLiteral("MediaPlayerVideo"));
        // Without a sound device the video still plays, silently.
        if (!QMediaDevices::audioOutputs().isEmpty())
            m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoOutput(m_videoWidget);

        QEventLoop loop;
        bool ended = false;
        // The playing time is counted from the moment the video is loaded: a slow computer may
        // take its time to load, and the video is waited for as long as the player is heard
        // from. Only a player that gives no sign at all is given up after `loadingMilliseconds`.
        QTimer playing;
        playing.setSingleShot(true);
        QObject::connect(&playing, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer silence;
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto answered = [&silence] { silence.stop(); };
        QObject::connect(m_player, &QMediaPlayer::durationChanged, &loop, answered);
        QObject::connect(m_player, &QMediaPlayer::tracksChanged, &loop, answered);
        QObject::connect(m_player, &QMediaPlayer::metaDataChanged, &loop, answered);
        QObject::connect(m_player, &QMediaPlayer::hasVideoChanged, &loop, answered);
        QObject::connect(m_player, &QMediaPlayer::bufferProgressChanged, &loop, answered);
        QObject::connect(
            m_player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
                if (status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia)
                    answered();
                if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                     status == QMediaPlayer::BufferedMedia) &&
                    !playing.isActive())
                    playing.start(maximumMilliseconds);
                if (status == QMediaPlayer::EndOfMedia)
                    ended = true;
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                    loop.quit();
            });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        silence.start(loadingMilliseconds);

        m_player->setSourceDevice(video, name);
        m_player->play();
        // A failure reported at once would be lost to a loop that is not running yet.
        if (m_player->error() == QMediaPlayer::NoError &&
            m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
            m_waiting = &loop;
            loop.exec();
            m_waiting = nullptr;
        }
        // Paused rather than stopped: the last picture stays while the intro is still shown.
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        return ended;
    }

    void Stop() override
    {
        if (m_waiting)
            m_waiting->quit();
    }

private:
    void releasePlayer()
    {
        if (!m_player)
            return;
        // The player reads from the caller's device: it lets go of it before the device goes.
        m_player->stop();
        m_player->setSource(QUrl());
        delete m_player;
    }

    QPointer<QVideoWidget> m_videoWidget;
    QPointer<QMediaPlayer> m_player;
    QEventLoop* m_waiting = nullptr;
};

} // namespace

class IntroVideoPlugin : public QObject, public IntroVideoModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IntroVideoModule_iid)
    Q_INTERFACES(IntroVideoModule)
public:
    std::unique_ptr<IntroVideoPlayer> NewPlayer(QWidget* area) override
    {
        return std::make_unique<MediaIntroVideoPlayer>(area);
    }
};

#include "IntroVideoModule.moc"
