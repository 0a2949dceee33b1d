/*
 * Drives TMediaPlayer over FakeEngine. It checks that calls made with nothing loaded have no
 * effect, and that State goes Unavailable, Playing, Stopped and back to Unavailable through load,
 * Play, Stop, the engine's finish and Clear. It also checks that a file the engine rejects leaves
 * no media and raises one error. init empties FakeEngine's media list before each test, so each
 * test registers what it loads with addMedia.
 */
#include "fakeengine.h"
#include "scripteddialogs.h"
#include "platform/widgets/TMediaPlayer.h"

#include <QtTest>

// The media player's states and times over the fake engine.
class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    // install runs once before any test, so every TMediaPlayer created below gets the fake engine.
    void initTestCase() { FakeEngine::install(); }
    void init() { FakeEngine::clearMedia(); }

    void nothingLoadedIgnoresEverything()
    {
        TMediaPlayer player;
        player.Play();
        player.Stop();
        player.setCurrentTime(500);
        player.setVolume(0.3f);
        QCOMPARE(player.Media(), nullptr);
        QCOMPARE(player.CurrentTime(), 0);
        QCOMPARE(player.State(), TMediaState::Unavailable);
    }

    void statesThroughLoadPlayStopEndClear()
    {
        FakeEngine::addMedia("/m/a.mp4", 3000, QSizeF(320, 240));
        TMediaPlayer player;
        player.setFileName("/m/a.mp4");
        QVERIFY(player.Media());
        QCOMPARE(player.Media()->Duration, 3000);
        QCOMPARE(player.Media()->VideoSize, QSizeF(320, 240));
        QCOMPARE(player.State(), TMediaState::Unavailable);
        player.setCurrentTime(1500);   // before the first Play: ignored
        player.Play();
        // Play starts from 0 because the earlier seek to 1500 left no trace.
        QCOMPARE(player.CurrentTime(), 0);
        QCOMPARE(player.State(), TMediaState::Playing);
        player.setCurrentTime(1500);   // after Play: seeks
        QCOMPARE(player.CurrentTime(), 1500);
        player.Stop();
        QCOMPARE(player.State(), TMediaState::Stopped);
        // Stop holds the position at 1500 rather than rewinding.
        QCOMPARE(player.CurrentTime(), 1500);
        player.Play();
        // finish stands for the engine reaching the end of the media, after which the player reads
        // Stopped.
        FakeEngine::instance()->finish();
        QCOMPARE(player.State(), TMediaState::Stopped);
        player.Clear();
        QCOMPARE(player.State(), TMediaState::Unavailable);
        QCOMPARE(player.Media(), nullptr);
    }

    void fileThatCannotBePlayedHasNoMedia()
    {
        ScriptedDialogs dialogs;
        TMediaPlayer player;
        // This path was never registered with addMedia, so the fake engine cannot open it.
        player.setFileName("/m/not-media.txt");
        QCOMPARE(player.Media(), nullptr);
        QCOMPARE(dialogs.errors, QStringList{QStringLiteral("Не удаётся воспроизвести файл /m/not-media.txt.")});
        player.Play();
        QCOMPARE(player.State(), TMediaState::Unavailable);
    }
};

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
