/*
 * Runs the same scripted steps against the fake engine and a libmpv engine through the shared
 * MediaEngine interface, so both must agree on status and position after every step. Each Subject
 * supplies an engine, the paths it may be asked to open, and its own way to reach the end or let
 * playing time pass. steps_data builds every row once per engine; steps picks the Subject from the
 * engine column, and runSteps reads each step as a verb and an argument and acts or checks. The
 * MediaInfo of the latest successful "open" feeds "end" and "at end".
 */
#include "fakeengine.h"
#include "platform/engine/mpvengine.h"
#include "testmedia.h"

#include <QtTest>

#include <memory>
#include <optional>

// What every media engine does alike: each row's steps run on the fake
// engine and on libmpv through the same interface, so the fake that the
// window tests use cannot drift from the real engine.

namespace {

using Status = MediaEngine::Status;

// An engine with the files it can be asked to open.
class Subject {
public:
    virtual ~Subject() = default;
    virtual MediaEngine &engine() = 0;
    // "audio", "video", "text" (not media) or "missing".
    virtual QString path(const QString &kind) = 0;
    // The loaded file, of the given duration, plays until it has reached its end.
    virtual void playToEnd(qint64 durationMs) = 0;
    // Playing time passes.
    virtual void run() = 0;
};

// The fake's media registry is static, so the constructor clears it for each row and registers
// only the audio and video paths; the text and missing paths are left unregistered.
class FakeSubject : public Subject {
public:
    FakeSubject()
    {
        FakeEngine::clearMedia();
        FakeEngine::addMedia(path("audio"), TestMedia::audioDurationMs);
        FakeEngine::addMedia(path("video"), TestMedia::videoDurationMs, TestMedia::videoSize);
    }
    MediaEngine &engine() override { return engine_; }
    QString path(const QString &kind) override { return "/media/" + kind; }
    // The duration is unused here: the fake is taken to its end by play() and finish().
    void playToEnd(qint64) override
    {
        engine_.play();
        engine_.finish();
    }
    // Moves the fake forward by a fixed step, where the libmpv subject instead waits for real time
    // to pass.
    void run() override { engine_.advance(300); }

private:
    FakeEngine engine_;
};

class MpvSubject : public Subject {
public:
    MpvSubject() : engine_(createMpvEngine(MpvEngineOptions{"null"})) {}
    MediaEngine &engine() override { return *engine_; }
    QString path(const QString &kind) override
    {
        if (kind == "audio")
            return TestMedia::audio();
        if (kind == "video")
            return TestMedia::video();
        if (kind == "text")
            return TestMedia::notMedia();
        // Any kind other than the three above becomes missing.mp4 in the folder of the non-media
        // test file; the rows that use it expect it to be refused.
        return QFileInfo(TestMedia::notMedia()).dir().filePath("missing.mp4");
    }
    // For a 2000 ms file the seek lands at 1700; a file shorter than 300 ms starts from 0, because
    // std::max stops the target going below zero.
    void playToEnd(qint64 durationMs) override
    {
        // Most of the file is skipped so that the end comes soon.
        engine_->seek(std::max<qint64>(durationMs - 300, 0));
        engine_->play();
        QTRY_COMPARE_WITH_TIMEOUT(engine_->status(), Status::Ended, 10000);
    }
    void run() override
    {
        // Fails if the position has not grown past this reading within 10 s, so "run" only makes
        // sense while playing.
        const qint64 before = engine_->position();
        QTRY_VERIFY_WITH_TIMEOUT(engine_->position() > before, 10000);
    }

private:
    std::unique_ptr<MediaEngine> engine_;
};

// The status a step names; none for a name that is no status, which fails
// the row rather than reading as the first status.
std::optional<Status> statusNamed(const QString &name)
{
    // Keys are the step spellings of the statuses; the table is built once and reused by every
    // row.
    static const QHash<QString, Status> names{
        {"Idle", Status::Idle},       {"Loaded", Status::Loaded}, {"Playing", Status::Playing},
        {"Paused", Status::Paused},   {"Ended", Status::Ended},   {"Failed", Status::Failed},
    };
    const auto found = names.constFind(name);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

MediaInfo expectedInfo(const QString &kind)
{
    // Any kind other than "audio" gets the video's duration and size, so this only fits the "open
    // audio" and "open video" steps; audio expects a 0 by 0 size.
    if (kind == "audio")
        return {TestMedia::audioDurationMs, QSizeF(0, 0)};
    return {TestMedia::videoDurationMs, TestMedia::videoSize};
}

} // namespace

class TestEngineContract : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();

private:
    void runSteps(Subject &subject, const QStringList &steps);
};

// Steps: "open <kind>" (must succeed), "reject <kind>" (must fail), "play",
// "pause", "seek <ms>", "volume <0..1>", "unload", "end" (play to the end),
// "run" (playing time passes). Checks: "is <status>", "becomes <status>"
// (in time), "at <ms>", "at end" (the duration).
void TestEngineContract::steps_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("steps");

    // Each row is a name and its steps, in the step language described above steps_data.
    const QList<std::pair<const char *, QStringList>> rows{
        {"audio opens paused at its beginning", {"open audio", "is Loaded", "at 0"}},
        {"video opens with its size", {"open video", "is Loaded", "at 0"}},
        {"text file is refused", {"reject text", "is Idle", "at 0"}},
        {"missing file is refused", {"reject missing", "is Idle", "at 0"}},
        {"refused file leaves nothing loaded",
         {"open video", "play", "reject text", "is Idle", "at 0", "play", "is Idle"}},
        {"play and pause", {"open video", "play", "is Playing", "run", "pause", "is Paused"}},
        {"pause before play leaves it unstarted", {"open video", "pause", "is Loaded"}},
        {"seek before play moves without starting", {"open video", "seek 1000", "at 1000", "is Loaded"}},
        {"seek while playing", {"open video", "play", "seek 1000", "at 1000", "is Playing"}},
        {"seek while paused", {"open video", "play", "pause", "seek 700", "at 700", "is Paused"}},
        {"seek below zero goes to the beginning", {"open video", "play", "pause", "seek -500", "at 0"}},
        {"seek past the end ends the file",
         {"open video", "play", "pause", "seek 99999", "becomes Ended", "at end"}},
        {"file played to its end stays there",
         {"open audio", "end", "is Ended", "at end", "pause", "is Ended", "play", "is Ended", "at end"}},
        {"seek back from the end pauses there",
         {"open audio", "end", "seek 500", "is Paused", "at 500", "play", "is Playing"}},
        {"unload leaves nothing to play",
         {"open video", "play", "unload", "is Idle", "at 0", "play", "is Idle", "seek 500", "at 0",
          "pause", "is Idle"}},
        {"new file opens paused while another plays",
         {"open video", "play", "run", "open audio", "is Loaded", "at 0", "play", "is Playing"}},
        {"same file opened again starts over",
         {"open video", "play", "run", "open video", "is Loaded", "at 0"}},
        {"volume leaves the state alone",
         {"open audio", "volume 0.25", "is Loaded", "play", "volume 0", "is Playing"}},
    };
    // Every row appears twice, e.g. "fake: play and pause" and "mpv: play and pause", with the
    // engine column telling steps which Subject to build.
    for (const char *engine : {"fake", "mpv"}) {
        for (const auto &[name, steps] : rows)
            QTest::newRow((QByteArray(engine) + ": " + name).constData()) << QString(engine) << steps;
    }
}

void TestEngineContract::steps()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, steps);
    std::unique_ptr<Subject> subject;
    // Any engine value other than "fake" gets the libmpv subject.
    if (engine == "fake")
        subject = std::make_unique<FakeSubject>();
    else
        subject = std::make_unique<MpvSubject>();
    runSteps(*subject, steps);
}

void TestEngineContract::runSteps(Subject &subject, const QStringList &steps)
{
    MediaEngine &engine = subject.engine();
    // Changed only by a successful "open"; "reject" and "unload" leave it holding the last opened
    // file's info.
    MediaInfo loaded;
    for (const QString &step : steps) {
        // Splits at the first space: "seek 1000" gives verb "seek" and argument "1000", "at end"
        // gives "at" and "end", and a one-word step gives an empty argument.
        const QString verb = step.section(' ', 0, 0);
        const QString arg = step.section(' ', 1);
        const QByteArray where = ("step \"" + step + "\"").toUtf8();
        if (verb == "open") {
            MediaInfo info;
            QVERIFY2(engine.load(subject.path(arg), &info), where);
            QCOMPARE(info.durationMs, expectedInfo(arg).durationMs);
            QCOMPARE(info.videoSize, expectedInfo(arg).videoSize);
            loaded = info;
        } else if (verb == "reject") {
            MediaInfo info;
            QVERIFY2(!engine.load(subject.path(arg), &info), where);
        } else if (verb == "play") {
            engine.play();
        } else if (verb == "pause") {
            engine.pause();
        } else if (verb == "seek") {
            // "seek -500" passes -500; a non-numeric argument converts to 0.
            engine.seek(arg.toLongLong());
        } else if (verb == "volume") {
            engine.setVolume(arg.toDouble());
        } else if (verb == "unload") {
            engine.unload();
        } else if (verb == "end") {
            subject.playToEnd(loaded.durationMs);
        } else if (verb == "run") {
            subject.run();
        } else if (verb == "is") {
            const std::optional<Status> status = statusNamed(arg);
            QVERIFY2(status, "unknown status in " + where);
            QVERIFY2(engine.status() == *status, where);
        } else if (verb == "becomes") {
            const std::optional<Status> status = statusNamed(arg);
            QVERIFY2(status, "unknown status in " + where);
            QTRY_VERIFY2_WITH_TIMEOUT(engine.status() == *status, where, 10000);
        } else if (verb == "at") {
            // Example: after "open audio", "at end" expects TestMedia::audioDurationMs.
            const qint64 expected = arg == "end" ? loaded.durationMs : arg.toLongLong();
            QCOMPARE(engine.position(), expected);
        } else {
            QFAIL("unknown step " + where);
        }
        // The check macros in this function already return on failure, but failures inside
        // Subject::playToEnd or Subject::run only leave those methods, so the row is stopped here
        // and the failing step is logged.
        if (QTest::currentTestFailed()) {
            qInfo("failed at %s", where.constData());
            return;
        }
    }
}

QTEST_MAIN(TestEngineContract)
#include "tst_enginecontract.moc"
