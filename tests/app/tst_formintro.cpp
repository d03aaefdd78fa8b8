/*
 * Tests the intro window TFormIntro: its layout, and how PlayIntroVideo ends. That call blocks
 * while it handles events; the tests expect true when the clip played to its end, and false when
 * the file is unplayable, the user skips or the time limit is reached. KEGLORIA_SHORT_CLIP names a
 * real video file, used whole as the good case and damaged in several ways for the bad ones. The
 * last test leaves the window out and loads the built-in video straight into a QMediaPlayer.
 */
#include "app/FormBowlingIntro.h"
#include "VersionInfo.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtTest>

class TestFormIntro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void showsTitleVersionAndVideoPanel();
    void unplayableVideoEndsTheIntroAtOnce_data();
    void unplayableVideoEndsTheIntroAtOnce();
    void keyOrClickSkipsTheIntro_data();
    void keyOrClickSkipsTheIntro();
    void playingStopsAtTheLimit();
    void videoPlaysToItsEnd();
    void builtInVideoLoadsWithItsLength();

private:
    // Holds the damaged videos written by the tests and is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestFormIntro::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestFormIntro::cleanup()
{
    // Runs after every test and every data row, so a window left open is blamed on the row that
    // left it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFormIntro::showsTitleVersionAndVideoPanel()
{
    TFormIntro intro;
    QCOMPARE(intro.objectName(), QStringLiteral("FormIntro"));
    QCOMPARE(intro.windowTitle(), QStringLiteral("Intro"));
    QVERIFY(intro.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(intro.size(), QSize(327, 360));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(intro.minimumSize(), intro.maximumSize());

    auto* title = intro.findChild<QLabel*>(QStringLiteral("LabelIntroProgrammName"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Kegloria"));
    QCOMPARE(title->geometry(), QRect(4, 4, 264, 24));
    QVERIFY(title->font().bold());
    QCOMPARE(title->textFormat(), Qt::PlainText);

    auto* version = intro.findChild<QLabel*>(QStringLiteral("LabelIntroVersion"));
    QVERIFY(version);
    QCOMPARE(version->text(), VersionCaptionText());
    QCOMPARE(version->pos(), QPoint(4, 304));
    // A label narrower than its size hint would cut the version text off.
    QVERIFY(version->width() >= version->sizeHint().width());

    auto* panel = intro.findChild<QFrame*>(QStringLiteral("PanelVideoWand"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(4, 32, 320, 240));
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    auto* video = panel->findChild<QVideoWidget*>();
    QVERIFY(video);

    intro.show();
    // The video's place is compared only now, since a layout may not position children before the
    // window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&intro));
    QCOMPARE(video->geometry(), panel->contentsRect());
}

void TestFormIntro::unplayableVideoEndsTheIntroAtOnce_data()
{
    QTest::addColumn<QByteArray>("content"); // empty name: no file at all
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    // Computed rather than random, so every run tests the same bytes: byte 0 is 13, byte 1 is
    // (7919 + 13) % 251 = 151.
    QByteArray noise(60000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("not a video") << noise << true;
    // The length 16 is given because the data holds zero bytes, where a plain C string would end.
    // The literal is split because "\x00A" would be read as one longer hex escape.
    QTest::newRow("cut off after the header") << QByteArray("RIFF\x10\x00\x00\x00"
                                                            "AVI LIST",
                                                            16)
                                              << true;
    QFile clip(QStringLiteral(KEGLORIA_SHORT_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray video = clip.readAll();
    // Makes sure that the first 2048 bytes, and also the first half, really are shortened versions
    // of the clip.
    QVERIFY(video.size() > 4096);
    QTest::newRow("stream headers only") << video.left(2048) << true;
    QTest::newRow("cut in the pictures") << video.left(video.size() / 2) << true;
    QTest::newRow("last byte missing") << video.chopped(1) << true;
    QByteArray noPictures = video;
    // "movi" marks the AVI list that holds the stream data. The replacement is just as long, so
    // all sizes and offsets in the file stay right and only the list's name is unknown.
    noPictures.replace(noPictures.indexOf("movi"), 4, "xxxx");
    QTest::newRow("no pictures") << noPictures << true;
}

void TestFormIntro::unplayableVideoEndsTheIntroAtOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    // Each row has a path of its own, so "missing" cannot find a file written by another row.
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.avi").arg(QTest::currentDataTag()));
    if (exists) {
        // The file is closed at the end of this block, so its content is on disk before the intro
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TFormIntro intro;
    intro.SetVideoSource(path);
    // A limit far above anything noticing a failure may take, even on a busy machine.
    intro.SetMaximumPlayMilliseconds(60000);
    intro.show();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!intro.PlayIntroVideo());
    // Reaching the limit would also return false; only the time taken tells a noticed failure from
    // a limit of 60000 ms running out.
    QVERIFY2(clock.elapsed() < 50000, "the failure went unnoticed until the limit");
    // Refused before any player saw it: the media back end cannot lose this failure.
    QVERIFY(!intro.findChild<QMediaPlayer*>());
}

void TestFormIntro::keyOrClickSkipsTheIntro_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Escape") << true;
    QTest::newRow("click") << false;
}

void TestFormIntro::keyOrClickSkipsTheIntro()
{
    QFETCH(bool, byKey);
    TFormIntro intro;
    intro.show();
    QVERIFY(QTest::qWaitForWindowExposed(&intro));
    bool skipped = false;
    // Fires from within PlayIntroVideo, which must therefore keep handling events. The built-in
    // video lasts about ten seconds, so 300 ms is well before its end.
    QTimer::singleShot(300, &intro, [&] {
        skipped = true;
        if (byKey)
            QTest::keyClick(&intro, Qt::Key_Escape);
        else
            QTest::mouseClick(&intro, Qt::LeftButton, {}, QPoint(100, 320));
    });
    QVERIFY(!intro.PlayIntroVideo());
    // Also fails if the video ended by itself before the timer fired, as an unplayable one would.
    QVERIFY(skipped); // events were handled while the video played
    auto* player = intro.findChild<QMediaPlayer*>(QStringLiteral("MediaPlayerVideo"));
    QVERIFY(player);
    QVERIFY(player->playbackState() != QMediaPlayer::PlayingState);
}

void TestFormIntro::playingStopsAtTheLimit()
{
    TFormIntro intro;
    // Far shorter than the built-in video, so the limit is what ends the playing.
    intro.SetMaximumPlayMilliseconds(400);
    intro.show();
    QVERIFY(!intro.PlayIntroVideo());
    auto* player = intro.findChild<QMediaPlayer*>(QStringLiteral("MediaPlayerVideo"));
    QVERIFY(player);
    QVERIFY(player->playbackState() != QMediaPlayer::PlayingState);
}

void TestFormIntro::videoPlaysToItsEnd()
{
    // A clip of a fraction of a second in the intro video's size and codecs.
    TFormIntro intro;
    intro.SetVideoSource(QStringLiteral(KEGLORIA_SHORT_CLIP));
    intro.SetMaximumPlayMilliseconds(60000); // a busy test machine must not cut it short
    intro.show();
    auto* video = intro.findChild<QVideoWidget*>();
    QVERIFY(video);
    int frames = 0;
    QSize frameSize;
    // Connected before playing starts, so that no picture of the very short clip is missed.
    connect(video->videoSink(), &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame& frame) {
        // An invalid frame carries no picture and must not count as one shown.
        if (frame.isValid()) {
            ++frames;
            frameSize = frame.size();
        }
    });
    QVERIFY(intro.PlayIntroVideo());
    // Pictures were decoded and shown; a busy machine may drop late ones.
    QVERIFY(frames > 0);
    QCOMPARE(frameSize, QSize(320, 240));
}

void TestFormIntro::builtInVideoLoadsWithItsLength()
{
    // Loaded, never played: the container, its streams and its length, in no time.
    QFile file(TFormIntro::DefaultVideoSource());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Declared before the player, so that the player goes first.
    QVideoSink sink;
    QMediaPlayer player;
    player.setVideoSink(&sink);
    // The player reads from the open file; the URL only tells it what the source is called. The
    // file must stay open for as long as the player uses it.
    player.setSourceDevice(&file, QUrl(QStringLiteral("qrc") + TFormIntro::DefaultVideoSource()));
    // Loading is asynchronous, so the status is polled for up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::LoadedMedia, 30000);
    QCOMPARE(player.error(), QMediaPlayer::NoError);
    QVERIFY(player.hasVideo());
    QVERIFY(player.hasAudio());
    // The duration is in milliseconds: 9900 to 10100 passes.
    QVERIFY2(qAbs(player.duration() - 10000) <= 100, qPrintable(QString::number(player.duration())));
    QCOMPARE(player.metaData().value(QMediaMetaData::Resolution).toSize(), QSize(320, 240));
    QCOMPARE(player.playbackState(), QMediaPlayer::StoppedState);
    // Torn down with its stream still loaded, Qt's GStreamer back end now and then crashes.
    player.setSource(QUrl());
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestFormIntro)
#include "tst_formintro.moc"
