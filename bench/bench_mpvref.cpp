// libmpv alone, as the reference for the player's playback cost: the same
// libmpv options as the player's engine, drawing into a window of the given
// size, and nothing else.
// Usage: bench_mpvref FILE SECONDS WIDTH HEIGHT [window|widget|sw]
//   window  OpenGL render API into a QOpenGLWindow: pictures go straight to
//           the window (the default; the reference for the player's OpenGL
//           drawing)
//   widget  OpenGL render API into a QOpenGLWidget that is the whole window,
//           as the player's video surface draws: pictures go through the
//           widget's framebuffer and are then composed into the window
//   sw      libmpv's software render API into an image that a raster widget
//           paints: no OpenGL at all (the reference for the player's
//           software drawing)
// Plays FILE and prints, for SECONDS from a second after its start, the same
// key=value line as bench_player: cpu_s wall_s frames video_w video_h
// peak_rss_mb.
#include <mpv/client.h>
#include <mpv/render_gl.h>

#include "platform/engine/mpvoptions.h"

#include "benchutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QOpenGLWindow>
#include <QPainter>
#include <QTimer>


#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

void *glProcAddress(void *context, const char *name)
{
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(context)->getProcAddress(name));
}

// libmpv with the player's engine options; the video output is libmpv's own
// at once, since here the render context exists before the file is loaded.
mpv_handle *createMpv()
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return nullptr;
    for (const auto &[option, value] : mpvPlayerOptions)
        mpv_set_option_string(mpv, option, value);
    mpv_set_option_string(mpv, "vo", "libmpv");
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

// A render context of either API. frameReady is called from libmpv's
// threads and only schedules a paint.
class Renderer {
public:
    explicit Renderer(mpv_handle *mpv) : mpv_(mpv) {}
    ~Renderer() { release(); }

    std::function<void()> frameReady;

    // With the surface's GL context current.
    void initGL(QOpenGLContext *context)
    {
        mpv_opengl_init_params gl{&glProcAddress, context};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        create(params);
    }

    void initSoftware()
    {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        create(params);
    }

    bool ready() const { return render_ != nullptr; }

    void drawGL(int framebuffer, int width, int height)
    {
        if (!render_)
            return;
        mpv_opengl_fbo target{framebuffer, width, height, 0};
        int flipY = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(render_, params);
    }

    // Into 32-bit pixels laid out as QImage::Format_RGB32 has them.
    void drawSoftware(QImage *image)
    {
        if (!render_)
            return;
        int size[2] = {image->width(), image->height()};
        size_t stride = image->bytesPerLine();
        char format[] = "bgr0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, image->bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(render_, params);
    }

    void release()
    {
        if (render_)
            mpv_render_context_free(render_);
        render_ = nullptr;
    }

private:
    void create(mpv_render_param *params)
    {
        if (mpv_render_context_create(&render_, mpv_, params) < 0) {
            render_ = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(render_, &Renderer::update, this);
    }

    static void update(void *self)
    {
        auto *renderer = static_cast<Renderer *>(self);
        if (renderer->frameReady)
            renderer->frameReady();
    }

    mpv_handle *mpv_;
    mpv_render_context *render_ = nullptr;
};

class VideoWindow : public QOpenGLWindow {
public:
    explicit VideoWindow(Renderer *renderer) : renderer_(renderer) {}
    ~VideoWindow() override
    {
        makeCurrent();
        renderer_->release();
    }

protected:
    void initializeGL() override { renderer_->initGL(context()); }
    void paintGL() override
    {
        const qreal ratio = devicePixelRatio();
        renderer_->drawGL(defaultFramebufferObject(), int(width() * ratio), int(height() * ratio));
    }

private:
    Renderer *renderer_;
};

class VideoWidget : public QOpenGLWidget {
public:
    explicit VideoWidget(Renderer *renderer) : renderer_(renderer) {}
    ~VideoWidget() override
    {
        makeCurrent();
        renderer_->release();
    }

protected:
    void initializeGL() override { renderer_->initGL(context()); }
    void paintGL() override
    {
        const qreal ratio = devicePixelRatioF();
        renderer_->drawGL(defaultFramebufferObject(), int(width() * ratio), int(height() * ratio));
    }

private:
    Renderer *renderer_;
};

class SoftwareWidget : public QWidget {
public:
    explicit SoftwareWidget(Renderer *renderer) : renderer_(renderer)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        renderer_->initSoftware();
    }
    ~SoftwareWidget() override { renderer_->release(); }

    int frames = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (image_.size() != size())
            image_ = QImage(size(), QImage::Format_RGB32);
        renderer_->drawSoftware(&image_);
        QPainter(this).drawImage(0, 0, image_);
        ++frames;
    }

private:
    Renderer *renderer_;
    QImage image_;
};

// libmpv's events are read on the GUI thread whenever it has some, as the
// player's engine does.
QObject eventReader;

void readEvents(mpv_handle *mpv)
{
    while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
    }
}

void wakeUp(void *mpv)
{
    QMetaObject::invokeMethod(&eventReader, [mpv] { readEvents(static_cast<mpv_handle *>(mpv)); },
                              Qt::QueuedConnection);
}

// Waits for libmpv's event, running the Qt event loop meanwhile.
bool waitFor(mpv_handle *mpv, mpv_event_id wanted)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (;;) {
            const mpv_event *event = mpv_wait_event(mpv, 0.005);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == wanted)
                return true;
            if (event->event_id == MPV_EVENT_END_FILE)
                return false;
        }
    }
    return false;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(4, QStringLiteral("window"));
    if (args.size() < 4 || (mode != QLatin1String("window") && mode != QLatin1String("widget")
                            && mode != QLatin1String("sw"))) {
        std::fprintf(stderr, "usage: bench_mpvref FILE SECONDS WIDTH HEIGHT [window|widget|sw]\n");
        return 2;
    }
    const QByteArray file = args[0].toUtf8();
    const int seconds = args[1].toInt();
    const QSize size(args[2].toInt(), args[3].toInt());

    mpv_handle *mpv = createMpv();
    if (!mpv) {
        std::fprintf(stderr, "bench_mpvref: libmpv did not start\n");
        return 2;
    }
    auto renderer = std::make_unique<Renderer>(mpv);
    int swapped = 0;
    std::function<int()> frames = [&swapped] { return swapped; };
    std::unique_ptr<QObject> surface;
    if (mode == QLatin1String("window")) {
        auto *w = new VideoWindow(renderer.get());
        surface.reset(w);
        renderer->frameReady = [w] {
            QMetaObject::invokeMethod(w, qOverload<>(&QPaintDeviceWindow::update), Qt::QueuedConnection);
        };
        QObject::connect(w, &QOpenGLWindow::frameSwapped, [&swapped] { ++swapped; });
        w->resize(size);
        w->show();
    } else {
        QWidget *w = nullptr;
        if (mode == QLatin1String("widget")) {
            auto *gl = new VideoWidget(renderer.get());
            QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; });
            w = gl;
        } else {
            auto *raster = new SoftwareWidget(renderer.get());
            frames = [raster] { return raster->frames; };
            w = raster;
        }
        surface.reset(w);
        renderer->frameReady = [w] { QMetaObject::invokeMethod(w, qOverload<>(&QWidget::update), Qt::QueuedConnection); };
        w->resize(size);
        w->show();
    }

    // An OpenGL render context comes with the surface's first showing.
    QElapsedTimer shown;
    shown.start();
    while (!renderer->ready() && shown.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const char *load[] = {"loadfile", file.constData(), nullptr};
    mpv_command(mpv, load);
    if (!renderer->ready() || !waitFor(mpv, MPV_EVENT_FILE_LOADED)) {
        std::fprintf(stderr, "bench_mpvref: %s did not play\n", file.constData());
        return 2;
    }
    mpv_set_wakeup_callback(mpv, &wakeUp, mpv);
    runFor(1000);

    const int framesBefore = frames();
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double usedCpu = cpuSeconds() - cpu;
    std::printf("cpu_s=%.3f wall_s=%.3f frames=%d video_w=%d video_h=%d peak_rss_mb=%.1f\n", usedCpu,
                wall.elapsed() / 1000.0, frames() - framesBefore, size.width(), size.height(), peakRssMb());
    std::fflush(stdout);

    // The surfaces free the render context, with their GL context current,
    // before libmpv goes.
    surface.reset();
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    mpv_terminate_destroy(mpv);
    return 0;
}
