/*
 * Tests TMediaPlayer, TMediaPlayerControl and the libmpv-based engine against real test files, a
 * local web server and the screen. initTestCase replaces the engine factory, so every player built
 * afterwards gets an mpv engine. The player tests cover opening, states, seeks, position tracking
 * and replacing one file by another. The surface tests run once per Drawing row: drawAsTheRowSays
 * sets the static drawing mode, and cleanup resets it to Automatic. Pictures are judged by
 * sampling pixels, both from grabFramebuffer, which redraws afresh, and from a grab of the screen.
 */
#include "platform/widgets/TMediaPlayer.h"
#include "platform/desktop/GraphicsCheck.h"
#include "platform/widgets/TMediaPlayerControl.h"
#include "platform/engine/mpvengine.h"
#include "scripteddialogs.h"
#include "testfiles.h"
#include "testmedia.h"
#include "webserver.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QtTest>

#include <memory>

// The media player and its video surface over the real libmpv, with silent
// audio output.

namespace {

// A pixel is red when its red channel is above 160 and green and blue are below 80, so (200, 30,
// 30) counts but (200, 100, 30) does not; isBlue mirrors this for blue.
bool isRed(QRgb pixel) { return qRed(pixel) > 160 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }
bool isBlue(QRgb pixel) { return qBlue(pixel) > 160 && qRed(pixel) < 80 && qGreen(pixel) < 80; }

// The test video, upright: red above, blue below.
bool showsTestVideo(const QImage &image)
{
    // Samples one pixel on the vertical centre line at a quarter and at three quarters of the
    // height, for 320x240 at (160, 60) and (160, 180), so a picture shown upside down fails.
    const int x = image.width() / 2;
    return !image.isNull() && isRed(image.pixel(x, image.height() / 4))
           && isBlue(image.pixel(x, image.height() * 3 / 4));
}

bool isBlack(const QImage &image)
{
    // A null image, as from a failed grab, never counts as black, so a failed capture cannot pass
    // a black check.
    if (image.isNull())
        return false;
    // Checks every eighth pixel both ways, 40 x 30 = 1200 samples for 320x240; any channel above
    // 16 makes the image not black.
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 16 || qGreen(pixel) > 16 || qBlue(pixel) > 16)
                return false;
        }
    }
    return true;
}

// What the screen shows where the surface is. grabFramebuffer() draws the
// picture afresh; this is what the surface last put on the screen. Its window
// is raised first, over the windows of tests running alongside.
QImage onScreen(TMediaPlayerControl *surface)
{
    surface->window()->raise();
    // The surface's top-left corner in screen coordinates; grabWindow with window id 0 copies that
    // rectangle of the whole screen.
    const QPoint at = surface->mapToGlobal(QPoint(0, 0));
    return surface->screen()->grabWindow(0, at.x(), at.y(), surface->width(), surface->height()).toImage();
}

// A surface of the test video's size, shown on the screen.
std::unique_ptr<TMediaPlayerControl> shownSurface(TMediaPlayer *player)
{
    auto surface = std::make_unique<TMediaPlayerControl>();
    surface->setMediaPlayer(player);
    surface->resize(TestMedia::videoSize.toSize());
    surface->show();
    // Returns null if the window is not exposed in time, so each caller QVERIFYs the result before
    // using it.
    if (!QTest::qWaitForWindowExposed(surface.get()))
        return nullptr;
    return surface;
}

using Drawing = TMediaPlayerControl::Drawing;

// Every surface test runs once for each way of drawing.
void drawingRows()
{
    // Each row carries one Drawing value, which the test reads through QFETCH or drawAsTheRowSays.
    QTest::addColumn<Drawing>("drawing");
    QTest::newRow("OpenGL") << Drawing::OpenGL;
    QTest::newRow("software") << Drawing::Software;
}

// Surfaces made from here on draw the way the row says.
void drawAsTheRowSays()
{
    QFETCH(Drawing, drawing);
    // setDrawing is static, so it applies to every surface made afterwards until cleanup sets
    // Automatic again.
    TMediaPlayerControl::setDrawing(drawing);
}

} // namespace

class TestMpvEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void mediaInfoRightAfterOpening_data();
    void mediaInfoRightAfterOpening();
    void fileThatCannotBePlayedHasNoMedia_data();
    void fileThatCannotBePlayedHasNoMedia();
    void statesThroughLoadPlayStopEndClear();
    void seekBeforeFirstPlayIsIgnored();
    void seekAfterPlayIsHonoured();
    void seekToTheBeginning();
    void enginesAfterTheBackgroundStartPlay();
    void positionMovesWithPlaybackAndHoldsWhenStopped();
    void stopRightAfterQuickSeeksKeepsTheLastTarget();
    void replacingOneLoadedFileByAnother_data();
    void replacingOneLoadedFileByAnother();
    void webAddressIsOpened();

    void cleanup();
    void videoFrameReachesTheSurface_data() { drawingRows(); }
    void videoFrameReachesTheSurface();
    void surfaceNeverShownStillLoadsAndPlays_data() { drawingRows(); }
    void surfaceNeverShownStillLoadsAndPlays();
    void playbackGoesOnWithTheSurfaceHidden_data() { drawingRows(); }
    void playbackGoesOnWithTheSurfaceHidden();
    void playbackOutlivesTheSurface_data() { drawingRows(); }
    void playbackOutlivesTheSurface();
    void surfaceOutlivesThePlayer_data() { drawingRows(); }
    void surfaceOutlivesThePlayer();
    void drawingFollowsHowOpenGLIsDrawn_data();
    void drawingFollowsHowOpenGLIsDrawn();
};

void TestMpvEngine::initTestCase()
{
    // Every TMediaPlayer in this test case gets its engine from this factory;
    // enginesAfterTheBackgroundStartPlay instead builds engines directly with default options.
    defaultMediaEngineFactory() = [] { return createMpvEngine(MpvEngineOptions{"null"}); };
}

void TestMpvEngine::cleanup()
{
    // Runs after each test so one row's forced drawing does not carry over into the next test.
    TMediaPlayerControl::setDrawing(Drawing::Automatic);
}

void TestMpvEngine::mediaInfoRightAfterOpening_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("tolerance");
    QTest::addColumn<QSizeF>("videoSize");

    // A tolerance of 0 demands the exact duration; only the cover-picture row allows slack.
    QTest::newRow("sound only") << TestMedia::audio() << TestMedia::audioDurationMs << 0LL << QSizeF(0, 0);
    QTest::newRow("video with sound") << TestMedia::video() << TestMedia::videoDurationMs << 0LL
                                      << TestMedia::videoSize;
    // The size of the picture as it is shown: stood up by a quarter turn.
    QTest::newRow("video turned a quarter") << TestMedia::turnedVideo(90) << TestMedia::videoDurationMs << 0LL
                                            << QSizeF(240, 320);
    QTest::newRow("video turned a half") << TestMedia::turnedVideo(180) << TestMedia::videoDurationMs << 0LL
                                         << TestMedia::videoSize;
    QTest::newRow("video turned three quarters") << TestMedia::turnedVideo(270) << TestMedia::videoDurationMs
                                                 << 0LL << QSizeF(240, 320);
    // Pixels that are not square leave the size in pixels as stored.
    QTest::newRow("video of wide pixels") << TestMedia::widePixelVideo() << 1000LL << 0LL << QSizeF(320, 240);
    // Encoder padding makes the MP3 a little longer than its 1.5 s of sound.
    QTest::newRow("sound with a cover picture has no video")
        << TestMedia::audioWithCover() << 1500LL << 60LL << QSizeF(0, 0);
}

void TestMpvEngine::mediaInfoRightAfterOpening()
{
    QFETCH(QString, path);
    QFETCH(qint64, durationMs);
    QFETCH(qint64, tolerance);
    QFETCH(QSizeF, videoSize);

    TMediaPlayer player;
    player.setFileName(path);
    QVERIFY(player.Media());
    // Passes when the reported duration is within tolerance, e.g. 1540 against 1500 with tolerance
    // 60; on failure it prints the reported value.
    QVERIFY2(qAbs(player.Media()->Duration - durationMs) <= tolerance,
             QByteArray::number(player.Media()->Duration));
    QCOMPARE(player.Media()->VideoSize, videoSize);
    QCOMPARE(player.FileName(), path);
    // Media information must be there straight after setFileName, before any Play, with the
    // position still 0.
    QCOMPARE(player.CurrentTime(), 0);
}

void TestMpvEngine::fileThatCannotBePlayedHasNoMedia_data()
{
    QTest::addColumn<QString>("path");

    const QDir folder = QFileInfo(TestMedia::notMedia()).dir();
    QTest::newRow("text file named like a video") << TestMedia::notMedia();
    QTest::newRow("missing file") << folder.filePath("missing.mp4");
    // libmpv would make a play list of the media inside.
    TestMedia::video();
    QTest::newRow("folder of media") << folder.path();
    // Nothing listens on port 1 of the local host, so opening this address must fail.
    QTest::newRow("web address that does not answer") << QString("http://127.0.0.1:1/song.mp3");
}

void TestMpvEngine::fileThatCannotBePlayedHasNoMedia()
{
    QFETCH(QString, path);

    ScriptedDialogs dialogs;
    TMediaPlayer player;
    // A file is loaded and playing first, so each row also shows that a failed open drops the
    // previous media instead of keeping it.
    player.setFileName(TestMedia::audio());
    player.Play();
    player.setFileName(path);
    QCOMPARE(player.Media(), nullptr);
    QCOMPARE(dialogs.errors.size(), 1);
    player.Play();
    // For about half a second (10 x 50 ms) the player must neither read Stopped nor report a
    // position, proving the earlier file does not keep playing.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(player.State() != TMediaState::Stopped);
        QCOMPARE(player.CurrentTime(), 0);
        QTest::qWait(50);
    }
    QCOMPARE(player.State(), TMediaState::Unavailable);
}

void TestMpvEngine::statesThroughLoadPlayStopEndClear()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    QVERIFY(player.Media());
    QCOMPARE(player.State(), TMediaState::Unavailable);

    player.Play();
    QCOMPARE(player.State(), TMediaState::Playing);
    // The position comes from libmpv asynchronously, so QTRY polls until it has moved.
    QTRY_VERIFY(player.CurrentTime() > 0);

    player.Stop();
    QCOMPARE(player.State(), TMediaState::Stopped);
    // Waits 200 ms for any position report in flight to land, then requires the position to stay
    // unchanged for 300 ms more.
    QTest::qWait(200);
    const qint64 stoppedAt = player.CurrentTime();
    QTest::qWait(300);
    QCOMPARE(player.CurrentTime(), stoppedAt);
    QCOMPARE(player.State(), TMediaState::Stopped);

    // To the end, which keeps reading Stopped until the file is unloaded.
    player.setCurrentTime(TestMedia::videoDurationMs - 300);
    // The seek lands 300 ms before the end, so playback reaches the end well inside the 10 s
    // timeout.
    player.Play();
    QCOMPARE(player.State(), TMediaState::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(player.State(), TMediaState::Stopped, 10000);
    // At the end the position reads exactly the duration, and it still does 300 ms later.
    QCOMPARE(player.CurrentTime(), player.Media()->Duration);
    QTest::qWait(300);
    QCOMPARE(player.State(), TMediaState::Stopped);
    QCOMPARE(player.CurrentTime(), player.Media()->Duration);

    // Played again after its end, it starts from its beginning.
    player.Play();
    QCOMPARE(player.State(), TMediaState::Playing);
    // Playing after the end restarts from zero; the 300 ms bound allows for time played before the
    // read.
    QVERIFY(player.CurrentTime() < 300);
    player.Stop();

    player.Clear();
    QCOMPARE(player.State(), TMediaState::Unavailable);
    QCOMPARE(player.Media(), nullptr);
    QCOMPARE(player.CurrentTime(), 0);
    // After Clear there is nothing for Play to act on.
    player.Play();
    QCOMPARE(player.State(), TMediaState::Unavailable);
}

void TestMpvEngine::seekBeforeFirstPlayIsIgnored()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    player.setCurrentTime(TestMedia::videoDurationMs - 100);
    // A seek before the first Play is dropped, not deferred: the position stays 0, and after Play
    // and Stop it is still short of the target.
    QCOMPARE(player.CurrentTime(), 0);
    player.Play();
    player.Stop();
    QTest::qWait(300);
    QVERIFY(player.CurrentTime() < TestMedia::videoDurationMs - 100);
    QCOMPARE(player.State(), TMediaState::Stopped);
}

void TestMpvEngine::seekAfterPlayIsHonoured()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    player.Play();
    player.Stop();
    player.setCurrentTime(1200);
    // The target is reported at once, before libmpv has finished seeking; the later check allows
    // 40 ms of difference.
    QCOMPARE(player.CurrentTime(), 1200);
    // libmpv reports the same position once it has got there.
    QTest::qWait(300);
    QVERIFY2(qAbs(player.CurrentTime() - 1200) <= 40, QByteArray::number(player.CurrentTime()));
    QCOMPARE(player.State(), TMediaState::Stopped);
}

// Right after the first play a file is at its beginning already; once it has
// played a while, a seek there takes it back.
void TestMpvEngine::seekToTheBeginning()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    player.Play();
    // A seek to 0 right after the first Play, with the file already at its start, must leave the
    // player Playing.
    player.setCurrentTime(0);
    QCOMPARE(player.State(), TMediaState::Playing);
    QTRY_VERIFY(player.CurrentTime() > 500);
    player.setCurrentTime(0);
    player.Stop();
    // After playing past 500 ms, seeking to 0 and stopping reports 0 at once and stays under 100
    // ms after 200 ms.
    QCOMPARE(player.CurrentTime(), 0);
    QTest::qWait(200);
    QVERIFY2(player.CurrentTime() < 100, QByteArray::number(player.CurrentTime()));
}

// The first engine takes the libmpv instance started in the background, the
// next one starts its own; both play. Without a sound device the system's
// output falls back to silence.
void TestMpvEngine::enginesAfterTheBackgroundStartPlay()
{
    // Starts a libmpv instance in the background; the 500 ms wait gives it time before the first
    // engine is created.
    preloadMpvEngine();
    QTest::qWait(500);
    for (int i = 0; i < 2; ++i) {
        // Each engine is destroyed at the end of its pass, so the second is created with the first
        // already gone.
        std::unique_ptr<MediaEngine> engine = createMpvEngine(MpvEngineOptions{});
        MediaInfo info;
        QVERIFY(engine->load(TestMedia::video(), &info));
        QVERIFY(qAbs(info.durationMs - TestMedia::videoDurationMs) <= 40);
        engine->play();
        QCOMPARE(engine->status(), MediaEngine::Status::Playing);
        // A position above 200 ms shows playback really advances, not just that Playing was
        // reported.
        QTRY_VERIFY(engine->position() > 200);
    }
}

// Read ten times a second, as the player window does, the position keeps
// pace with playback, and holds still while stopped.
void TestMpvEngine::positionMovesWithPlaybackAndHoldsWhenStopped()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > 0);
    const qint64 start = player.CurrentTime();
    QElapsedTimer clock;
    clock.start();
    qint64 last = start;
    // Reads about eight times, 100 ms apart; a read may fall back by at most 30 ms from the
    // previous one to allow for jitter in reports.
    while (clock.elapsed() < 800) {
        QTest::qWait(100);
        const qint64 now = player.CurrentTime();
        QVERIFY2(now >= last - 30, QByteArray::number(last) + " then " + QByteArray::number(now));
        last = now;
    }
    const qint64 moved = last - start;
    // The position must move with wall time within 250 ms, e.g. after 820 ms elapsed a move
    // between 570 and 1070 passes.
    QVERIFY2(qAbs(moved - clock.elapsed()) <= 250,
             QByteArray::number(moved) + " ms in " + QByteArray::number(clock.elapsed()) + " ms");

    player.Stop();
    const qint64 stopped = player.CurrentTime();
    // The position at Stop is within 250 ms of the last read, then held unchanged for 300 ms.
    QVERIFY2(qAbs(stopped - last) <= 250, QByteArray::number(stopped));
    QTest::qWait(300);
    QCOMPARE(player.CurrentTime(), stopped);
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > stopped);
    // Resuming continues from where it stopped: the first moved reading is above stopped but below
    // stopped + 300.
    QVERIFY2(player.CurrentTime() < stopped + 300, QByteArray::number(player.CurrentTime()));
}

// libmpv holds back a seek made right after another until the first has
// shown a picture, and meanwhile still reports the first one's place.
void TestMpvEngine::stopRightAfterQuickSeeksKeepsTheLastTarget()
{
    TMediaPlayer player;
    player.setFileName(TestMedia::video());
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > 0);
    for (int round = 0; round < 4; ++round) {
        // Even rounds seek to 1600 then 400 and odd rounds 400 then 1600, so the last seek is
        // tested both backward and forward.
        const qint64 first = round % 2 ? 400 : 1600;
        const qint64 last = round % 2 ? 1600 : 400;
        player.setCurrentTime(first);
        player.setCurrentTime(last);
        player.Stop();
        // The player must report the last target both at once and 200 ms later, not the first
        // seek's place that libmpv still reports.
        QCOMPARE(player.CurrentTime(), last);
        QTest::qWait(200);
        QCOMPARE(player.CurrentTime(), last);
        // Resumes before the next round, so every round's seeks are made while playing.
        player.Play();
    }
}

void TestMpvEngine::replacingOneLoadedFileByAnother_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QSizeF>("secondSize");

    QTest::newRow("video by sound") << TestMedia::video() << TestMedia::audio() << QSizeF(0, 0);
    QTest::newRow("sound by video") << TestMedia::audio() << TestMedia::video() << TestMedia::videoSize;
    // Loading the same path again checks replacement when the file does not change.
    QTest::newRow("video by itself") << TestMedia::video() << TestMedia::video() << TestMedia::videoSize;
}

// With the surface showing the first file, as in the player window.
void TestMpvEngine::replacingOneLoadedFileByAnother()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QSizeF, secondSize);

    TMediaPlayer player;
    // surface is declared after player, so it is destroyed before the player.
    const auto surface = shownSurface(&player);
    QVERIFY(surface);
    player.setFileName(first);
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > 0);

    // Replacing a playing file leaves the new one loaded but not started: Unavailable, at 0, and
    // still at 0 after 200 ms, with nothing carried over from the first file.
    player.setFileName(second);
    QVERIFY(player.Media());
    QCOMPARE(player.Media()->VideoSize, secondSize);
    QCOMPARE(player.State(), TMediaState::Unavailable);
    QCOMPARE(player.CurrentTime(), 0);
    QTest::qWait(200);
    QCOMPARE(player.CurrentTime(), 0);

    player.Play();
    QCOMPARE(player.State(), TMediaState::Playing);
    QTRY_VERIFY(player.CurrentTime() > 0);
}

void TestMpvEngine::webAddressIsOpened()
{
    WebServer server;
    // Serves the audio test file's bytes at a local address, so the player reaches it only over
    // the web.
    server.serve("/tone.wav", readFile(TestMedia::audio()));
    TMediaPlayer player;
    player.setFileName(server.url("/tone.wav"));
    QVERIFY(player.Media());
    // The duration must be exact, the same as when the file is opened from disk.
    QCOMPARE(player.Media()->Duration, TestMedia::audioDurationMs);
    QCOMPARE(player.Media()->VideoSize, QSizeF(0, 0));
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > 0);
}

void TestMpvEngine::videoFrameReachesTheSurface()
{
    drawAsTheRowSays();
    QFETCH(Drawing, drawing);
    TMediaPlayer player;
    const auto surface = shownSurface(&player);
    QVERIFY(surface);
    // With nothing loaded, the surface is black both when redrawn and on the screen.
    QVERIFY(isBlack(surface->grabFramebuffer()));
    QVERIFY(isBlack(onScreen(surface.get())));

    player.setFileName(TestMedia::video());
    // Once media is loaded, the surface draws the way the row forced.
    QCOMPARE(surface->drawing(), drawing);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(surface.get())), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(surface->grabFramebuffer()), 10000);

    // Clear must blank the surface on the screen and in a fresh redraw.
    player.Clear();
    QTRY_VERIFY_WITH_TIMEOUT(isBlack(onScreen(surface.get())), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(isBlack(surface->grabFramebuffer()), 10000);

    player.setFileName(TestMedia::video());
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(surface.get())), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(surface->grabFramebuffer()), 10000);
    // Sound alone shows nothing.
    player.setFileName(TestMedia::audio());
    // Replacing the video by sound must blank the surface rather than leave the video's last
    // picture.
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(isBlack(onScreen(surface.get())), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(isBlack(surface->grabFramebuffer()), 10000);
}

// The player window may open a file before its surface has ever been drawn.
void TestMpvEngine::surfaceNeverShownStillLoadsAndPlays()
{
    drawAsTheRowSays();
    TMediaPlayer player;
    // The surface is given the player and a size but is not shown until playback is already under
    // way.
    TMediaPlayerControl surface;
    surface.setMediaPlayer(&player);
    surface.resize(TestMedia::videoSize.toSize());

    player.setFileName(TestMedia::video());
    QVERIFY(player.Media());
    QCOMPARE(player.Media()->VideoSize, TestMedia::videoSize);
    player.Play();
    QTRY_VERIFY(player.CurrentTime() > 0);
    QCOMPARE(player.State(), TMediaState::Playing);

    // Once shown, the surface must catch up and draw the current picture.
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(surface.grabFramebuffer()), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(&surface)), 10000);
}

// libmpv hands over every picture and waits for it to be drawn, seen or not.
void TestMpvEngine::playbackGoesOnWithTheSurfaceHidden()
{
    drawAsTheRowSays();
    TMediaPlayer player;
    const auto surface = shownSurface(&player);
    QVERIFY(surface);
    player.setFileName(TestMedia::video());
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(surface.get())), 10000);

    // Playback reaches the end only if the hidden surface still takes each picture, since libmpv
    // waits for every one to be drawn.
    surface->hide();
    QTRY_COMPARE_WITH_TIMEOUT(player.State(), TMediaState::Stopped, 10000);
    // At the end the position equals the duration.
    QCOMPARE(player.CurrentTime(), player.Media()->Duration);

    // The last picture stays at the end.
    surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(surface.get()));
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(surface.get())), 10000);
}

void TestMpvEngine::playbackOutlivesTheSurface()
{
    drawAsTheRowSays();
    TMediaPlayer player;
    auto surface = shownSurface(&player);
    QVERIFY(surface);
    player.setFileName(TestMedia::video());
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(surface->grabFramebuffer()), 10000);

    // Destroying the surface mid-playback leaves the player Playing, and it still runs to the end.
    surface.reset();
    QCOMPARE(player.State(), TMediaState::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(player.State(), TMediaState::Stopped, 10000);
    QCOMPARE(player.CurrentTime(), player.Media()->Duration);
}

void TestMpvEngine::surfaceOutlivesThePlayer()
{
    drawAsTheRowSays();
    auto player = std::make_unique<TMediaPlayer>();
    const auto surface = shownSurface(player.get());
    QVERIFY(surface);
    player->setFileName(TestMedia::video());
    player->Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(surface->grabFramebuffer()), 10000);

    // Destroying the player must clear the surface's player and blank it: the redraw is black at
    // once, while the screen may need a repaint.
    player.reset();
    QCOMPARE(surface->mediaPlayer(), nullptr);
    QVERIFY(isBlack(surface->grabFramebuffer()));
    QTRY_VERIFY_WITH_TIMEOUT(isBlack(onScreen(surface.get())), 10000);
}

void TestMpvEngine::drawingFollowsHowOpenGLIsDrawn_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");

    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("old swrast") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    QTest::newRow("virtual machine") << QByteArray("SVGA3D; build: RELEASE;  LLVM;") << false;
}

// The guess made without OpenGL agrees with what OpenGL says of itself, and
// a surface left to choose draws by itself where OpenGL would be software.
void TestMpvEngine::drawingFollowsHowOpenGLIsDrawn()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    // Software rasterizer names must classify as software, and hardware and virtual-machine
    // renderer names as not.
    QCOMPARE(isSoftwareRenderer(renderer), software);
    // The live OpenGL check runs once, in the "llvmpipe" row only, rather than once per renderer
    // string.
    if (QTest::currentDataTag() != QByteArrayView("llvmpipe"))
        return;

    QOpenGLContext context;
    // The context is made current on an offscreen surface just long enough to read GL_RENDERER,
    // then released.
    QVERIFY(context.create());
    QOffscreenSurface offscreen;
    offscreen.setFormat(context.format());
    offscreen.create();
    QVERIFY(context.makeCurrent(&offscreen));
    const QByteArray actual = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    context.doneCurrent();
    const bool actuallySoftware = isSoftwareRenderer(actual);
    // openGLLikelySoftware guesses without a context and must agree with the live renderer's name,
    // which is printed on failure.
    QVERIFY2(openGLLikelySoftware() == actuallySoftware, actual.constData());

    TMediaPlayer player;
    const auto surface = shownSurface(&player);
    QVERIFY(surface);
    player.setFileName(TestMedia::video());
    // With drawing left at Automatic by cleanup, the surface picks Software exactly when the live
    // renderer is software, and OpenGL otherwise.
    QCOMPARE(surface->drawing(), actuallySoftware ? Drawing::Software : Drawing::OpenGL);
    player.Play();
    QTRY_VERIFY_WITH_TIMEOUT(showsTestVideo(onScreen(surface.get())), 10000);
}

QTEST_MAIN(TestMpvEngine)
#include "tst_mpvengine.moc"
