#pragma once

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QImage;

// What the media player needs of a playback engine. Two engines implement it:
// libmpv for the real program and a scripted fake for the tests. The player
// (TMediaPlayer) turns the engine's status into the three media states.
struct MediaInfo {
    qint64 durationMs = 0;   // whole milliseconds
    QSizeF videoSize{0, 0};  // (0, 0) without video
};

// Drawing of the engine's video frames, either into an OpenGL framebuffer
// with the surface's GL context current, or by the processor into an image.
// A surface uses one of the two ways between init and release.
class VideoRenderer {
public:
    using GetProcAddress = void *(*)(void *context, const char *name);
    virtual ~VideoRenderer() = default;
    virtual bool initGL(GetProcAddress getProcAddress, void *context) = 0;
    virtual void renderGL(int framebuffer, int width, int height) = 0;
    virtual bool initSoftware() = 0;
    // Draws the current picture over the whole of image, which is of
    // QImage::Format_RGB32.
    virtual void renderSoftware(QImage *image) = 0;
    // Lets go of what init made; with the GL context current for OpenGL.
    virtual void release() = 0;
    // Set by the surface; the engine calls it from any thread when a new
    // frame is due. It must only schedule a repaint.
    std::function<void()> frameReady;
    // Set by the surface; the engine calls it on the GUI thread when a due
    // frame must be drawn at once because it holds the GUI thread (while a
    // file opens). The surface calls renderGL() or renderSoftware().
    std::function<void()> drawNow;
    // Set by the surface; the engine calls it on the GUI thread before it goes
    // away while an init holds: the surface calls release() (with its GL
    // context current) and forgets the renderer.
    std::function<void()> releaseNow;
};

class MediaEngine {
public:
    enum class Status {
        Idle,     // nothing loaded
        Loaded,   // loaded, paused at its beginning, not started yet
        Playing,  // started and running
        Paused,   // started, then paused; still loaded at its position
        Ended,    // played to its end; still loaded there
        Failed,   // loaded but playback broke down
    };

    virtual ~MediaEngine() = default;

    // Opens the file synchronously, paused at its beginning. Returns false
    // (and leaves nothing loaded) when the file cannot be played.
    virtual bool load(const QString &path, MediaInfo *info) = 0;
    virtual void unload() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual void setVolume(double volume) = 0;   // 0 silent .. 1 full
    virtual Status status() const = 0;

    // The engine's video output, or nullptr when it draws nothing.
    virtual VideoRenderer *renderer() { return nullptr; }
};

using MediaEngineFactory = std::function<std::unique_ptr<MediaEngine>()>;

// The factory that new media players use. By default it makes the libmpv
// engine; tests put a fake in its place before creating any window.
MediaEngineFactory &defaultMediaEngineFactory();
std::unique_ptr<MediaEngine> createMpvEngine();
