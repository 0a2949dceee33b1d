#pragma once

#include <utility>

// The libmpv options of the player's engine, the video and audio outputs
// aside. The benchmarks' libmpv-alone reference uses the same table.
inline constexpr std::pair<const char *, const char *> mpvPlayerOptions[] = {
    {"config", "no"},
    {"terminal", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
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
};
