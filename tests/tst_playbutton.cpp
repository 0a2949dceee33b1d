/*
 * Tests the play button (bPause) and the stop button (Button2) through mouse presses. The rows
 * show the handler choosing start, resume or pause from bPause's hint, showHint, kNull, conTin,
 * iiCheck and the list selection. Library makes the test files, and loadPlaying and setState put
 * the forms into a given state before a press. PlayState stops the timers and takes snapshots, so
 * a test can check exactly which fields changed. The table test compares every field after one
 * press; the rest cover presses with no entry to test, a file that is not media, press sequences,
 * the position saved at start-up and the position written on close.
 */
#include "forms.h"
#include "playstate.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The play button (start, resume and pause, chosen from the state controls)
// and the stop button, pressed with the mouse.
class TestPlayButton : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs each _data function before its test of the same name to fill the rows.
    void pressFollowsTheState_data();
    void pressFollowsTheState();
    void pressWithNoEntryToTestChangesNothing_data();
    void pressWithNoEntryToTestChangesNothing();

    void fileThatIsNotMediaEndsThePressBeforeTheDuration_data();
    void fileThatIsNotMediaEndsThePressBeforeTheDuration();

    void threePressesAfterAStop();
    void resumeMovesTheSelectionBackToThePausedEntry();
    void firstPressAfterStartUpResumesTheSavedEntry_data();
    void firstPressAfterStartUpResumesTheSavedEntry();
    void resumeOfAVanishedFileThenPauseSavesZero();
    void stopWithNothingLoadedThenCloseSavesPositionZero();
};

namespace {

// The hint texts: after a start or resume the rows expect kPause, after a pause or stop kLaunch;
// the two styles follow the same split.
const QString kLaunch = QStringLiteral("Запуск");
const QString kPause = QStringLiteral("Пауза");
const QString kPlayStyle = QStringLiteral("playtoolbuttonbordered");
const QString kPauseStyle = QStringLiteral("pausetoolbuttonbordered");

// The files of the tests: the play list is a, b, gone; "opened" stands for a
// file that the open command loaded, which is not in the list.
struct Library {
    // a is a 10 s video of 640x360 and b a 5 s audio file; opened is an 8 s video outside the
    // list. The expected captions and durations come from these values.
    explicit Library(Forms &forms)
        : a(forms.media("a.mp4", 10000, QSizeF(640, 360))),
          b(forms.media("b.mp3", 5000)),
          gone(forms.homeFile("media/gone.mp3")),
          opened(forms.media("opened.mkv", 8000, QSizeF(1280, 720)))
    {
        // Only the file test keeps it from playing.
        FakeEngine::addMedia(gone, 3000);
    }

    // Indices matter to the rows: 0 is a, 1 is b and 2 is gone, the entry that raises the
    // not-found box.
    QStringList list() const { return {a, b, gone}; }

    QString path(const QString &key) const
    {
        if (key == QLatin1String("a"))
            return a;
        if (key == QLatin1String("b"))
            return b;
        if (key == QLatin1String("gone"))
            return gone;
        if (key == QLatin1String("opened"))
            return opened;
        // An unknown or empty key gives an empty path, which the table uses to mean nothing is
        // loaded.
        return QString();
    }

    // Engine calls written with keys ("load a") in terms of paths.
    QStringList calls(const QStringList &written) const
    {
        QStringList result;
        for (const QString &call : written)
            result << (call.startsWith(QLatin1String("load ")) ? QStringLiteral("load ") + path(call.mid(5)) : call);
        return result;
    }

    QString a, b, gone, opened;
};

void pressPlay() { QTest::mouseClick(Form1->bPause, Qt::LeftButton); }
void pressStop() { QTest::mouseClick(Form1->Button2, Qt::LeftButton); }

// Loads a file as another command would have, playing at a position.
void loadPlaying(Forms &forms, const QString &path, qint64 position)
{
    // Play after setting the file name, then advance, puts the engine at the given position as if
    // the file had played that long.
    Form1->MediaPlayer1->setFileName(path);
    Form1->MediaPlayer1->Play();
    forms.engine()->advance(position);
    Form1->bPause->SetStyleLookup(kPauseStyle);
    // Cleared so the press's own engine calls are compared from empty.
    forms.engine()->calls.clear();
}

void setState(const QString &hint, const QString &showHint, const QString &kNull, bool conTin,
              const QString &iiCheck, int selected)
{
    Form1->bPause->SetHint(hint);
    Form1->showHint->setText(showHint);
    Form1->kNull->setText(kNull);
    Form2->conTin->setChecked(conTin);
    Form2->iiCheck->setText(iiCheck);
    // A negative index leaves no item selected.
    if (selected >= 0)
        Form2->ListBox1->SelectItem(selected);
    else
        Form2->ListBox1->SetItemIndex(-1);
}

} // namespace

// Columns split into the state before the press and the state after it.
void TestPlayButton::pressFollowsTheState_data()
{
    // Before the press.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("showHint");
    QTest::addColumn<QString>("kNull");
    QTest::addColumn<bool>("conTin");
    QTest::addColumn<QString>("iiCheck");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("loaded");   // key of the file loaded and playing, empty: none
    QTest::addColumn<qint64>("position");
    // After it.
    QTest::addColumn<QString>("hintAfter");
    QTest::addColumn<QString>("showHintAfter");
    QTest::addColumn<QString>("kNullAfter");
    QTest::addColumn<bool>("conTinAfter");
    QTest::addColumn<QString>("iiCheckAfter");
    QTest::addColumn<QString>("nextRLAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("styleAfter");
    QTest::addColumn<QString>("loadedAfter");
    QTest::addColumn<qint64>("positionAfter");
    QTest::addColumn<QStringList>("calls");   // the engine's, for this press
    QTest::addColumn<QString>("caption");     // the player's; empty: unchanged
    QTest::addColumn<QString>("missing");     // key of the file the message names

    const QString aCaption = QStringLiteral("Толву.Плеер : a (640x360) Длительность 00:00:10");
    // b's caption as written by the play button has no size part at all.
    const QString bCaption = QStringLiteral("Толву.Плеер : b Длительность 00:00:05");

    // Hint kLaunch with showHint and kNull at their start texts means start. The selected entry 0
    // plays from 0 although iiCheck says 1, and kNull becomes "pull".
    QTest::newRow("start: the selected entry, not the current one, plays from its beginning")
        << "play" << kLaunch << "showHint" << "null" << false << "1" << 0 << "" << 0LL
        << kPause << "showHint" << "pull" << false << "0" << "0" << 0 << kPauseStyle << "a" << 0LL
        << QStringList{"load a", "volume 0.5", "play"} << aCaption << "";
    // When a file is already loaded, start pauses and unloads it before loading the entry.
    QTest::newRow("start: the entry replaces a file opened on its own")
        << "play" << kLaunch << "showHint" << "null" << true << "1" << 1 << "opened" << 2000LL
        << kPause << "showHint" << "pull" << true << "1" << "1" << 1 << kPauseStyle << "b" << 0LL
        << QStringList{"pause", "unload", "load b", "volume 0.5", "play"} << bCaption << "";
    // The selected gone is absent: the box names it and nothing is unloaded, so opened keeps
    // playing at 2000 ms. The hint, kNull and nextRL still change.
    QTest::newRow("start: file missing, the opened file plays on")
        << "play" << kLaunch << "showHint" << "null" << true << "0" << 2 << "opened" << 2000LL
        << kPause << "showHint" << "pull" << true << "0" << "nextRL" << 2 << kPauseStyle << "opened" << 2000LL
        << QStringList{} << "" << "gone";
    // showHint 1200 and kNull "nnull" mean resume: entry iiCheck 0 loads and seeks to 1200 after
    // play, and the selection moves from 1 back to 0.
    QTest::newRow("resume: the current entry plays from the saved position")
        << "play" << kLaunch << "1200" << "nnull" << true << "0" << 1 << "" << 0LL
        << kPause << "1200" << "nnull" << true << "0" << "0" << 0 << kPauseStyle << "a" << 1200LL
        << QStringList{"load a", "volume 0.5", "play", "seek 1200"} << aCaption << "";
    QTest::newRow("resume: file missing")
        << "play" << kLaunch << "1200" << "nnull" << true << "2" << 2 << "" << 0LL
        << kPause << "1200" << "nnull" << true << "2" << "nextRL" << 2 << kPlayStyle << "" << 0LL
        << QStringList{} << "" << "gone";
    // An empty hint leads to a pause: the position 700 is saved in showHint, kNull becomes "nnull"
    // and conTin is set.
    QTest::newRow("pause: playing after a double-click")
        << "play" << "" << "showHint" << "null" << false << "0" << 0 << "a" << 700LL
        << kLaunch << "700" << "nnull" << true << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{"pause", "unload"} << "" << "";
    // A later pause overwrites the saved 1200 with the new position, 3000.
    QTest::newRow("pause: playing after a resume, the new position replaces the old")
        << "play" << kPause << "1200" << "nnull" << true << "0" << 0 << "a" << 3000LL
        << kLaunch << "3000" << "nnull" << true << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{"pause", "unload"} << "" << "";
    // With nothing loaded the pause saves 0 and makes no engine calls.
    QTest::newRow("pause: empty hint, nothing loaded")
        << "play" << "" << "showHint" << "null" << false << "0" << 0 << "" << 0LL
        << kLaunch << "0" << "nnull" << true << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{} << "" << "";
    QTest::newRow("pause: hint Пауза, nothing loaded")
        << "play" << kPause << "showHint" << "null" << false << "0" << 0 << "" << 0LL
        << kLaunch << "0" << "nnull" << true << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{} << "" << "";
    // Same inputs as a start except no current entry and no selection, and the press pauses
    // instead.
    QTest::newRow("pause: no current entry unloads a file opened on its own")
        << "play" << kLaunch << "showHint" << "null" << true << "iiCheck" << -1 << "opened" << 2500LL
        << kLaunch << "2500" << "nnull" << true << "iiCheck" << "nextRL" << -1 << kPlayStyle << "" << 0LL
        << QStringList{"pause", "unload"} << "" << "";
    // kNull "pull" makes the press a pause even with hint kLaunch.
    QTest::newRow("pause: a file opened after a start")
        << "play" << kLaunch << "showHint" << "pull" << true << "0" << 0 << "opened" << 400LL
        << kLaunch << "400" << "nnull" << true << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{"pause", "unload"} << "" << "";
    // Stop puts showHint, kNull and conTin back to their start values, so the next press is a
    // start.
    QTest::newRow("stop: playing")
        << "stop" << kPause << "1200" << "nnull" << true << "0" << 0 << "a" << 3000LL
        << kLaunch << "showHint" << "null" << false << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{"pause", "unload"} << "" << "";
    QTest::newRow("stop: nothing loaded")
        << "stop" << kLaunch << "1200" << "nnull" << true << "0" << 0 << "" << 0LL
        << kLaunch << "showHint" << "null" << false << "0" << "nextRL" << 0 << kPlayStyle << "" << 0LL
        << QStringList{} << "" << "";
}

// Builds the library and list, optionally loads a file, applies the before columns, presses one
// button and checks each after column.
void TestPlayButton::pressFollowsTheState()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(QString, showHint);
    QFETCH(QString, kNull);
    QFETCH(bool, conTin);
    QFETCH(QString, iiCheck);
    QFETCH(int, selected);
    QFETCH(QString, loaded);
    QFETCH(qint64, position);

    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(files.list());
    // An empty key means the row starts with nothing loaded.
    if (!loaded.isEmpty())
        loadPlaying(forms, files.path(loaded), position);
    setState(hint, showHint, kNull, conTin, iiCheck, selected);
    const QString captionBefore = Form1->Caption();
    const QString listCaptionBefore = Form2->Caption();

    if (button == QLatin1String("stop"))
        pressStop();
    else
        pressPlay();

    // QTEST compares against the current row's column of that name.
    QTEST(Form1->bPause->Hint(), "hintAfter");
    QTEST(Form1->showHint->text(), "showHintAfter");
    QTEST(Form1->kNull->text(), "kNullAfter");
    QTEST(Form2->conTin->isChecked(), "conTinAfter");
    QTEST(Form2->iiCheck->text(), "iiCheckAfter");
    QTEST(Form1->nextRL->text(), "nextRLAfter");
    QTEST(Form2->ListBox1->ItemIndex(), "selectedAfter");
    QTEST(Form1->bPause->StyleLookup(), "styleAfter");
    QFETCH(QString, loadedAfter);
    QCOMPARE(Form1->MediaPlayer1->FileName(), files.path(loadedAfter));
    // An empty loadedAfter expects no file name and the Unavailable state; otherwise the file must
    // be playing.
    QCOMPARE(Form1->MediaPlayer1->State(), loadedAfter.isEmpty() ? TMediaState::Unavailable : TMediaState::Playing);
    QTEST(Form1->MediaPlayer1->CurrentTime(), "positionAfter");
    QFETCH(QStringList, calls);
    QCOMPARE(forms.engine()->calls, files.calls(calls));

    QFETCH(QString, caption);
    // An empty caption column means neither caption changed. Otherwise the list caption follows
    // iiCheck after the press, for example iiCheck 1 gives track 2 of 3.
    if (caption.isEmpty()) {
        QCOMPARE(Form1->Caption(), captionBefore);
        QCOMPARE(Form2->Caption(), listCaptionBefore);
    } else {
        QCOMPARE(Form1->Caption(), caption);
        QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет %1 трек из 3")
                                       .arg(Form2->iiCheck->text().toInt() + 1));
    }
    QFETCH(QString, missing);
    if (missing.isEmpty())
        QVERIFY(forms.dialogs.messages.isEmpty());
    else
        QCOMPARE(forms.dialogs.messages, QStringList{"Файл " + files.path(missing) + " не найден."});
}

void TestPlayButton::pressWithNoEntryToTestChangesNothing_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("showHint");
    QTest::addColumn<QString>("iiCheck");
    QTest::addColumn<int>("selected");

    // Each row leaves the press no entry to test: an empty list, no selection, iiCheck 3 past the
    // three entries, or -1.
    QTest::newRow("start with an empty list") << true << "showHint" << "0" << -1;
    QTest::newRow("start with no entry selected") << false << "showHint" << "1" << -1;
    QTest::newRow("resume of an entry past the end") << false << "1200" << "3" << 0;
    QTest::newRow("resume of entry -1 after a delete") << false << "1200" << "-1" << 0;
}

void TestPlayButton::pressWithNoEntryToTestChangesNothing()
{
    QFETCH(bool, emptyList);
    QFETCH(QString, showHint);
    QFETCH(QString, iiCheck);
    QFETCH(int, selected);

    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(emptyList ? QStringList() : files.list());
    // opened plays at 1500 ms so the test can see that the press leaves it alone.
    loadPlaying(forms, files.opened, 1500);
    setState(kLaunch, showHint, QStringLiteral("null"), true, iiCheck, selected);
    const QStringList before = PlayState::snapshot();

    pressPlay();

    // The snapshot covers every field PlayState records, so any change fails the test.
    QCOMPARE(PlayState::snapshot(), before);
    QVERIFY(forms.engine()->calls.isEmpty());
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayButton::fileThatIsNotMediaEndsThePressBeforeTheDuration_data()
{
    QTest::addColumn<QString>("showHint");
    QTest::addColumn<QString>("kNull");
    QTest::addColumn<QStringList>("calls");

    // A start pauses and unloads the opened file first; a resume goes straight to unload and load.
    QTest::newRow("start") << "showHint" << "null" << QStringList{"pause", "unload", "load letter"};
    // The resume does not stop first: loading releases the file that plays.
    QTest::newRow("resume") << "1200" << "nnull" << QStringList{"unload", "load letter"};
}

void TestPlayButton::fileThatIsNotMediaEndsThePressBeforeTheDuration()
{
    QFETCH(QString, showHint);
    QFETCH(QString, kNull);
    QFETCH(QStringList, calls);

    Forms forms;
    const Library files(forms);
    const QString letter = forms.file("letter.mp4", "only words");
    forms.start();
    PlayState::stopTimers();
    // letter sits at index 1, matching iiCheck 1 and the selection, so both start and resume reach
    // it.
    forms.setList({files.a, letter});
    loadPlaying(forms, files.opened, 1500);
    setState(kLaunch, showHint, kNull, true, QStringLiteral("1"), 1);
    const QStringList before = PlayState::snapshot();

    pressPlay();

    // Recorded, selected, load attempted and the list caption written;
    // nothing from the duration on, so the button keeps its hint and look.
    calls.replaceInStrings(QStringLiteral("load letter"), QStringLiteral("load ") + letter);
    QCOMPARE(forms.engine()->calls, calls);
    // Only these fields may differ from the earlier snapshot; the list caption is written even
    // though the load failed.
    QCOMPARE(PlayState::snapshot(),
             PlayState::changed(before, {"iiCheck=1", "nextRL=1", "player.FileName=" + letter, "player.State=Unavailable",
                                         "Form2.Caption=Список воспроизведения. Играет 2 трек из 2"}));
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayButton::threePressesAfterAStop()
{
    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(files.list());
    // Double-clicking plays b; a is then selected and stop resets the state, so the next press is
    // a start of a.
    Form2->ListBox1->SelectItem(1);
    Form2->ListBox1DblClick(Form2->ListBox1);
    Form2->ListBox1->SelectItem(0);
    pressStop();
    forms.engine()->calls.clear();

    pressPlay();
    QCOMPARE(Form1->MediaPlayer1->FileName(), files.a);
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 0);
    QCOMPARE(forms.engine()->calls, files.calls({"load a", "volume 0.5", "play"}));
    QCOMPARE(Form1->bPause->Hint(), kPause);

    // The press after 2500 ms is a pause and saves 2500.
    forms.engine()->advance(2500);
    pressPlay();
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
    QCOMPARE(Form1->showHint->text(), QStringLiteral("2500"));
    QCOMPARE(Form1->bPause->Hint(), kLaunch);
    // While paused the position strip shows the start.
    Form1->Timer1Timer(Form1->Timer1);
    QCOMPARE(Form1->TrackBar->Value(), 0.0f);
    QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
    forms.engine()->calls.clear();

    pressPlay();
    // The resume reloads a and seeks to the saved 2500 after play.
    QCOMPARE(forms.engine()->calls, files.calls({"load a", "volume 0.5", "play", "seek 2500"}));
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 2500);
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    QCOMPARE(Form1->bPause->Hint(), kPause);
    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : a (640x360) Длительность 00:00:10"));

    // Playing on keeps the position of the pause as the resume position.
    forms.engine()->advance(1000);
    QCOMPARE(Form1->showHint->text(), QStringLiteral("2500"));
}

void TestPlayButton::resumeMovesTheSelectionBackToThePausedEntry()
{
    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(files.list());
    // The list window must be shown before its entries can be clicked.
    QVERIFY(PlayState::showList());
    PlayState::doubleClickEntry(0);
    forms.engine()->advance(1800);
    pressPlay();
    QCOMPARE(Form1->showHint->text(), QStringLiteral("1800"));

    // A single click moves the selection but leaves iiCheck at the paused entry 0.
    PlayState::clickEntry(1);
    QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    QCOMPARE(Form2->iiCheck->text(), QStringLiteral("0"));
    // The resume follows iiCheck, not the selection, and moves the selection back to 0.
    pressPlay();

    QCOMPARE(Form1->MediaPlayer1->FileName(), files.a);
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 1800);
    QCOMPARE(Form2->ListBox1->ItemIndex(), 0);
    QCOMPARE(Form1->nextRL->text(), QStringLiteral("0"));
    QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет 1 трек из 3"));
    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : a (640x360) Длительность 00:00:10"));
}

void TestPlayButton::firstPressAfterStartUpResumesTheSavedEntry_data()
{
    QTest::addColumn<int>("pos");

    QTest::newRow("saved position") << 4200;
    QTest::newRow("saved at the beginning") << 0;
}

void TestPlayButton::firstPressAfterStartUpResumesTheSavedEntry()
{
    QFETCH(int, pos);

    Forms forms;
    const Library files(forms);
    forms.writeHome("tolvu.listbox.ini", files.list().join('\n').toUtf8());
    // Last=1 names b, the second line of the list file; Pos is the position to resume from.
    forms.writeHome("tolvu.settings.ini", QStringLiteral("[List]\nPos=%1\nLast=1\n").arg(pos).toUtf8());
    forms.start();
    PlayState::stopTimers();

    pressPlay();

    // Started, then moved to the saved position.
    const QStringList calls = forms.engine()->calls.filter(QRegularExpression("^(load|play|seek)"));
    // Even for Pos=0 the resume issues a seek, here "seek 0".
    QCOMPARE(calls, files.calls({"load b", "play", QStringLiteral("seek %1").arg(pos)}));
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), pos);
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    QCOMPARE(Form1->bPause->Hint(), kPause);
    QCOMPARE(Form2->ListBox1->ItemIndex(), 1);

    forms.engine()->advance(100);
    pressPlay();
    // 100 ms after resuming at 4200, the pause saves 4300.
    QCOMPARE(Form1->showHint->text(), QString::number(pos + 100));
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
}

void TestPlayButton::resumeOfAVanishedFileThenPauseSavesZero()
{
    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(files.list());
    Form2->ListBox1->SelectItem(0);
    Form2->ListBox1DblClick(Form2->ListBox1);
    forms.engine()->advance(900);
    pressPlay();
    QCOMPARE(Form1->showHint->text(), QStringLiteral("900"));
    // a is deleted while paused at 900, so the resume finds it absent.
    QVERIFY(QFile::remove(files.a));
    forms.engine()->calls.clear();

    pressPlay();
    // The failed resume still sets hint kPause but loads nothing, so the following press is a
    // pause.
    QCOMPARE(forms.dialogs.messages, QStringList{"Файл " + files.a + " не найден."});
    QCOMPARE(Form1->bPause->Hint(), kPause);
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
    QVERIFY(forms.engine()->calls.isEmpty());

    pressPlay();
    // That pause has nothing loaded and saves 0 instead of the earlier 900; no second box appears.
    QCOMPARE(Form1->showHint->text(), QStringLiteral("0"));
    QCOMPARE(Form1->bPause->Hint(), kLaunch);
    QCOMPARE(Form1->kNull->text(), QStringLiteral("nnull"));
    QCOMPARE(forms.dialogs.messages.size(), 1);
}

void TestPlayButton::stopWithNothingLoadedThenCloseSavesPositionZero()
{
    Forms forms;
    const Library files(forms);
    forms.start();
    PlayState::stopTimers();
    forms.setList(files.list());
    // The state of a pause at 1200 with nothing loaded; stop must clear it.
    setState(kLaunch, QStringLiteral("1200"), QStringLiteral("nnull"), true, QStringLiteral("0"), 0);

    pressStop();
    QVERIFY(forms.engine()->calls.isEmpty());
    forms.close();

    // The position written on close is 0 after that stop, not the earlier 1200.
    QVERIFY(forms.readHome("tolvu.settings.ini").contains("Pos=0"));
}

// Builds a main that runs every private slot of TestPlayButton in order.
QTEST_MAIN(TestPlayButton)
#include "tst_playbutton.moc"
