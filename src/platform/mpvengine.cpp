#include "platform/mpvengine.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <stdexcept>

namespace {

// The libmpv names the engine uses.
namespace name {
constexpr char pause[] = "pause";
constexpr char eofReached[] = "eof-reached";
constexpr char timePos[] = "time-pos";
constexpr char duration[] = "duration";
constexpr char width[] = "width";
constexpr char height[] = "height";
constexpr char volume[] = "volume";
constexpr char videoOutput[] = "vo";
constexpr char loadfile[] = "loadfile";
constexpr char stop[] = "stop";
constexpr char seek[] = "seek";
constexpr char seekMode[] = "absolute+exact";
constexpr char entryId[] = "playlist_entry_id";
constexpr char noVideoOutput[] = "null";
constexpr char renderVideoOutput[] = "libmpv";
}

// Reply ids of the observed properties.
enum Observed : uint64_t { ObservedPause = 1, ObservedEof, ObservedTimePos, ObservedDuration };

constexpr int openTimeoutMs = 10000;
// How long an open waits for libmpv at a time while a picture may be due.
constexpr double drawIntervalS = 0.005;

qint64 toMs(double seconds) { return std::llround(seconds * 1000.0); }

class MpvEngine final : public MediaEngine, public VideoRenderer {
public:
    explicit MpvEngine(const MpvEngineOptions &options);
    ~MpvEngine() override;

    bool load(const QString &path, MediaInfo *info) override;
    void unload() override;
    void play() override;
    void pause() override;
    void seek(qint64 ms) override;
    qint64 position() const override;
    void setVolume(double volume) override;
    Status status() const override;
    VideoRenderer *renderer() override { return this; }

    bool initGL(GetProcAddress getProcAddress, void *context) override;
    void renderGL(int framebuffer, int width, int height) override;
    void releaseGL() override;

private:
    static void wakeUp(void *self);
    static void renderUpdate(void *self);
    void readEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(uint64_t id, const mpv_event_property &property);
    bool waitUntilOpened(int64_t entry);
    void stopOpening();
    void drawDueFrame();
    void setPause(bool pause);
    void setEof(bool eof);
    void readEof();
    MediaInfo readInfo() const;
    void forget();

    mpv_handle *mpv_ = nullptr;
    mpv_render_context *render_ = nullptr;
    // Lives in the GUI thread; event reads queued from mpv threads run on it.
    QObject events_;
    std::atomic<bool> readQueued_{false};
    std::atomic<bool> frameDue_{false};
    bool closing_ = false;

    int64_t entry_ = 0;        // libmpv's id of the loaded file; 0: nothing loaded
    qint64 durationMs_ = 0;
    qint64 positionMs_ = 0;
    bool started_ = false;
    bool paused_ = true;
    bool eof_ = false;
    bool failed_ = false;
};

MpvEngine::MpvEngine(const MpvEngineOptions &options)
{
    // libmpv refuses to start while numbers are written with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_)
        throw std::runtime_error("Не удалось запустить медиадвижок libmpv.");

    const QByteArray audioOutput = options.audioOutput.toUtf8();
    const std::pair<const char *, const char *> settings[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"idle", "yes"},
        // A file that has played to its end stays loaded there.
        {"keep-open", "yes"},
        // A cover picture in an audio file is no video.
        {"audio-display", "no"},
        {"audio-fallback-to-null", "yes"},
        {"gpu-hwdec-interop", "no"},
        // Pictures are decoded and dropped until a video surface supplies a
        // render context, so that audio and the media info never depend on it.
        {name::videoOutput, name::noVideoOutput},
        {"ao", audioOutput.isEmpty() ? nullptr : audioOutput.constData()},
    };
    for (const auto &[option, value] : settings) {
        if (value)
            mpv_set_option_string(mpv_, option, value);
    }
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        throw std::runtime_error("Не удалось запустить медиадвижок libmpv.");
    }
    mpv_observe_property(mpv_, ObservedPause, name::pause, MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, ObservedEof, name::eofReached, MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, ObservedTimePos, name::timePos, MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, ObservedDuration, name::duration, MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(mpv_, &MpvEngine::wakeUp, this);
    if (getenv("MPVDBG")) mpv_request_log_messages(mpv_, getenv("MPVDBG"));
}

MpvEngine::~MpvEngine()
{
    closing_ = true;
    if (render_ && releaseNow)
        releaseNow();
    if (render_)
        releaseGL();
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    mpv_terminate_destroy(mpv_);
}

// Runs on an mpv thread: it only queues a read of the events on the GUI thread.
void MpvEngine::wakeUp(void *self)
{
    auto *engine = static_cast<MpvEngine *>(self);
    if (engine->readQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &engine->events_,
        [engine] {
            engine->readQueued_ = false;
            engine->readEvents();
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
    if (event.event_id == MPV_EVENT_LOG_MESSAGE) { static QElapsedTimer c; if (!c.isValid()) c.start(); auto *m = static_cast<mpv_event_log_message*>(event.data); fprintf(stderr, "%6lld [%s] %s", c.elapsed(), m->prefix, m->text); }
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handleProperty(event.reply_userdata, *static_cast<mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // Reaching or leaving the end by a seek while paused is not announced.
        readEof();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        if (entry_ == 0 || end->playlist_entry_id != entry_)
            break;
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
    case ObservedTimePos:
        if (isNumber)
            positionMs_ = toMs(*static_cast<double *>(property.data));
        break;
    case ObservedDuration:
        if (isNumber)
            durationMs_ = toMs(*static_cast<double *>(property.data));
        break;
    default:
        break;
    }
}

void MpvEngine::setEof(bool eof)
{
    eof_ = eof;
    // A file at its end has been played, even when a seek took it there.
    if (eof)
        started_ = true;
}

void MpvEngine::readEof()
{
    int eof = 0;
    if (mpv_get_property(mpv_, name::eofReached, MPV_FORMAT_FLAG, &eof) >= 0)
        setEof(eof);
}

void MpvEngine::setPause(bool pause)
{
    int flag = pause;
    mpv_set_property(mpv_, name::pause, MPV_FORMAT_FLAG, &flag);
    paused_ = pause;
}

void MpvEngine::forget()
{
    entry_ = 0;
    durationMs_ = 0;
    positionMs_ = 0;
    started_ = false;
    paused_ = true;
    eof_ = false;
    failed_ = false;
}

bool MpvEngine::load(const QString &path, MediaInfo *info)
{
    // Whatever is still queued belongs to the file before.
    readEvents();
    forget();
    // pause is global: every file opens paused at its beginning.
    setPause(true);

    const QByteArray target = path.toUtf8();
    const char *args[] = {name::loadfile, target.constData(), nullptr};
    mpv_node result;
    if (mpv_command_ret(mpv_, args, &result) < 0) {
        stopOpening();
        return false;
    }
    int64_t entry = 0;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (qstrcmp(map->keys[i], name::entryId) == 0 && map->values[i].format == MPV_FORMAT_INT64)
                entry = map->values[i].u.int64;
        }
    }
    mpv_free_node_contents(&result);

    if (!waitUntilOpened(entry)) {
        stopOpening();
        return false;
    }
    forget();
    entry_ = entry;
    paused_ = true;
    *info = readInfo();
    durationMs_ = info->durationMs;
    return true;
}

// Waits for libmpv to open the playlist entry, without running the Qt event loop.
bool MpvEngine::waitUntilOpened(int64_t entry)
{
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    for (;;) {
        const qint64 leftMs = openTimeoutMs - clock.elapsed();
        if (leftMs <= 0)
            return false;
        // Replacing a file shown by the surface, libmpv waits until its last
        // picture has been drawn; the surface cannot paint while this loop
        // holds the GUI thread, so due pictures are drawn between short waits.
        const double waitS = render_ ? std::min(drawIntervalS, leftMs / 1000.0) : leftMs / 1000.0;
        const mpv_event *event = mpv_wait_event(mpv_, waitS);
        if (getenv("MPVDBG") && frameDue_) fprintf(stderr, "draw due at %lld\n", clock.elapsed());
        drawDueFrame();
        switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            if (static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id == entry)
                started = true;
            break;
        case MPV_EVENT_FILE_LOADED:
            if (started)
                return true;
            break;
        case MPV_EVENT_END_FILE:
            if (static_cast<mpv_event_end_file *>(event->data)->playlist_entry_id == entry)
                return false;
            handleEvent(*event);
            break;
        case MPV_EVENT_NONE:
            break;
        default:
            handleEvent(*event);
            break;
        }
    }
}

// Leaves nothing loaded: stops the file before and an open still under way.
void MpvEngine::stopOpening()
{
    const char *stop[] = {name::stop, nullptr};
    mpv_command(mpv_, stop);
    forget();
}

void MpvEngine::drawDueFrame()
{
    if (render_ && frameDue_ && drawNow)
        drawNow();
}

MediaInfo MpvEngine::readInfo() const
{
    MediaInfo info;
    double duration = 0;
    if (mpv_get_property(mpv_, name::duration, MPV_FORMAT_DOUBLE, &duration) >= 0)
        info.durationMs = toMs(duration);
    // Without video libmpv has no width and height.
    int64_t width = 0;
    int64_t height = 0;
    if (mpv_get_property(mpv_, name::width, MPV_FORMAT_INT64, &width) >= 0
        && mpv_get_property(mpv_, name::height, MPV_FORMAT_INT64, &height) >= 0)
        info.videoSize = QSizeF(width, height);
    return info;
}

void MpvEngine::unload()
{
    if (entry_ == 0)
        return;
    const char *stop[] = {name::stop, nullptr};
    mpv_command(mpv_, stop);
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
    setPause(false);
    started_ = true;
}

void MpvEngine::pause()
{
    if (entry_ == 0 || failed_)
        return;
    setPause(true);
}

void MpvEngine::seek(qint64 ms)
{
    if (entry_ == 0 || failed_)
        return;
    readEvents();
    qint64 target = std::max<qint64>(ms, 0);
    if (durationMs_ > 0)
        target = std::min(target, durationMs_);
    const bool toEnd = durationMs_ > 0 && target >= durationMs_;
    if (eof_ && toEnd)
        return;
    // Leaving the end, the file stays paused where the seek takes it.
    if (eof_)
        setPause(true);
    const QByteArray seconds = QByteArray::number(target / 1000.0, 'f', 3);
    const char *args[] = {name::seek, seconds.constData(), name::seekMode, nullptr};
    mpv_command(mpv_, args);
    positionMs_ = target;
    if (!toEnd)
        eof_ = false;
}

qint64 MpvEngine::position() const
{
    if (entry_ == 0)
        return 0;
    if (eof_)
        return durationMs_;
    // time-pos can run a little past the duration.
    const qint64 position = std::max<qint64>(positionMs_, 0);
    return durationMs_ > 0 ? std::min(position, durationMs_) : position;
}

void MpvEngine::setVolume(double volume)
{
    double percent = std::clamp(volume, 0.0, 1.0) * 100.0;
    mpv_set_property(mpv_, name::volume, MPV_FORMAT_DOUBLE, &percent);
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

bool MpvEngine::initGL(GetProcAddress getProcAddress, void *context)
{
    if (render_)
        return true;
    mpv_opengl_init_params gl{getProcAddress, context};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        render_ = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(render_, &MpvEngine::renderUpdate, this);
    // Asynchronous: the video output may wait for this thread to draw.
    const char *output = name::renderVideoOutput;
    mpv_set_property_async(mpv_, 0, name::videoOutput, MPV_FORMAT_STRING, &output);
    return true;
}

void MpvEngine::renderGL(int framebuffer, int width, int height)
{
    if (!render_)
        return;
    frameDue_ = false;
    mpv_opengl_fbo target{framebuffer, width, height, 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
}

void MpvEngine::releaseGL()
{
    if (!render_)
        return;
    // Playback goes on without pictures once the surface has gone.
    if (!closing_) {
        const char *output = name::noVideoOutput;
        mpv_set_property(mpv_, name::videoOutput, MPV_FORMAT_STRING, &output);
    }
    mpv_render_context_free(render_);
    render_ = nullptr;
    frameDue_ = false;
}

} // namespace

std::unique_ptr<MediaEngine> createMpvEngine(const MpvEngineOptions &options)
{
    return std::make_unique<MpvEngine>(options);
}

std::unique_ptr<MediaEngine> createMpvEngine()
{
    return createMpvEngine(MpvEngineOptions{});
}
