/*
 * Makes small media files with ffmpeg in one folder, which is the folder named by the environment
 * variable or else a temporary folder for the whole process. make skips any name already in the
 * folder, so each file is made once per folder. turnedVideo depends on video() and makes that file
 * first.
 */
#include "testmedia.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QTemporaryDir &folder()
{
    // A function-local static: it is created on the first call and removed, with its files, when
    // the process exits.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

namespace TestMedia {

QString folderPath()
{
    const QString given = qEnvironmentVariable(folderVariable);
    // When the variable is set and not empty, the temporary folder is never created.
    return given.isEmpty() ? folder().path() : given;
}

QString make(const QString &fileName, const QStringList &ffmpegArgs)
{
    const QString path = folderPath() + QLatin1Char('/') + fileName;
    // Files are reused by name alone; their contents are not checked.
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // "-y" lets ffmpeg overwrite, and the output path comes after the given arguments.
    ffmpeg.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + ffmpegArgs + QStringList{path});
    // Fails on a 60 s timeout, a nonzero exit or a missing output; the message carries ffmpeg's
    // merged output.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0 || !QFile::exists(path))
        throw std::runtime_error("ffmpeg could not make " + fileName.toStdString() + ": "
                                 + ffmpeg.readAll().toStdString());
    return path;
}

QString audio()
{
    return make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-ar", "44100"});
}

QString video()
{
    // A blue 320x240 picture with a red box over its top 120 rows. Both inputs last 2 s, and
    // -shortest ends the file with the shorter of them.
    return make("halves.mp4",
                {"-f", "lavfi", "-i",
                 "color=c=blue:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=320:h=120:color=red:t=fill",
                 "-f", "lavfi", "-i", "sine=frequency=330:duration=2",
                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest"});
}

QString turnedVideo(int degrees)
{
    // Copies the streams unchanged and sets only the rotate tag; 90 gives halves-turned-90.mp4.
    return make(QStringLiteral("halves-turned-%1.mp4").arg(degrees),
                {"-i", video(), "-c", "copy", "-metadata:s:v:0", "rotate=" + QString::number(degrees)});
}

QString widePixelVideo()
{
    // setsar=2 makes each pixel twice as wide as it is high.
    return make("halves-wide-pixels.mp4",
                {"-f", "lavfi", "-i", "color=c=blue:s=320x240:r=25:d=1,setsar=2", "-c:v", "libx264",
                 "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

QString audioWithCover()
{
    // The one PNG frame goes into the file as an attached picture next to the sound.
    return make("cover.mp3",
                {"-f", "lavfi", "-i", "sine=duration=1.5", "-f", "lavfi", "-i",
                 "color=c=green:s=64x64:d=1", "-frames:v", "1", "-map", "0:a", "-map", "1:v",
                 "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic",
                 "-id3v2_version", "3"});
}

QString notMedia()
{
    const QString path = folderPath() + QStringLiteral("/letter.mp4");
    QFile file(path);
    // Written only when the file is missing, with no ffmpeg involved.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("Not a video, only a few words of text.\n");
    return path;
}

} // namespace TestMedia
