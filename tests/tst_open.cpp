#include "forms.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QSignalBlocker>
#include <QtTest>

// The open button: one file chosen in the open dialog plays at once, outside
// the play list, over the fake engine.

namespace {

// The player window shown, with the real ticks of its timers held back so
// that nothing moves on while a test looks.
struct Player {
    Forms forms;
    QSignalBlocker timer1{Form1->Timer1};
    QSignalBlocker timer2{Form1->Timer2};

    Player() { forms.start(); }

    FakeEngine *engine() { return forms.engine(); }

    // A press of the open button with the mouse; the dialog answers as queued.
    void clickOpen() { QTest::mouseClick(Form1->bOpen, Qt::LeftButton); }

    // A list of two entries with the second one playing.
    QStringList playSecondEntry()
    {
        const QStringList entries{forms.media(QStringLiteral("one.mp3"), 4000),
                                  forms.media(QStringLiteral("two.mp3"), 5000)};
        forms.setList(entries);
        Form2->ListBox1->SetItemIndex(1);
        Form2->ListBox1DblClick(Form2->ListBox1);
        return entries;
    }
};

// What the open button must leave alone when it loads nothing.
struct Snapshot {
    QString caption = Form1->Caption();
    QString listCaption = Form2->Caption();
    int height = Form1->Height();
    float barMax = Form1->TrackBar->Max();
    float barValue = Form1->TrackBar->Value();
    QString hint = Form1->bPause->Hint();
    QString style = Form1->bPause->StyleLookup();

    void verifyUnchanged() const
    {
        QCOMPARE(Form1->Caption(), caption);
        QCOMPARE(Form2->Caption(), listCaption);
        QCOMPARE(Form1->Height(), height);
        QCOMPARE(Form1->TrackBar->Max(), barMax);
        QCOMPARE(Form1->TrackBar->Value(), barValue);
        QCOMPARE(Form1->bPause->Hint(), hint);
        QCOMPARE(Form1->bPause->StyleLookup(), style);
    }
};

} // namespace

class TestOpen : public QObject {
    Q_OBJECT
private slots:
    void cancelChangesNothing()
    {
        Player p;
        const QStringList entries = p.playSecondEntry();
        const Snapshot before;
        p.engine()->calls.clear();

        p.clickOpen();
        QCOMPARE(p.forms.dialogs.openRequests.size(), 1);
        before.verifyUnchanged();
        QVERIFY(p.engine()->calls.isEmpty());
        QCOMPARE(p.engine()->loadedPath(), entries[1]);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    }

    // The dialog counts its filters from 0 and starts at 1, the "All" one;
    // a confirmed choice keeps the filter it was made with, a cancel keeps
    // what was there.
    void filterOfTheDialog()
    {
        Player p;
        const QString clip = p.forms.media(QStringLiteral("clip.avi"), 3000);
        QList<OpenFilesRequest> &requests = p.forms.dialogs.openRequests;

        p.forms.dialogs.queueOpen({clip}, 0);
        p.clickOpen();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].nameFilters.size(), 8);
        QVERIFY(requests[0].nameFilters[0].startsWith(QStringLiteral("AVI (")));
        QVERIFY(requests[0].nameFilters[1].startsWith(QStringLiteral("All (")));
        QCOMPARE(requests[0].selectedFilter, 1);
        QVERIFY(!requests[0].multiSelect);
        QCOMPARE(p.engine()->loadedPath(), clip);

        p.forms.dialogs.queueOpenCancel();
        p.clickOpen();
        QCOMPARE(requests[1].selectedFilter, 0);

        p.clickOpen();
        QCOMPARE(requests[2].selectedFilter, 0);
        QCOMPARE(requests[2].nameFilters, requests[0].nameFilters);
    }

    void audioFile()
    {
        Player p;
        const int height = Form1->Height();
        const int width = Form1->Width();
        const QString song = p.forms.media(QStringLiteral("song.mp3"), 205000);
        p.forms.dialogs.queueOpen({song});

        p.clickOpen();
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : song (0x0) Длительность 00:03:25"));
        QCOMPARE(Form1->Height(), height);
        QCOMPARE(Form1->Width(), width);
        QCOMPARE(Form1->TrackBar->Max(), 205000.f);
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
        QCOMPARE(p.engine()->loadedPath(), song);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(float(p.engine()->volume()), 0.5f);
        QCOMPARE(p.engine()->position(), 0);
    }

    void videoFile_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("in a window: half the video height") << false;
        QTest::newRow("in full screen: height unchanged") << true;
    }

    void videoFile()
    {
        QFETCH(bool, fullScreen);

        Player p;
        Form1->fScreen->setChecked(fullScreen);
        const int height = Form1->Height();
        const int width = Form1->Width();
        p.forms.dialogs.queueOpen({p.forms.media(QStringLiteral("clip.mp4"), 205000, QSizeF(1280, 720))});

        p.clickOpen();
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : clip (1280x720) Длительность 00:03:25"));
        QCOMPARE(Form1->Height(), fullScreen ? height : 360);
        QCOMPARE(Form1->Width(), width);
    }

    // The list keeps describing its own entry; the next press of the play
    // button is taken as a start or resume ("Запуск").
    void openedWhileAListEntryPlays()
    {
        Player p;
        const QStringList entries = p.playSecondEntry();
        const QString listCaption = Form2->Caption();
        QCOMPARE(listCaption, QStringLiteral("Список воспроизведения. Играет 2 трек из 2"));
        const QString other = p.forms.media(QStringLiteral("other.wav"), 7000);
        p.forms.dialogs.queueOpen({other});

        p.clickOpen();
        QCOMPARE(p.engine()->loadedPath(), other);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(Form1->TrackBar->Max(), 7000.f);
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : other (0x0) Длительность 00:00:07"));
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("1"));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
        QCOMPARE(Form2->Caption(), listCaption);
        QCOMPARE(Form2->ListBox1->Items(), entries);
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
    }

    void openedWhilePaused()
    {
        Player p;
        p.playSecondEntry();
        p.engine()->advance(1200);
        Form1->bPauseClick(Form1->bPause);
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(Form1->showHint->text(), QStringLiteral("1200"));
        const QString other = p.forms.media(QStringLiteral("other.wav"), 7000);
        p.forms.dialogs.queueOpen({other});

        p.clickOpen();
        QCOMPARE(p.engine()->loadedPath(), other);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(p.engine()->position(), 0);
        QCOMPARE(Form1->showHint->text(), QStringLiteral("1200"));
        QCOMPARE(Form1->kNull->text(), QStringLiteral("nnull"));
        QVERIFY(Form2->conTin->isChecked());
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
    }

    // A file the engine cannot open: the playing entry has been let go, and
    // the handler ends there with the window as it was.
    void fileThatIsNotMedia()
    {
        Player p;
        p.playSecondEntry();
        const Snapshot before;
        p.forms.dialogs.queueOpen({p.forms.file(QStringLiteral("letter.mp4"), "only words")});
        p.engine()->calls.clear();

        p.clickOpen();
        QVERIFY(!p.engine()->calls.contains(QStringLiteral("play")));
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(p.engine()->loadedPath(), QString());
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
        before.verifyUnchanged();
    }
};

QTEST_MAIN(TestOpen)
#include "tst_open.moc"
