#pragma once

#include <QSizeF>
#include <QString>

// Small media files made with ffmpeg for the tests: made once per test run,
// on first use, in a temporary folder that goes away with the run.
namespace TestMedia {

// The folder of the files; a process started by a test finds the same files
// when its environment names the folder in this variable.
inline constexpr char folderVariable[] = "TOLVU_TEST_MEDIA";
QString folderPath();

// Makes the named file in the folder with ffmpeg and the given arguments
// (the output file's name follows them), unless it is there already; throws
// std::runtime_error when ffmpeg fails.
QString make(const QString &fileName, const QStringList &ffmpegArgs);

// 1.5 s of sound, no video.
QString audio();
constexpr qint64 audioDurationMs = 1500;

// 2 s of 320x240 H.264 video with sound; the picture's top half is red, its
// bottom half blue.
QString video();
constexpr qint64 videoDurationMs = 2000;
inline const QSizeF videoSize{320, 240};

// video() as a phone stores a video filmed upright: the same pictures, with
// the clockwise turn for showing them in the file.
QString turnedVideo(int degrees);

// 1 s of 320x240 video whose pixels are twice as wide as high.
QString widePixelVideo();

// An MP3 of about 1.5 s that carries a cover picture.
QString audioWithCover();

// A text file named like a video.
QString notMedia();

} // namespace TestMedia
