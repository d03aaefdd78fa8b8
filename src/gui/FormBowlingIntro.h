#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QEventLoop;
class QFile;
class QMediaPlayer;
class QVideoWidget;

namespace Ui
{
class TFormIntro;
}

// The borderless intro shown at start-up: the program's title, its version and the
// intro video, played straight from the program's resources.
class TFormIntro : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaximumPlayMilliseconds = 15000;

    explicit TFormIntro(QWidget* parent = nullptr);
    ~TFormIntro() override;

    // Another video (tests) or a shorter limit; an empty path keeps the built-in video.
    void SetVideoSource(const QString& path);
    void SetMaximumPlayMilliseconds(int milliseconds);

    // Plays the video and returns when it has ended, failed, was skipped by the user or
    // ran over the limit; events are handled meanwhile. True when it played to its end.
    bool PlayIntroVideo();

    static QString DefaultVideoSource();
    // The test build plays a short clip at start-up; an empty path goes back to the built-in video.
    static void SetStartUpVideoForTesting(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void stopWaiting();
    void releasePlayer();

    std::unique_ptr<Ui::TFormIntro> m_ui;
    QVideoWidget* m_videoWidget = nullptr;
    QMediaPlayer* m_player = nullptr;
    std::unique_ptr<QFile> m_videoFile;
    QString m_videoSource;
    int m_maximumPlayMilliseconds = MaximumPlayMilliseconds;
    QEventLoop* m_waiting = nullptr;
};
