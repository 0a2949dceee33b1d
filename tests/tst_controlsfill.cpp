#include "forms.h"
#include "windowinput.h"
#include "xwindow.h"

#include "Unit1.h"

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// The player window asks for the sizes its handlers set and lays out and
// paints at the size the window manager gives: a tiling manager keeps the
// window in its tile, whatever it asks for. Every control drawn is live
// where it is drawn.
namespace {

// What the user did before looking at the window.
enum class Action { LeaveKey, LeaveButton, TallVideo };

QString describe(const XWindow &x)
{
    const QRect q = Form1->geometry();
    return QStringLiteral("X client %1,%2 %3x%4 states [%5]; Qt %6,%7 %8x%9")
        .arg(x.client.x()).arg(x.client.y()).arg(x.client.width()).arg(x.client.height())
        .arg(x.states.join(QLatin1Char(' ')))
        .arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height());
}

// The window's controls reach its right and bottom edges, within the
// margins of the client panel.
bool controlsFillTheWindow()
{
    const QRect bar(Form1->ToolBar1->mapTo(Form1, QPoint(0, 0)), Form1->ToolBar1->size());
    const QRect area = Form1->rect();
    return bar.right() >= area.right() - 4 && bar.bottom() >= area.bottom() - 4 && bar.left() <= 4;
}

// A click of the first mouse button at a point of the screen. Under a
// window manager the test has the X server to itself and the click is a real
// one, made through the server's test extension; without one, other tests'
// windows may lie there, and the click goes to the player window's system
// window at that point.
void clickOnTheScreen(QPoint at, const XWindow &x)
{
    if (!xWindowManagerRunning()) {
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, at - x.client.topLeft());
        return;
    }
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(xdotool.waitForFinished(20000), "xdotool ended");
    QCOMPARE(xdotool.exitCode(), 0);
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestControlsFill : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        forms_ = std::make_unique<Forms>();
        forms_->start();
        // The 100 ms timer moves the focus and the 1 s timer moves on to
        // other entries; neither belongs here.
        Form1->Timer1->SetEnabled(false);
        Form1->Timer2->SetEnabled(false);
    }

    void cleanup() { forms_.reset(); }

    void exitButtonIsLiveWhereItIsDrawn_data()
    {
        QTest::addColumn<Action>("action");
        QTest::newRow("F10 sets 817x366") << Action::LeaveKey;
        QTest::newRow("the leave button sets 817x366") << Action::LeaveButton;
        QTest::newRow("a tall video sets the height") << Action::TallVideo;
    }

    void exitButtonIsLiveWhereItIsDrawn()
    {
        QFETCH(Action, action);
        switch (action) {
        case Action::LeaveKey:
            WindowInput::key(Form1, Qt::Key_F10);
            break;
        case Action::LeaveButton:
            QTest::mouseClick(Form1->Show, Qt::LeftButton);
            break;
        case Action::TallVideo:
            forms_->setList({forms_->media(QStringLiteral("tall.mp4"), 60000, QSizeF(1080, 4000))});
            Form1->PlayEntry(0);
            break;
        }

        // The toolkit has the window's size and place as X has them, and
        // lays the controls out over all of it.
        XWindow x;
        QTRY_VERIFY2((x = XWindow::of(Form1), x.found && x.client == Form1->geometry() && controlsFillTheWindow()),
                     qPrintable(describe(x)));
        // The screen shows that layout: no old picture of the window stays.
        if (xWindowManagerRunning()) {
            int differing = 0;
            QTRY_VERIFY2_WITH_TIMEOUT(
                (x = XWindow::of(Form1), differing = visiblyDifferentPixels(screenPicture(x.client),
                                                                            Form1->grab().toImage()),
                 x.client == Form1->geometry() && differing * 50 < x.client.width() * x.client.height()),
                qPrintable(QStringLiteral("%1 pixels differ; %2").arg(differing).arg(describe(x))), 10000);
        }

        // The exit button sits in the window's bottom right-hand corner: a
        // click where the screen shows it closes the window.
        const QPoint fromCorner = QPoint(Form1->width(), Form1->height())
                                  - Form1->bExit->mapTo(Form1, Form1->bExit->rect().center());
        const QPoint drawnAt = x.client.topLeft() + QPoint(x.client.width(), x.client.height()) - fromCorner;
        QSignalSpy closed(Form1, &TForm::Closed);
        clickOnTheScreen(drawnAt, x);
        QTRY_VERIFY2_WITH_TIMEOUT(closed.count() == 1,
                                  qPrintable(QStringLiteral("clicked at %1,%2; %3")
                                                 .arg(drawnAt.x())
                                                 .arg(drawnAt.y())
                                                 .arg(describe(XWindow::of(Form1)))),
                                  10000);
        QVERIFY(!Form1->isVisible());
    }

private:
    std::unique_ptr<Forms> forms_;
};

QTEST_MAIN(TestControlsFill)
#include "tst_controlsfill.moc"
