#include "platform/widgets/TMediaPlayerControl.h"

#include "platform/desktop/GraphicsCheck.h"
#include "platform/desktop/SoftwareDrawing.h"
#include "platform/widgets/TMediaPlayer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <functional>
#include <utility>

namespace {

TMediaPlayerControl::Drawing defaultDrawing = TMediaPlayerControl::Drawing::Automatic;

void *glProcAddress(void *context, const char *name)
{
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(context)->getProcAddress(name));
}

// The native window the pictures are drawn into. Mouse input and the focus
// go through it to the widgets beneath, as if it were not there.
class VideoWindow final : public QWindow {
public:
    explicit VideoWindow(std::function<void()> draw) : draw_(std::move(draw))
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (isExposed())
            draw_();
    }
    // A smaller window gets no expose, but the picture is scaled anew.
    void resizeEvent(QResizeEvent *) override
    {
        if (isExposed())
            draw_();
    }

private:
    std::function<void()> draw_;
};

} // namespace

TMediaPlayerControl::TMediaPlayerControl(QWidget *parent) : QWidget(parent)
{
    // Black until there is a video window, and beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMediaPlayerControl::setDrawing(Drawing drawing)
{
    defaultDrawing = drawing;
}

TMediaPlayerControl::~TMediaPlayerControl()
{
    // The window goes first: nothing is drawn while the renderer lets go.
    delete container_;
    container_ = nullptr;
    window_ = nullptr;
    detachRenderer();
    destroySurfaces();
}

void TMediaPlayerControl::setMediaPlayer(TMediaPlayer *player)
{
    if (player == player_)
        return;
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    detachRenderer();
    player_ = player;
    if (!player_)
        return;
    connect(player_, &TMediaPlayer::engineCreated, this, &TMediaPlayerControl::attachEngine);
    if (player_->hasEngine())
        attachEngine();
}

void TMediaPlayerControl::attachEngine()
{
    detachRenderer();
    renderer_ = player_->engine()->renderer();
    if (!renderer_)
        return;
    // The engine calls this from its own threads: only queue the drawing.
    renderer_->frameReady = [this] {
        if (!frameQueued_.exchange(true))
            QMetaObject::invokeMethod(this, &TMediaPlayerControl::showFrame, Qt::QueuedConnection);
    };
    renderer_->drawNow = [this] { drawNow(); };
    renderer_->releaseNow = [this] { detachRenderer(); };
    // A surface never shown leaves the engine without pictures until it is.
    if (isVisible())
        startRenderer();
}

// Releases the renderer's GL resources and forgets it; the surface turns black.
void TMediaPlayerControl::detachRenderer()
{
    if (!renderer_)
        return;
    stopRenderer();
    renderer_->frameReady = nullptr;
    renderer_->drawNow = nullptr;
    renderer_->releaseNow = nullptr;
    renderer_ = nullptr;
    drawNow();
}

bool TMediaPlayerControl::createSurfaces()
{
    auto *context = new QOpenGLContext(this);
    if (!context->create()) {
        delete context;
        return false;
    }
    context_ = context;
    offscreen_ = new QOffscreenSurface(nullptr, this);
    offscreen_->setFormat(context_->format());
    offscreen_->create();
    window_ = new VideoWindow([this] { drawNow(); });
    window_->setFormat(context_->format());
    container_ = QWidget::createWindowContainer(window_, this);
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(rect());
    container_->show();
    return true;
}

// The way of drawing is chosen once, at the first start. OpenGL that cannot
// be had, or that turns out to be a software rasteriser when the choice was
// the surface's own, gives way to software drawing.
void TMediaPlayerControl::startRenderer()
{
    if (!renderer_ || rendering_)
        return;
    if (drawing_ == Drawing::Automatic) {
        drawing_ = defaultDrawing;
        if (drawing_ == Drawing::Automatic)
            drawing_ = openGLLikelySoftware() ? Drawing::Software : Drawing::OpenGL;
    }
    if (drawing_ == Drawing::OpenGL && !startOpenGL())
        drawing_ = Drawing::Software;
    if (drawing_ == Drawing::Software) {
        rendering_ = renderer_->initSoftware();
        if (rendering_) {
            software_ = std::make_unique<SoftwareDrawing>(renderer_, [this] {
                QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            });
            software_->setSize(pixelSize(), devicePixelRatioF());
        }
    }
}

bool TMediaPlayerControl::startOpenGL()
{
    if (!context_ && !createSurfaces())
        return false;
    context_->makeCurrent(offscreen_);
    const auto *name = reinterpret_cast<const char *>(context_->functions()->glGetString(GL_RENDERER));
    const bool unwanted = defaultDrawing == Drawing::Automatic && name && isSoftwareRenderer(name);
    if (!unwanted)
        rendering_ = renderer_->initGL(&glProcAddress, context_);
    context_->doneCurrent();
    if (!rendering_)
        destroySurfaces();
    return rendering_;
}

void TMediaPlayerControl::destroySurfaces()
{
    // The window goes first: nothing is drawn on it meanwhile.
    delete container_;
    container_ = nullptr;
    window_ = nullptr;
    delete offscreen_;
    offscreen_ = nullptr;
    delete context_;
    context_ = nullptr;
}

// The context is current on the off-screen surface, which outlives any
// state of the window.
void TMediaPlayerControl::stopRenderer()
{
    if (!rendering_)
        return;
    rendering_ = false;
    if (!context_) {
        // The drawing thread stops before the renderer lets go.
        software_.reset();
        renderer_->release();
        update();
        return;
    }
    context_->makeCurrent(offscreen_);
    renderer_->release();
    context_->doneCurrent();
}

void TMediaPlayerControl::showFrame()
{
    frameQueued_ = false;
    drawNow();
}

// Draws the current picture to the screen. Hidden or minimised, the window
// shows nothing, but libmpv waits for every picture it hands over to be
// drawn: it is drawn off screen then.
void TMediaPlayerControl::drawNow()
{
    if (software_) {
        software_->frameDue();
        return;
    }
    if (!context_)
        return;
    const bool exposed = window_ && window_->isExposed();
    if (!exposed && !rendering_)
        return;
    if (!context_->makeCurrent(exposed ? static_cast<QSurface *>(window_) : offscreen_))
        return;
    paintFrame(context_->defaultFramebufferObject(), pixelSize());
    if (exposed)
        context_->swapBuffers(window_);
    context_->doneCurrent();
    if (exposed)
        emit frameSwapped();
}

// With context_ current.
void TMediaPlayerControl::paintFrame(unsigned framebuffer, const QSize &size)
{
    QOpenGLFunctions *gl = context_->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (rendering_)
        renderer_->renderGL(int(framebuffer), size.width(), size.height());
}

QSize TMediaPlayerControl::pixelSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
}

QImage TMediaPlayerControl::grabFramebuffer()
{
    if (software_)
        return software_->drawNow(pixelSize());
    if (drawing_ == Drawing::Software)
        return grab().toImage();
    // Without a context the surface is the black the widget paints.
    if (!context_ || !context_->makeCurrent(offscreen_))
        return grab().toImage();
    const QSize size = pixelSize();
    QOpenGLFunctions *gl = context_->functions();
    GLuint colour = 0;
    gl->glGenRenderbuffers(1, &colour);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, colour);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width(), size.height());
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    paintFrame(framebuffer, size);
    QImage image(size, QImage::Format_RGBA8888);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());

    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glDeleteFramebuffers(1, &framebuffer);
    gl->glDeleteRenderbuffers(1, &colour);
    context_->doneCurrent();
    // OpenGL's rows run from the bottom up.
    return image.mirrored();
}

void TMediaPlayerControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!software_) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    if (software_->paint(painter, event->rect()))
        emit frameSwapped();
}

void TMediaPlayerControl::resizeEvent(QResizeEvent *event)
{
    if (container_)
        container_->setGeometry(rect());
    QWidget::resizeEvent(event);
    // The picture is drawn anew at the new size.
    if (software_)
        software_->setSize(pixelSize(), devicePixelRatioF());
}

void TMediaPlayerControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startRenderer();
}
