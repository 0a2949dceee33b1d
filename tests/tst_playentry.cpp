/*
 * Tests the double-click on a play-list entry with Qt Test. Each test builds a Forms fixture,
 * fills the list with paths from forms.media or forms.file, double-clicks an entry through
 * PlayState, then checks the engine's recorded calls, the two windows' captions and sizes, and the
 * text controls that hold the player's state. Data slots feed their rows to the matching test
 * through QFETCH. PlayState::snapshot and PlayState::changed let a test assert that only the named
 * fields moved. startWithList must run before any double-click so that the list is shown and the
 * timers are stopped.
 */
#include "forms.h"
#include "playstate.h"

#include "PlaySteps.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QtTest>

// Double-clicking an entry of the play list: the steps that load and start
// it, the duration text and title they form, the window height and the two
// captions, and the entries that cannot be played.
class TestPlayEntry : public QObject {
    Q_OBJECT
private slots:
    void durationText_data();
    void durationText();
    void title_data();
    void title();

    void entryPlaysFromItsBeginning_data();
    void entryPlaysFromItsBeginning();
    void listCaptionCountsEntriesFromOne();
    void filteredListPlaysTheEntryByItsPlaceInTheWholeList();
    void doubleClickOnThePlayingEntryRestartsIt();
    void durationZeroWithoutVideoRunsThrough();

    void withoutSelectionOnlyTheCurrentEntryIsCleared_data();
    void withoutSelectionOnlyTheCurrentEntryIsCleared();
    void deletedEntryLeavesTheOtherFilePlaying();
    void fileTestFollowsLinksAndRefusesFolders_data();
    void fileTestFollowsLinksAndRefusesFolders();
    void fileThatIsNotMediaEndsTheCommandBeforeTheDuration();
    void doubleClickWhilePausedPlaysFromTheBeginning();
};

namespace {

// Caption of the list window. %1 is the one-based number of the playing entry and %2 is the entry
// count, so index 2 of ten entries gives "3 трек из 10".
const QString kListCaption = QStringLiteral("Список воспроизведения. Играет %1 трек из %2");

// Text the fixture's dialogs record when an entry cannot be played, built around the full path
// exactly as it stands in the list.
QString missing(const QString &path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден.");
}

// Starts the windows with the play list shown and the timers off.
void startWithList(Forms &forms, const QStringList &entries)
{
    // The timers are stopped right after start and before the list is filled, so no tick changes
    // the state between the steps a test drives.
    forms.start();
    PlayState::stopTimers();
    forms.setList(entries);
    // A failing QVERIFY here returns only from this helper. The calling test is marked failed but
    // still runs its later checks.
    QVERIFY(PlayState::showList());
}

} // namespace

// The text truncates toward zero, so 999 ms gives 00:00:00 and 59999 gives 00:00:59. 3723000 ms is
// 1 h 2 min 3 s. Hours are not capped at two digits: 360000000 ms is 100 h.
void TestPlayEntry::durationText_data()
{
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << 0LL << QStringLiteral("Длительность 00:00:00");
    QTest::newRow("under a second") << 999LL << QStringLiteral("Длительность 00:00:00");
    QTest::newRow("last millisecond of a minute") << 59999LL << QStringLiteral("Длительность 00:00:59");
    QTest::newRow("one minute") << 60000LL << QStringLiteral("Длительность 00:01:00");
    QTest::newRow("every field") << 3723000LL << QStringLiteral("Длительность 01:02:03");
    QTest::newRow("two-digit hours") << 36000000LL << QStringLiteral("Длительность 10:00:00");
    QTest::newRow("three-digit hours") << 360000000LL << QStringLiteral("Длительность 100:00:00");
}

void TestPlayEntry::durationText()
{
    QFETCH(qint64, max);
    QFETCH(QString, text);

    // DurationTextOf converts the number directly, while DurationText reads the maximum of the
    // position bar. Each row checks that both give the same text.
    QCOMPARE(DurationTextOf(max), text);
    // The commands read the duration back from the position bar.
    Forms forms;
    // The bar keeps its maximum as a float. Every value in these rows is below 2^24 or a multiple
    // of a power of two that fits, so each one is held exactly.
    Form1->TrackBar->setMax(static_cast<float>(max));
    QCOMPARE(DurationText(), text);
}

// The title is the file name with every occurrence of its last extension removed, in any letter
// case. "Live.MP3.mp3" loses both parts and gives "Live", and "a.mp3b.mp3" gives "ab". In "a.b.c."
// the extension is the lone dot, so all dots go and "abc" remains. Dots in folder names are
// ignored.
void TestPlayEntry::title_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain name") << "/home/u/Music/Song.mp3" << "Song";
    QTest::newRow("extension twice, any case") << "/m/Live.MP3.mp3" << "Live";
    QTest::newRow("extension inside the name") << "/m/a.mp3b.mp3" << "ab";
    QTest::newRow("only the last extension") << "/m/archive.tar.gz" << "archive.tar";
    QTest::newRow("no extension") << "/m/README" << "README";
    QTest::newRow("name that is all extension") << "/m/.hidden" << "";
    QTest::newRow("dot in a folder name") << "/m/Vol.2/clip" << "clip";
    QTest::newRow("lone dot as extension") << "/m/a.b.c." << "abc";
}

void TestPlayEntry::title()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);

    QCOMPARE(TitleOf(entry), title);
}

// The new window height is half the video height with the remainder dropped: 720 gives 360, 481
// gives 240, and 480.7 is truncated to 480 and gives 240. Full screen and audio (size 0x0) keep
// the height. The caption shows the truncated size only for video.
void TestPlayEntry::entryPlaysFromItsBeginning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<QSizeF>("videoSize");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("height");   // -1: the window keeps its height
    QTest::addColumn<QString>("caption");

    QTest::newRow("video 1280x720")
        << "clip.mp4" << 205000LL << QSizeF(1280, 720) << false << 360
        << QStringLiteral("Толву.Плеер : clip (1280x720) Длительность 00:03:25");
    QTest::newRow("odd video height loses its remainder")
        << "tall.mkv" << 61000LL << QSizeF(640, 481) << false << 240
        << QStringLiteral("Толву.Плеер : tall (640x481) Длительность 00:01:01");
    QTest::newRow("fractional video size is truncated")
        << "odd.webm" << 1999LL << QSizeF(853.9, 480.7) << false << 240
        << QStringLiteral("Толву.Плеер : odd (853x480) Длительность 00:00:01");
    QTest::newRow("video in full screen")
        << "clip.mp4" << 205000LL << QSizeF(1280, 720) << true << -1
        << QStringLiteral("Толву.Плеер : clip (1280x720) Длительность 00:03:25");
    QTest::newRow("audio")
        << "song.mp3" << 205000LL << QSizeF(0, 0) << false << -1
        << QStringLiteral("Толву.Плеер : song Длительность 00:03:25");
    QTest::newRow("audio whose extension stands twice")
        << "Live.MP3.mp3" << 3723000LL << QSizeF(0, 0) << false << -1
        << QStringLiteral("Толву.Плеер : Live Длительность 01:02:03");
}

void TestPlayEntry::entryPlaysFromItsBeginning()
{
    QFETCH(QString, name);
    QFETCH(qint64, durationMs);
    QFETCH(QSizeF, videoSize);
    QFETCH(bool, fullScreen);
    QFETCH(int, height);
    QFETCH(QString, caption);

    Forms forms;
    // The extra first entry puts the double-clicked one at index 1. That index is visible in
    // iiCheck, nextRL and ItemIndex, and in the list caption as "2 трек из 2".
    const QString first = forms.media("first.mp3");
    const QString path = forms.media(name, durationMs, videoSize);
    startWithList(forms, {first, path});
    Form1->fScreen->setChecked(fullScreen);
    // The engine receives one minus the bar's value, so 0.25 sends "volume 0.75". The other tests
    // leave the bar unchanged and see 0.5.
    Form1->VolumeBar->setValue(0.25f);
    const QSize before = Form1->size();

    PlayState::doubleClickEntry(1);

    // iiCheck and nextRL both hold the zero-based index as text.
    QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
    QCOMPARE(Form1->nextRL->text(), QStringLiteral("1"));
    QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    // Loaded, volume applied to the new media, started; no seek.
    QCOMPARE(forms.engine()->calls, QStringList({"load " + path, "volume 0.75", "play"}));
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 0);
    QCOMPARE(Form1->TrackBar->Max(), static_cast<float>(durationMs));
    // A height of -1 in the row means the height is unchanged. The width never changes in any row.
    QCOMPARE(Form1->Height(), height < 0 ? before.height() : height);
    QCOMPARE(Form1->Width(), before.width());
    QCOMPARE(Form1->Caption(), caption);
    QCOMPARE(Form2->Caption(), kListCaption.arg(2).arg(2));
    // While playing, the pause button shows its pause style and has no hint. "Запуск" appears only
    // after a pause, as the last test shows.
    QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
    QCOMPARE(Form1->bPause->Hint(), QString());
    // The resume state is not the sequence's.
    QCOMPARE(Form1->showHint->text(), QStringLiteral("showHint"));
    QCOMPARE(Form1->kNull->text(), QStringLiteral("null"));
    QVERIFY(Form2->conTin->isChecked());
    // An entry that plays raises no message.
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayEntry::listCaptionCountsEntriesFromOne()
{
    Forms forms;
    QStringList entries;
    // Only entry 2 exists on disk. The other paths are never opened, yet they count toward the
    // total of 10 in the caption.
    for (int i = 0; i < 10; ++i)
        entries << QStringLiteral("/nowhere/track%1.mp3").arg(i);
    entries[2] = forms.media("third.mp3");
    startWithList(forms, entries);

    PlayState::doubleClickEntry(2);

    QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет 3 трек из 10"));
    // A forms.media path given without a duration shows as three seconds here.
    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : third Длительность 00:00:03"));
}

void TestPlayEntry::filteredListPlaysTheEntryByItsPlaceInTheWholeList()
{
    Forms forms;
    const QStringList entries = {forms.media("alpha.mp3"), forms.media("beta.mp3"), forms.media("gamma.mp3")};
    startWithList(forms, entries);
    // The filter leaves one shown row. Shown row 0 stands for whole-list index 2, which iiCheck,
    // nextRL, the player's file name and the caption "3 трек из 3" all record.
    Form2->SearchBox1->SetText(QStringLiteral("gamma"));
    QCOMPARE(PlayState::listView()->model()->rowCount(), 1);

    PlayState::doubleClickEntry(0);

    QCOMPARE(Form2->iiCheck->text(), QStringLiteral("2"));
    QCOMPARE(Form1->nextRL->text(), QStringLiteral("2"));
    QCOMPARE(Form1->MediaPlayer1->FileName(), entries[2]);
    QCOMPARE(Form2->Caption(), kListCaption.arg(3).arg(3));
}

void TestPlayEntry::doubleClickOnThePlayingEntryRestartsIt()
{
    Forms forms;
    const QString path = forms.media("song.mp3", 10000);
    startWithList(forms, {path});
    PlayState::doubleClickEntry(0);
    forms.engine()->advance(4000);
    // The calls are cleared so that only the second double-click's calls are compared.
    forms.engine()->calls.clear();

    PlayState::doubleClickEntry(0);

    // The playing entry is paused and unloaded before it is loaded again, and its position returns
    // to 0 from 4000.
    QCOMPARE(forms.engine()->calls, QStringList({"pause", "unload", "load " + path, "volume 0.5", "play"}));
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 0);
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
}

void TestPlayEntry::durationZeroWithoutVideoRunsThrough()
{
    Forms forms;
    const QString first = forms.media("first.mp4", 5000, QSizeF(640, 360));
    const QString empty = forms.media("silence.wav", 0, QSizeF(0, 0));
    startWithList(forms, {first, empty});
    PlayState::doubleClickEntry(0);
    // This is the height left by the 640x360 video. The entry without video must keep it.
    const int height = Form1->Height();

    PlayState::doubleClickEntry(1);

    // A zero duration still gives a valid caption and does not stop playback from starting.
    QCOMPARE(Form1->TrackBar->Max(), 0.0f);
    QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : silence Длительность 00:00:00"));
    QCOMPARE(Form1->Height(), height);
    QCOMPARE(Form1->MediaPlayer1->FileName(), empty);
    QVERIFY(forms.engine()->calls.endsWith(QStringLiteral("play")));
    QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
    QCOMPARE(Form1->bPause->Hint(), QString());
    QCOMPARE(Form2->Caption(), kListCaption.arg(2).arg(2));
}

void TestPlayEntry::withoutSelectionOnlyTheCurrentEntryIsCleared_data()
{
    QTest::addColumn<int>("entries");

    QTest::newRow("empty list") << 0;
    QTest::newRow("entries, none selected") << 2;
}

void TestPlayEntry::withoutSelectionOnlyTheCurrentEntryIsCleared()
{
    QFETCH(int, entries);

    Forms forms;
    QStringList list;
    for (int i = 0; i < entries; ++i)
        list << forms.media(QStringLiteral("song%1.mp3").arg(i));
    startWithList(forms, list);
    // iiCheck is given a value first, so that the reset to its own name "iiCheck" shows up as the
    // only change.
    Form2->iiCheck->setText(QStringLiteral("1"));
    const QStringList before = PlayState::snapshot();

    // The empty space below the rows.
    QListView *view = PlayState::listView();
    // This point lies 10 px in from the viewport's left and bottom edges, below every row in both
    // the empty and the two-row cases.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().bottomLeft() + QPoint(10, -10));

    // Double-clicking empty space resets iiCheck to the text "iiCheck", the value
    // deleteAnsweredYes uses for no current entry. The player is left untouched.
    QCOMPARE(PlayState::snapshot(), PlayState::changed(before, {"iiCheck=iiCheck"}));
    QVERIFY(forms.engine()->calls.isEmpty());
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayEntry::deletedEntryLeavesTheOtherFilePlaying()
{
    Forms forms;
    const QString playing = forms.media("playing.mp4", 60000, QSizeF(640, 360));
    const QString deleted = forms.media("deleted.mp4", 60000, QSizeF(1280, 720));
    startWithList(forms, {playing, deleted});
    PlayState::doubleClickEntry(0);
    forms.engine()->advance(500);
    // The file is removed after the list is built, so the entry is still listed but its file is
    // gone.
    QVERIFY(QFile::remove(deleted));
    forms.engine()->calls.clear();
    const QStringList before = PlayState::snapshot();

    PlayState::doubleClickEntry(1);

    QCOMPARE(forms.dialogs.messages, QStringList{missing(deleted)});
    // The double-click's press selected the entry; only the current entry follows it.
    QCOMPARE(PlayState::snapshot(), PlayState::changed(before, {"iiCheck=1", "ItemIndex=1"}));
    QVERIFY(forms.engine()->calls.isEmpty());
    // The other file keeps its position of 500 ms and is not reloaded.
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 500);
}

void TestPlayEntry::fileTestFollowsLinksAndRefusesFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("plays");

    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("link whose target is gone") << "dangling link" << false;
    QTest::newRow("link to a media file") << "link" << true;
}

void TestPlayEntry::fileTestFollowsLinksAndRefusesFolders()
{
    QFETCH(QString, kind);
    QFETCH(bool, plays);

    Forms forms;
    // The entry path is a folder, a link to a removed file, or a link to an existing file,
    // depending on the row.
    const QString path = forms.homeFile(QStringLiteral("media/entry.mp3"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        const QString target = forms.file(QStringLiteral("target.mp3"));
        // QFile::link creates a link at path that points to target.
        QVERIFY(QFile::link(target, path));
        if (kind == QLatin1String("dangling link"))
            QVERIFY(QFile::remove(target));
    }
    // The engine would take it: only the file test decides.
    FakeEngine::addMedia(path, 3000);
    startWithList(forms, {path});
    // This test selects the item and calls the list box's double-click handler itself, instead of
    // going through PlayState::doubleClickEntry.
    Form2->ListBox1->SelectItem(0);

    Form2->ListBox1DblClick(Form2->ListBox1);

    // iiCheck records the index in both cases. nextRL changes only when the file test passes, so a
    // refused entry leaves its initial text.
    QCOMPARE(Form2->iiCheck->text(), QStringLiteral("0"));
    if (plays) {
        QVERIFY(forms.dialogs.messages.isEmpty());
        QCOMPARE(Form1->MediaPlayer1->FileName(), path);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : entry Длительность 00:00:03"));
    } else {
        QCOMPARE(forms.dialogs.messages, QStringList{missing(path)});
        QVERIFY(forms.engine()->calls.isEmpty());
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("nextRL"));
    }
}

void TestPlayEntry::fileThatIsNotMediaEndsTheCommandBeforeTheDuration()
{
    Forms forms;
    const QString playing = forms.media("playing.mp4", 60000, QSizeF(640, 360));
    // The file exists and has a media extension, but its content is text.
    const QString letter = forms.file("letter.mp4", "only words");
    startWithList(forms, {playing, letter});
    PlayState::doubleClickEntry(0);
    forms.engine()->calls.clear();
    const QStringList before = PlayState::snapshot();

    PlayState::doubleClickEntry(1);

    // Unloaded, recorded, selected, load attempted and the list caption
    // written; nothing from the duration on.
    QCOMPARE(forms.engine()->calls, QStringList({"pause", "unload", "load " + letter}));
    // The load fails after the list caption has been written. The player window's caption, bar
    // maximum and height keep their old values, and no message appears.
    QCOMPARE(PlayState::snapshot(),
             PlayState::changed(before, {"iiCheck=1", "nextRL=1", "ItemIndex=1", "player.FileName=" + letter,
                                         "player.State=Unavailable", "Form2.Caption=" + kListCaption.arg(2).arg(2)}));
    QVERIFY(forms.dialogs.messages.isEmpty());
}

void TestPlayEntry::doubleClickWhilePausedPlaysFromTheBeginning()
{
    Forms forms;
    const QString path = forms.media("song.mp3", 10000);
    startWithList(forms, {path});
    PlayState::doubleClickEntry(0);
    forms.engine()->advance(1500);
    // Pausing saves the position in showHint and leaves the player unavailable.
    Form1->bPauseClick(Form1->bPause);
    QCOMPARE(Form1->showHint->text(), QStringLiteral("1500"));
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
    forms.engine()->calls.clear();

    PlayState::doubleClickEntry(0);

    // Unlike a restart while playing, there is no pause or unload here, because nothing is loaded.
    QCOMPARE(forms.engine()->calls, QStringList({"load " + path, "volume 0.5", "play"}));
    QCOMPARE(Form1->MediaPlayer1->CurrentTime(), 0);
    // showHint keeps the old saved position until the next pause.
    QCOMPARE(Form1->showHint->text(), QStringLiteral("1500"));
    QCOMPARE(Form1->kNull->text(), QStringLiteral("nnull"));
    QCOMPARE(Form1->bPause->Hint(), QString());

    // The next press pauses and saves the new position.
    forms.engine()->advance(300);
    Form1->bPauseClick(Form1->bPause);
    // 300 rather than 1800, because the double-click restarted the position at 0.
    QCOMPARE(Form1->showHint->text(), QStringLiteral("300"));
    QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
    QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Unavailable);
}

// QTEST_MAIN supplies main, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPlayEntry)
#include "tst_playentry.moc"
