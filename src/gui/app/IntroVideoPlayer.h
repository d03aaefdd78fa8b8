#pragma once

#include <QtPlugin>

#include <memory>

class QIODevice;
class QUrl;
class QWidget;

// The intro's media playback. It lives in the module "kegloria-intro", loaded only when the
// intro plays, so that the media libraries stay out of an evening without the intro.
class IntroVideoPlayer
{
public:
    virtual ~IntroVideoPlayer() = default;

    // Plays the stream in the video area and returns when it has ended (true), failed, was
    // stopped or played longer than `maximumMilliseconds` after it was loaded; events are
    // handled meanwhile. `name` only names the stream. Loading takes as long as it takes while
    // the back end is heard from; one that gives no sign for `loadingMilliseconds` has failed.
    virtual bool Play(QIODevice* video, const QUrl& name, int maximumMilliseconds,
                      int loadingMilliseconds) = 0;
    // Ends a running Play.
    virtual void Stop() = 0;
};

// What the module offers: players, one for each intro.
class IntroVideoModule
{
public:
    virtual ~IntroVideoModule() = default;

    // A player whose picture fills `area`.
    virtual std::unique_ptr<IntroVideoPlayer> NewPlayer(QWidget* area) = 0;
};

#define IntroVideoModule_iid "io.github.kegloria.IntroVideoModule/1"
Q_DECLARE_INTERFACE(IntroVideoModule, IntroVideoModule_iid)
