#include "forms.h"
#include "playstate.h"
#include "windowinput.h"
#include "xwindow.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using WindowInput::key;

namespace {

using Border = TForm::TFormBorderStyle;

const QString kPause = QStringLiteral("Пауза");
const QString kLaunch = QStringLiteral("Запуск");

// The ways into and out of full screen, as the user takes them.
enum class Way { Button, Key, DoubleClick };
// What happened in full screen before the leave.
enum class Before { Nothing, FileEnded, BarsHidden };

// A double-click through the window system on a spot of the player window.
void doubleClickAt(QWidget *widget, QPoint spot)
{
    QTest::mouseDClick(Form1->windowHandle(), Qt::LeftButton, {}, widget->mapTo(Form1, spot));
}

void doubleClickToolBar()
{
    const QPoint spot = WindowInput::emptySpot(Form1->ToolBar1);
    QVERIFY2(!spot.isNull(), "the tool bar has an empty spot");
    doubleClickAt(Form1->ToolBar1, spot);
}

// A window system without a window manager takes no new frame by itself:
// after a change of the border the window is shown anew and activated.
void settle()
{
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
}

// Gives a control of the player window the keyboard focus. Other tests'
// windows on the same display may take the window's activation in between:
// the window asks again until the control has it.
void focusOn(QWidget *control)
{
    QTRY_VERIFY_WITH_TIMEOUT((Form1->activateWindow(), control->setFocus(), control->hasFocus()), 15000);
}

void enter(Way way)
{
    switch (way) {
    case Way::Button:
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        break;
    case Way::Key:
        key(Form1, Qt::Key_F9);
        break;
    case Way::DoubleClick:
        doubleClickToolBar();
        break;
    }
    settle();
}

void leave(Way way)
{
    switch (way) {
    case Way::Button:
        QTest::mouseClick(Form1->Show, Qt::LeftButton);
        break;
    case Way::Key:
        key(Form1, Qt::Key_F10);
        break;
    case Way::DoubleClick:
        doubleClickToolBar();
        break;
    }
    settle();
}

bool coversScreen()
{
    return Form1->geometry() == Form1->screen()->geometry();
}

bool frameless()
{
    return Form1->windowFlags().testFlag(Qt::FramelessWindowHint);
}

QString describe(const XWindow &x)
{
    QRect q = Form1->geometry();
    return QStringLiteral("X client %1,%2 %3x%4 frame %5,%6 %7x%8 states [%9]; Qt %10,%11 %12x%13")
        .arg(x.client.x()).arg(x.client.y()).arg(x.client.width()).arg(x.client.height())
        .arg(x.frame.x()).arg(x.frame.y()).arg(x.frame.width()).arg(x.frame.height())
        .arg(x.states.join(QLatin1Char(' ')))
        .arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height());
}

// The window on the screen and the toolkit agree: the X window's area is the
// one Qt has, and the window manager's states (where one runs) are Qt's.
bool agrees(const XWindow &x)
{
    const Qt::WindowStates qt = Form1->windowState();
    if (!x.found || x.client != Form1->geometry())
        return false;
    return !xWindowManagerRunning()
           || (x.fullScreen() == qt.testFlag(Qt::WindowFullScreen) && x.maximised() == qt.testFlag(Qt::WindowMaximized));
}

// Full screen as the toolkit, the flag, the window manager and the window on
// the screen show it.
void verifyFullScreen()
{
    QVERIFY(Form1->FullScreen());
    QCOMPARE(Form1->WindowState(), TForm::TWindowState::wsMaximized);
    QVERIFY(Form1->fScreen->isChecked());
    QVERIFY(Form1->hide->Enabled());
    const bool manager = xWindowManagerRunning();
    XWindow x;
    QTRY_VERIFY2_WITH_TIMEOUT((x = XWindow::of(Form1), Form1->windowState() == Qt::WindowFullScreen && coversScreen()
                                                           && agrees(x) && x.fullScreen() == manager && !x.framed()),
                              qPrintable(describe(x)), 15000);
}

// The screen shows the window's own picture where X has the window. A
// window manager that draws windows itself (a compositing one) may go on
// showing an old picture of the window, stretched or shrunk, over the real
// one. Without a manager other programs' windows may cover the window.
bool screenShowsTheWindow(const XWindow &x, int *differing)
{
    const QImage own = Form1->grab().toImage();
    *differing = visiblyDifferentPixels(screenPicture(x.client), own);
    // The pointer and a blinking caret may differ; a stale picture differs
    // almost everywhere.
    return *differing * 50 < own.width() * own.height();
}

// An ordinary window: neither full screen nor maximised anywhere, whole on
// the screen with its frame, and shown on the screen as it is.
void verifyNormal()
{
    QVERIFY(!Form1->FullScreen());
    QCOMPARE(Form1->WindowState(), TForm::TWindowState::wsNormal);
    QVERIFY(!Form1->fScreen->isChecked());
    QVERIFY(!Form1->hide->Enabled());
    const bool manager = xWindowManagerRunning();
    const bool framed = manager && Form1->BorderStyle() != Border::None;
    const QRect screen = Form1->screen()->geometry();
    XWindow x;
    QTRY_VERIFY2_WITH_TIMEOUT((x = XWindow::of(Form1), Form1->windowState() == Qt::WindowNoState && !coversScreen()
                                                           && agrees(x) && x.framed() == framed && screen.contains(x.frame)),
                              qPrintable(describe(x)), 15000);
    if (manager) {
        int differing = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((x = XWindow::of(Form1), agrees(x) && screenShowsTheWindow(x, &differing)),
                                  qPrintable(QStringLiteral("%1 of the window's pixels differ on the screen; %2")
                                                 .arg(differing)
                                                 .arg(describe(x))),
                                  20000);
    }
}

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(TForm::TFormBorderStyle)

// Full screen with its self-hiding controls, and the keys of the player window.
class TestFullScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Key and size checks need no playing; the 100 ms timer would move
        // the focus and the 1 s timer would move on to other entries.
        forms_ = std::make_unique<Forms>();
        forms_->start();
        Form1->Timer1->SetEnabled(false);
        Form1->Timer2->SetEnabled(false);
    }

    void cleanup() { forms_.reset(); }

    void entering_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("stripHiddenBefore");
        QTest::addColumn<Border>("border");

        QTest::newRow("full-screen button") << Way::Button << false << Border::SizeToolWin;
        QTest::newRow("full-screen button leaves a hidden strip hidden") << Way::Button << true << Border::SizeToolWin;
        QTest::newRow("F9") << Way::Key << false << Border::SizeToolWin;
        QTest::newRow("F9 leaves a hidden strip hidden") << Way::Key << true << Border::SizeToolWin;
        QTest::newRow("tool-bar double-click, borderless") << Way::DoubleClick << false << Border::None;
        QTest::newRow("tool-bar double-click leaves a hidden strip hidden") << Way::DoubleClick << true << Border::None;
    }

    void entering()
    {
        QFETCH(Way, way);
        QFETCH(bool, stripHiddenBefore);
        QFETCH(Border, border);
        Form1->Rectangle3->setVisible(!stripHiddenBefore);

        enter(way);
        verifyFullScreen();
        QVERIFY(Form1->ToolBar1->isVisible());
        QCOMPARE(Form1->Rectangle3->isVisible(), !stripHiddenBefore);
        // The border style set in full screen shows once the window has
        // left it.
        QCOMPARE(Form1->BorderStyle(), border);
        // F9 alone hands the focus to the client panel.
        if (way == Way::Key)
            QCOMPARE(Form1->focusWidget(), Form1->Panel1);
    }

    // Every way in by every way out, as the window manager, the X window and
    // the toolkit show it; with the bars hidden only F10 reaches the window.
    void leaving_data()
    {
        QTest::addColumn<Way>("in");
        QTest::addColumn<Way>("out");
        QTest::addColumn<Before>("before");

        const QList<std::pair<Way, const char *>> ways = {
            {Way::Button, "button"}, {Way::Key, "key"}, {Way::DoubleClick, "double-click"}};
        for (const auto &[in, inName] : ways) {
            for (const auto &[out, outName] : ways) {
                QTest::addRow("%s in, %s out", inName, outName) << in << out << Before::Nothing;
                QTest::addRow("%s in, %s out after the file ended", inName, outName) << in << out << Before::FileEnded;
            }
            QTest::addRow("%s in, F10 out with the bars hidden", inName) << in << Way::Key << Before::BarsHidden;
        }
    }

    void leaving()
    {
        QFETCH(Way, in);
        QFETCH(Way, out);
        QFETCH(Before, before);
        if (before == Before::FileEnded) {
            const QString one = forms_->media(QStringLiteral("one.mp4"), 60000, QSizeF(640, 360));
            const QString two = forms_->media(QStringLiteral("two.mp4"), 60000, QSizeF(1280, 720));
            forms_->setList({one, two});
            Form1->PlayEntry(0);
            QTRY_COMPARE(Form1->height(), 180);
        }
        const QRect before_ = Form1->geometry();

        enter(in);
        verifyFullScreen();
        const Border borderInFullScreen = Form1->BorderStyle();
        if (before == Before::BarsHidden) {
            Form1->hideTimer(Form1->hide);
            QVERIFY(!Form1->ToolBar1->isVisible());
            QVERIFY(!Form1->Rectangle3->isVisible());
        }
        if (before == Before::FileEnded) {
            // The next file starts in full screen and leaves the height alone.
            forms_->engine()->finish();
            Form1->Timer2Timer(Form1->Timer2);
            QCOMPARE(Form2->iiCheck->text(), QStringLiteral("1"));
            verifyFullScreen();
        }
        leave(out);
        verifyNormal();
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(Form1->Rectangle3->isVisible());
        if (out == Way::DoubleClick) {
            // The double-click sets no size: the window comes back as it was,
            // with a sizeable frame.
            QTRY_COMPARE(Form1->geometry(), before_);
            QCOMPARE(Form1->BorderStyle(), Border::Sizeable);
            QVERIFY(!frameless());
        } else {
            QTRY_COMPARE(Form1->size(), QSize(817, 366));
            QCOMPARE(Form1->pos(), before_.topLeft() - (Form1->geometry().topLeft() - Form1->pos()));
            // Leaving by the button or F10 keeps the border of full screen.
            QCOMPARE(Form1->BorderStyle(), borderInFullScreen);
            QCOMPARE(frameless(), borderInFullScreen == Border::None);
        }
    }

    void hideTimerHidesBothBarsUntilALeave()
    {
        enter(Way::Button);
        QSignalSpy ticks(Form1->hide, &TTimer::OnTimer);
        // The first tick comes 5 s after the entry.
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 15000);
        QVERIFY(!Form1->ToolBar1->isVisible());
        QVERIFY(!Form1->Rectangle3->isVisible());
        QVERIFY(Form1->hide->Enabled());
        key(Form1, Qt::Key_Escape);
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(Form1->Rectangle3->isVisible());
        QVERIFY(Form1->hide->Enabled());
    }

    void f9AfterAHideTickShowsTheToolBarAlone()
    {
        enter(Way::Key);
        Form1->hideTimer(Form1->hide);
        key(Form1, Qt::Key_F9);
        verifyFullScreen();
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(!Form1->Rectangle3->isVisible());
    }

    void f9ThenDoubleClickLeavesTheStripHidden()
    {
        enter(Way::Button);
        Form1->hideTimer(Form1->hide);
        key(Form1, Qt::Key_F9);
        leave(Way::DoubleClick);
        verifyNormal();
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(!Form1->Rectangle3->isVisible());
        // It stays hidden until Esc shows it.
        key(Form1, Qt::Key_Escape);
        QVERIFY(Form1->Rectangle3->isVisible());
        QVERIFY(!Form1->hide->Enabled());
    }

    void leavingOutsideFullScreen_data()
    {
        QTest::addColumn<Way>("out");
        QTest::addColumn<bool>("maximised");

        QTest::newRow("leave button, normal window") << Way::Button << false;
        QTest::newRow("F10, normal window") << Way::Key << false;
        QTest::newRow("leave button, maximised window") << Way::Button << true;
        QTest::newRow("F10, maximised window") << Way::Key << true;
    }

    void leavingOutsideFullScreen()
    {
        QFETCH(Way, out);
        QFETCH(bool, maximised);
        if (maximised)
            Form1->SetWindowState(TForm::TWindowState::wsMaximized);
        Form1->Rectangle3->setVisible(false);
        Form1->hide->SetEnabled(true);

        leave(out);
        verifyNormal();
        QTRY_COMPARE(Form1->size(), QSize(817, 366));
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(Form1->Rectangle3->isVisible());
        QCOMPARE(Form1->BorderStyle(), Border::SizeToolWin);
    }

    void borderOfDoubleClickInAndF10Out()
    {
        enter(Way::DoubleClick);
        verifyFullScreen();
        leave(Way::Key);
        verifyNormal();
        QTRY_COMPARE(Form1->size(), QSize(817, 366));
        QCOMPARE(Form1->BorderStyle(), Border::None);
        QVERIFY(frameless());

        enter(Way::DoubleClick);
        verifyFullScreen();
        QCOMPARE(Form1->BorderStyle(), Border::None);
        QVERIFY(frameless());

        leave(Way::DoubleClick);
        verifyNormal();
        QTRY_COMPARE(Form1->size(), QSize(817, 366));
        QCOMPARE(Form1->BorderStyle(), Border::Sizeable);
        QVERIFY(!frameless());
    }

    void doubleClickFollowsTheToolkitsState()
    {
        // The flag says full screen, the window is not: the double-click enters.
        Form1->fScreen->setChecked(true);
        enter(Way::DoubleClick);
        verifyFullScreen();
        // The window is in full screen, the flag says not: the double-click leaves.
        Form1->fScreen->setChecked(false);
        leave(Way::DoubleClick);
        verifyNormal();
    }

    void doubleClickOnAControlOfTheToolBarIsTheControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("stop button") << QStringLiteral("Button2");
        QTest::newRow("volume slider") << QStringLiteral("VolumeBar");
        QTest::newRow("disabled previous button") << QStringLiteral("bPrevious");
    }

    void doubleClickOnAControlOfTheToolBarIsTheControls()
    {
        QFETCH(QString, control);
        auto *widget = Form1->ToolBar1->findChild<QWidget *>(control);
        QVERIFY(widget);
        if (control == QLatin1String("bPrevious")) {
            Form1->Timer1->SetEnabled(false);
            widget->setEnabled(false);
        }
        doubleClickAt(widget, widget->rect().center());
        QVERIFY(!Form1->FullScreen());
        QVERIFY(!Form1->fScreen->isChecked());
        QVERIFY(!Form1->hide->Enabled());
    }

    void modifierKeysMakeNoDifference_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        for (int k : {int(Qt::Key_F9), int(Qt::Key_F10), int(Qt::Key_F12)}) {
            const QString name = QStringLiteral("F%1").arg(k - Qt::Key_F1 + 1);
            QTest::addRow("Ctrl+%s", qPrintable(name)) << k << Qt::KeyboardModifiers(Qt::ControlModifier);
            QTest::addRow("Shift+%s", qPrintable(name)) << k << Qt::KeyboardModifiers(Qt::ShiftModifier);
            QTest::addRow("Ctrl+Alt+%s", qPrintable(name))
                << k << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
        }
    }

    void modifierKeysMakeNoDifference()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        if (key == Qt::Key_F10)
            enter(Way::Button);

        WindowInput::key(Form1, key, modifiers);
        settle();
        if (key == Qt::Key_F9) {
            verifyFullScreen();
        } else if (key == Qt::Key_F10) {
            verifyNormal();
            QTRY_COMPARE(Form1->size(), QSize(817, 366));
        } else {
            QVERIFY(Form2->isVisible());
            WindowInput::key(Form1, key, modifiers);
            QVERIFY(!Form2->isVisible());
        }
    }

    void f12InThePlayerWindowTogglesThePlayList()
    {
        key(Form1, Qt::Key_F12);
        QVERIFY(Form2->isVisible());
        Form1->activateWindow();
        key(Form1, Qt::Key_F12);
        QVERIFY(!Form2->isVisible());
    }

    void escapeShowsTheBarsOnly_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("hideTick");
        QTest::addColumn<bool>("stripHidden");

        QTest::newRow("normal window: nothing changes") << false << false << false;
        QTest::newRow("normal window with the strip left hidden") << false << false << true;
        QTest::newRow("full screen with both bars hidden") << true << true << false;
    }

    void escapeShowsTheBarsOnly()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, hideTick);
        QFETCH(bool, stripHidden);
        if (fullScreen) {
            enter(Way::Key);
            verifyFullScreen();
        }
        if (hideTick)
            Form1->hideTimer(Form1->hide);
        if (stripHidden)
            Form1->Rectangle3->setVisible(false);
        // The window where the manager put it, as X and the toolkit have it.
        QTRY_VERIFY(XWindow::of(Form1).client == Form1->geometry());
        const QRect geometry = Form1->geometry();

        key(Form1, Qt::Key_Escape);
        QVERIFY(Form1->ToolBar1->isVisible());
        QVERIFY(Form1->Rectangle3->isVisible());
        QCOMPARE(Form1->hide->Enabled(), fullScreen);
        QCOMPARE(Form1->FullScreen(), fullScreen);
        QCOMPARE(Form1->fScreen->isChecked(), fullScreen);
        QCOMPARE(Form1->geometry(), geometry);
    }

    // Ctrl+Space carries the key code of Space and types no character, so
    // it passes the play button and reaches the Space rows.
    void spaceRows_data()
    {
        QTest::addColumn<bool>("sliderFocused");
        QTest::addColumn<QString>("hintBefore");
        QTest::addColumn<QStringList>("engineCalls");
        QTest::addColumn<QString>("hintAfter");

        QTest::newRow("window, hint Пауза: plays") << false << kPause << QStringList{"play"} << kLaunch;
        QTest::newRow("window, hint Запуск: stops") << false << kLaunch << QStringList{"pause"} << kPause;
        QTest::newRow("window, empty hint: stops") << false << QString() << QStringList{"pause"} << kPause;
        QTest::newRow("window, hint пауза in lower case: stops")
            << false << QStringLiteral("пауза") << QStringList{"pause"} << kPause;
        QTest::newRow("slider, hint Пауза: slider plays, window stops")
            << true << kPause << QStringList{"play", "pause"} << kPause;
        QTest::newRow("slider, hint Запуск: slider stops, window plays")
            << true << kLaunch << QStringList{"pause", "play"} << kLaunch;
        QTest::newRow("slider, empty hint: slider stops, window plays")
            << true << QString() << QStringList{"pause", "play"} << kLaunch;
    }

    void spaceRows()
    {
        QFETCH(bool, sliderFocused);
        QFETCH(QString, hintBefore);
        QFETCH(QStringList, engineCalls);
        QFETCH(QString, hintAfter);

        const QString song = forms_->media(QStringLiteral("song.mp3"), 60000);
        forms_->setList({song});
        Form1->PlayEntry(0);
        if (engineCalls.first() == QLatin1String("play"))
            Form1->MediaPlayer1->Stop();
        Form1->bPause->SetHint(hintBefore);
        QWidget *focus = sliderFocused ? static_cast<QWidget *>(Form1->VolumeBar) : Form1->bPause;
        focusOn(focus);
        QSignalSpy pressed(Form1->bPause, &QPushButton::clicked);
        const QStringList before = PlayState::snapshot();
        forms_->engine()->calls.clear();

        key(Form1, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(forms_->engine()->calls, engineCalls);
        QCOMPARE(pressed.count(), 0);
        // Play and Stop only: the file stays loaded, nothing else is written.
        const QString state = hintAfter == kLaunch ? QStringLiteral("Playing") : QStringLiteral("Stopped");
        QCOMPARE(PlayState::snapshot(),
                 PlayState::changed(before, {QStringLiteral("bPause.Hint=") + hintAfter,
                                             QStringLiteral("player.State=") + state}));
    }

    void plainSpacePressesThePlayButtonOnce()
    {
        const QString song = forms_->media(QStringLiteral("song.mp3"), 60000);
        forms_->setList({song});
        Form1->PlayEntry(0);
        focusOn(Form1->bPause);
        QSignalSpy pressed(Form1->bPause, &QPushButton::clicked);

        key(Form1, Qt::Key_Space);
        QCOMPARE(pressed.count(), 1);
        // The press paused (the play button's pause) and no Space row ran after
        // it: a Space row would have written "Пауза" over the hint.
        QCOMPARE(Form1->bPause->Hint(), kLaunch);
        QCOMPARE(Form1->kNull->text(), QStringLiteral("nnull"));
        QVERIFY(!Form1->MediaPlayer1->Media());
    }

    void enterPressesThePlayButton()
    {
        focusOn(Form1->bPause);
        QSignalSpy pressed(Form1->bPause, &QPushButton::clicked);
        key(Form1, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);
    }

private:
    std::unique_ptr<Forms> forms_;
};

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
