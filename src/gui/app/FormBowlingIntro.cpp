#include "app/FormBowlingIntro.h"
#include "ui_FormBowlingIntro.h"

#include "app/IntroVideoPlayer.h"
#include "app/ProgramModules.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>
#include <QtEndian>

#include <cstring>

namespace
{

// Qt's GStreamer back end has been seen to drop the demuxer's error on a cut file now and then
// and wait for data that never comes. Such a file is refused before the player sees it; a
// video that loads slowly on a busy computer is waited for. Only a back end that gives no sign
// at all for this long has failed.
constexpr int LoadingLimitMilliseconds = 10000;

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
    m_ui->setupUi(this);
    FormCreate();
}

TFormIntro::~TFormIntro() = default;

QString TFormIntro::DefaultVideoSource()
{
    // The video is a resource of the media module, which brings it along when loaded.
    ModuleInterface<IntroVideoModule>(QStringLiteral("kegloria-intro"));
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

    // Without the media module the intro shows no video and ends at once, as without media.
    if (IntroVideoModule* media = ModuleInterface<IntroVideoModule>(QStringLiteral("kegloria-intro")))
        m_player = media->NewPlayer(m_ui->PanelVideoWand);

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
    if (!m_player)
        return false;
    auto file = std::make_unique<QFile>(m_videoSource);
    if (!file->open(QIODevice::ReadOnly) || !isCompleteAviFile(*file))
        return false;
    // A player of an earlier call still reads the earlier file until Play lets it go.
    std::swap(m_videoFile, file);
    // The address only names the stream (some back ends go by its extension).
    const QUrl name = m_videoSource.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + m_videoSource)
                                                                 : QUrl::fromLocalFile(m_videoSource);
    return m_player->Play(m_videoFile.get(), name, m_maximumPlayMilliseconds, LoadingLimitMilliseconds);
}

void TFormIntro::stopWaiting()
{
    if (m_player)
        m_player->Stop();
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
