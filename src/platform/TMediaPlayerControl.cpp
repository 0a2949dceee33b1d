#include "platform/TMediaPlayerControl.h"

#include "platform/TMediaPlayer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <cmath>

namespace {

void *glProcAddress(void *context, const char *name)
{
    return reinterpret_cast<void *>(static_cast<QOpenGLContext *>(context)->getProcAddress(name));
}

} // namespace

TMediaPlayerControl::TMediaPlayerControl(QWidget *parent) : QOpenGLWidget(parent) {}

TMediaPlayerControl::~TMediaPlayerControl()
{
    // The context is destroyed after this destructor; its signal must not reach it.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    detachRenderer();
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
    // Otherwise initializeGL() starts the renderer.
    if (isValid()) {
        makeCurrent();
        startRenderer();
        doneCurrent();
    }
}

// Releases the renderer's GL resources and forgets it.
void TMediaPlayerControl::detachRenderer()
{
    if (!renderer_)
        return;
    if (rendering_) {
        makeCurrent();
        stopRenderer();
        doneCurrent();
    }
    renderer_->frameReady = nullptr;
    renderer_->drawNow = nullptr;
    renderer_->releaseNow = nullptr;
    renderer_ = nullptr;
}

// With this widget's context current.
void TMediaPlayerControl::startRenderer()
{
    if (renderer_ && !rendering_)
        rendering_ = renderer_->initGL(&glProcAddress, context());
}

// With this widget's context current.
void TMediaPlayerControl::stopRenderer()
{
    if (renderer_ && rendering_)
        renderer_->releaseGL();
    rendering_ = false;
}

void TMediaPlayerControl::initializeGL()
{
    // A new top-level window gives the widget a new context; the old one's
    // resources go with it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        stopRenderer();
        doneCurrent();
    });
    startRenderer();
}

void TMediaPlayerControl::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (rendering_) {
        const qreal ratio = devicePixelRatioF();
        renderer_->renderGL(defaultFramebufferObject(), std::lround(width() * ratio),
                            std::lround(height() * ratio));
    }
}

bool TMediaPlayerControl::onScreen() const
{
    const QWindow *window = this->window()->windowHandle();
    return isVisible() && window && window->isExposed() && !this->window()->isMinimized();
}

void TMediaPlayerControl::showFrame()
{
    frameQueued_ = false;
    // Hidden or minimised, the widget gets no paint events, but libmpv waits
    // for every frame it hands over to be drawn: draw it anyway.
    if (onScreen())
        update();
    else
        drawNow();
}

void TMediaPlayerControl::drawNow()
{
    if (!rendering_)
        return;
    makeCurrent();
    paintGL();
    doneCurrent();
    if (onScreen())
        update();
}
