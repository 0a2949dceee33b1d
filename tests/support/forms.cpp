/*
 * Builds the three forms for a test with the chosen engine and HOME pointed at the fixture's home
 * directory, and puts HOME back on destruction; the helpers write, register and read files under
 * that directory.
 */
#include "forms.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "platform/desktop/SysInfo.h"
#include "platform/engine/mpvengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

Forms::Forms(Engine engine)
{
    if (engine == Engine::Real)
        defaultMediaEngineFactory() = [] { return createMpvEngine(MpvEngineOptions{QStringLiteral("null")}); };
    else
        FakeEngine::install();
    // Also run for the real engine, so no paths registered by an earlier test remain.
    FakeEngine::clearMedia();
    oldHome_ = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
}

Forms::~Forms()
{
    // Deleted in the reverse order of creation, before HOME is put back.
    delete Form3;
    delete Form2;
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    qputenv("HOME", oldHome_);
    SetRandomSource({});
}

void Forms::start()
{
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
}

void Forms::close()
{
    Form1->close();
}

QString Forms::homeFile(const QString &name) const
{
    return home.filePath(name);
}

QString Forms::file(const QString &name, const QByteArray &contents)
{
    // Parent folders are made as needed; a file that cannot be opened is left unwritten, but its
    // path is still returned.
    const QString path = home.filePath(QStringLiteral("media/") + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
    return path;
}

QString Forms::media(const QString &name, qint64 durationMs, QSizeF videoSize)
{
    const QString path = file(name);
    // Only the fake engine's library learns this duration and video size.
    FakeEngine::addMedia(path, durationMs, videoSize);
    return path;
}

void Forms::writeHome(const QString &name, const QByteArray &contents)
{
    QFile f(home.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(contents);
}

QByteArray Forms::readHome(const QString &name) const
{
    QFile f(home.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FakeEngine *Forms::engine()
{
    return static_cast<FakeEngine *>(Form1->MediaPlayer1->engine());
}

void Forms::setList(const QStringList &entries)
{
    Form2->ListBox1->SetItems(entries);
}
