#pragma once

#include "platform/engine/mpvengine.h"

struct mpv_handle;

namespace libmpv {

// The names of libmpv's video outputs that the engine switches between.
inline constexpr char videoOutput[] = "vo";
inline constexpr char noVideoOutput[] = "null";

// A libmpv instance with the engine's options, started; nullptr when libmpv
// refuses to start. libmpv must be loaded.
mpv_handle *startMpv(const MpvEngineOptions &options);

// The instance started in the background for the first engine with the
// default options, waiting for a start under way; nullptr when there is none.
// From then on no instance is started in the background.
mpv_handle *takeSpare();

} // namespace libmpv
