/*
 * Drives the next button handler, Form1->bNextClick, against the fake engine and scripted random
 * draws, then checks which play-list entry loads, what iiCheck and nextRL hold, the two captions
 * and whether a not-found box appears. Each test builds a Forms environment and quiets its timers
 * with startQuiet. It sets up a NavigationList from codes, where the rows show a leading + for an
 * entry whose file exists and - for one whose file is absent. Then it presses next once.
 * choosesTheEntry is table driven; the other tests pin the engine call order, caption formats and
 * the interplay with single clicks in the list window.
 */
#include "forms.h"
#include "navigationlist.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QtTest>

// The next command: which entry it plays from the repeat and shuffle boxes,
// the current entry and the selection; the order of its play steps; and the
// captions it writes.
class TestNext : public QObject {
    Q_OBJECT

    // The player window on screen, with the timers that would change the
    // buttons or run the command themselves stopped.
    static void startQuiet(Forms &forms)
    {
        // The timers are stopped only after start and before any test step, so nothing but the
        // explicit click can run the handler or restyle the buttons.
        forms.start();
        Form1->Timer1->SetEnabled(false);
        Form1->Timer2->SetEnabled(false);
    }

private slots:
    // Each row fixes the list, the current entry, the selection, both boxes and the value the
    // random source returns, then the expected outcome. Example: "last entry, repeat on" with -a,
    // +b, +c and current 2 wraps to the start, passes over the absent a and plays entry 1 without
    // a draw.
    void choosesTheEntry_data()
    {
        QTest::addColumn<QStringList>("codes");    // see NavigationList
        QTest::addColumn<QString>("iiCheck");      // the current entry, playing when it exists
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<int>("random");           // the value drawn; -1: no draw allowed
        QTest::addColumn<int>("played");           // -1: nothing
        QTest::addColumn<QString>("nextRL");
        QTest::addColumn<QString>("iiCheckAfter");
        QTest::addColumn<bool>("box");

        // Sentinels: none is the current-entry text for rows with no current entry, and notFound
        // is the nextRL text the rows expect when the step finds nothing. untouched is seeded into
        // nextRL before the click, so expecting it means the handler never wrote nextRL.
        const QString none = QStringLiteral("iiCheck");
        const QString untouched = QStringLiteral("untouched");
        const QString notFound = QStringLiteral("nextRL");
        const QStringList abc{"+a", "+b", "+c"};

        // With an empty list nothing is drawn, nextRL keeps its seed, and the earlier playback
        // goes on, whatever the boxes say.
        QTest::newRow("empty list") << QStringList() << none << -1 << false << false << -1
                                    << -1 << untouched << none << false;
        QTest::newRow("empty list, repeat and shuffle on") << QStringList() << none << -1 << true << true << -1
                                                           << -1 << untouched << none << false;

        // With one entry and repeat off, the handler draws even with shuffle off; the bound is the
        // list size 1, so the draw can only return 0.
        QTest::newRow("single entry, repeat off, shuffle off: drawn again")
            << QStringList{"+a"} << "0" << 0 << false << false << 0 << 0 << "0" << "0" << false;
        QTest::newRow("single entry, repeat off, shuffle on: drawn again")
            << QStringList{"+a"} << "0" << 0 << false << true << 0 << 0 << "0" << "0" << false;
        // With repeat on, a single entry wraps to itself without consulting the random source, as
        // the -1 random column requires.
        QTest::newRow("single entry, repeat on, shuffle off: wraps to itself")
            << QStringList{"+a"} << "0" << 0 << true << false << -1 << 0 << "0" << "0" << false;
        QTest::newRow("single entry, repeat on, shuffle on: wraps to itself")
            << QStringList{"+a"} << "0" << 0 << true << true << -1 << 0 << "0" << "0" << false;

        QTest::newRow("last entry, repeat on: first existing entry")
            << QStringList{"-a", "+b", "+c"} << "2" << 2 << true << false << -1 << 1 << "1" << "1" << false;
        QTest::newRow("last entry, repeat on, shuffle on: wraps without a draw")
            << QStringList{"-a", "+b", "+c"} << "2" << 2 << true << true << -1 << 1 << "1" << "1" << false;
        QTest::newRow("last entry, repeat on, nothing exists: nothing, no box")
            << QStringList{"-a", "-b", "-c"} << "2" << 2 << true << false << -1 << -1 << notFound << "2" << false;

        // A selection on the last entry with both boxes off still leads to a draw; drawn 1 plays
        // entry 1 and sets the selection and caption to it.
        QTest::newRow("last entry selected, boxes off: random entry")
            << abc << "2" << 2 << false << false << 1 << 1 << "1" << "1" << false;
        // A draw equal to the current entry replays it from the beginning.
        QTest::newRow("last entry selected, boxes off: random draws the same entry")
            << abc << "2" << 2 << false << false << 2 << 2 << "2" << "2" << false;
        // A drawn entry whose file is absent raises the box naming that entry's path. nextRL
        // records the draw, 1, but iiCheck stays 2 and nothing new plays.
        QTest::newRow("last entry selected, boxes off: random missing file, box")
            << QStringList{"+a", "-b", "+c"} << "2" << 2 << false << false << 1 << -1 << "1" << "2" << true;
        // A drawn web address from the last entry neither plays nor raises a box; only nextRL
        // records the draw.
        QTest::newRow("last entry selected, boxes off: random web address, nothing")
            << QStringList{"+a", "http://radio.example/live.mp3", "+c"} << "2" << 2 << false << false << 1
            << -1 << "1" << "2" << false;

        // The draw is triggered by the selection being on the last entry, not by the current
        // entry, which here is 0.
        QTest::newRow("last entry clicked while another is current, repeat off: random, not the next")
            << abc << "0" << 2 << false << false << 2 << 2 << "2" << "2" << false;
        QTest::newRow("last entry clicked while another is current, repeat on: the next")
            << abc << "0" << 2 << true << false << -1 << 1 << "1" << "1" << false;
        // A middle selection does not move the step: from current 0 the next entry is 1, not 3.
        QTest::newRow("middle entry clicked: the step goes on from the current entry")
            << QStringList{"+a", "+b", "+c", "+d"} << "0" << 2 << false << false << -1 << 1 << "1" << "1" << false;

        // Absent files b and c are skipped with no box, so the step lands on d at index 3.
        QTest::newRow("step: next existing entry, missing ones passed over quietly")
            << QStringList{"+a", "-b", "-c", "+d"} << "0" << 0 << false << false << -1 << 3 << "3" << "3" << false;
        // When nothing exists after the current entry, nextRL gets the notFound text, iiCheck
        // keeps 1 and playback is left as it was.
        QTest::newRow("step finds nothing: nothing, no box")
            << QStringList{"+a", "+b", "-c", "-d"} << "1" << 1 << false << false << -1 << -1 << notFound << "1" << false;
        // Repeat on does not wrap here, because the current entry is not the last one.
        QTest::newRow("step finds nothing with repeat on: no wrap")
            << QStringList{"+a", "+b", "-c", "-d"} << "1" << 1 << true << false << -1 << -1 << notFound << "1" << false;

        QTest::newRow("no entry exists, no current entry: step finds nothing")
            << QStringList{"-a", "-b", "-c"} << none << -1 << false << false << -1 << -1 << notFound << none << false;
        // With shuffle on, the box names the drawn entry, b, while iiCheck keeps the current 0.
        QTest::newRow("no entry exists, shuffle: box for the drawn entry")
            << QStringList{"-a", "-b", "-c"} << "0" << 0 << false << true << 1 << -1 << "1" << "0" << true;

        // With no current entry and nothing selected, shuffle on leaves nextRL untouched and draws
        // nothing.
        QTest::newRow("no current entry, shuffle on: nothing")
            << abc << none << -1 << false << true << -1 << -1 << untouched << none << false;
        QTest::newRow("no current entry, shuffle off: first existing entry")
            << QStringList{"-a", "+b", "+c"} << none << -1 << false << false << -1 << 1 << "1" << "1" << false;
        // A selection without a current entry is enough for shuffle to draw from the whole list.
        QTest::newRow("no current entry but one selected, shuffle on: random from the selection")
            << abc << none << 1 << false << true << 0 << 0 << "0" << "0" << false;

        // iiCheck "5" lies past the three entries; the step finds nothing and the text is kept as
        // it was.
        QTest::newRow("current index past the end: step finds nothing")
            << abc << "5" << -1 << false << false << -1 << -1 << notFound << "5" << false;
        QTest::newRow("current index past the end, shuffle on: random from the whole list")
            << abc << "5" << -1 << false << true << 1 << 1 << "1" << "1" << false;
        // The last-entry selection leads to a draw even when the current index is out of range.
        QTest::newRow("current index past the end, last selected: random at the end")
            << abc << "5" << 2 << false << false << 0 << 0 << "0" << "0" << false;
        // A negative current index steps from the start, passing over the absent first entry.
        QTest::newRow("current index negative: step from the first entry")
            << QStringList{"-a", "+b", "+c"} << "-1" << 1 << false << false << -1 << 1 << "1" << "1" << false;
        QTest::newRow("current index negative, shuffle on: nothing")
            << abc << "-1" << 1 << false << true << -1 << -1 << untouched << "-1" << false;

        QTest::newRow("secure scheme passed over by the step")
            << QStringList{"+a", "https://radio.example/b.mp3", "+c"} << "0" << 0 << false << false << -1
            << 2 << "2" << "2" << false;
        QTest::newRow("secure scheme drawn: box")
            << QStringList{"+a", "https://radio.example/b.mp3", "+c"} << "0" << 0 << false << true << 1
            << -1 << "1" << "0" << true;
        QTest::newRow("scheme in capitals drawn: box")
            << QStringList{"+a", "HTTP://radio.example/b.mp3", "+c"} << "0" << 0 << false << true << 1
            << -1 << "1" << "0" << true;

        // These two rows differ only in the current entry. From entry 0 a drawn web address plays;
        // from the last entry it neither plays nor raises a box. The row names call the condition
        // behind this the repeat flag.
        QTest::newRow("shuffle draws a web address, repeat flag true: played")
            << QStringList{"+a", "http://radio.example/live.mp3", "+c"} << "0" << 0 << false << true << 1
            << 1 << "1" << "1" << false;
        QTest::newRow("shuffle draws a web address, repeat flag false: nothing, no box")
            << QStringList{"+a", "http://radio.example/live.mp3", "+c"} << "2" << 2 << false << true << 1
            << -1 << "1" << "2" << false;
        // A drawn existing file plays even from the last entry, unlike the web address above.
        QTest::newRow("shuffle draws an existing file, repeat flag false: played")
            << abc << "2" << 2 << false << true << 1 << 1 << "1" << "1" << false;
        QTest::newRow("step finds an existing file named like a web address: played")
            << QStringList{"+a", "@http:song.mp4"} << "0" << 0 << false << false << -1 << 1 << "1" << "1" << false;
    }

    // Sets up the row's state, clicks next once and compares the fields, the random bounds, the
    // dialog messages and either the played entry or an unchanged engine and caption.
    void choosesTheEntry()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, iiCheck);
        QFETCH(int, selection);
        QFETCH(bool, repeat);
        QFETCH(bool, shuffle);
        QFETCH(int, random);
        QFETCH(int, played);
        QFETCH(QString, nextRL);
        QFETCH(QString, iiCheckAfter);
        QFETCH(bool, box);

        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, codes);
        // For the none rows, toInt fails and gives 0, so entry 0 plays first; the row's own text
        // is written back into iiCheck afterwards.
        list.playCurrent(iiCheck.toInt());
        // Set after playCurrent, so the handler sees the row's selection and not whatever playing
        // left selected.
        Form2->ListBox1->SetItemIndex(selection);
        Form2->iiCheck->setText(iiCheck);
        Form1->nextRL->setText(QStringLiteral("untouched"));
        Form2->cRepeat->setChecked(repeat);
        Form2->cShuffle->setChecked(shuffle);
        // A -1 row still scripts a 0, but the bounds check below demands that no draw was asked
        // for.
        ScriptedRandom draws(qMax(random, 0));
        FakeEngine *engine = forms.engine();
        const QString loadedBefore = engine->loadedPath();
        const QString listCaptionBefore = Form2->Caption();
        // Cleared after setup, so only the handler's own engine calls are compared.
        engine->calls.clear();

        Form1->bNextClick(Form1->bNext);

        QCOMPARE(Form1->nextRL->text(), nextRL);
        QCOMPARE(Form2->iiCheck->text(), iiCheckAfter);
        // Each draw records its bound, which must equal the list size, for example 3 for a, b, c.
        if (random < 0)
            QCOMPARE(draws.bounds, QList<int>());
        else
            QCOMPARE(draws.bounds, QList<int>{int(codes.size())});
        // The box names the entry whose index ended up in nextRL, which in these rows is the drawn
        // one.
        if (box)
            QCOMPARE(forms.dialogs.messages,
                     QStringList{"Файл " + list.entries[nextRL.toInt()] + " не найден."});
        else
            QCOMPARE(forms.dialogs.messages, QStringList());

        if (played >= 0) {
            QCOMPARE(engine->loadedPath(), list.entries[played]);
            QCOMPARE(engine->status(), MediaEngine::Status::Playing);
            QCOMPARE(engine->position(), 0);
            QCOMPARE(Form2->ListBox1->ItemIndex(), played);
            // The list caption is 1-based: played 1 of a, b, c gives track 2 of 3.
            QCOMPARE(Form2->Caption(), QStringLiteral("Список воспроизведения. Играет %1 трек из %2")
                                           .arg(played + 1).arg(codes.size()));
        } else {
            // Whatever played goes on.
            QCOMPARE(engine->calls, QStringList());
            QCOMPARE(engine->loadedPath(), loadedBefore);
            QCOMPARE(Form2->Caption(), listCaptionBefore);
        }
    }

    // Stop and unload come before the load; the hint is emptied so the play
    // button pauses next.
    void playStepsInOrder()
    {
        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, {"+a", "+b"});
        list.playCurrent(0);
        // A non-empty hint is put in place so the test can see the handler empty it.
        Form1->bPause->SetHint(QStringLiteral("Пауза"));
        // kNull and showHint are captured to prove that next leaves them alone.
        const QString kNull = Form1->kNull->text();
        const QString showHint = Form1->showHint->text();
        forms.engine()->calls.clear();

        Form1->bNextClick(Form1->bNext);

        QCOMPARE(forms.engine()->calls,
                 (QStringList{"pause", "unload", "load " + list.entries[1], "volume 0.5", "play"}));
        // 3000 ms is b's duration, the same 00:00:03 shown in the caption.
        QCOMPARE(Form1->TrackBar->Max(), 3000.0f);
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : b (640x360) Длительность 00:00:03"));
        // 180 is half of the 360-pixel video height shown in the caption.
        QCOMPARE(Form1->Height(), 180);
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("pausetoolbuttonbordered"));
        QCOMPARE(Form1->bPause->Hint(), QString());
        QCOMPARE(Form1->kNull->text(), kNull);
        QCOMPARE(Form1->showHint->text(), showHint);
    }

    // A file that exists but does not open ends the steps after the entry is
    // recorded and selected: no list caption, nothing plays.
    void fileThatDoesNotOpenStopsAfterTheSelection()
    {
        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, {"+a"});
        // broken.mp4 exists but is not media, so the engine cannot open it; setList then replaces
        // the list with both entries.
        list.entries << forms.file(QStringLiteral("broken.mp4"));
        forms.setList(list.entries);
        list.playCurrent(0);
        Form2->iiCheck->setText(QStringLiteral("0"));
        const QString listCaption = Form2->Caption();
        const QString playerCaption = Form1->Caption();

        Form1->bNextClick(Form1->bNext);

        // iiCheck, nextRL and the selection all move to the new entry before the load fails.
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("1"));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
        // The load leaves nothing loaded: the earlier entry was unloaded and the broken file did
        // not open.
        QCOMPARE(forms.engine()->loadedPath(), QString());
        QCOMPARE(Form2->Caption(), listCaption);
        QCOMPARE(Form1->Caption(), playerCaption);
    }

    void playerCaption_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<QString>("caption");

        // For a web address the caption keeps the whole address and shows 0x0 and a zero duration.
        // For a file named like one, the whole name is kept, extension included, whereas a plain
        // file such as b loses its extension.
        QTest::newRow("web address drawn: the whole address, no size")
            << QStringList{"+a", "http://radio.example/live.mp3"} << true
            << QStringLiteral("Толву.Плеер : http://radio.example/live.mp3 (0x0) Длительность 00:00:00");
        QTest::newRow("existing file named like a web address: the whole name")
            << QStringList{"+a", "@http:song.mp4"} << false
            << QStringLiteral("Толву.Плеер : http:song.mp4 (640x360) Длительность 00:00:03");
    }

    void playerCaption()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, shuffle);
        QFETCH(QString, caption);

        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, codes);
        list.playCurrent(0);
        Form2->cShuffle->setChecked(shuffle);
        // Drawing 1 makes the shuffle row pick entry 1; the other row reaches entry 1 by the step.
        ScriptedRandom draws(1);

        Form1->bNextClick(Form1->bNext);

        QCOMPARE(forms.engine()->loadedPath(), list.entries[1]);
        QCOMPARE(Form1->Caption(), caption);
        QCOMPARE(Form1->bPause->Hint(), QString());
    }

    void audioFileCaptionCarriesZeroSize()
    {
        Forms forms;
        startQuiet(forms);
        // 65000 ms gives 00:01:05; a zero size must leave the window height alone.
        const QString song = forms.media(QStringLiteral("song.ogg"), 65000, QSizeF(0, 0));
        forms.setList({song});
        const int height = Form1->Height();

        Form1->bNextClick(Form1->bNext);

        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер : song (0x0) Длительность 00:01:05"));
        QCOMPARE(Form1->Height(), height);
    }

    // A single click in the list moves the selection without playing; the
    // next button then steps on from the entry that plays.
    void clicksOnTheListAndTheNextButton()
    {
        Forms forms;
        startQuiet(forms);
        NavigationList list(forms, {"+a", "+b", "+c", "+d"});
        list.playCurrent(0);
        // The list window must be exposed before clickRow, or the click would not reach a real
        // row.
        Form1->bListClick(Form1->bList);
        QVERIFY(QTest::qWaitForWindowExposed(Form2));

        clickRow(Form2->ListBox1, 2);
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);
        // A single click selects without loading: entry 0 still plays.
        QCOMPARE(forms.engine()->loadedPath(), list.entries[0]);

        // Qt ignores mouse events on a disabled widget, so the button is enabled before the real
        // click.
        Form1->bNext->setEnabled(true);
        QTest::mouseClick(Form1->bNext, Qt::LeftButton);

        // The step starts from the playing entry 0, not from the clicked row 2.
        QCOMPARE(forms.engine()->loadedPath(), list.entries[1]);
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    }
};

QTEST_MAIN(TestNext)
#include "tst_next.moc"
