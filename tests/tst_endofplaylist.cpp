#include "forms.h"
#include "testmedia.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

// A play list of three short sound files played through by itself, with the
// real libmpv engine (silent output) and the player window's own timers.

namespace {

constexpr int waitMs = 20000;

// Notes every file the player holds, in the order they come, by looking
// every 20 ms.
class LoadLog : public QObject {
public:
    LoadLog()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const QString name = Form1->MediaPlayer1->FileName();
            if (!name.isEmpty() && (files.isEmpty() || files.last() != name))
                files << name;
        });
        timer_.start(20);
    }
    QStringList files;

private:
    QTimer timer_;
};

} // namespace

class TestEndOfPlaylist : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        const QString tone = TestMedia::audio();
        for (const QString &name : {QStringLiteral("first.wav"), QStringLiteral("second.wav"), QStringLiteral("third.wav")}) {
            const QString path = folder_.filePath(name);
            QVERIFY(QFile::copy(tone, path));
            entries_ << path;
        }
    }

    // Each file ends, the next one starts, and after the last one the
    // end-of-list reset leaves the player empty with the play look.
    void listPlaysThroughToItsEnd()
    {
        Forms forms(Forms::Engine::Real);
        forms.start();
        forms.setList(entries_);
        LoadLog log;

        playFirstEntry();
        QVERIFY(Form1->MediaPlayer1->Media());
        QTRY_COMPARE_WITH_TIMEOUT(log.files.size(), 2, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(log.files.size(), 3, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer2->Enabled(), waitMs);

        QCOMPARE(log.files, entries_);
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Пауза"));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("playtoolbuttonbordered"));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("2"));
        QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет 3 трек из 3"));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->cTime->text(), QStringLiteral("00:00:00"), waitMs);
        QCOMPARE(Form1->TrackBar->Value(), 0.f);
    }

    void repeatComesBackToTheFirstEntry()
    {
        Forms forms(Forms::Engine::Real);
        forms.start();
        forms.setList(entries_);
        Form2->cRepeat->setChecked(true);
        LoadLog log;

        playFirstEntry();
        QVERIFY(Form1->MediaPlayer1->Media());
        for (int loaded = 2; loaded <= 4; ++loaded)
            QTRY_COMPARE_WITH_TIMEOUT(log.files.size(), loaded, waitMs);

        QCOMPARE(log.files, entries_ + QStringList{entries_[0]});
        QCOMPARE(Form2->ListBox1->ItemIndex(), 0);
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
        Form1->Button2Click(Form1->Button2);
    }

private:
    static void playFirstEntry()
    {
        Form2->ListBox1->SetItemIndex(0);
        Form2->ListBox1DblClick(Form2->ListBox1);
    }

    QTemporaryDir folder_;
    QStringList entries_;
};

QTEST_MAIN(TestEndOfPlaylist)
#include "tst_endofplaylist.moc"
