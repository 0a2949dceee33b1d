#include "ordinaryuser.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// Set in the child's environment: it must not need a child of its own.
const char *const ChildVariable = "TOLVU_TEST_WITHOUT_PERMISSION_OVERRIDE";

const char *const OverrideCapabilities = "-dac_override,-dac_read_search";

constexpr int childTimeoutMs = 240000;

// The process's effective capabilities from /proc, or -1 where there is no
// /proc to read them from.
qint64 effectiveCapabilities()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const qint64 caps = line.mid(7).trimmed().toLongLong(&ok, 16);
            return ok ? caps : -1;
        }
    }
    return -1;
}

} // namespace

bool OrdinaryUser::permissionsApply()
{
    const qint64 caps = effectiveCapabilities();
    if (caps < 0)
        return geteuid() != 0;
    constexpr qint64 dacOverride = qint64(1) << 1;
    constexpr qint64 dacReadSearch = qint64(1) << 2;
    return (caps & (dacOverride | dacReadSearch)) == 0;
}

void OrdinaryUser::runInChild()
{
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        QFAIL("the permission-override capabilities are still there after setpriv dropped them");
        return;
    }
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const char *tagText = QTest::currentDataTag();
    const QString tag = tagText ? QString::fromUtf8(tagText) : QString();
    const QString test = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString caps = QString::fromLatin1(OverrideCapabilities);
    // The bounding set alone would do for root, whose permitted set an exec
    // makes anew from it; the inheritable and ambient sets must not bring
    // the capabilities back.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--inh-caps=") + caps, QStringLiteral("--ambient-caps=") + caps,
                 QStringLiteral("--bounding-set=") + caps, QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), test});
    if (!child.waitForStarted(10000))
        QFAIL(qPrintable(QStringLiteral("setpriv did not start: ") + child.errorString()));
    const bool ended = child.waitForFinished(childTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray output = child.readAll();
    const QByteArray seen = "\n--- what the child printed last:\n" + output.right(4000);
    if (!ended)
        QFAIL(qPrintable(QStringLiteral("%1 did not end within %2 s").arg(test).arg(childTimeoutMs / 1000) + seen));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QFAIL(qPrintable(QStringLiteral("%1 failed as root without the permission-override capabilities")
                             .arg(test) + seen));
    // A child that ran another test, or skipped this one, proves nothing.
    const QString passed = QStringLiteral("::") + function + QLatin1Char('(') + tag + QLatin1Char(')');
    bool ran = false;
    for (const QByteArray &line : output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        ran = ran || (text.startsWith(QLatin1String("PASS   : ")) && text.endsWith(passed));
    }
    if (!ran || output.contains("SKIP   : "))
        QFAIL(qPrintable(QStringLiteral("%1 did not run in the child").arg(test) + seen));
    qInfo("%s passed as root without the permission-override capabilities", qPrintable(test));
}
