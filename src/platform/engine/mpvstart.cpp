#include "platform/engine/mpvstart.h"
#include "platform/engine/mpvlibrary.h"
#include "platform/engine/mpvoptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThreadPool>

#include <exception>
#include <mutex>
#include <utility>

namespace libmpv {

namespace {

// The instance started in the background once the window is up, for the
// first engine with the default options to take.
struct Spare {
    std::mutex mutex;
    mpv_handle *mpv = nullptr;
    // An engine has been made, or the application has gone: no instance is
    // started any more.
    bool closed = false;
};

Spare &spare()
{
    static Spare instance;
    return instance;
}

void startSpare()
{
    Spare &s = spare();
    const std::lock_guard lock(s.mutex);
    // mpv_create() fails unless numbers are written with a decimal point,
    // which TApplication has seen to.
    if (!s.closed && !s.mpv)
        s.mpv = startMpv(MpvEngineOptions{});
}

void closeSpare()
{
    Spare &s = spare();
    const std::lock_guard lock(s.mutex);
    s.closed = true;
    if (s.mpv)
        mpv_terminate_destroy(std::exchange(s.mpv, nullptr));
}

} // namespace

mpv_handle *startMpv(const MpvEngineOptions &options)
{
    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return nullptr;
    for (const auto &[option, value] : mpvPlayerOptions) {
        // An instance that would read more than files is not started.
        if (mpv_set_option_string(mpv, option, value) < 0 && mpvOptionLimitsReach(option)) {
            mpv_terminate_destroy(mpv);
            return nullptr;
        }
    }
    // Pictures are decoded and dropped until a video surface supplies a
    // render context, so that sound and the media info never depend on it.
    mpv_set_option_string(mpv, videoOutput, noVideoOutput);
    if (!options.audioOutput.isEmpty())
        mpv_set_option_string(mpv, "ao", options.audioOutput.toUtf8().constData());
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

mpv_handle *takeSpare()
{
    Spare &s = spare();
    const std::lock_guard lock(s.mutex);
    s.closed = true;
    return std::exchange(s.mpv, nullptr);
}

} // namespace libmpv

void preloadMpvEngine()
{
    // An instance nobody took goes with the application.
    qAddPostRoutine(libmpv::closeSpare);
    QThreadPool::globalInstance()->start([] {
        try {
            libmpv::loadLibmpv();
            libmpv::startSpare();
        } catch (const std::exception &) {
            // Reported when an engine is made.
        }
    });
}
