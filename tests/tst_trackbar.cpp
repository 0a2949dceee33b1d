/*
 * Exercises TTrackBar, a slider holding a float Value kept within Min..Max that raises OnChange
 * from inside a write, and only when the stored float changes. Rows cover writes made through the
 * setters and through the property system. They also cover drags, where Tracking decides between a
 * change on every move and a single change at release, and clicks on the groove. Further rows
 * cover RotationAngle 180, which puts value 0 at the right end, the fill rectangle and the wheel
 * with its WheelStep. ChangeLog records the value at each event. showBar fixes the widget's size,
 * so fixed pixel positions map to known values.
 */
#include "platform/widgets/TTrackBar.h"

#include <QtTest>

#include <limits>

// The track bar's value, its change event and its mouse handling.
class TestTrackBar : public QObject {
    Q_OBJECT
private:
    // Every change event with the value the bar held when it was raised.
    struct ChangeLog {
        // The slot reads Value() when OnChange fires, so each entry shows what the bar had already
        // stored at that moment.
        explicit ChangeLog(TTrackBar &bar)
        {
            QObject::connect(&bar, &TTrackBar::OnChange, &bar, [this, &bar] { seen.append(bar.Value()); });
        }
        QList<float> seen;
    };

    // A shown bar 210 px wide: the thumb's centre runs from x 7 (one end) to
    // x 203 (the other), 196 px for the whole range.
    static constexpr int barWidth = 210;
    static constexpr int firstX = 7;
    // 210 − 2·7 = 196. With Max 100, firstX + length/4 = 7 + 49 = 56 maps to 25, and firstX +
    // length/2 = 105 maps to 50.
    static constexpr int length = 196;

    static void showBar(TTrackBar &bar)
    {
        // A fixed size keeps the pixel constants valid whatever size the style would choose.
        bar.setFixedSize(barWidth, 20);
        bar.show();
        // Mouse events are sent only after the window is exposed, so they reach a mapped widget.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    }

private slots:
    void writes_data()
    {
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("written");
        QTest::addColumn<float>("minAfter");
        QTest::addColumn<float>("maxAfter");
        QTest::addColumn<float>("valueAfter");
        QTest::addColumn<int>("changes");

        QTest::newRow("value inside the range") << 0.f << 10.f << 5.f << "Value" << 7.0 << 0.f << 10.f << 7.f << 1;
        QTest::newRow("value written unchanged") << 0.f << 10.f << 5.f << "Value" << 5.0 << 0.f << 10.f << 5.f << 0;
        QTest::newRow("value above max held at max") << 0.f << 10.f << 5.f << "Value" << 12.0 << 0.f << 10.f << 10.f << 1;
        QTest::newRow("value above max, at max") << 0.f << 10.f << 10.f << "Value" << 12.0 << 0.f << 10.f << 10.f << 0;
        QTest::newRow("value below min held at min") << 0.f << 10.f << 5.f << "Value" << -3.0 << 0.f << 10.f << 0.f << 1;
        // NaN fails every comparison against the bounds; the rows expect Min.
        QTest::newRow("value NaN goes to min") << 0.f << 10.f << 5.f << "Value"
                                               << std::numeric_limits<double>::quiet_NaN() << 0.f << 10.f << 0.f << 1;
        // Lowering Max below the value clamps the value as well, and that counts as one change.
        QTest::newRow("max below value pulls it down") << 0.f << 10.f << 5.f << "Max" << 3.0 << 0.f << 3.f << 3.f << 1;
        QTest::newRow("max equal to value") << 0.f << 10.f << 5.f << "Max" << 5.0 << 0.f << 5.f << 5.f << 0;
        QTest::newRow("max above value") << 0.f << 10.f << 5.f << "Max" << 3.6e7 << 0.f << 3.6e7f << 5.f << 0;
        // Max 0 collapses the range to [0, 0], so the value falls to 0.
        QTest::newRow("max 0 with nothing loaded") << 0.f << 10.f << 5.f << "Max" << 0.0 << 0.f << 0.f << 0.f << 1;
        // A Max below Min drags Min down with it, so all three end at 1.
        QTest::newRow("max below min lowers min") << 2.f << 10.f << 5.f << "Max" << 1.0 << 1.f << 1.f << 1.f << 1;
        QTest::newRow("min above value pushes it up") << 0.f << 10.f << 5.f << "Min" << 6.0 << 6.f << 10.f << 6.f << 1;
        // A Min above Max raises Max to match, and the value follows.
        QTest::newRow("min above max raises max") << 0.f << 10.f << 5.f << "Min" << 12.0 << 12.f << 12.f << 12.f << 1;
        QTest::newRow("ten hours in ms exact") << 0.f << 3.6e7f << 0.f << "Value" << 3.6e7 << 0.f << 3.6e7f << 3.6e7f << 1;
        // 16777217 = 2^24 + 1 has no exact float; it rounds to 16777216.
        QTest::newRow("2^24 + 1 ms holds the nearest float")
            << 0.f << 3.6e7f << 0.f << "Value" << 16777217.0 << 0.f << 3.6e7f << 16777216.f << 1;
        // The comparison is made after rounding to float, so writing 16777217 over a stored
        // 16777216 raises no event.
        QTest::newRow("nearest float equal to value is no change")
            << 0.f << 3.6e7f << 16777216.f << "Value" << 16777217.0 << 0.f << 3.6e7f << 16777216.f << 0;
        // Above 2^24 the float step is 2, so 16777218 is the next float after 16777216, and
        // writing it is a change.
        QTest::newRow("one float step above 2^24 is a change")
            << 0.f << 3.6e7f << 16777216.f << "Value" << 16777218.0 << 0.f << 3.6e7f << 16777218.f << 1;
    }

    // Writes through the setters and through the property system, which is
    // how a form description sets them.
    void writes()
    {
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(float, value);
        QFETCH(QString, property);
        QFETCH(double, written);
        QFETCH(float, minAfter);
        QFETCH(float, maxAfter);
        QFETCH(float, valueAfter);
        QFETCH(int, changes);

        // The setter path gets float(written), while the property path gets a double QVariant that
        // the property system converts; both paths must end in the same state.
        for (bool viaProperty : {false, true}) {
            TTrackBar bar;
            // Max is written before Min, so Min is judged against the row's Max rather than the
            // default. Value comes last and lands within both.
            bar.setMax(max);
            bar.setMin(min);
            bar.setValue(value);
            // This confirms the start value was stored unclamped, so only the write under test is
            // counted.
            QCOMPARE(bar.Value(), value);
            // The log is attached after the setup, so the setup's own changes are not counted.
            ChangeLog log(bar);
            if (viaProperty)
                QVERIFY(bar.setProperty(property.toLatin1(), QVariant(written)));
            else if (property == "Value")
                bar.setValue(float(written));
            else if (property == "Max")
                bar.setMax(float(written));
            else
                bar.setMin(float(written));
            QCOMPARE(bar.Min(), minAfter);
            QCOMPARE(bar.Max(), maxAfter);
            QCOMPARE(bar.Value(), valueAfter);
            QCOMPARE(log.seen.size(), changes);
            // The event is raised inside the write, with the new value in place.
            for (float seen : log.seen)
                QCOMPARE(seen, valueAfter);
        }
    }

    void designDefaults()
    {
        TTrackBar bar;
        QCOMPARE(bar.Min(), 0.f);
        QCOMPARE(bar.Value(), 0.f);
        QCOMPARE(bar.Tag(), 0);
        QVERIFY(bar.Tracking());
        QCOMPARE(bar.RotationAngle(), 0);
        QVERIFY(bar.focusPolicy() & Qt::TabFocus);
        // setProperty returns true only for a declared property, so these calls also confirm that
        // RotationAngle and Tracking are exposed by name.
        QVERIFY(bar.setProperty("RotationAngle", 180));
        QCOMPARE(bar.RotationAngle(), 180);
        QVERIFY(bar.setProperty("Tracking", false));
        QVERIFY(!bar.Tracking());
    }

    void drag_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QList<int>>("moves");     // pointer x positions after the press on the thumb
        QTest::addColumn<int>("changesWhileDragging");
        QTest::addColumn<float>("valueAfter");
        QTest::addColumn<int>("changesAfter");

        // The pointer moves to x 27, then 67, then 105; 105 is 98/196 of the groove, which is
        // value 50.
        const QList<int> toHalf{firstX + 20, firstX + 60, firstX + length / 2};
        QTest::newRow("tracking off: once, at the release") << false << 0 << toHalf << 0 << 50.f << 1;
        QTest::newRow("tracking on: every move") << true << 0 << toHalf << 3 << 50.f << 3;
        QTest::newRow("tracking off, turned: once, at the release") << false << 180 << toHalf << 0 << 50.f << 1;
        // The drag returns to x 7, which is value 0. That equals the stored 0, so the release
        // raises nothing.
        QTest::newRow("tracking off: back to the start is no change")
            << false << 0 << QList<int>{firstX + 40, firstX} << 0 << 0.f << 0;
        // Both 209 and 260 lie beyond the thumb's last centre at x 203, so the value clamps to Max
        // 100.
        QTest::newRow("tracking off: past the end holds max")
            << false << 0 << QList<int>{barWidth - 1, barWidth + 50} << 0 << 100.f << 1;
        // With no moves, the release happens at firstX, where the press was.
        QTest::newRow("tracking off: grabbed and let go without a move") << false << 0 << QList<int>{} << 0 << 0.f << 0;
    }

    void drag()
    {
        QFETCH(bool, tracking);
        QFETCH(int, rotation);
        QFETCH(QList<int>, moves);
        QFETCH(int, changesWhileDragging);
        QFETCH(float, valueAfter);
        QFETCH(int, changesAfter);

        TTrackBar bar;
        bar.setMax(100);
        bar.setTracking(tracking);
        bar.setRotationAngle(rotation);
        showBar(bar);
        ChangeLog log(bar);

        // Value 0 lies at the left end, or at the right end when turned.
        auto mirrored = [&](int x) { return rotation == 180 ? barWidth - x : x; };
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(mirrored(firstX), 10));
        for (int x : moves)
            QTest::mouseMove(&bar, QPoint(mirrored(x), 10));
        QCOMPARE(log.seen.size(), changesWhileDragging);
        // Without tracking, the stored value stays at 0 until the release.
        if (!tracking)
            QCOMPARE(bar.Value(), 0.f);
        // The release happens at the last move, or on the thumb when there were no moves.
        const int releaseX = moves.isEmpty() ? firstX : moves.last();
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(mirrored(releaseX), 10));
        QCOMPARE(bar.Value(), valueAfter);
        QCOMPARE(log.seen.size(), changesAfter);
    }

    void clickOnGroove_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("x");
        QTest::addColumn<float>("valueAfter");

        QTest::newRow("tracking off, a quarter in") << false << 0 << firstX + length / 4 << 25.f;
        QTest::newRow("tracking on, a quarter in") << true << 0 << firstX + length / 4 << 25.f;
        // x 56 is 49 px from the left but 147 px from the value-0 end on the right, so the value
        // is 147/196·100 = 75.
        QTest::newRow("turned, a quarter in from the left") << false << 180 << firstX + length / 4 << 75.f;
        QTest::newRow("turned, at the right end") << false << 180 << firstX + length << 0.f;
        // x 209 lies beyond the right end's x 203, so it clamps to value 0.
        QTest::newRow("turned, beyond the right end") << true << 180 << barWidth - 1 << 0.f;
        QTest::newRow("at the right end") << false << 0 << firstX + length << 100.f;
    }

    // The bar starts at the middle, so the thumb is away from every click.
    void clickOnGroove()
    {
        QFETCH(bool, tracking);
        QFETCH(int, rotation);
        QFETCH(int, x);
        QFETCH(float, valueAfter);

        TTrackBar bar;
        bar.setMax(100);
        // At 50 the thumb sits at x 105, away from every row's x, so each press lands on the
        // groove.
        bar.setValue(50);
        bar.setTracking(tracking);
        bar.setRotationAngle(rotation);
        showBar(bar);
        ChangeLog log(bar);

        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(bar.Value(), valueAfter);
        // A click jumps straight to the pointed value, and raises exactly one change with tracking
        // on or off.
        QCOMPARE(log.seen.size(), 1);
    }

    // The position bar is written by the clock while the user drags it: the
    // release still puts the value where the thumb was let go.
    void writeDuringDragThenReleaseWins()
    {
        TTrackBar bar;
        bar.setMax(100);
        bar.setTracking(false);
        showBar(bar);
        ChangeLog log(bar);

        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(firstX, 10));
        QTest::mouseMove(&bar, QPoint(firstX + length / 2, 10));
        // This write raises its own change (30) at once; the drag carries on regardless.
        bar.setValue(30);
        QTest::mouseMove(&bar, QPoint(firstX + length / 4, 10));
        // The release at x 56 sets 25, which overrides the 30 written during the drag.
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(firstX + length / 4, 10));
        QCOMPARE(log.seen, (QList<float>{30.f, 25.f}));
    }

    void fillRunsFromTheLeftEnd_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("filledTo");   // x where the filled part ends

        QTest::newRow("at min: empty") << 0 << 0.f << firstX;
        QTest::newRow("a quarter") << 0 << 25.f << firstX + length / 4;
        QTest::newRow("at max: full") << 0 << 100.f << firstX + length;
        // Turned end for end (the volume slider, volume = 1 - value): the
        // fill grows as the value falls, with the volume heard.
        QTest::newRow("turned, at min: full") << 180 << 0.f << firstX + length;
        // Turned, the value 25 is heard as volume 0.75, so the fill runs 3/4 of the groove: 7 +
        // 147 = 154.
        QTest::newRow("turned, a quarter") << 180 << 25.f << firstX + length * 3 / 4;
        QTest::newRow("turned, at max: empty") << 180 << 100.f << firstX;
    }

    void fillRunsFromTheLeftEnd()
    {
        QFETCH(int, rotation);
        QFETCH(float, value);
        QFETCH(int, filledTo);

        TTrackBar bar;
        bar.setMax(100);
        bar.setRotationAngle(rotation);
        bar.setValue(value);
        showBar(bar);
        // filledRect is in widget coordinates; every row expects its left edge at firstX.
        const QRectF filled = bar.filledRect();
        QCOMPARE(filled.left(), double(firstX));
        QCOMPARE(filled.right(), double(filledTo));
        QVERIFY(filled.height() > 0);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<float>("step");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<float>("after");
        QTest::addColumn<bool>("accepted");

        // 120 is one notch, and WheelStep 5 takes 50 to 55.
        QTest::newRow("up moves right") << 0 << 5.f << QPoint(0, 120) << false << 55.f << true;
        // Turned, a move to the right lowers the value: 50 goes to 45.
        QTest::newRow("turned: up moves right, to a lower value") << 180 << 5.f << QPoint(0, 120) << false << 45.f << true;
        QTest::newRow("down moves left") << 0 << 5.f << QPoint(0, -120) << false << 45.f << true;
        // The event's inverted flag reverses the direction, so up gives 45.
        QTest::newRow("natural scrolling turns it round") << 0 << 5.f << QPoint(0, 120) << true << 45.f << true;
        // A negative x angle counts as a move to the right, which gives 55.
        QTest::newRow("sideways wheel to the right") << 0 << 5.f << QPoint(-120, 0) << false << 55.f << true;
        // With WheelStep 0 the event stays unaccepted, so it passes to the parent and the value
        // stays at 50.
        QTest::newRow("no step: left to the widgets beneath") << 0 << 0.f << QPoint(0, 120) << false << 50.f << false;
    }

    void wheel()
    {
        QFETCH(int, rotation);
        QFETCH(float, step);
        QFETCH(QPoint, angle);
        QFETCH(bool, inverted);
        QFETCH(float, after);
        QFETCH(bool, accepted);

        TTrackBar bar;
        bar.setMax(100);
        bar.setValue(50);
        bar.setRotationAngle(rotation);
        QVERIFY(bar.setProperty("WheelStep", step));
        showBar(bar);
        ChangeLog log(bar);
        // The event is sent at (100, 10) with a null pixel delta, so only the angle delta moves
        // the bar.
        QWheelEvent event(QPointF(100, 10), bar.mapToGlobal(QPointF(100, 10)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, inverted);
        QCoreApplication::sendEvent(&bar, &event);
        QCOMPARE(event.isAccepted(), accepted);
        QCOMPARE(bar.Value(), after);
        // A change event is expected only in the rows where the value moves away from 50.
        QCOMPARE(log.seen.size(), after == 50.f ? 0 : 1);
    }

    // Large ranges: a click lands on the value under the pointer without
    // losing the float's precision to an integer slider range.
    void clickOnLargeRange()
    {
        TTrackBar bar;
        bar.setMax(3.6e7f);
        bar.setTracking(false);
        showBar(bar);
        // x 105 is 98/196 = 0.5 of the groove, and 0.5·3.6e7 = 1.8e7, which a float holds exactly.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(firstX + length / 2, 10));
        QCOMPARE(bar.Value(), 1.8e7f);
    }

    // Hiding the bar in the middle of a drag (the position strip hides in
    // full screen) drops the drag; the next click works as usual.
    void hideDuringDragDropsIt()
    {
        TTrackBar bar;
        bar.setMax(100);
        bar.setTracking(false);
        showBar(bar);
        ChangeLog log(bar);

        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(firstX, 10));
        QTest::mouseMove(&bar, QPoint(firstX + length / 2, 10));
        // Hiding the bar drops the press that is in progress, so the next release belongs to no
        // drag.
        bar.hide();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(firstX + length / 2, 10));
        // The value stays 0 with no event, so the dragged position to x 105 was discarded.
        QCOMPARE(bar.Value(), 0.f);
        QCOMPARE(log.seen.size(), 0);
        // x 56 maps to 25; a single event shows that a fresh click still works after the drop.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(firstX + length / 4, 10));
        QCOMPARE(log.seen, QList<float>{25.f});
    }
};

// QTEST_MAIN rather than the guiless form, because these bars are shown and take real mouse
// events.
QTEST_MAIN(TestTrackBar)
#include "tst_trackbar.moc"
