/*
 * A test engine that opens only the paths registered in one process-wide library and logs each
 * call in calls. It steps through Idle, Loaded, Playing, Paused and Ended, and advance() and
 * finish() let the test move the playing time on.
 */
#include "fakeengine.h"

namespace {
// Each constructor sets this and only that engine's destructor clears it, so instance() gives
// nullptr once the newest engine is gone, even if older ones live.
FakeEngine *lastEngine = nullptr;
}

FakeEngine::FakeEngine() { lastEngine = this; }

FakeEngine::~FakeEngine()
{
    if (lastEngine == this)
        lastEngine = nullptr;
}

QHash<QString, MediaInfo> &FakeEngine::library()
{
    static QHash<QString, MediaInfo> media;
    return media;
}

void FakeEngine::addMedia(const QString &path, qint64 durationMs, QSizeF videoSize)
{
    library().insert(path, MediaInfo{durationMs, videoSize});
}

void FakeEngine::clearMedia() { library().clear(); }

FakeEngine *FakeEngine::instance() { return lastEngine; }

void FakeEngine::install()
{
    defaultMediaEngineFactory() = [] { return std::make_unique<FakeEngine>(); };
}

bool FakeEngine::load(const QString &path, MediaInfo *info)
{
    calls << QStringLiteral("load ") + path;
    // unload() logs a call of its own; removing that entry keeps one entry per load. A failed load
    // still leaves the engine unloaded with info untouched.
    unload();
    calls.removeLast();
    auto it = library().constFind(path);
    if (it == library().constEnd())
        return false;
    path_ = path;
    info_ = *it;
    *info = info_;
    status_ = Status::Loaded;
    position_ = 0;
    return true;
}

void FakeEngine::unload()
{
    calls << QStringLiteral("unload");
    path_.clear();
    info_ = {};
    status_ = Status::Idle;
    position_ = 0;
}

void FakeEngine::play()
{
    calls << QStringLiteral("play");
    // A file at its end stays there until a seek takes it back.
    if (status_ != Status::Idle && status_ != Status::Failed && status_ != Status::Ended)
        status_ = Status::Playing;
}

void FakeEngine::pause()
{
    calls << QStringLiteral("pause");
    if (status_ == Status::Playing)
        status_ = Status::Paused;
}

void FakeEngine::seek(qint64 ms)
{
    calls << QStringLiteral("seek %1").arg(ms);
    if (status_ == Status::Idle || status_ == Status::Failed)
        return;
    // For a 5000 ms file, seek 7000 stores 5000 and ends it; a later seek 1000 turns Ended into
    // Paused.
    position_ = qBound<qint64>(0, ms, info_.durationMs);
    if (info_.durationMs > 0 && position_ == info_.durationMs)
        status_ = Status::Ended;
    else if (status_ == Status::Ended)
        status_ = Status::Paused;
}

void FakeEngine::setVolume(double volume)
{
    calls << QStringLiteral("volume %1").arg(volume);
    volume_ = volume;
}

void FakeEngine::advance(qint64 ms)
{
    if (status_ != Status::Playing)
        return;
    position_ += ms;
    if (position_ >= info_.durationMs) {
        position_ = info_.durationMs;
        status_ = Status::Ended;
    }
}

void FakeEngine::finish()
{
    if (status_ == Status::Idle)
        return;
    position_ = info_.durationMs;
    status_ = Status::Ended;
}
