/*
 * Text helpers for the play sequence that need no window: the duration label, an entry's title
 * taken from its path, and the web-address test.
 */
#include "PlaySteps.h"

namespace {

QString durationField(qint64 n)
{
    QString text = QString::number(n);
    // Pads only a one-digit field, so 7 becomes "07" while 100 hours stays "100".
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

} // namespace

QString DurationTextOf(qint64 ms)
{
    // A negative ms counts as zero; e.g. 3725000 ms gives s=3725, h=1, m=(3725-3600)/60=2, c=5, so
    // "Длительность 01:02:05".
    const qint64 s = ms < 0 ? 0 : ms / 1000;
    const qint64 h = s / 3600;
    const qint64 m = (s - 3600 * h) / 60;
    const qint64 c = s - 3600 * h - 60 * m;
    return QStringLiteral("Длительность ") + durationField(h) + QLatin1Char(':')
        + durationField(m) + QLatin1Char(':') + durationField(c);
}

QString TitleOf(const QString &entry)
{
    const qsizetype slash = entry.lastIndexOf(QLatin1Char('/'));
    QString name = entry.mid(slash + 1);
    // The dot is searched for in the whole entry, so it is checked against the slash: for "/a.b/c"
    // dot 2 < slash 4 and "c" is returned whole.
    const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return name;
    const QString ext = entry.mid(dot);
    return name.replace(ext, QString(), Qt::CaseInsensitive);
}

bool IsWebAddress(const QString &entry)
{
    return entry.startsWith(QLatin1String("http:"), Qt::CaseSensitive);
}
