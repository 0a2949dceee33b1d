#include "forms.h"
#include "playstate.h"
#include "testmedia.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QtTest>

#include <sys/stat.h>

// Playing list entries with the real libmpv engine (silent audio output):
// what the windows show for a real video, and the resume at start-up.
class TestPlayReal : public QObject {
    Q_OBJECT
private slots:
    void doubleClickedVideoSetsCaptionAndHeight();
    void firstPressAfterStartUpResumesAtTheSavedPosition();
    void namedPipeEntryIsRefusedAtOnce();
};

void TestPlayReal::doubleClickedVideoSetsCaptionAndHeight()
{
    const QString video = TestMedia::video();
    Forms forms(Forms::Engine::Real);
    forms.start();
    Form2->ListBox1->SetItems({video});
    QVERIFY(PlayState::showList());

    PlayState::doubleClickEntry(0);

    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : halves (320x240) Длительность 00:00:02"));
    QCOMPARE(Form1->Height(), 120);
    QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет 1 трек из 1"));
    QTRY_COMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayReal::firstPressAfterStartUpResumesAtTheSavedPosition()
{
    const QString video = TestMedia::video();
    Forms forms(Forms::Engine::Real);
    forms.writeHome("tolvu.listbox.ini", video.toUtf8() + '\n');
    forms.writeHome("tolvu.settings.ini", "[List]\nPos=1000\nLast=0\n");
    forms.start();
    QCOMPARE(Form1->showHint->text(), QStringLiteral("1000"));

    QTest::mouseClick(Form1->bPause, Qt::LeftButton);
    QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Пауза"));

    // Playing from the start would pass through the positions below the
    // saved one; a resume jumps over them.
    qint64 passedBelow = 0;
    QDeadlineTimer deadline(10000);
    qint64 position = Form1->MediaPlayer1->CurrentTime();
    while (position < 950 && !deadline.hasExpired()) {
        passedBelow = qMax(passedBelow, position);
        QTest::qWait(5);
        position = Form1->MediaPlayer1->CurrentTime();
    }
    QVERIFY2(position >= 950, QByteArray::number(position));
    QVERIFY2(position < 1800, QByteArray::number(position));
    QVERIFY2(passedBelow < 500, QByteArray::number(passedBelow));
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
}

// libmpv would wait ten seconds for a writer, with the windows standing still.
void TestPlayReal::namedPipeEntryIsRefusedAtOnce()
{
    Forms forms(Forms::Engine::Real);
    const QString pipe = forms.homeFile("pipe.mp3");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    forms.start();
    Form2->ListBox1->SetItems({pipe});
    QVERIFY(PlayState::showList());
    const QStringList before = PlayState::snapshot();

    QElapsedTimer clock;
    clock.start();
    PlayState::doubleClickEntry(0);
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(forms.dialogs.errors, QStringList{"Не удаётся воспроизвести файл " + pipe + "."});
    QVERIFY(forms.dialogs.messages.isEmpty());
    QVERIFY2(elapsed < 5000, QByteArray::number(elapsed));
    QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
    // The sequence ends where the media object would be read first: the
    // entry is recorded, selected and named in the list caption.
    QCOMPARE(PlayState::snapshot(),
             PlayState::changed(before, {"iiCheck=0", "nextRL=0", "ItemIndex=0", "player.FileName=" + pipe,
                                         "Form2.Caption=Список воспроизведения. Играет 1 трек из 1"}));
}

QTEST_MAIN(TestPlayReal)
#include "tst_playreal.moc"
