/*
 * Presses the previous button through Form1's handler against the fake engine, on lists that
 * NavigationList builds from short codes. Each test checks which entry gets played, what nextRL
 * reads, whether a not-found message appears, and what captions, window height and engine calls
 * result. The data rows fix four inputs: the playing entry, the selection, the shuffle box and the
 * one scripted random draw. Rows where nothing plays compare every watched value with a copy taken
 * just before the press, so any stray change fails them.
 */
#include "forms.h"
#include "navigationlist.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QtTest>

// The previous command: wrap to the last entry, step back to the nearest
// earlier existing entry, or a random entry with shuffle on; and what a
// played entry leaves in the captions and the window height.
class TestPrevious : public QObject {
    Q_OBJECT

    static void startQuiet(Forms &forms)
    {
        forms.start();
        // Both timers are disabled right after start, so only the calls the test makes act on the
        // forms between setup and the checks.
        Form1->Timer1->SetEnabled(false);
        Form1->Timer2->SetEnabled(false);
    }

private slots:
    void choosesTheEntry_data()
    {
        // As the row names show, "+" entries stand for existing files and "-" entries for missing
        // ones; other codes, such as web addresses, are used as written.
        QTest::addColumn<QStringList>("codes");    // see NavigationList
        QTest::addColumn<int>("playing");          // -1: nothing plays before the press
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<int>("random");           // the value drawn; -1: no draw allowed
        QTest::addColumn<int>("played");           // -1: nothing
        QTest::addColumn<QString>("nextRL");
        QTest::addColumn<bool>("box");

        const QString untouched = QStringLiteral("untouched");
        // Rows where a search finds nothing expect the field to read this literal text. It differs
        // from the untouched text set before the press, so those rows prove the handler wrote to
        // the field.
        const QString notFound = QStringLiteral("nextRL");
        const QStringList abcd{"+a", "+b", "+c", "+d"};

        // With no entries or no selection, nothing is written: nextRL keeps the untouched text and
        // no draw is made even with shuffle on.
        QTest::newRow("empty list") << QStringList() << -1 << -1 << false << -1 << -1 << untouched << false;
        QTest::newRow("empty list, shuffle on") << QStringList() << -1 << -1 << true << -1 << -1 << untouched << false;
        QTest::newRow("no entry selected while a file plays")
            << abcd << 2 << -1 << false << -1 << -1 << untouched << false;
        QTest::newRow("no entry selected, shuffle on") << abcd << 2 << -1 << true << -1 << -1 << untouched << false;

        // A list of one entry plays that entry again. With shuffle on there is still no draw, so
        // the random column is -1.
        QTest::newRow("single entry: played again")
            << QStringList{"+a"} << 0 << 0 << false << -1 << 0 << "0" << false;
        QTest::newRow("single entry, shuffle on: played again without a draw")
            << QStringList{"+a"} << 0 << 0 << true << -1 << 0 << "0" << false;

        QTest::newRow("first selected: wraps to the last entry")
            << abcd << 0 << 0 << false << -1 << 3 << "3" << false;
        QTest::newRow("first selected, shuffle on: wraps without a draw")
            << abcd << 0 << 0 << true << -1 << 3 << "3" << false;
        // The wrap to the last entry does not go on searching. A missing or web last entry leaves
        // nothing played and shows no message.
        QTest::newRow("first selected, last missing: nothing, no box")
            << QStringList{"+a", "+b", "-c"} << 0 << 0 << false << -1 << -1 << notFound << false;
        QTest::newRow("first selected, last is a web address: nothing, no box")
            << QStringList{"+a", "+b", "http://radio.example/live.mp3"} << 0 << 0 << false << -1
            << -1 << notFound << false;

        QTest::newRow("step back to the entry before")
            << abcd << 2 << 2 << false << -1 << 1 << "1" << false;
        // From entry 3 the step back skips the missing entries 2 and 1 and plays entry 0.
        QTest::newRow("step back passes over missing files")
            << QStringList{"+a", "-b", "-c", "+d"} << 3 << 3 << false << -1 << 0 << "0" << false;
        // When no earlier existing entry is found, the last entry is played instead, which may be
        // the selected one itself.
        QTest::newRow("second selected, first missing: the last entry")
            << QStringList{"-a", "+b", "+c"} << 1 << 1 << false << -1 << 2 << "2" << false;
        QTest::newRow("last selected, no earlier file: the last entry again")
            << QStringList{"-a", "-b", "+c"} << 2 << 2 << false << -1 << 2 << "2" << false;
        QTest::newRow("nothing before and the last missing: nothing, no box")
            << QStringList{"-a", "+b", "-c"} << 1 << 1 << false << -1 << -1 << notFound << false;
        QTest::newRow("entry clicked while another plays: steps back from the clicked one")
            << abcd << 0 << 3 << false << -1 << 2 << "2" << false;
        // This entry stops the search at index 1 with nothing played, while in the next row an
        // https address is passed over and entry 0 plays.
        QTest::newRow("nearest earlier file is named like a web address: nothing, no other tried")
            << QStringList{"+a", "@http:b.mp4", "+c"} << 2 << 2 << false << -1 << -1 << "1" << false;
        QTest::newRow("secure scheme passed over by the step back")
            << QStringList{"+a", "https://radio.example/b.mp3", "+c"} << 2 << 2 << false << -1 << 0 << "0" << false;
        // Selection 5 in a three-entry list steps back to index 2, the last entry.
        QTest::newRow("selection past the end: steps back into the list")
            << QStringList{"+a", "+b", "+c"} << 0 << 5 << false << -1 << 2 << "2" << false;

        // Under shuffle the drawn value is the index played, and each draw must be bounded by the
        // list size, here 4.
        QTest::newRow("shuffle: random entry")
            << abcd << 2 << 2 << true << 0 << 0 << "0" << false;
        QTest::newRow("shuffle: random draws the selected entry")
            << abcd << 2 << 2 << true << 2 << 2 << "2" << false;
        // A drawn missing entry shows the not-found message but leaves the current playback
        // running.
        QTest::newRow("shuffle: random missing file, box, playback goes on")
            << QStringList{"+a", "-b", "+c"} << 2 << 2 << true << 1 << -1 << "1" << true;
        QTest::newRow("shuffle: random web address, nothing, no box")
            << QStringList{"+a", "http://radio.example/live.mp3", "+c"} << 2 << 2 << true << 1
            << -1 << "1" << false;
        // Only the lower-case scheme is treated as a web address; the upper-case one is looked up
        // as a file and reported missing.
        QTest::newRow("shuffle: scheme in capitals drawn, box")
            << QStringList{"+a", "HTTP://radio.example/b.mp3", "+c"} << 2 << 2 << true << 1
            << -1 << "1" << true;
    }

    void choosesTheEntry()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, playing);
        QFETCH(int, selection);
        QFETCH(bool, shuffle);
        QFETCH(int, random);
        QFETCH(int, played);
        QFETCH(QString, nextRL);
        QFETCH(bool, box);

        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, codes);
        // An index of -1 leaves nothing playing before the press.
        list.playCurrent(playing);
        // A real play must clear this hint, while a press that plays nothing must leave it as set
        // here.
        Form1->bPause->SetHint(QStringLiteral("Пауза"));
        Form2->ListBox1->SetItemIndex(selection);
        Form1->nextRL->setText(QStringLiteral("untouched"));
        Form2->cShuffle->setChecked(shuffle);
        // A row with -1 still scripts a value of 0, but the check below then demands that no draw
        // was requested at all.
        ScriptedRandom draws(qMax(random, 0));
        FakeEngine *engine = forms.engine();
        const QString iiCheckBefore = Form2->iiCheck->text();
        const QString loadedBefore = engine->loadedPath();
        const QString listCaptionBefore = Form2->Caption();
        const QString playerCaptionBefore = Form1->Caption();
        // Clearing the log means the empty-log check for rows that play nothing sees only calls
        // made by the press.
        engine->calls.clear();

        Form1->bPreviousClick(Form1->bPrevious);

        QCOMPARE(Form1->nextRL->text(), nextRL);
        if (random < 0)
            QCOMPARE(draws.bounds, QList<int>());
        else
            QCOMPARE(draws.bounds, QList<int>{int(codes.size())});
        // The message names the entry at the index nextRL reports. For the missing-file shuffle
        // row that is "1", so entries[1].
        if (box)
            QCOMPARE(forms.dialogs.messages,
                     QStringList{"Файл " + list.entries[nextRL.toInt()] + " не найден."});
        else
            QCOMPARE(forms.dialogs.messages, QStringList());

        if (played >= 0) {
            QCOMPARE(engine->loadedPath(), list.entries[played]);
            QCOMPARE(engine->status(), MediaEngine::Status::Playing);
            QCOMPARE(engine->position(), 0);
            QCOMPARE(Form2->iiCheck->text(), QString::number(played));
            QCOMPARE(Form2->ListBox1->ItemIndex(), played);
            // For example, playing index 1 of four entries expects the numbers 2 and 4 in the list
            // caption.
            QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет %1 трек из %2")
                                           .arg(played + 1).arg(codes.size()));
            QCOMPARE(Form1->bPause->Hint(), QString());
        } else {
            // Whatever played goes on; only nextRL may have changed.
            QCOMPARE(engine->calls, QStringList());
            QCOMPARE(engine->loadedPath(), loadedBefore);
            QCOMPARE(Form2->iiCheck->text(), iiCheckBefore);
            QCOMPARE(Form2->ListBox1->ItemIndex(), selection);
            QCOMPARE(Form2->Caption(), listCaptionBefore);
            QCOMPARE(Form1->Caption(), playerCaptionBefore);
            QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Пауза"));
        }
    }

    // A 640x360 video expects a window height of 180, half the video height. The full-screen flag
    // or a zero size keeps the height as it was.
    void captionAndHeight_data()
    {
        QTest::addColumn<QSizeF>("videoSize");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("height");       // -1: unchanged

        const QString video = QStringLiteral("Толву.Плеер : clip (640x360) Длительность 00:01:05");
        QTest::newRow("video: half its height") << QSizeF(640, 360) << false << video << 180;
        QTest::newRow("video with the full-screen flag: height unchanged") << QSizeF(640, 360) << true << video << -1;
        QTest::newRow("no video: zero size, height unchanged")
            << QSizeF(0, 0) << false << QStringLiteral("Толву.Плеер : clip (0x0) Длительность 00:01:05") << -1;
    }

    // A wrap over two entries, so iiCheck and nextRL both read the last index.
    void captionAndHeight()
    {
        QFETCH(QSizeF, videoSize);
        QFETCH(bool, fullScreen);
        QFETCH(QString, caption);
        QFETCH(int, height);

        Forms forms;
        startQuiet(forms);
        const QString first = forms.media(QStringLiteral("first.mp3"), 1000, QSizeF(0, 0));
        // The 65000 duration appears as 00:01:05 in the expected captions.
        const QString clip = forms.media(QStringLiteral("clip.mkv"), 65000, videoSize);
        forms.setList({first, clip});
        // Selecting the first of two entries makes the press wrap to index 1, the clip.
        Form2->ListBox1->SetItemIndex(0);
        Form1->fScreen->setChecked(fullScreen);
        const int heightBefore = Form1->Height();

        Form1->bPreviousClick(Form1->bPrevious);

        QCOMPARE(Form1->Caption(), caption);
        QCOMPARE(Form1->Height(), height < 0 ? heightBefore : height);
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form1->nextRL->text(), Form2->iiCheck->text());
    }

    void playStepsInOrder()
    {
        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, {"+a", "+b"});
        list.playCurrent(1);
        forms.engine()->calls.clear();

        Form1->bPreviousClick(Form1->bPrevious);

        // The engine must be paused and unloaded before the new file loads, and volume is set
        // before play.
        QCOMPARE(forms.engine()->calls,
                 (QStringList{"pause", "unload", "load " + list.entries[0], "volume 0.5", "play"}));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
    }

    // Entry 3 plays, the user single-clicks entry 2; the button steps back
    // from the clicked entry, not from the playing one.
    void clicksOnTheListAndThePreviousButton()
    {
        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, {"+a", "+b", "+c", "+d"});
        list.playCurrent(3);
        Form1->bListClick(Form1->bList);
        // The list window must be exposed before the row click, or the click would miss the
        // rendered row.
        QVERIFY(QTest::qWaitForWindowExposed(Form2));

        clickRow(Form2->ListBox1, 2);
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);
        // A single click only selects; the playing file is still entry 3.
        QCOMPARE(forms.engine()->loadedPath(), list.entries[3]);

        // Qt delivers no mouse events to a disabled widget, so the button is enabled before the
        // real click.
        Form1->bPrevious->setEnabled(true);
        QTest::mouseClick(Form1->bPrevious, Qt::LeftButton);

        QCOMPARE(forms.engine()->loadedPath(), list.entries[1]);
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("1"));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    }
};

QTEST_MAIN(TestPrevious)
#include "tst_previous.moc"
