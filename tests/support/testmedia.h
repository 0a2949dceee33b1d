#pragma once

#include <QSizeF>
#include <QString>

// Small media files made with ffmpeg for the tests: made once per test run,
// on first use, in a temporary folder that goes away with the run.
namespace TestMedia {

// 1.5 s of sound, no video.
QString audio();
constexpr qint64 audioDurationMs = 1500;

// 2 s of 320x240 H.264 video with sound; the picture's top half is red, its
// bottom half blue.
QString video();
constexpr qint64 videoDurationMs = 2000;
inline const QSizeF videoSize{320, 240};

// An MP3 of about 1.5 s that carries a cover picture.
QString audioWithCover();

// A text file named like a video.
QString notMedia();

} // namespace TestMedia
