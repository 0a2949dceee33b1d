#include "platform/engine/mpvengineclass.h"
#include "platform/engine/mpvstart.h"

#include <QImage>

#include <algorithm>

namespace libmpv {

// The next event, waiting until the deadline at most, drawing due pictures
// and keeping the windows painted meanwhile; nullptr at the deadline.
const mpv_event *MpvEngine::waitEvent(Wait &wait)
{
    for (;;) {
        drawDueFrame();
        paintWindows(wait);
        const qint64 leftMs = wait.deadline.remainingTime();
        if (leftMs <= 0)
            return nullptr;
        const double intervalS = render_ ? drawIntervalS : PaintWhileWaiting::intervalMs / 1000.0;
        const mpv_event *event = mpv_wait_event(mpv_, std::min(intervalS, leftMs / 1000.0));
        if (event->event_id != MPV_EVENT_NONE)
            return event;
    }
}

void MpvEngine::paintWindows(Wait &wait)
{
    // Inside the surface's init or release, and while going away, the
    // windows are left as they are.
    if (insideInit_ || closing_)
        return;
    painting_ = true;
    waiting_ = true;
    wait.painting.paint();
    waiting_ = false;
    painting_ = false;
}

void MpvEngine::drawDueFrame()
{
    if (!render_ || !frameDue_)
        return;
    if (insideInit_) {
        // Takes the picture without drawing it.
        frameDue_ = false;
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(render_, params);
    } else if (drawNow) {
        waiting_ = true;
        drawNow();
        waiting_ = false;
    }
}

void MpvEngine::handleEventsWhile(const std::function<bool()> &condition)
{
    Wait wait;
    while (condition()) {
        const mpv_event *event = waitEvent(wait);
        if (!event)
            return;
        handleEvent(*event);
    }
}

// True when libmpv answered the request without an error.
bool MpvEngine::waitReply(uint64_t request)
{
    Wait wait;
    while (const mpv_event *event = waitEvent(wait)) {
        const bool reply = event->event_id == MPV_EVENT_SET_PROPERTY_REPLY
                           || event->event_id == MPV_EVENT_COMMAND_REPLY;
        if (reply && event->reply_userdata == request)
            return event->error >= 0;
        handleEvent(*event);
    }
    return false;
}

void MpvEngine::command(const char **args)
{
    const uint64_t request = nextRequest_++;
    if (mpv_command_async(mpv_, request, args) >= 0)
        waitReply(request);
}

bool MpvEngine::setProperty(const char *property, mpv_format format, void *data)
{
    const uint64_t request = nextRequest_++;
    return mpv_set_property_async(mpv_, request, property, format, data) >= 0 && waitReply(request);
}

// Called inside the surface's init or release, with its GL context current
// for OpenGL: due pictures are taken without being drawn meanwhile.
void MpvEngine::setVideoOutput(const char *output)
{
    insideInit_ = true;
    setProperty(videoOutput, MPV_FORMAT_STRING, &output);
    insideInit_ = false;
}

bool MpvEngine::createRender(mpv_render_param *params)
{
    if (render_)
        return true;
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        render_ = nullptr;
        return false;
    }
    mpv_render_context_set_update_callback(render_, &MpvEngine::renderUpdate, this);
    setVideoOutput(name::renderVideoOutput);
    return true;
}

bool MpvEngine::initGL(GetProcAddress getProcAddress, void *context)
{
    mpv_opengl_init_params gl{getProcAddress, context};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return createRender(params);
}

bool MpvEngine::initSoftware()
{
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return createRender(params);
}

// Draws the current picture to the target that params describe.
void MpvEngine::render(mpv_render_param *params)
{
    if (!render_)
        return;
    frameDue_ = false;
    mpv_render_context_render(render_, params);
}

void MpvEngine::renderGL(int framebuffer, int width, int height)
{
    mpv_opengl_fbo target{framebuffer, width, height, 0};
    int flipY = 1;
    // Drawing inside a wait must not wait for the picture's display time.
    int block = waiting_ ? 0 : 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    render(params);
}

void MpvEngine::renderSoftware(QImage *image)
{
    int size[2] = {image->width(), image->height()};
    // QImage::Format_RGB32 is 0xffRRGGBB in native order: B, G, R, X in memory.
    char format[] = "bgr0";
    size_t stride = size_t(image->bytesPerLine());
    // Drawn on a thread of the surface's own, which may wait.
    int block = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image->bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    render(params);
}

void MpvEngine::release()
{
    if (!render_)
        return;
    // Playback goes on without pictures once the surface has gone.
    if (!closing_)
        setVideoOutput(noVideoOutput);
    mpv_render_context_free(render_);
    render_ = nullptr;
    frameDue_ = false;
}

} // namespace libmpv
