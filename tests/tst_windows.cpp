/*
 * Tests the player's three windows with Qt Test. Each test function builds its own Forms object,
 * usually calls start(), then drives the global Form1, Form2 and Form3 through clicks, keys or
 * direct handler calls. It checks visibility, sizes, design values, placement and drawn pixels.
 * Placement and frame tests read the X server's view through XWindow and branch on whether a
 * window manager runs and whether it places windows itself. A settings file written into the test
 * home before start() and read back after close() carries window places from one start to the
 * next, and savedPlace parses it.
 */
#include "forms.h"
#include "xwindow.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// Where the settings file puts a window: its Top and Left of a section.
QPoint savedPlace(const QByteArray &settings, const QString &section)
{
    // The lazy [^\[]*? cannot cross a '[' so the match stays inside the named section, and Top
    // must come before Left. For "[Form]\nTop=150\nLeft=200\n" with section Form, group 1 is 150
    // and group 2 is 200.
    const QRegularExpression re(QStringLiteral("\\[%1\\][^\\[]*?Top=(-?\\d+)\\s*Left=(-?\\d+)").arg(section));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(settings));
    // Returns x as Left and y as Top, so the example gives QPoint(200, 150). A missing section,
    // missing keys or an empty file give (-1, -1), which callers treat as "no saved place".
    return m.hasMatch() ? QPoint(m.captured(2).toInt(), m.captured(1).toInt()) : QPoint(-1, -1);
}

// QVERIFY returns only from this helper on failure. The test is still marked failed, but the
// caller runs on to its next line.
void showPlayList()
{
    // bList toggles the play-list window, so it is clicked only when the window is hidden;
    // otherwise the click would hide it.
    if (!Form2->isVisible())
        Form1->bListClick(Form1->bList);
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
}

} // namespace

// The three windows: what is shown at start, the list and information
// buttons, closing, and the look of the player window's tool bar.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void onlyThePlayerWindowIsVisibleAtStart()
    {
        // Sizes and caption are compared right after start(), before any user action can resize or
        // rename the windows.
        Forms forms;
        forms.start();
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form1->size(), QSize(910, 366));
        QCOMPARE(Form2->size(), QSize(674, 367));
        QCOMPARE(Form3->size(), QSize(544, 293));
        QCOMPARE(Form1->Caption(), QStringLiteral("Толву.Плеер "));
    }

    void designValuesOfTheStateControls()
    {
        // start() is not called, so these are the values the controls have as constructed, before
        // any start-up code or settings file can change them.
        Forms forms;
        QCOMPARE(Form2->iiCheck->text(), QStringLiteral("iiCheck"));
        QCOMPARE(Form1->nextRL->text(), QStringLiteral("nextRL"));
        QCOMPARE(Form1->showHint->text(), QStringLiteral("showHint"));
        QCOMPARE(Form1->kNull->text(), QStringLiteral("null"));
        QVERIFY(Form2->conTin->isChecked());
        QVERIFY(!Form1->fScreen->isChecked());
        QCOMPARE(Form1->bPause->Hint(), QStringLiteral("Запуск"));
        QCOMPARE(Form1->bPause->StyleLookup(), QStringLiteral("playtoolbuttonbordered"));
        QCOMPARE(Form1->Timer1->Interval(), 100);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer2->Interval(), 1000);
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->hide->Interval(), 5000);
        QVERIFY(!Form1->hide->Enabled());
        QCOMPARE(Form1->VolumeBar->Value(), 0.5f);
        QCOMPARE(Form1->VolumeBar->Max(), 1.0f);
        QCOMPARE(Form1->VolumeBar->RotationAngle(), 180);
        QVERIFY(!Form1->TrackBar->Tracking());
        QCOMPARE(Form1->cTime->text(), QStringLiteral("00:00:00"));
        QCOMPARE(Form2->SearchBox1->text(), QStringLiteral("Поиск ..."));
    }

    void listButtonTogglesThePlayListWindow()
    {
        Forms forms;
        forms.start();
        // Two clicks must return the list window to hidden, showing that the button toggles rather
        // than only shows.
        QTest::mouseClick(Form1->bList, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(Form1->bList, Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        // F12 on the player window opens the list window through the same toggle.
        QTest::keyClick(Form1, Qt::Key_F12);
        QVERIFY(Form2->isVisible());
    }

    void playListWindowIsCentredOnFirstShowingUnlessPlaced()
    {
        {
            Forms forms;
            forms.start();
            Form1->bListClick(Form1->bList);
            QVERIFY(QTest::qWaitForWindowExposed(Form2));
            const QPoint centre = Form2->geometry().center();
            const QPoint screen = Form2->screen()->availableGeometry().center();
            // A tolerance of 2 in Manhattan length allows for integer rounding of the centres when
            // the window or screen size is odd.
            QVERIFY2((centre - screen).manhattanLength() <= 2, "centred on the desktop");
        }
        {
            Forms forms;
            // Only the List section is given, so the player window's place plays no part here.
            // Top=100 and Left=120 must come back as pos() (120, 100).
            forms.writeHome("tolvu.settings.ini", "[List]\nTop=100\nLeft=120\n");
            forms.start();
            Form1->bListClick(Form1->bList);
            QVERIFY(QTest::qWaitForWindowExposed(Form2));
            QCOMPARE(Form2->pos(), QPoint(120, 100));
        }
    }

    void infoButtonShowsTheInformationWindowOnce()
    {
        Forms forms;
        forms.start();
        QTest::mouseClick(Form1->bInfo, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        // Its show handler does not run again for a window that is visible.
        Form3->Memo1->setPlainText(QStringLiteral("marker"));
        QTest::mouseClick(Form1->bInfo, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Memo1->toPlainText(), QStringLiteral("marker"));
    }

    void closingSecondaryWindowsOnlyHidesThem()
    {
        Forms forms;
        forms.start();
        Form1->bListClick(Form1->bList);
        Form1->bInfoClick(Form1->bInfo);
        Form2->ListBox1->Add(QStringLiteral("/m/a.mp3"));
        // close() must return true even though the window only hides; the list entry added just
        // before must survive, with Count() still 1.
        QVERIFY(Form2->close());
        QVERIFY(Form3->close());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form2->ListBox1->Count(), 1);
        QVERIFY(Form1->isVisible());
    }

    void closingThePlayerWindowEndsTheProgramOnce()
    {
        Forms forms;
        forms.start();
        Form1->bListClick(Form1->bList);
        // Both windows report closing through the same TForm::Closed signal, so one spy on each
        // tells whose close ran.
        QSignalSpy closed(Form1, &TForm::Closed);
        QSignalSpy listClosed(Form2, &TForm::Closed);
        QTest::mouseClick(Form1->bExit, Qt::LeftButton);
        // The exit button closes only the player window: one Closed from Form1, none from Form2,
        // and the list window stays visible.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(listClosed.count(), 0);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->isVisible());
        // Its close handler wrote the settings file.
        QVERIFY(forms.readHome("tolvu.settings.ini").contains("Last=0"));
    }

    // Top and Left are the corner of the window's frame as the user sees it,
    // whatever the manager's frame is made of: what a close saves is where
    // the next start puts the frame, start after start. A manager that puts
    // windows where it wants (a tiling one) leaves the saved places as they
    // were.
    void placesRoundTrip_data()
    {
        // Three cases: explicit places for both windows, no settings file at all, and places at or
        // next to the screen's origin.
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("places of a settings file") << QByteArray("[Form]\nTop=150\nLeft=200\n\n[List]\nTop=300\nLeft=350\n");
        QTest::newRow("first start, centred") << QByteArray();
        QTest::newRow("near the screen's corner") << QByteArray("[Form]\nTop=0\nLeft=0\n\n[List]\nTop=1\nLeft=1\n");
    }

    void placesRoundTrip()
    {
        QFETCH(QByteArray, settings);
        // Read once, since the test branches on it in every round.
        const bool managerPlaces = xWindowManagerPlacesItself();
        QPoint player = savedPlace(settings, QStringLiteral("Form"));
        QPoint list = savedPlace(settings, QStringLiteral("List"));
        // Five starts in a row. A place that drifts by even one pixel per start shows up as a
        // mismatch in a later round.
        for (int round = 1; round <= 5; ++round) {
            Forms forms;
            // With empty settings, round 1 writes no file. Later rounds write what the previous
            // close saved, because settings is reassigned below.
            if (!settings.isEmpty())
                forms.writeHome(QStringLiteral("tolvu.settings.ini"), settings);
            forms.start();
            showPlayList();
            // Centring is checked only on a first start without a file and only where the manager
            // leaves placement to the program.
            if (round == 1 && settings.isEmpty() && !managerPlaces) {
                // Without a settings file the window is centred on the desktop.
                const QPoint centre = XWindow::of(Form1).client.center();
                const QPoint screen = Form1->screen()->availableGeometry().center();
                QVERIFY2((centre - screen).manhattanLength() <= 2, "centred on the desktop");
            }
            if (!managerPlaces) {
                if (!settings.isEmpty()) {
                    // QTRY_COMPARE polls, because the manager may reframe or move the window after
                    // it is shown.
                    QTRY_COMPARE(XWindow::of(Form1).frame.topLeft(), player);
                    QTRY_COMPARE(XWindow::of(Form2).frame.topLeft(), list);
                }
                // Top and Left read the frame's corner as the X server has it.
                QTRY_COMPARE(QPoint(Form1->Left(), Form1->Top()), XWindow::of(Form1).frame.topLeft());
                // Only the frame's corner is compared, so frames of any thickness give the same
                // Top and Left.
                QTRY_COMPARE(QPoint(Form2->Left(), Form2->Top()), XWindow::of(Form2).frame.topLeft());
            }
            // The play-list window is hidden at close, as it usually is.
            Form1->bListClick(Form1->bList);
            // The hide is awaited before close() so the saved file reflects a hidden list window.
            QTRY_VERIFY(!Form2->isVisible());
            forms.close();
            settings = forms.readHome(QStringLiteral("tolvu.settings.ini"));
            const QPoint savedPlayer = savedPlace(settings, QStringLiteral("Form"));
            const QPoint savedList = savedPlace(settings, QStringLiteral("List"));
            // player is (-1, -1) only when the previous round had no place to compare, as in round
            // 1 of the empty case. From then on every close must save exactly what the previous
            // start had.
            if (player != QPoint(-1, -1)) {
                QCOMPARE(savedPlayer, player);
                QCOMPARE(savedList, list);
            }
            // This round's saved places become the expected ones for the next round.
            player = savedPlayer;
            list = savedList;
        }
    }

    // Hidden and shown again, the play-list window comes back where it was,
    // time after time.
    void playListWindowComesBackWhereItWas()
    {
        Forms forms;
        forms.writeHome(QStringLiteral("tolvu.settings.ini"), "[List]\nTop=300\nLeft=350\n");
        forms.start();
        showPlayList();
        // Framed and placed: the manager states the frame, where it does.
        const bool statesFrames = xWindowManagerRunning() && !xWindowManagerPlacesItself();
        XWindow first;
        // The assignment inside QTRY_VERIFY re-reads the X window on each poll, until it is found
        // and, where expected, has its frame stated.
        QTRY_VERIFY((first = XWindow::of(Form2)).found && (first.frameStated || !statesFrames));
        const QPoint corner(Form2->Left(), Form2->Top());
        // Three more showings after the first, each with a hide before it.
        for (int showing = 2; showing <= 4; ++showing) {
            Form1->bListClick(Form1->bList);
            QTRY_VERIFY(!Form2->isVisible());
            // Top and Left must keep their value while the window is hidden, not reset to zero or
            // to a frame-less position.
            QCOMPARE(QPoint(Form2->Left(), Form2->Top()), corner);
            showPlayList();
            XWindow x;
            // Both client and frame must match the first showing exactly. The message prints both
            // pairs of corners when polling runs out.
            QTRY_VERIFY2((x = XWindow::of(Form2), x.client == first.client && x.frame == first.frame),
                         qPrintable(QStringLiteral("showing %1: client %2,%3 frame %4,%5; first client %6,%7 frame %8,%9")
                                        .arg(showing)
                                        .arg(x.client.x()).arg(x.client.y()).arg(x.frame.x()).arg(x.frame.y())
                                        .arg(first.client.x()).arg(first.client.y())
                                        .arg(first.frame.x()).arg(first.frame.y())));
            QCOMPARE(QPoint(Form2->Left(), Form2->Top()), corner);
        }
    }

    // The play-list window is fixed in size and offers no title-bar buttons,
    // the information window is fixed in size, the player window resizable.
    void framesAsDesigned()
    {
        Forms forms;
        forms.start();
        showPlayList();
        Form1->bInfoClick(Form1->bInfo);
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        const bool manager = xWindowManagerRunning();
        const QStringList maximise = {QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ"),
                                      QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")};

        const XWindow list = XWindow::of(Form2);
        // Title and border, moving only: no menu, minimise, maximise or close.
        QCOMPARE(list.motifHints, (QList<quint32>{3, 4, 2 | 8, 0, 0}));
        // Equal minimum and maximum sizes at the design size are what fix the window's size for
        // the manager.
        QCOMPARE(list.minSize, QSize(674, 367));
        QCOMPARE(list.maxSize, QSize(674, 367));

        const XWindow info = XWindow::of(Form3);
        QCOMPARE(info.minSize, QSize(544, 293));
        QCOMPARE(info.maxSize, QSize(544, 293));

        const XWindow player = XWindow::of(Form1);
        // An empty maximum means no limit. Otherwise it must be taller than the design height of
        // 366, so the player window can grow.
        QVERIFY(player.maxSize.isEmpty() || player.maxSize.height() > 366);
        if (manager) {
            for (const XWindow *fixed : {&list, &info}) {
                // The allowed actions are polled until non-empty, because the manager publishes
                // them after it takes the window. ofId is used so each poll reads the window
                // afresh.
                QTRY_VERIFY(!XWindow::ofId(fixed == &list ? Form2->winId() : Form3->winId()).allowedActions.isEmpty());
                const QStringList actions = XWindow::ofId(fixed == &list ? Form2->winId() : Form3->winId()).allowedActions;
                QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")), qPrintable(actions.join(' ')));
                for (const QString &action : maximise)
                    QVERIFY2(!actions.contains(action), qPrintable(actions.join(' ')));
            }
            // The player window must keep the resize action that the fixed windows lack.
            QTRY_VERIFY(XWindow::of(Form1).allowedActions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
        }
    }

    // Half the video height while it fits; a taller video leaves the whole
    // window, every control with it, on the screen's free area.
    void windowHeightForAVideo_data()
    {
        // halfHeight says whether the window should take half the video height or be capped by the
        // screen's free area.
        QTest::addColumn<QSizeF>("video");
        QTest::addColumn<bool>("halfHeight");
        // For 1280x720 the expected window height is 720 / 2 = 360; for 1920x1080 it is 540.
        QTest::newRow("1280x720: half the height") << QSizeF(1280, 720) << true;
        QTest::newRow("1920x1080: half the height") << QSizeF(1920, 1080) << true;
        QTest::newRow("3840x2160: as tall as the screen allows") << QSizeF(3840, 2160) << false;
        QTest::newRow("8000x8000: as tall as the screen allows") << QSizeF(8000, 8000) << false;
    }

    void windowHeightForAVideo()
    {
        QFETCH(QSizeF, video);
        QFETCH(bool, halfHeight);
        Forms forms;
        // Top=600 starts the window low, so a taller window must also move up to stay on the
        // screen.
        forms.writeHome(QStringLiteral("tolvu.settings.ini"), "[Form]\nTop=600\nLeft=100\n");
        forms.start();
        forms.setList({forms.media(QStringLiteral("clip.mp4"), 60000, video)});
        // The width is taken before playing, since only the height may change.
        const int width = Form1->width();
        Form1->PlayEntry(0);

        const QRect area = Form1->screen()->availableGeometry();
        XWindow x;
        // Polled until the X client matches Qt's geometry, the whole frame lies in the free area,
        // and the height fits the case: half the video height, or a frame exactly as tall as the
        // free area.
        QTRY_VERIFY2((x = XWindow::of(Form1), x.client == Form1->geometry() && area.contains(x.frame)
                                                  && (halfHeight ? Form1->height() == int(video.height()) / 2
                                                                 : x.frame.height() == area.height())),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4 height %5")
                                    .arg(x.frame.x()).arg(x.frame.y()).arg(x.frame.width()).arg(x.frame.height())
                                    .arg(Form1->height())));
        QCOMPARE(Form1->width(), width);
        // Every visible control of the tool bar, checked at its global position, must lie inside
        // the free area too.
        for (QWidget *control : Form1->ToolBar1->findChildren<QWidget *>()) {
            if (!control->isVisible())
                continue;
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(area.contains(onScreen), qPrintable(control->objectName()));
        }
    }

    void checkBoxesStandApartFromTheirLabels_data()
    {
        // Each row pairs a label with the check box to its right, both looked up by object name in
        // the list window.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("repeat") << "Label2" << "cRepeat";
        QTest::newRow("shuffle") << "Label1" << "cShuffle";
    }

    // A gap lies between a label's text and the box to its right, under the
    // player's style; a click on the label or into the gap ticks nothing.
    void checkBoxesStandApartFromTheirLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, box);

        QFile style(QStringLiteral(":/tolvu.qss"));
        QVERIFY(style.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        // The scope guard clears the application style sheet when the test ends, pass or fail, so
        // later tests run with plain styling.
        const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Forms forms;
        forms.start();
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        auto *text = Form2->findChild<QLabel *>(label);
        auto *check = Form2->findChild<QCheckBox *>(box);
        QVERIFY(text && check);

        // The text's right edge below is measured from the label's left side, which holds only for
        // left-aligned text.
        QVERIFY(text->alignment() & Qt::AlignLeft);
        // The label's left, plus its contents margin, plus the pixel advance of its text gives
        // where the visible text ends.
        const int textRight =
            text->x() + text->contentsRect().left() + text->fontMetrics().horizontalAdvance(text->text());
        QStyleOptionButton option;
        option.initFrom(check);
        // The indicator rectangle comes in the box's own coordinates and is shifted by the box's
        // position to be compared with the label's.
        const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)
                                    .translated(check->pos());
        // At least 5 pixels must separate the text's end from the box, and the message reports the
        // measured gap.
        QVERIFY2(indicator.left() - textRight >= 5,
                 qPrintable(QStringLiteral("gap %1 px").arg(indicator.left() - textRight)));

        const int y = text->y() + text->height() / 2;
        // One click near the label's right end and one just past it on Layout1, into the gap, must
        // both leave the box unticked.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 2, text->height() / 2));
        QTest::mouseClick(Form2->Layout1, Qt::LeftButton, {}, QPoint(text->geometry().right() + 2, y));
        QVERIFY(!check->isChecked());
        // The indicator's centre is converted back into the box's coordinates, and a click there
        // must tick it.
        QTest::mouseClick(check, Qt::LeftButton, {}, indicator.translated(-check->pos()).center());
        QVERIFY(check->isChecked());
    }

    void toolBarButtonsShowTheirIconsInOrder()
    {
        Forms forms;
        forms.start();
        // Expected left-to-right order of the tool bar's controls.
        const QList<QWidget *> order = {Form1->bOpen, Form1->bPause, Form1->Button2, Form1->bList,
                                        Form1->bPrevious, Form1->bNext, Form1->Button1, Form1->Show,
                                        Form1->VolumeBar, Form1->bInfo, Form1->bExit};
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->x() < order[i]->x(), qPrintable(order[i]->objectName()));
        // The exit button ends flush with the bar's right edge: its right pixel is width - 1.
        QCOMPARE(Form1->bExit->geometry().right(), Form1->ToolBar1->width() - 1);
        QCOMPARE(Form1->bPause->size(), QSize(46, 46));
        QCOMPARE(Form1->ToolBar1->height(), 46);
        QCOMPARE(Form1->Rectangle3->height(), 20);
        QCOMPARE(Form1->VolumeBar->width(), 195);
        QCOMPARE(Form1->cTime->width(), 77);

        // Every button draws an icon: some light pixels on the dark bar.
        const QImage bar = Form1->ToolBar1->grab().toImage();
        for (QWidget *w : order) {
            // The volume bar draws no icon, so it is skipped in the pixel count.
            if (w == Form1->VolumeBar)
                continue;
            const QImage image = bar.copy(w->geometry());
            int light = 0;
            // Pixels with a grey value above 150 count as light, and more than 20 of them in a
            // button's area mean an icon was drawn.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    light += qGray(image.pixel(x, y)) > 150;
            QVERIFY2(light > 20, qPrintable(w->objectName() + QStringLiteral(" shows no icon")));
        }
    }
};

// QTEST_MAIN creates the application object the windows need and runs every private slot as a
// test.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
