#include "forms.h"
#include "playstate.h"
#include "testmedia.h"
#include "xwindow.h"

#include "Unit1.h"
#include "Unit2.h"
#include "platform/widgets/TMediaPlayerControl.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QtTest>

// Media as people have them, played from the list through the real libmpv
// engine on both ways of drawing: videos filmed on a phone (stored turned,
// with the turn in the file), songs with a cover picture, very small and
// very large videos, a video whose size changes, damaged files. What the
// user sees is checked: the player lives on, the caption and the window
// height, and the picture upright as ffmpeg itself decodes the file.
//
// Each row plays in a process of its own, this program started again for
// that row alone: a fault that ends the process fails its row, and the other
// rows still run.

using Drawing = TMediaPlayerControl::Drawing;
Q_DECLARE_METATYPE(Drawing)

namespace {

// Set in the environment of the process that plays one row.
constexpr char childVariable[] = "TOLVU_MEDIA_FORMS_ROW";

bool inChild() { return qEnvironmentVariableIsSet(childVariable); }

// What the video area must show: a picture like the reference frame, black,
// or anything at all (the area is too small to judge).
enum class Picture { Upright, Black, Any };

} // namespace

Q_DECLARE_METATYPE(Picture)

namespace {

// 2 s of a still picture in four differently coloured quarters (red, green
// above; blue, yellow below), so that any turn or flip shows.
QStringList quarters(int width, int height, double seconds = 2)
{
    const QString w = QString::number(width / 2), h = QString::number(height / 2);
    return {"-f", "lavfi", "-i",
            QStringLiteral("color=c=red:s=%1x%2:r=10:d=%3,").arg(width).arg(height).arg(seconds)
                + "drawbox=x=" + w + ":y=0:w=" + w + ":h=" + h + ":color=lime:t=fill,"
                + "drawbox=x=0:y=" + h + ":w=" + w + ":h=" + h + ":color=blue:t=fill,"
                + "drawbox=x=" + w + ":y=" + h + ":w=" + w + ":h=" + h + ":color=yellow:t=fill",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
}

// The video as a phone stores it: the same pictures, with the turn in the
// stream's metadata for the player to apply.
QString turned(const QString &name, int width, int height, int rotation)
{
    const QString plain = TestMedia::make(QStringLiteral("quarters-%1x%2.mp4").arg(width).arg(height),
                                          quarters(width, height));
    return TestMedia::make(name + ".mp4", {"-i", plain, "-c", "copy", "-metadata:s:v:0",
                                           "rotate=" + QString::number(rotation)});
}

// The first picture of the file as ffmpeg decodes it, turned as the file says.
QString uprightFrame(const QString &video)
{
    const QString name = QFileInfo(video).fileName();
    return TestMedia::make(name + ".png", {"-i", video, "-frames:v", "1"});
}

QString songWithCover(const QString &name, const QStringList &audioCodec)
{
    return TestMedia::make(name, QStringList{"-f", "lavfi", "-i", "sine=duration=2", "-f", "lavfi", "-i",
                                             "color=c=green:s=64x64:d=1", "-frames:v", "1", "-map", "0:a",
                                             "-map", "1:v", "-c:v", "png", "-disposition:v", "attached_pic"}
                                     + audioCodec);
}

// 1 s at 320x240, then 1 s at 160x120, in one stream.
QString sizeChanging()
{
    const QString path = TestMedia::folderPath() + QStringLiteral("/resized.ts");
    if (QFile::exists(path))
        return path;
    QByteArray joined;
    for (const QSize size : {QSize(320, 240), QSize(160, 120)}) {
        // The second second follows the first in time.
        const QStringList offset{"-output_ts_offset", joined.isEmpty() ? "0" : "1"};
        const QString part = TestMedia::make(QStringLiteral("part-%1.ts").arg(size.width()),
                                             quarters(size.width(), size.height(), 1) + offset);
        QFile f(part);
        if (f.open(QIODevice::ReadOnly))
            joined += f.readAll();
    }
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(joined);
    return path;
}

// A video with its index at the front, cut off after its first half, as an
// interrupted download or copy leaves it. Every picture is a key picture, so
// that the half holds several whole ones.
QString cutOff()
{
    const QString whole =
        TestMedia::make("whole.mp4", quarters(320, 240) + QStringList{"-g", "1", "-movflags", "+faststart"});
    const QString path = TestMedia::folderPath() + QStringLiteral("/cut.mp4");
    QFile in(whole), out(path);
    if (!QFile::exists(path) && in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll().left(in.size() / 2));
    return path;
}

QString randomBytes()
{
    const QString path = TestMedia::folderPath() + QStringLiteral("/noise.mp4");
    QFile out(path);
    if (!QFile::exists(path) && out.open(QIODevice::WriteOnly)) {
        QRandomGenerator random(24);
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        out.write(bytes);
    }
    return path;
}

// The average colour of the middle half of each of the 4 x 4 cells of the
// image.
QList<QColor> cells(const QImage &image)
{
    QList<QColor> colours;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRect cell(column * image.width() / 4, row * image.height() / 4, image.width() / 4,
                             image.height() / 4);
            const QRect middle = cell.adjusted(cell.width() / 4, cell.height() / 4, -cell.width() / 4,
                                               -cell.height() / 4);
            qint64 r = 0, g = 0, b = 0, n = 0;
            for (int y = middle.top(); y <= middle.bottom(); ++y) {
                for (int x = middle.left(); x <= middle.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    r += qRed(pixel);
                    g += qGreen(pixel);
                    b += qBlue(pixel);
                    ++n;
                }
            }
            colours.append(n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor(Qt::magenta));
        }
    }
    return colours;
}

QString describe(const QList<QColor> &colours)
{
    QStringList names;
    for (const QColor &colour : colours)
        names.append(colour.name());
    return names.join(QLatin1Char(' '));
}

bool alike(const QList<QColor> &seen, const QList<QColor> &expected)
{
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (std::abs(seen[i].red() - expected[i].red()) > 60 || std::abs(seen[i].green() - expected[i].green()) > 60
            || std::abs(seen[i].blue() - expected[i].blue()) > 60)
            return false;
    }
    return true;
}

// Where in the surface the picture of that size is shown: as large as fits,
// in the middle.
QRect pictureArea(const QSize &surface, const QSize &picture)
{
    const QSize fitted = picture.scaled(surface, Qt::KeepAspectRatio);
    return QRect(QPoint((surface.width() - fitted.width()) / 2, (surface.height() - fitted.height()) / 2), fitted);
}

// What the screen shows in that part of the surface; the player window is
// raised first, over the windows of tests running alongside.
QImage onScreen(TMediaPlayerControl *surface, const QRect &area)
{
    Form1->raise();
    const QPoint at = surface->mapToGlobal(area.topLeft());
    return surface->screen()->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
}

} // namespace

class TestMediaForms : public QObject {
    Q_OBJECT
private slots:
    void playsAsPeopleHaveThem_data();
    void playsAsPeopleHaveThem();

private:
    void runRowInChild();
    void playRow();
};

void TestMediaForms::playsAsPeopleHaveThem_data()
{
    QTest::addColumn<QStringList>("entries");      // the list; the first entry plays first
    QTest::addColumn<QString>("then");             // what the user does next
    QTest::addColumn<QString>("caption");          // the player caption at the end
    QTest::addColumn<int>("height");               // the window height at the end; 0: as it was
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("reference");        // for Picture::Upright: ffmpeg's upright picture
    QTest::addColumn<QString>("error");            // the error shown, if any
    QTest::addColumn<Drawing>("drawing");

    struct Row {
        const char *name;
        QStringList entries;
        QString then;
        QString caption;
        int height;
        Picture picture;
        QString reference;
        QString error;
    };
    const QString prefix = QStringLiteral("Толву.Плеер : ");
    const QString twoSeconds = QStringLiteral(" Длительность 00:00:02");
    const QString upright = turned("upright", 320, 240, 0);
    const QString quarter = turned("quarter", 320, 240, 90);
    const QString half = turned("half", 320, 240, 180);
    const QString threeQuarters = turned("threequarters", 320, 240, 270);
    const QString square = turned("square", 240, 240, 90);
    const QString tiny = turned("tiny", 16, 16, 0);
    const QString large = turned("large", 3840, 2400, 0);
    const QString resized = sizeChanging();
    const QString cut = cutOff();
    const QString noise = randomBytes();
    const QList<Row> rows = {
        {"stored upright", {upright}, {}, prefix + "upright (320x240)" + twoSeconds, 120, Picture::Upright,
         uprightFrame(upright), {}},
        {"turned a quarter", {quarter}, {}, prefix + "quarter (240x320)" + twoSeconds, 160, Picture::Upright,
         uprightFrame(quarter), {}},
        {"turned a half", {half}, {}, prefix + "half (320x240)" + twoSeconds, 120, Picture::Upright,
         uprightFrame(half), {}},
        {"turned three quarters", {threeQuarters}, {}, prefix + "threequarters (240x320)" + twoSeconds, 160,
         Picture::Upright, uprightFrame(threeQuarters), {}},
        {"square, turned a quarter", {square}, {}, prefix + "square (240x240)" + twoSeconds, 120, Picture::Upright,
         uprightFrame(square), {}},
        {"MP3 song with a cover picture", {songWithCover("song.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"})},
         {}, prefix + "song" + twoSeconds, 0, Picture::Black, {}, {}},
        {"FLAC song with a cover picture", {songWithCover("lossless.flac", {"-c:a", "flac"})}, {},
         prefix + "lossless" + twoSeconds, 0, Picture::Black, {}, {}},
        // Half its height would leave no room for the controls.
        {"very small video", {tiny}, {}, prefix + "tiny (16x16)" + twoSeconds, 70, Picture::Any, {}, {}},
        {"very large video", {large}, {}, prefix + "large (3840x2400)" + twoSeconds, -1, Picture::Upright,
         uprightFrame(large), {}},
        {"size changes within the file", {resized}, {}, prefix + "resized (320x240)" + twoSeconds, 120,
         Picture::Upright, uprightFrame(resized), {}},
        {"cut off after its first half", {cut}, {}, prefix + "cut (320x240)" + twoSeconds, 120, Picture::Upright,
         uprightFrame(upright), {}},
        {"random bytes", {noise}, {}, QStringLiteral("Толву.Плеер "), 0, Picture::Black, {},
         "Не удаётся воспроизвести файл " + noise + "."},
        {"turned, resumed after a pause", {quarter}, "pause and resume", prefix + "quarter (240x320)" + twoSeconds,
         160, Picture::Upright, uprightFrame(quarter), {}},
        {"turned, then a plain one", {quarter, upright}, "next", prefix + "upright (320x240)" + twoSeconds, 120,
         Picture::Upright, uprightFrame(upright), {}},
    };
    for (const Row &row : rows) {
        for (const auto &[drawing, way] : {std::pair{Drawing::OpenGL, "OpenGL"}, {Drawing::Software, "software"}}) {
            QTest::addRow("%s, %s", row.name, way) << row.entries << row.then << row.caption << row.height
                                                  << row.picture << row.reference << row.error << drawing;
        }
    }
}

void TestMediaForms::playsAsPeopleHaveThem()
{
    if (inChild())
        playRow();
    else
        runRowInChild();
}

// Plays the row in a process of its own and reports its outcome.
void TestMediaForms::runRowInChild()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, QStringLiteral("1"));
    env.insert(TestMedia::folderVariable, TestMedia::folderPath());
    child.setProcessEnvironment(env);
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    child.start(QCoreApplication::applicationFilePath(),
                {function + QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(child.readAll());
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passed) {
        const QString how = !ended ? QStringLiteral("did not end within a minute")
                            : child.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("ended by a fault")
                                : QStringLiteral("ended with status %1").arg(child.exitCode());
        QFAIL(qPrintable(QStringLiteral("The player process %1; what it wrote last:\n%2")
                             .arg(how, output.right(3000))));
    }
}

// In the process of the row: plays it as a user does and checks what the
// user sees.
void TestMediaForms::playRow()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, then);
    QFETCH(QString, caption);
    QFETCH(int, height);
    QFETCH(Picture, picture);
    QFETCH(QString, reference);
    QFETCH(QString, error);
    QFETCH(Drawing, drawing);

    TMediaPlayerControl::setDrawing(drawing);
    Forms forms(Forms::Engine::Real);
    forms.start();
    const int heightBefore = Form1->Height();
    Form2->ListBox1->SetItems(entries);
    QVERIFY(PlayState::showList());

    PlayState::doubleClickEntry(0);
    if (then == QLatin1String("pause and resume")) {
        // A pause unloads the file; play opens it again at the position.
        QTRY_VERIFY(Form1->MediaPlayer1->CurrentTime() > 300);
        QTest::mouseClick(Form1->bPause, Qt::LeftButton);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
        QTest::mouseClick(Form1->bPause, Qt::LeftButton);
    } else if (then == QLatin1String("next")) {
        QTRY_VERIFY(Form1->MediaPlayer1->CurrentTime() > 300);
        PlayState::doubleClickEntry(1);
    }

    QCOMPARE(Form1->Caption(), caption);
    QCOMPARE(forms.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    const int screenHeight = Form1->screen()->geometry().height();
    if (height == 0)
        QCOMPARE(Form1->Height(), heightBefore);
    else if (height > 0)
        QCOMPARE(Form1->Height(), height);
    else
        QVERIFY2(Form1->Height() <= screenHeight, qPrintable(QString::number(Form1->Height())));
    // As the X server has it.
    QTRY_COMPARE(XWindow::of(Form1).client.height(), Form1->Height());

    auto *surface = Form1->findChild<TMediaPlayerControl *>();
    QVERIFY(surface);
    if (picture != Picture::Black)
        QCOMPARE(surface->drawing(), drawing);
    QImage expected(64, 64, QImage::Format_RGB32);
    expected.fill(Qt::black);
    if (picture == Picture::Upright) {
        expected.load(reference);
        QVERIFY2(expected.width() > 0 && expected.height() > 0, qPrintable(reference));
    }
    const QRect area = pictureArea(surface->size(), expected.size());
    const QList<QColor> wanted = cells(expected);
    QList<QColor> seen;
    const auto showsWhatItShould = [&] {
        return picture == Picture::Any || alike(seen = cells(onScreen(surface, area)), wanted);
    };
    const auto whatItShows = [&] {
        return QStringLiteral("the video area %1,%2 %3x%4 of the surface shows %5 instead of %6")
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())
            .arg(describe(seen), describe(wanted));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(showsWhatItShould(), qPrintable(whatItShows()), 10000);

    // The player lives on through playback to the end of the file (where
    // the list, played through, is left).
    QTRY_VERIFY_WITH_TIMEOUT(Form1->MediaPlayer1->State() != TMediaState::Playing, 10000);
    QCOMPARE(Form1->Caption(), caption);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestMediaForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediaforms.moc"
