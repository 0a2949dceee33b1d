#include "platform/widgets/TMediaPlayer.h"

#include "platform/widgets/Dialogs.h"

#include <stdexcept>

MediaEngineFactory &defaultMediaEngineFactory()
{
    static MediaEngineFactory factory = [] { return createMpvEngine(); };
    return factory;
}

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent) {}

TMediaPlayer::~TMediaPlayer() = default;

MediaEngine *TMediaPlayer::engine()
{
    if (!engine_) {
        engine_ = defaultMediaEngineFactory()();
        if (!engine_)
            throw std::runtime_error("Не удалось запустить медиадвижок.");
        emit engineCreated();
    }
    return engine_.get();
}

void TMediaPlayer::setFileName(const QString &fileName)
{
    MediaEngine *e = engine();
    if (media_)
        e->unload();
    media_.reset();
    started_ = false;
    fileName_ = fileName;
    MediaInfo info;
    if (e->load(fileName, &info)) {
        media_ = TMedia{info.durationMs, info.videoSize};
        return;
    }
    // The player holds no media now; the user is told why nothing plays.
    Dialogs().ShowError(QStringLiteral("Не удаётся воспроизвести файл ") + fileName + QLatin1Char('.'));
}

void TMediaPlayer::Play()
{
    if (!media_)
        return;
    // A file that has played to its end starts again from its beginning.
    if (engine_->status() == MediaEngine::Status::Ended)
        engine_->seek(0);
    engine_->play();
    started_ = true;
}

void TMediaPlayer::Stop()
{
    if (!media_)
        return;
    if (started_)
        engine_->pause();
}

void TMediaPlayer::Clear()
{
    if (media_)
        engine_->unload();
    media_.reset();
    started_ = false;
    fileName_.clear();
}

qint64 TMediaPlayer::CurrentTime() const
{
    if (!media_)
        return 0;
    return engine_->position();
}

void TMediaPlayer::setCurrentTime(qint64 ms)
{
    // A loaded file that has not been started yet always starts from its
    // beginning: a seek before the first Play is ignored.
    if (!media_ || !started_)
        return;
    engine_->seek(ms);
}

void TMediaPlayer::setVolume(float volume)
{
    // The volume belongs to the media object loaded now; each load applies
    // it again, so with nothing loaded it is dropped.
    if (!media_)
        return;
    volume_ = volume;
    engine_->setVolume(volume);
}

TMediaState TMediaPlayer::State() const
{
    if (!media_ || !started_)
        return TMediaState::Unavailable;
    switch (engine_->status()) {
    case MediaEngine::Status::Playing:
        return TMediaState::Playing;
    case MediaEngine::Status::Paused:
    case MediaEngine::Status::Ended:
        return TMediaState::Stopped;
    default:
        return TMediaState::Unavailable;
    }
}
