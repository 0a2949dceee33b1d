#include "platform/engine/mpvengineclass.h"
#include "platform/engine/mpvoptions.h"
#include "platform/engine/mpvstart.h"
#include "platform/engine/mpvtarget.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace libmpv {

namespace {

qint64 toMs(double seconds) { return std::llround(seconds * 1000.0); }

// The playlist_entry_id in the result of loadfile.
int64_t entryId(const mpv_node &result)
{
    if (result.format != MPV_FORMAT_NODE_MAP)
        return 0;
    const mpv_node_list *map = result.u.list;
    for (int i = 0; i < map->num; ++i) {
        if (qstrcmp(map->keys[i], name::entryId) == 0 && map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    }
    return 0;
}

// The video filters that show a picture stored at the given clockwise turn
// upright.
const char *uprightFilters(int64_t rotation)
{
    switch (rotation) {
    case 90:
        return name::turnQuarter;
    case 180:
        return name::turnHalf;
    case 270:
        return name::turnThreeQuarters;
    default:
        return name::noFilters;
    }
}

} // namespace

MpvEngine::MpvEngine(const MpvEngineOptions &options)
{
    loadLibmpv();
    if (options.audioOutput.isEmpty())
        mpv_ = takeSpare();
    if (!mpv_) {
        // libmpv refuses to start while numbers are written with a decimal comma.
        std::setlocale(LC_NUMERIC, "C");
        mpv_ = startMpv(options);
    }
    if (!mpv_)
        throw std::runtime_error("Не удалось запустить медиадвижок libmpv.");
    mpv_observe_property(mpv_, ObservedPause, name::pause, MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, ObservedEof, name::eofReached, MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, ObservedDuration, name::duration, MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(mpv_, &MpvEngine::wakeUp, this);
}

MpvEngine::~MpvEngine()
{
    closing_ = true;
    // While the surface still draws what libmpv hands over.
    stopPlayback();
    // Also to a surface that never drew: it forgets the engine.
    if (releaseNow) {
        // The surface clears the hook while it runs.
        const auto releaseRenderer = releaseNow;
        releaseRenderer();
    }
    if (render_)
        release();
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    mpv_terminate_destroy(mpv_);
}

// Runs on an mpv thread: it only queues a read of the events on the GUI thread.
void MpvEngine::wakeUp(void *self)
{
    auto *engine = static_cast<MpvEngine *>(self);
    if (!engine->readQueued_.exchange(true))
        engine->queueRead();
}

void MpvEngine::queueRead()
{
    QMetaObject::invokeMethod(
        &events_,
        [this] {
            // A wait that paints the windows reads the events itself; what it
            // leaves is read after it.
            if (painting_) {
                queueRead();
                return;
            }
            readQueued_ = false;
            readEvents();
        },
        Qt::QueuedConnection);
}

// Runs on an mpv thread.
void MpvEngine::renderUpdate(void *self)
{
    auto *engine = static_cast<MpvEngine *>(self);
    engine->frameDue_ = true;
    if (engine->frameReady)
        engine->frameReady();
}

void MpvEngine::readEvents()
{
    for (;;) {
        const mpv_event *event = mpv_wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, *static_cast<mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        seeking_ = false;
        // Reaching or leaving the end by a seek while paused is not announced.
        mpv_get_property_async(mpv_, EofRead, name::eofReached, MPV_FORMAT_FLAG);
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == EofRead && event.error >= 0 && entry_ != 0)
            handleProperty(ObservedEof, *static_cast<mpv_event_property *>(event.data));
        else if (event.reply_userdata == positionRequest_ && positionRequest_ != 0)
            takePosition(event);
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        // The video output came or went: once it has gone, which libmpv
        // does not tell the render context, the next picture is black.
        if (frameReady)
            frameReady();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        if (entry_ == 0 || end->playlist_entry_id != entry_)
            break;
        open_ = false;
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            failed_ = true;
        else if (end->reason == MPV_END_FILE_REASON_EOF)
            setEof(true);
        break;
    }
    default:
        break;
    }
}

void MpvEngine::handleProperty(uint64_t id, const mpv_event_property &property)
{
    const bool isFlag = property.format == MPV_FORMAT_FLAG;
    const bool isNumber = property.format == MPV_FORMAT_DOUBLE;
    switch (id) {
    case ObservedPause:
        if (isFlag)
            paused_ = *static_cast<int *>(property.data);
        break;
    case ObservedEof:
        if (isFlag)
            setEof(*static_cast<int *>(property.data));
        break;
    case ObservedDuration:
        if (isNumber)
            durationMs_ = toMs(*static_cast<double *>(property.data));
        break;
    default:
        break;
    }
}

void MpvEngine::requestPosition() const
{
    if (positionRequest_ != 0 || seeking_)
        return;
    const uint64_t request = nextRequest_++;
    if (mpv_get_property_async(mpv_, request, name::timePos, MPV_FORMAT_DOUBLE) >= 0)
        positionRequest_ = request;
}

void MpvEngine::takePosition(const mpv_event &reply)
{
    positionRequest_ = 0;
    const auto *property = static_cast<mpv_event_property *>(reply.data);
    if (reply.error < 0 || property->format != MPV_FORMAT_DOUBLE)
        return;
    positionMs_ = toMs(*static_cast<double *>(property->data));
    positionRead_.start();
}

// Reads the position and waits for it, a reading under way superseded.
void MpvEngine::readPosition()
{
    positionRequest_ = 0;
    requestPosition();
    const uint64_t request = positionRequest_;
    handleEventsWhile([&] { return request != 0 && positionRequest_ == request; });
}

void MpvEngine::setEof(bool eof)
{
    eof_ = eof;
    if (!eof)
        return;
    seeking_ = false;
    atOpening_ = false;
    // A file at its end has been played, even when a seek took it there.
    started_ = true;
}

void MpvEngine::setPause(bool pause)
{
    int flag = pause;
    setProperty(name::pause, MPV_FORMAT_FLAG, &flag);
    paused_ = pause;
}

// Lets libmpv open what a web address refers to, or for a local file
// nothing but the file itself. False when libmpv refused either.
bool MpvEngine::setReach(bool webAddress)
{
    int references = webAddress;
    const char *protocols = webAddress ? mpvWebProtocols : mpvLocalProtocols;
    return setProperty(name::accessReferences, MPV_FORMAT_FLAG, &references)
           && setProperty(name::demuxerOptions, MPV_FORMAT_STRING, &protocols);
}

void MpvEngine::forget()
{
    entry_ = 0;
    open_ = false;
    durationMs_ = 0;
    positionMs_ = 0;
    positionRead_.invalidate();
    positionRequest_ = 0;
    seeking_ = false;
    atOpening_ = false;
    playedFromOpening_.invalidate();
    started_ = false;
    paused_ = true;
    eof_ = false;
    failed_ = false;
}

bool MpvEngine::load(const QString &path, MediaInfo *info)
{
    const LoadTarget target = loadTarget(path);
    if (target.name.isEmpty()) {
        unload();
        return false;
    }
    // Whatever is queued belongs to the file before, which loadfile replaces.
    readEvents();
    forget();
    // pause is global: every file opens paused at its beginning.
    setPause(true);
    // Without its limits in place a file is not opened at all.
    if (!setReach(target.webAddress)) {
        unload();
        return false;
    }
    const char *args[] = {name::loadfile, target.name.constData(), nullptr};
    if (mpv_command_async(mpv_, FileLoad, args) < 0)
        return false;
    const int64_t entry = waitUntilOpened();
    if (entry == 0) {
        // Cuts short an open still under way.
        const char *stop[] = {name::stop, nullptr};
        command(stop);
        forget();
        setVideoFilters(name::noFilters);
        return false;
    }
    int64_t rotation = 0;
    *info = readInfo(&rotation);
    setVideoFilters(uprightFilters(rotation));
    forget();
    entry_ = entry;
    open_ = true;
    atOpening_ = true;
    durationMs_ = info->durationMs;
    return true;
}

// Waits until the file asked for by loadfile has been opened; returns its
// libmpv id, or 0 when it cannot be played.
int64_t MpvEngine::waitUntilOpened()
{
    Wait wait;
    int64_t requested = 0;   // from the reply to loadfile
    int64_t started = 0;     // from the start of a file
    bool loaded = false;
    while (const mpv_event *event = waitEvent(wait)) {
        switch (event->event_id) {
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata != FileLoad)
                break;
            if (event->error < 0)
                return 0;
            requested = entryId(static_cast<mpv_event_command *>(event->data)->result);
            break;
        case MPV_EVENT_START_FILE:
            started = static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id;
            loaded = false;
            break;
        case MPV_EVENT_FILE_LOADED:
            loaded = true;
            break;
        case MPV_EVENT_END_FILE:
            if (static_cast<mpv_event_end_file *>(event->data)->playlist_entry_id == started)
                return 0;
            break;
        default:
            handleEvent(*event);
            break;
        }
        if (requested != 0 && loaded && started == requested)
            return requested;
    }
    return 0;
}

// The duration and the upright picture's size of the file just opened, and
// the clockwise turn it is stored at (0 without video).
MediaInfo MpvEngine::readInfo(int64_t *rotation)
{
    const uint64_t first = nextRequest_;
    const std::pair<const char *, mpv_format> properties[] = {
        {name::duration, MPV_FORMAT_DOUBLE},
        {name::width, MPV_FORMAT_INT64},
        {name::height, MPV_FORMAT_INT64},
        {name::rotation, MPV_FORMAT_INT64},
    };
    for (const auto &[property, format] : properties)
        mpv_get_property_async(mpv_, nextRequest_++, property, format);

    double duration = 0;
    // Without video libmpv has no width and height, nor a turn.
    int64_t size[2] = {-1, -1};
    *rotation = 0;
    int pending = std::size(properties);
    Wait wait;
    while (pending > 0) {
        const mpv_event *event = waitEvent(wait);
        if (!event)
            break;
        const uint64_t index = event->reply_userdata - first;
        if (event->event_id != MPV_EVENT_GET_PROPERTY_REPLY || event->reply_userdata < first
            || index >= std::size(properties)) {
            handleEvent(*event);
            continue;
        }
        --pending;
        const auto *property = static_cast<mpv_event_property *>(event->data);
        if (event->error < 0 || property->format == MPV_FORMAT_NONE)
            continue;
        if (index == 0)
            duration = *static_cast<double *>(property->data);
        else if (index == 3)
            *rotation = *static_cast<int64_t *>(property->data);
        else
            size[index - 1] = *static_cast<int64_t *>(property->data);
    }
    MediaInfo info;
    info.durationMs = toMs(duration);
    // libmpv gives the size as stored; a picture turned by a quarter either
    // way stands the other way round.
    if (*rotation == 90 || *rotation == 270)
        std::swap(size[0], size[1]);
    if (size[0] >= 0 && size[1] >= 0)
        info.videoSize = QSizeF(size[0], size[1]);
    return info;
}

// Sets libmpv's video filters, which apply to every file from then on.
void MpvEngine::setVideoFilters(const char *filters)
{
    if (qstrcmp(filters, videoFilters_) == 0)
        return;
    if (setProperty(name::videoFilters, MPV_FORMAT_STRING, &filters))
        videoFilters_ = filters;
}

// Unloads the file and waits until libmpv has let go of it.
void MpvEngine::stopPlayback()
{
    if (!open_)
        return;
    const char *stop[] = {name::stop, nullptr};
    command(stop);
    handleEventsWhile([this] { return open_; });
    open_ = false;
}

void MpvEngine::unload()
{
    if (entry_ == 0)
        return;
    stopPlayback();
    forget();
    // The surface turns black.
    if (frameReady)
        frameReady();
}

void MpvEngine::play()
{
    // At its end a file stays there until a seek takes it back.
    if (entry_ == 0 || failed_ || eof_)
        return;
    // From before libmpv goes on, so that the clock never runs behind it.
    if (atOpening_ && !playedFromOpening_.isValid())
        playedFromOpening_.start();
    setPause(false);
    started_ = true;
    // The clock runs from the first reading, once playback is under way.
    positionRead_.invalidate();
}

void MpvEngine::pause()
{
    if (entry_ == 0 || failed_)
        return;
    const bool wasPlaying = !paused_;
    setPause(true);
    // Where it stopped, exactly: it is kept while paused.
    if (wasPlaying) {
        readPosition();
        // It may have moved on by a picture: the beginning is a seek away.
        atOpening_ = false;
    }
}

void MpvEngine::seek(qint64 ms)
{
    if (entry_ == 0 || failed_)
        return;
    qint64 target = std::max<qint64>(ms, 0);
    if (durationMs_ > 0)
        target = std::min(target, durationMs_);
    const bool toEnd = durationMs_ > 0 && target >= durationMs_;
    if (eof_ && toEnd)
        return;
    if (target == 0 && atOpening_
        && (!playedFromOpening_.isValid() || playedFromOpening_.elapsed() < nearOpeningMs))
        return;
    atOpening_ = false;
    // Leaving the end, the file stays paused where the seek takes it.
    if (eof_)
        setPause(true);
    const QByteArray seconds = QByteArray::number(target / 1000.0, 'f', 3);
    const char *args[] = {name::seek, seconds.constData(), name::seekMode, nullptr};
    command(args);
    // Readings from before the seek are of no use now.
    positionRequest_ = 0;
    seeking_ = true;
    positionMs_ = target;
    positionRead_.invalidate();
    if (!toEnd)
        eof_ = false;
}

qint64 MpvEngine::position() const
{
    if (entry_ == 0)
        return 0;
    if (eof_)
        return durationMs_;
    qint64 position = std::max<qint64>(positionMs_, 0);
    if (status() == Status::Playing) {
        if (positionRead_.isValid())
            position += std::min(positionRead_.elapsed(), maxAheadMs);
        requestPosition();
    }
    // time-pos can run a little past the duration.
    return durationMs_ > 0 ? std::min(position, durationMs_) : position;
}

void MpvEngine::setVolume(double volume)
{
    double percent = std::clamp(volume, 0.0, 1.0) * 100.0;
    setProperty(name::volume, MPV_FORMAT_DOUBLE, &percent);
}

MediaEngine::Status MpvEngine::status() const
{
    if (entry_ == 0)
        return Status::Idle;
    if (failed_)
        return Status::Failed;
    if (eof_)
        return Status::Ended;
    if (!started_)
        return Status::Loaded;
    return paused_ ? Status::Paused : Status::Playing;
}

} // namespace libmpv

std::unique_ptr<MediaEngine> createMpvEngine(const MpvEngineOptions &options)
{
    return std::make_unique<libmpv::MpvEngine>(options);
}

std::unique_ptr<MediaEngine> createMpvEngine()
{
    return createMpvEngine(MpvEngineOptions{});
}
