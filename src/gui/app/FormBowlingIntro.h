#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class IntroVideoPlayer;
class QFile;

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

    std::unique_ptr<Ui::TFormIntro> m_ui;
    std::unique_ptr<QFile> m_videoFile;
    // Declared after the file it reads from, so that it goes first. Null when the media
    // module could not be loaded: the intro then ends at once.
    std::unique_ptr<IntroVideoPlayer> m_player;
    QString m_videoSource;
    int m_maximumPlayMilliseconds = MaximumPlayMilliseconds;
};
