#pragma once

#include "platform/engine/PaintWhileWaiting.h"
#include "platform/engine/mediaengine.h"
#include "platform/engine/mpvengine.h"
#include "platform/engine/mpvlibrary.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

// The libmpv engine's class, shared by its two files: mpvengine.cpp (the
// file's life from load to unload) and mpvwait.cpp (waiting for libmpv, and
// drawing its pictures meanwhile).
namespace libmpv {

// The libmpv names the engine uses.
namespace name {
inline constexpr char pause[] = "pause";
inline constexpr char eofReached[] = "eof-reached";
inline constexpr char timePos[] = "time-pos";
inline constexpr char duration[] = "duration";
inline constexpr char width[] = "width";
inline constexpr char height[] = "height";
// The clockwise turn in degrees that the file asks its video to be shown at.
inline constexpr char rotation[] = "current-tracks/video/demux-rotation";
inline constexpr char videoFilters[] = "vf";
// The filters that show a picture stored turned by a quarter, a half and
// three quarters of a turn clockwise upright, and the filters of a picture
// stored upright.
inline constexpr char turnQuarter[] = "transpose=clock";
inline constexpr char turnHalf[] = "hflip,vflip";
inline constexpr char turnThreeQuarters[] = "transpose=cclock";
inline constexpr char noFilters[] = "";
inline constexpr char volume[] = "volume";
inline constexpr char loadfile[] = "loadfile";
inline constexpr char accessReferences[] = "access-references";
inline constexpr char demuxerOptions[] = "demuxer-lavf-o";
inline constexpr char stop[] = "stop";
inline constexpr char seek[] = "seek";
inline constexpr char seekMode[] = "absolute+exact";
inline constexpr char entryId[] = "playlist_entry_id";
inline constexpr char renderVideoOutput[] = "libmpv";
} // namespace name

// Reply ids: the observed properties, then the requests.
enum Reply : uint64_t {
    ObservedPause = 1,
    ObservedEof,
    ObservedDuration,
    EofRead,
    FileLoad,
    FirstRequest,
};

// How long libmpv may take to answer, to open a file or to let go of it.
inline constexpr int waitTimeoutMs = 10000;
// How far the position may move on with the clock past its last reading:
// a little more than the readings' interval when something asks ten times a
// second, and not far when playback stalls.
inline constexpr qint64 maxAheadMs = 200;
// How long after the first play of a file a seek to its beginning is still
// taken for one to where it is: less than a picture's time.
inline constexpr qint64 nearOpeningMs = 40;
// How long the engine waits for libmpv at a time while a picture may be due.
inline constexpr double drawIntervalS = 0.005;

// The state of the loaded file comes from libmpv's events, which the GUI
// thread reads: queued from libmpv's wake-up call, and inside the engine's
// own waits. Requests are sent asynchronously and their replies awaited
// while due pictures are drawn: with vo=libmpv, libmpv may be waiting for a
// picture to be drawn on this very thread before it can answer.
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
    bool initSoftware() override;
    void renderSoftware(QImage *image) override;
    void release() override;

private:
    static void wakeUp(void *self);
    static void renderUpdate(void *self);
    void queueRead();
    void readEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(uint64_t id, const mpv_event_property &property);
    void setEof(bool eof);
    void requestPosition() const;
    void takePosition(const mpv_event &reply);
    void readPosition();

    // One wait for libmpv: as long as libmpv may take to answer at most, the
    // windows painted meanwhile.
    struct Wait {
        QDeadlineTimer deadline{waitTimeoutMs};
        PaintWhileWaiting painting;
    };
    const mpv_event *waitEvent(Wait &wait);
    void drawDueFrame();
    void paintWindows(Wait &wait);
    // Handles libmpv's events as they come while condition holds, for as
    // long as libmpv may take to answer at most.
    void handleEventsWhile(const std::function<bool()> &condition);
    bool waitReply(uint64_t request);
    void command(const char **args);
    bool setProperty(const char *property, mpv_format format, void *data);
    void setPause(bool pause);
    bool setReach(bool webAddress);
    bool createRender(mpv_render_param *params);
    void render(mpv_render_param *params);
    void setVideoOutput(const char *output);
    int64_t waitUntilOpened();
    MediaInfo readInfo(int64_t *rotation);
    void setVideoFilters(const char *filters);
    void stopPlayback();
    void forget();

    mpv_handle *mpv_ = nullptr;
    mpv_render_context *render_ = nullptr;
    // Lives in the GUI thread; event reads queued from mpv threads run on it.
    QObject events_;
    std::atomic<bool> readQueued_{false};
    std::atomic<bool> frameDue_{false};
    mutable uint64_t nextRequest_ = FirstRequest;
    bool closing_ = false;
    bool waiting_ = false;     // drawing from inside a wait
    bool painting_ = false;    // painting the windows from inside a wait
    bool insideInit_ = false;  // inside the surface's init or release

    int64_t entry_ = 0;        // libmpv's id of the loaded file; 0: nothing loaded
    bool open_ = false;        // libmpv still holds that file
    qint64 durationMs_ = 0;
    // The position is read from libmpv when asked for while playing, not
    // followed: libmpv would announce each change, many times a second.
    // Between readings it moves on with the clock.
    mutable qint64 positionMs_ = 0;
    mutable QElapsedTimer positionRead_;    // since positionMs_ was read while playing
    mutable uint64_t positionRequest_ = 0;  // the reading under way, or 0
    // From a seek until playback restarts at its target: libmpv may report the
    // place before it meanwhile, so the target stands and nothing is read.
    bool seeking_ = false;
    // The file is where it opened: no seek yet, no pause after playing, nor
    // its end. A seek to the beginning then would make libmpv decode the
    // first picture again, while the window waits for it.
    bool atOpening_ = false;
    QElapsedTimer playedFromOpening_;
    bool started_ = false;
    bool paused_ = true;
    bool eof_ = false;
    bool failed_ = false;
    // What libmpv's video filters are set to; they stay from file to file.
    const char *videoFilters_ = name::noFilters;
};

} // namespace libmpv
