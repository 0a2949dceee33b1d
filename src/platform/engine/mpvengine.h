#pragma once

#include "platform/engine/mediaengine.h"

#include <QString>

// Settings of the libmpv engine that the program leaves at their defaults and
// the tests choose.
struct MpvEngineOptions {
    // libmpv's audio output; empty for the system's device, which falls back
    // to silent output when there is none.
    QString audioOutput;
};

// The libmpv engine. Throws std::runtime_error when libmpv cannot be started.
// createMpvEngine() without arguments uses the default options.
std::unique_ptr<MediaEngine> createMpvEngine(const MpvEngineOptions &options);

// Opens and starts libmpv on a thread of its own and returns at once, so that
// the first file opened later does not wait for its two hundred libraries to
// load, nor for libmpv to start. Called once the application is up.
void preloadMpvEngine();
