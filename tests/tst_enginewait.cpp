#include "forms.h"
#include "testfiles.h"
#include "testmedia.h"
#include "webserver.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <thread>

#include <xcb/xcb.h>

// The windows while the real libmpv engine keeps the GUI thread waiting for
// a web address that answers late: they are painted, and nothing else of
// the program runs until the load is over.

namespace {

constexpr uint32_t magenta = 0xff00ff;

// Another X client, used from a thread of its own while the GUI thread waits.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr))
    {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~OtherClient() { xcb_disconnect(connection_); }

    // Lays a magenta window over the area for a moment; taking it away
    // exposes what was beneath.
    void cover(const QRect &area, int ms)
    {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {magenta, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, area.x(), area.y(),
                          area.width(), area.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
    }

    // How many pixels of the area the screen shows magenta.
    int magentaPixels(const QRect &area)
    {
        const auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, area.x(), area.y(),
                                          area.width(), area.height(), ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(connection_, cookie, nullptr);
        if (!reply)
            return -1;
        const uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        int count = 0;
        // 32 bits a pixel: blue, green, red, unused.
        for (int i = 0; i + 3 < length; i += 4)
            count += data[0 + i] == 0xff && data[1 + i] == 0 && data[2 + i] == 0xff;
        free(reply);
        return count;
    }

    // Asks the window to close, as the window manager does.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_connection_t *connection_;
    xcb_screen_t *screen_;
};

// Counts, for the player window, what reaches it while a load is under way
// and after.
class Watch : public QObject {
public:
    bool loading = false;
    int paintsWhileLoading = 0;
    int pressesWhileLoading = 0;
    int pressesAfter = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != Form1)
            return false;
        if (event->type() == QEvent::Paint && loading)
            ++paintsWhileLoading;
        if (event->type() == QEvent::MouseButtonPress)
            ++(loading ? pressesWhileLoading : pressesAfter);
        return false;
    }
};

} // namespace

class TestEngineWait : public QObject {
    Q_OBJECT
private slots:
    void windowsArePaintedAndNothingElseRunsWhileALoadWaits();
};

void TestEngineWait::windowsArePaintedAndNothingElseRunsWhileALoadWaits()
{
    using namespace std::chrono_literals;
    const QString wav = TestMedia::audio();
    Forms forms(Forms::Engine::Real);
    forms.start();
    WebServer server;
    server.serve("/late.wav", readFile(wav));
    server.delay("/late.wav", 6000);
    // The next command plays a web address with repeat and shuffle on.
    const QString url = server.url("/late.wav");
    Form2->ListBox1->SetItems({url, url});
    Form2->ListBox1->SetItemIndex(0);
    Form2->iiCheck->setText("0");
    Form2->cRepeat->setChecked(true);
    Form2->cShuffle->setChecked(true);

    const QRect area(Form1->mapToGlobal(QPoint(0, 0)), Form1->size());
    const QPoint click = Form1->cTime->mapToGlobal(Form1->cTime->rect().center());
    const auto window = xcb_window_t(Form1->winId());
    Watch watch;
    qApp->installEventFilter(&watch);
    int ticksWhileLoading = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ticksWhileLoading += watch.loading; });
    timer.start(5);
    int closesWhileLoading = 0;
    int closesAfter = 0;
    connect(Form1, &TForm::Closed, this, [&] { ++(watch.loading ? closesWhileLoading : closesAfter); });

    // Meanwhile another client covers the player window and uncovers it,
    // looks at what the screen shows there, clicks into the window and asks
    // the window manager's way to close it.
    std::atomic<int> ghostPixels{-2};
    std::thread other([&] {
        OtherClient client;
        std::this_thread::sleep_for(500ms);
        client.cover(area, 200);
        // The window repaints the uncovered area within a few frames; a
        // slow machine gets up to 3 s, while the load still waits.
        for (int tries = 0; tries < 30; ++tries) {
            std::this_thread::sleep_for(100ms);
            ghostPixels = client.magentaPixels(area);
            if (ghostPixels == 0)
                break;
        }
        const QString command = QString("timeout 10 xdotool mousemove %1 %2 click 1").arg(click.x()).arg(click.y());
        std::system(command.toUtf8().constData());
        client.close(window);
    });
    // The button acts when it is let go.
    QTest::mousePress(Form1->bNext, Qt::LeftButton);
    watch.loading = true;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseRelease(Form1->bNext, Qt::LeftButton);
    const qint64 elapsed = clock.elapsed();
    watch.loading = false;
    other.join();
    qApp->removeEventFilter(&watch);

    QVERIFY2(elapsed >= 2500, QByteArray::number(elapsed));
    QVERIFY(Form1->MediaPlayer1->Media());
    QVERIFY(watch.paintsWhileLoading > 0);
    QCOMPARE(ghostPixels.load(), 0);
    QCOMPARE(ticksWhileLoading, 0);
    QCOMPARE(watch.pressesWhileLoading, 0);
    QCOMPARE(closesWhileLoading, 0);
    // The click and the close were kept for after the load.
    QTRY_VERIFY(watch.pressesAfter > 0);
    QTRY_COMPARE(closesAfter, 1);
    QVERIFY(!Form1->isVisible());
}

QTEST_MAIN(TestEngineWait)
#include "tst_enginewait.moc"
