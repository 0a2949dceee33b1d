#pragma once

#include <cstring>
#include <utility>

// What FFmpeg may open for a file that libmpv reads, given as its option
// protocol_whitelist. A local file is read as itself alone: with no protocol
// allowed, a file that names others (a concatenation, a segment list) opens
// nothing more. A web address may use http and what http and its streams are
// made of: a secure connection, a redirect, a proxy, encrypted segments.
inline constexpr char mpvLocalProtocols[] = "protocol_whitelist=[none]";
inline constexpr char mpvWebProtocols[] = "protocol_whitelist=[http,https,tls,tcp,crypto,httpproxy]";

// The libmpv options of the player's engine, the video and audio outputs
// aside. The benchmarks' libmpv-alone reference uses the same table.
inline constexpr std::pair<const char *, const char *> mpvPlayerOptions[] = {
    {"config", "no"},
    {"terminal", "no"},
    {"load-scripts", "no"},
    // libmpv's built-in scripts each run in a thread of their own.
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"ytdl", "no"},
    // A file is what it is: libmpv neither follows the files a play list,
    // EDL, CUE or archive names (the engine allows it for web addresses
    // only), nor lets a web play list name anything but more web addresses.
    {"access-references", "no"},
    {"load-unsafe-playlists", "no"},
    {"demuxer-lavf-o", mpvLocalProtocols},
    {"stream-lavf-o", mpvWebProtocols},
    // The player keeps its own resume position; a cover picture is never
    // shown.
    {"resume-playback", "no"},
    {"cover-art-auto", "no"},
    {"osc", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"idle", "yes"},
    // A file that has played to its end stays loaded there.
    {"keep-open", "yes"},
    // A cover picture in an audio file is no video.
    {"audio-display", "no"},
    // Linux's own sound systems, in libmpv's order; libmpv skips those it
    // was built without. SDL is left out: it only reaches the same sound
    // systems again, and where there is none it waits a tenth of a second
    // for each file before the silent output takes over.
    {"ao", "pipewire,pulse,alsa,oss,jack,sndio"},
    // The names a desktop's volume mixer lists the player's sound under: the
    // product's, and for the stream the playing title (libmpv's own ends in
    // " - mpv").
    {"audio-client-name", "Толву.Плеер"},
    {"title", "${media-title}"},
    {"audio-fallback-to-null", "yes"},
    // Without a sound device the silent output takes sound in pieces of about
    // a tenth of a second rather than 256 samples, so it does not wake the
    // engine 170 times a second.
    {"ao-null-outburst", "4096"},
    {"gpu-hwdec-interop", "no"},
    // A picture stored turned is turned upright by a video filter that the
    // engine sets for each file: libmpv's software drawing cannot turn a
    // picture, and ends the process on a quarter turn.
    {"video-rotate", "no"},
};

// The options without which libmpv would read more than the files and web
// addresses it is given: an instance that refuses one of them is not used.
inline bool mpvOptionLimitsReach(const char *option)
{
    for (const char *limit : {"config", "load-scripts", "ytdl", "access-references", "load-unsafe-playlists",
                              "demuxer-lavf-o", "stream-lavf-o"}) {
        if (std::strcmp(option, limit) == 0)
            return true;
    }
    return false;
}
