#include "forms.h"
#include "windowinput.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QPushButton>

#include <QListView>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QtTest>

// The 100 ms tick (buttons, position bar, time label), the seek by the
// position bar, the end of a track and the volume slider, over the fake
// engine. The test drives both timers' handlers itself.

namespace {

// The player window shown, with the real ticks of both timers held back.
// Timer2's enabled state still changes as the handlers switch it; only its
// ticks do not arrive.
struct Player {
    Forms forms;
    QSignalBlocker timer1{Form1->Timer1};
    QSignalBlocker timer2{Form1->Timer2};

    Player() { forms.start(); }

    // A list of media files "0.mp3", "1.mp3", ... of the given durations.
    QStringList list(const QList<qint64> &durations)
    {
        QStringList entries;
        for (int i = 0; i < durations.size(); ++i)
            entries << forms.media(QString::number(i) + QStringLiteral(".mp3"), durations[i]);
        forms.setList(entries);
        return entries;
    }

    // Plays entry i as a double-click on the list does.
    void play(int i)
    {
        Form2->ListBox1->SetItemIndex(i);
        Form2->ListBox1DblClick(Form2->ListBox1);
    }

    FakeEngine *engine() { return forms.engine(); }
    QStringList seeks() { return engine()->calls.filter(QRegularExpression(QStringLiteral("^seek "))); }
};

// The values the position bar took, one per change event.
struct BarLog {
    QList<float> values;
    explicit BarLog(TTrackBar *bar)
    {
        QObject::connect(bar, &TTrackBar::OnChange, bar, [this, bar] { values << bar->Value(); });
    }
};

} // namespace

class TestTimers : public QObject {
    Q_OBJECT
private slots:
    void timeLabel_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("label");

        QTest::newRow("start") << 0LL << QStringLiteral("00:00:00");
        QTest::newRow("seconds are truncated") << 1999LL << QStringLiteral("00:00:01");
        QTest::newRow("last second of a minute") << 59999LL << QStringLiteral("00:00:59");
        QTest::newRow("hours, minutes, seconds") << 3723000LL << QStringLiteral("01:02:03");
        QTest::newRow("hours not wrapped at a day") << 86400000LL << QStringLiteral("24:00:00");
        QTest::newRow("three-digit hours get a zero too") << 360000000LL << QStringLiteral("0100:00:00");
    }

    // The tick mirrors the player's position into the bar and the label.
    void timeLabel()
    {
        QFETCH(qint64, position);
        QFETCH(QString, label);

        Player p;
        p.list({400000000});
        p.play(0);
        p.engine()->advance(1);   // away from the start, so that every row moves the bar
        Form1->Timer1Timer(Form1->Timer1);
        Form1->MediaPlayer1->setCurrentTime(position);
        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->TrackBar->Value(), float(position));
        QCOMPARE(Form1->cTime->text(), label);
    }

    void nextAndPreviousButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("nextEnabled");

        QTest::newRow("empty list, repeat off") << 0 << -1 << false << false;
        QTest::newRow("empty list, repeat on") << 0 << -1 << true << true;
        QTest::newRow("entries, nothing selected") << 3 << -1 << false << true;
        QTest::newRow("an earlier entry selected") << 3 << 1 << false << true;
        QTest::newRow("last entry selected, repeat off") << 3 << 2 << false << false;
        QTest::newRow("last entry selected, repeat on") << 3 << 2 << true << true;
    }

    // Each button starts in the state the tick must not leave it in (the
    // previous button in the state it must keep with an empty list).
    void nextAndPreviousButtons()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(bool, repeat);
        QFETCH(bool, nextEnabled);

        Player p;
        p.list(QList<qint64>(count, 3000));
        Form2->ListBox1->SetItemIndex(selected);
        Form2->cRepeat->setChecked(repeat);

        for (const bool previousBefore : {false, true}) {
            Form1->bNext->setEnabled(!nextEnabled);
            Form1->bPrevious->setEnabled(previousBefore);
            Form1->Timer1Timer(Form1->Timer1);
            QCOMPARE(Form1->bNext->isEnabled(), nextEnabled);
            QCOMPARE(Form1->bPrevious->isEnabled(), count > 0 ? true : previousBefore);
        }
    }

    void emptiedListKeepsThePreviousButtonEnabled()
    {
        Player p;
        p.list({3000, 3000});
        QVERIFY(!Form1->bPrevious->isEnabled());   // the list was empty at start
        Form1->Timer1Timer(Form1->Timer1);
        QVERIFY(Form1->bPrevious->isEnabled());

        Form2->ListBox1->Clear();
        Form1->Timer1Timer(Form1->Timer1);
        QVERIFY(Form1->bPrevious->isEnabled());
        QVERIFY(!Form1->bNext->isEnabled());
    }

    void tickGivesTheFocusBackToThePlayButton()
    {
        Player p;
        Form1->VolumeBar->setFocus();
        QCOMPARE(Form1->focusWidget(), Form1->VolumeBar);
        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->focusWidget(), Form1->bPause);
    }

    void nothingLoadedShowsTheStart()
    {
        Player p;
        BarLog log(Form1->TrackBar);
        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->TrackBar->Value(), 0.f);
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
        QVERIFY(log.values.isEmpty());
    }

    void endOfTrackGoesOn_data()
    {
        QTest::addColumn<int>("playing");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("next");

        QTest::newRow("selection on an earlier entry") << 0 << false << 1;
        QTest::newRow("selection on an earlier entry, repeat on") << 1 << true << 2;
        QTest::newRow("last entry, repeat on: back to the first") << 2 << true << 0;
    }

    // Within one tick the ended file is unloaded, the bar goes to 0 (no seek
    // reaches the engine) and the next command plays the next entry.
    void endOfTrackGoesOn()
    {
        QFETCH(int, playing);
        QFETCH(bool, repeat);
        QFETCH(int, next);

        Player p;
        const QStringList entries = p.list({3000, 3000, 3000});
        Form2->cRepeat->setChecked(repeat);
        p.play(playing);
        p.engine()->advance(2500);
        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->TrackBar->Value(), 2500.f);

        p.engine()->finish();
        p.engine()->calls.clear();
        BarLog log(Form1->TrackBar);
        Form1->Timer2Timer(Form1->Timer2);

        QCOMPARE(p.engine()->calls, QStringList({QStringLiteral("pause"), QStringLiteral("unload"),
                                                 QStringLiteral("load ") + entries[next],
                                                 QStringLiteral("volume 0.5"), QStringLiteral("play")}));
        QCOMPARE(log.values, QList<float>{0.f});
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(Form2->ListBox1->ItemIndex(), next);
        QCOMPARE(Form2->iiCheck->text(), QString::number(next));
        QCOMPARE(Form1->nextRL->text(), QString::number(next));
        QVERIFY(Form1->Timer2->Enabled());
    }

    // The last entry without repeat: nothing loaded, the bar at 0, the play
    // look with the hint "Пауза", and no more end-of-track checks until the
    // bar moves, which it does as soon as a file plays again.
    void endOfListReset()
    {
        Player p;
        p.list({3000, 3000, 3000});
        p.play(2);
        p.engine()->advance(2500);
        Form1->Timer1Timer(Form1->Timer1);
        p.engine()->finish();
        p.engine()->calls.clear();

        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(p.engine()->calls, QStringList({QStringLiteral("pause"), QStringLiteral("unload")}));
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(Form1->TrackBar->Value(), 0.f);
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Пауза"));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("playtoolbuttonbordered"));
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);

        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
        QVERIFY(!Form1->Timer2->Enabled());

        // A file starting does not re-arm the check; its first move on the bar does.
        p.play(0);
        Form1->Timer1Timer(Form1->Timer1);
        QVERIFY(!Form1->Timer2->Enabled());
        p.engine()->advance(300);
        Form1->Timer1Timer(Form1->Timer1);
        QVERIFY(Form1->Timer2->Enabled());
        QVERIFY(p.seeks().isEmpty());

        p.engine()->finish();
        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(p.engine()->loadedPath(), Form2->ListBox1->Item(1));
    }

    // With the last entry selected by a single click while an earlier one
    // plays, the end of that file is taken as the end of the list.
    void singleClickOnTheLastEntryEndsTheList()
    {
        Player p;
        p.list({3000, 3000, 3000});
        p.play(0);
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        auto *view = Form2->ListBox1->findChild<QListView *>();
        QVERIFY(view);
        const QRect row = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(Form2->ListBox1->ItemIndex(), 2);
        QCOMPARE(p.engine()->loadedPath(), Form2->ListBox1->Item(0));

        p.engine()->finish();
        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Пауза"));
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(p.engine()->calls.filter(QStringLiteral("load ")).size(), 1);
    }

    // A Stop that leaves the file loaded counts as its end.
    void stopWithoutUnloadingGoesOn()
    {
        Player p;
        const QStringList entries = p.list({3000, 3000, 3000});
        p.play(0);
        p.engine()->advance(1000);
        Form1->MediaPlayer1->Stop();
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Stopped);

        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(p.engine()->loadedPath(), entries[1]);
        QCOMPARE(Form1->MediaPlayer1->State(), TMediaState::Playing);
        QCOMPARE(Form2->ListBox1->ItemIndex(), 1);
    }

    void playingFileIsNotTakenAsEnded()
    {
        Player p;
        const QStringList entries = p.list({3000, 3000});
        p.play(0);
        p.engine()->advance(1000);
        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(p.engine()->loadedPath(), entries[0]);
        QCOMPARE(p.engine()->position(), 1000);
    }

    void fileOpenedWithAnEmptyListEndsAtTheLastEntry_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("armed");

        QTest::newRow("repeat off: end-of-list reset") << false << QStringLiteral("Пауза") << false;
        QTest::newRow("repeat on: next finds nothing") << true << QStringLiteral("Запуск") << true;
    }

    void fileOpenedWithAnEmptyListEndsAtTheLastEntry()
    {
        QFETCH(bool, repeat);
        QFETCH(QString, hint);
        QFETCH(bool, armed);

        Player p;
        p.forms.dialogs.queueOpen({p.forms.media(QStringLiteral("alone.mp3"), 3000)});
        Form1->bOpenClick(Form1->bOpen);
        Form2->cRepeat->setChecked(repeat);
        p.engine()->finish();

        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QCOMPARE(Form1->bPause->Hint(), hint);
        QCOMPARE(Form1->Timer2->Enabled(), armed);
    }

    void dragOfThePositionBarSeeksOnce_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qint64>("seek");

        // The bar's duration is set so that one pixel is 100.5 ms.
        QTest::newRow("502.5 ms: a half goes down to the even 502") << 5 << 502LL;
        QTest::newRow("703.5 ms: a half goes up to the even 704") << 7 << 704LL;
        QTest::newRow("1005 ms: a whole millisecond") << 10 << 1005LL;
    }

    // A real drag with the bar's Tracking off: one change where the thumb is
    // let go, and one seek there, rounded to a whole millisecond.
    void dragOfThePositionBarSeeksOnce()
    {
        QFETCH(int, pixels);
        QFETCH(qint64, seek);

        Player p;
        TTrackBar *bar = Form1->TrackBar;
        QVERIFY(!bar->Tracking());
        // The groove runs between the thumb's half widths (7 px) at both ends;
        // an even length makes a whole duration of 100.5 ms a pixel.
        const int thumb = 7;
        if ((bar->width() - 2 * thumb) % 2 != 0) {
            const int before = bar->width();
            Form1->resize(Form1->width() + 1, Form1->height());
            QTRY_VERIFY(bar->width() != before);
        }
        const int length = bar->width() - 2 * thumb;
        QCOMPARE(length % 2, 0);
        p.list({qint64(length) * 201 / 2, 3000});
        p.play(0);
        Form1->Timer2->SetEnabled(false);
        p.engine()->calls.clear();
        BarLog log(bar);

        const int y = bar->height() / 2;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(thumb, y));
        QTest::mouseMove(bar, QPoint(thumb + pixels / 2, y));
        QTest::mouseMove(bar, QPoint(thumb + pixels, y));
        QVERIFY(log.values.isEmpty());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb + pixels, y));

        QCOMPARE(log.values.size(), 1);
        QCOMPARE(p.seeks(), QStringList{QStringLiteral("seek %1").arg(seek)});
        QCOMPARE(p.engine()->position(), seek);
        QVERIFY(Form1->Timer2->Enabled());
    }

    // After the end-of-list reset: a click on the bar seeks nothing, arms the
    // end-of-track check again, and the next tick puts the bar back to 0.
    void moveOfTheBarWithNothingLoaded()
    {
        Player p;
        p.list({10000});
        p.play(0);
        p.engine()->finish();
        Form1->Timer2Timer(Form1->Timer2);
        QCOMPARE(Form1->MediaPlayer1->Media(), nullptr);
        QVERIFY(!Form1->Timer2->Enabled());
        p.engine()->calls.clear();

        TTrackBar *bar = Form1->TrackBar;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        QVERIFY(bar->Value() > 0.f);
        QVERIFY(Form1->Timer2->Enabled());
        QVERIFY(p.engine()->calls.isEmpty());

        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(bar->Value(), 0.f);
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
    }

    // The new maximum pulls the bar down while the short file is loaded but
    // not started; that seek must not move where it starts.
    void shortFileAfterALongOneStartsAtItsBeginning()
    {
        Player p;
        const QStringList entries = p.list({600000, 2000});
        p.play(0);
        p.engine()->advance(500000);
        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->TrackBar->Value(), 500000.f);

        BarLog log(Form1->TrackBar);
        Form1->bNextClick(Form1->bNext);
        QCOMPARE(p.engine()->loadedPath(), entries[1]);
        QCOMPARE(log.values.first(), 2000.f);
        QCOMPARE(p.engine()->position(), 0);
        QVERIFY(p.seeks().isEmpty());

        Form1->Timer1Timer(Form1->Timer1);
        QCOMPARE(Form1->TrackBar->Value(), 0.f);
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
    }

    void volumeIsOneMinusTheSlider_data()
    {
        QTest::addColumn<float>("slider");
        QTest::addColumn<float>("volume");

        QTest::newRow("right end: full") << 0.f << 1.f;
        QTest::newRow("left end: silent") << 1.f << 0.f;
        QTest::newRow("a quarter from the right") << 0.25f << 0.75f;
    }

    void volumeIsOneMinusTheSlider()
    {
        QFETCH(float, slider);
        QFETCH(float, volume);

        Player p;
        p.list({3000});
        p.play(0);
        Form1->VolumeBar->setValue(slider);
        QCOMPARE(float(p.engine()->volume()), volume);
        QCOMPARE(Form1->MediaPlayer1->Volume(), volume);
    }

    void wheelOnTheSliders_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<float>("before");
        QTest::addColumn<QList<int>>("turns");   // angle deltas, 120 a notch up
        QTest::addColumn<float>("after");
        QTest::addColumn<int>("changes");

        // The volume slider is turned: up moves its thumb right, to louder.
        QTest::newRow("volume: a notch up is louder") << "VolumeBar" << 0.5f << QList<int>{120} << 0.45f << 1;
        QTest::newRow("volume: a notch down is quieter") << "VolumeBar" << 0.5f << QList<int>{-120} << 0.55f << 1;
        QTest::newRow("volume: two notches at once") << "VolumeBar" << 0.5f << QList<int>{240} << 0.4f << 1;
        QTest::newRow("volume: half notches add up") << "VolumeBar" << 0.5f << QList<int>{60, 60} << 0.45f << 1;
        QTest::newRow("volume: full stays full") << "VolumeBar" << 0.f << QList<int>{120} << 0.f << 0;
        QTest::newRow("volume: silent stays silent") << "VolumeBar" << 1.f << QList<int>{-120} << 1.f << 0;
        QTest::newRow("position: a notch up is 5 s on") << "TrackBar" << 10000.f << QList<int>{120} << 15000.f << 1;
        QTest::newRow("position: a notch down is 5 s back") << "TrackBar" << 10000.f << QList<int>{-120} << 5000.f << 1;
        QTest::newRow("position: back past the start holds at 0") << "TrackBar" << 2000.f << QList<int>{-120} << 0.f << 1;
        QTest::newRow("position: on past the end holds at the end")
            << "TrackBar" << 58000.f << QList<int>{120} << 60000.f << 1;
        QTest::newRow("position: a part of a notch moves nothing") << "TrackBar" << 10000.f << QList<int>{40} << 10000.f << 0;
    }

    // A wheel over a slider moves it as a desktop slider moves, through its
    // change event: the volume reaches the player, the position bar seeks.
    void wheelOnTheSliders()
    {
        QFETCH(QString, bar);
        QFETCH(float, before);
        QFETCH(QList<int>, turns);
        QFETCH(float, after);
        QFETCH(int, changes);

        Player p;
        p.list({60000});
        p.play(0);
        TTrackBar *slider = Form1->findChild<TTrackBar *>(bar);
        QVERIFY(slider);
        slider->setValue(before);
        p.engine()->calls.clear();
        BarLog log(slider);
        QWidget *focus = QApplication::focusWidget();

        for (int delta : turns)
            WindowInput::wheel(slider, slider->rect().center(), delta);

        QCOMPARE(slider->Value(), after);
        QCOMPARE(log.values.size(), changes);
        QCOMPARE(QApplication::focusWidget(), focus);
        if (slider == Form1->VolumeBar) {
            QCOMPARE(Form1->MediaPlayer1->Volume(), 1.f - after);
            QCOMPARE(p.engine()->calls.filter(QStringLiteral("volume")).size(), changes);
        } else {
            QCOMPARE(p.seeks().size(), changes);
            QCOMPARE(p.engine()->position(), qint64(after));
        }
    }

    // Over the picture, the time label and the tool bar's buttons the wheel
    // moves neither slider.
    void wheelElsewhereMovesNoSlider()
    {
        Player p;
        p.list({60000});
        p.play(0);
        Form1->TrackBar->setValue(10000.f);
        Form1->VolumeBar->setValue(0.5f);
        p.engine()->calls.clear();

        const QList<QWidget *> others{Form1->Rectangle2, Form1->cTime, Form1->bPause, Form1->bInfo, Form1->ToolBar1};
        for (QWidget *other : others) {
            QVERIFY(other->isVisible());
            WindowInput::wheel(other, QPoint(other->width() / 2, other->height() / 2), 120);
            WindowInput::wheel(other, QPoint(other->width() / 2, other->height() / 2), -240);
        }
        QCOMPARE(Form1->TrackBar->Value(), 10000.f);
        QCOMPARE(Form1->VolumeBar->Value(), 0.5f);
        QVERIFY(p.engine()->calls.isEmpty());
    }

    void volumeSetWithNothingLoadedReachesTheNextFile()
    {
        Player p;
        p.list({3000});
        FakeEngine *engine = p.engine();
        Form1->VolumeBar->setValue(0.2f);
        QVERIFY(engine->calls.filter(QStringLiteral("volume")).isEmpty());

        p.play(0);
        QCOMPARE(float(engine->volume()), 0.8f);
    }
};

QTEST_MAIN(TestTimers)
#include "tst_timers.moc"
