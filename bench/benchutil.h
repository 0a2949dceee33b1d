#pragma once

#include <QLatin1Char>
#include <QLatin1String>
#include <QStringList>

#include <sys/resource.h>

// Helpers the benchmark programs share.

// CPU seconds of this process so far, user and system, all threads.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The peak resident memory of this process in MB.
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Play-list entries numbered from first, shaped like real full path names.
inline QStringList benchEntries(int first, int count)
{
    static const char *const extensions[] = {".mp3", ".avi", ".mp4", ".wav", ".MP3", ".mkv", ".wma", ".mov"};
    QStringList names;
    names.reserve(count);
    for (int i = first; i < first + count; ++i) {
        names << QStringLiteral("/home/user/Музыка/Artist %1/Album %2/%3 - Track title %4%5")
                     .arg(i % 977)
                     .arg(i % 53)
                     .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i)
                     .arg(QLatin1String(extensions[i % 8]));
    }
    return names;
}
