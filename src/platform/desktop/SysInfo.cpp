/*
 * Builds a one-line description of the operating system from the PRETTY_NAME entry of
 * /etc/os-release and the kernel fields that uname() reports, computing it once per run. It also
 * draws bounded random integers, either from a source that can be swapped in or from Qt's global
 * generator.
 */
#include "platform/desktop/SysInfo.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {

QString prettyName(const QString &osRelease)
{
    static const QLatin1String key("PRETTY_NAME=");
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    // The first line whose key matches, in any letter case, wins. A trailing carriage return is
    // dropped, and quotes are stripped only when they enclose the value: PRETTY_NAME="Debian"
    // gives Debian.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.startsWith(key, Qt::CaseInsensitive))
            continue;
        QString name = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        return name;
    }
    return QString();
}

std::function<int(int)> &randomSource()
{
    // An empty function means RandomInt falls back to Qt's global generator.
    static std::function<int(int)> source;
    return source;
}

} // namespace

QString OSVersionText(const QString &osReleaseContents, const QString &kernelVersion,
                      const QString &kernelRelease)
{
    static const QRegularExpression separators(QStringLiteral("[.-]"));
    // Only the first three fields count, and a non-numeric field becomes 0: "6.1.0-13-amd64" gives
    // 6.1.0, and "5.15" gives 5.15.0.
    const QStringList parts = kernelRelease.split(separators);
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok, 10);
        numbers[i] = ok ? value : 0;
    }
    // One multi-argument pass, so that a "%" in the name is never substituted.
    return QStringLiteral("%1 %2 (Version %3.%4.%5)")
        .arg(prettyName(osReleaseContents), kernelVersion, QString::number(numbers[0]),
             QString::number(numbers[1]), QString::number(numbers[2]));
}

QString OSVersion()
{
    // The static lambda runs only on the first call, so the file is read and uname() is called
    // once.
    static const QString text = [] {
        QString osRelease;
        QFile file(QStringLiteral("/etc/os-release"));
        if (file.open(QIODevice::ReadOnly))
            osRelease = QString::fromUtf8(file.readAll());
        utsname names{};
        // On failure the kernel fields are empty, giving "(Version 0.0.0)".
        if (uname(&names) != 0)
            return OSVersionText(osRelease, QString(), QString());
        return OSVersionText(osRelease, QString::fromLocal8Bit(names.version),
                             QString::fromLocal8Bit(names.release));
    }();
    return text;
}

int RandomInt(int bound)
{
    // The source is never called with a bound of zero or less.
    if (bound <= 0)
        return 0;
    if (randomSource())
        return randomSource()(bound);
    // The global generator is seeded by the system once per run.
    return QRandomGenerator::global()->bounded(bound);
}

void SetRandomSource(std::function<int(int)> source)
{
    randomSource() = std::move(source);
}
