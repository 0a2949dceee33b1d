#include "forms.h"
#include "testfiles.h"
#include "testmedia.h"
#include "webserver.h"

#include "Unit1.h"
#include "Unit2.h"
#include "platform/engine/PaintWhileWaiting.h"

#include <QAbstractNativeEventFilter>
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

    // Asks the window to close, as the window manager does. True once the
    // X server has passed the message on.
    bool close(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        return done(xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)));
    }

    // Asks for the window to close the way the desktop does: through the
    // window manager when one runs (as its close button would), which then
    // sends the window its close; straight to the window when none runs.
    // True once the X server has passed the request on.
    bool closeAsTheDesktopDoes(xcb_window_t window)
    {
        if (!managed())
            return close(window);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;   // asked for by the user
        return done(xcb_send_event_checked(connection_, 0, screen_->root,
                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                           reinterpret_cast<const char *>(&event)));
    }

    // Sets a property of the window, which its owner hears of after all that
    // the X server sent it before. True once the server has done it.
    bool mark(xcb_window_t window)
    {
        const uint32_t value = 1;
        return done(xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window, atom(markName),
                                                XCB_ATOM_CARDINAL, 32, 1, &value));
    }

    static constexpr const char *markName = "TOLVU_TEST_MARK";

    xcb_atom_t atom(const char *name)
    {
        const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

private:
    // Whether a window manager runs: it names its window on the root.
    bool managed()
    {
        const auto cookie =
            xcb_get_property(connection_, 0, screen_->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection_, cookie, nullptr);
        const bool found = reply && xcb_get_property_value_length(reply) == 4;
        free(reply);
        return found;
    }

    // Waits for the X server to carry out the request. A busy server drops
    // the requests that a client which has gone left unread, so a client
    // must not go before its requests are done.
    bool done(xcb_void_cookie_t cookie)
    {
        xcb_generic_error_t *error = xcb_request_check(connection_, cookie);
        const bool ok = !error;
        free(error);
        return ok;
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

// Sees the mark that OtherClient::mark() sets on a window reach the program.
class MarkWatch : public QAbstractNativeEventFilter {
public:
    explicit MarkWatch(xcb_atom_t mark) : mark_(mark) {}
    std::atomic<bool> seen{false};

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == mark_)
            seen = true;
        return false;
    }

private:
    const xcb_atom_t mark_;
};

// Counts the closes, button presses and key presses that reach a window.
class Arrivals : public QObject {
public:
    int closes = 0;
    int clicks = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        closes += event->type() == QEvent::Close;
        clicks += event->type() == QEvent::MouseButtonPress;
        keys += event->type() == QEvent::KeyPress;
        return false;
    }
};

// Waits, from a thread other than the GUI thread, until the web server has
// been asked for the path: the load is then under way. False after the limit.
bool waitForRequest(const WebServer &server, const QString &path, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!server.requests().contains(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Clicks with the real pointer; the program's exit status.
int click(QPoint at)
{
    const QString command = QString("timeout 10 xdotool mousemove %1 %2 click 1").arg(at.x()).arg(at.y());
    return std::system(command.toUtf8().constData());
}

// Presses and lets go a key of the real keyboard; the program's exit status.
int typeKey()
{
    return std::system("timeout 10 xdotool key a");
}

// Makes the next command load the web address, with repeat and shuffle on,
// the way a user would: the entries, then the check boxes; the player
// window's own tick then enables Next.
void loadNextFrom(const QString &url)
{
    Form2->ListBox1->SetItems({url, url});
    Form2->ListBox1->SetItemIndex(0);
    Form2->iiCheck->setText("0");
    Form2->cRepeat->setChecked(true);
    Form2->cShuffle->setChecked(true);
    QTRY_VERIFY2_WITH_TIMEOUT(Form1->bNext->isEnabled(),
                              "Next stays disabled with two entries in the list and repeat on", 10000);
}

} // namespace

class TestEngineWait : public QObject {
    Q_OBJECT
private slots:
    void windowsArePaintedAndNothingElseRunsWhileALoadWaits();
    void aWindowManagersCloseDuringALoadEndsTheProgramWhenTheLoadEnds();
    void inputThatAWaitKeptIsHandedOnWhenTheWaitEnds_data();
    void inputThatAWaitKeptIsHandedOnWhenTheWaitEnds();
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
    loadNextFrom(server.url("/late.wav"));
    if (QTest::currentTestFailed())
        return;

    const QRect area(Form1->mapToGlobal(QPoint(0, 0)), Form1->size());
    const QPoint at = Form1->cTime->mapToGlobal(Form1->cTime->rect().center());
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

    // Once the load is under way another client covers the player window
    // and uncovers it, looks at what the screen shows there, clicks into the
    // window and asks the window manager's way to close it.
    std::atomic<bool> requested{false};
    std::atomic<int> ghostPixels{-2};
    std::atomic<int> clickStatus{-2};
    std::atomic<bool> closeSent{false};
    std::thread other([&] {
        OtherClient client;
        requested = waitForRequest(server, "/late.wav", 10s);
        if (!requested)
            return;
        client.cover(area, 200);
        // The window repaints the uncovered area within a few frames; a
        // slow machine gets up to 3 s, while the load still waits.
        for (int tries = 0; tries < 30; ++tries) {
            std::this_thread::sleep_for(100ms);
            ghostPixels = client.magentaPixels(area);
            if (ghostPixels == 0)
                break;
        }
        clickStatus = click(at);
        closeSent = client.closeAsTheDesktopDoes(window);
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

    QVERIFY2(requested, "the web server was not asked for the address within 10 s");
    QVERIFY2(elapsed >= 2500, qPrintable(QString("the load took %1 ms of the server's 6000").arg(elapsed)));
    QVERIFY(Form1->MediaPlayer1->Media());
    QVERIFY(watch.paintsWhileLoading > 0);
    QVERIFY2(ghostPixels == 0, qPrintable(QString("magenta pixels left where the cover was: %1").arg(ghostPixels)));
    QCOMPARE(ticksWhileLoading, 0);
    QCOMPARE(watch.pressesWhileLoading, 0);
    QCOMPARE(closesWhileLoading, 0);
    QVERIFY2(clickStatus == 0, qPrintable(QString("xdotool's click ended with status %1").arg(clickStatus)));
    QVERIFY2(closeSent, "the X server refused the close request");
    // The click and the close were kept for after the load.
    QTRY_VERIFY2_WITH_TIMEOUT(watch.pressesAfter > 0, "the click never reached the window", 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(closesAfter == 1, "the close never reached the window", 5000);
    QVERIFY(!Form1->isVisible());
}

// The window manager's close that comes while a web address opens closes
// the player window, and with it the program, as soon as the load is over.
void TestEngineWait::aWindowManagersCloseDuringALoadEndsTheProgramWhenTheLoadEnds()
{
    using namespace std::chrono_literals;
    const QString wav = TestMedia::audio();
    Forms forms(Forms::Engine::Real);
    forms.start();
    WebServer server;
    server.serve("/late.wav", readFile(wav));
    server.delay("/late.wav", 3000);
    loadNextFrom(server.url("/late.wav"));
    if (QTest::currentTestFailed())
        return;

    const auto window = xcb_window_t(Form1->winId());
    bool loading = false;
    int closesWhileLoading = 0;
    QElapsedTimer sinceLoadEnd;
    qint64 closedAfterMs = -1;
    connect(Form1, &TForm::Closed, this, [&] {
        if (loading)
            ++closesWhileLoading;
        else if (closedAfterMs < 0)
            closedAfterMs = sinceLoadEnd.elapsed();
    });
    std::atomic<bool> requested{false};
    std::atomic<bool> closeSent{false};
    std::thread other([&] {
        OtherClient client;
        requested = waitForRequest(server, "/late.wav", 10s);
        if (requested)
            closeSent = client.closeAsTheDesktopDoes(window);
    });
    QTest::mousePress(Form1->bNext, Qt::LeftButton);
    loading = true;
    QTest::mouseRelease(Form1->bNext, Qt::LeftButton);
    loading = false;
    sinceLoadEnd.start();
    // The close was passed on by the X server before the load ended.
    const bool sentBeforeTheEnd = closeSent;
    other.join();

    QVERIFY2(requested, "the web server was not asked for the address within 10 s");
    QVERIFY2(sentBeforeTheEnd, closeSent ? "the close was sent only after the load had ended"
                                         : "the X server refused the close request");
    QVERIFY(Form1->MediaPlayer1->Media());
    QCOMPARE(closesWhileLoading, 0);
    QTRY_VERIFY2_WITH_TIMEOUT(closedAfterMs >= 0, "the player window was not closed within 5 s of the load's end",
                              5000);
    QVERIFY2(closedAfterMs <= 1000, qPrintable(QString("closed %1 ms after the load's end").arg(closedAfterMs)));
    QVERIFY(!Form1->isVisible());
}

void TestEngineWait::inputThatAWaitKeptIsHandedOnWhenTheWaitEnds_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("the window manager's close") << "close";
    QTest::newRow("a click") << "click";
    QTest::newRow("a key") << "key";
}

// Input that comes while a wait paints the windows is kept and reaches the
// window right after the wait, with no other event to come.
void TestEngineWait::inputThatAWaitKeptIsHandedOnWhenTheWaitEnds()
{
    using namespace std::chrono_literals;
    QFETCH(QString, input);
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() == window.windowHandle(),
                              "the window did not get the keyboard", 5000);
    const auto id = xcb_window_t(window.winId());
    const QPoint at = window.mapToGlobal(window.rect().center());
    Arrivals arrivals;
    window.installEventFilter(&arrivals);
    OtherClient watcher;
    MarkWatch mark(watcher.atom(OtherClient::markName));
    qApp->installNativeEventFilter(&mark);
    int Arrivals::*const counted =
        input == "close" ? &Arrivals::closes : input == "click" ? &Arrivals::clicks : &Arrivals::keys;

    int status = -1;
    bool marked = false;
    int whileWaiting = 0;
    {
        PaintWhileWaiting wait;
        // The input goes in, then the mark: once the program meets the mark,
        // a paint pass has met the input before it.
        std::thread other([&] {
            OtherClient client;
            status = input == "close" ? !client.close(id) : input == "click" ? click(at) : typeKey();
            marked = client.mark(id);
        });
        QElapsedTimer clock;
        clock.start();
        while (!mark.seen && clock.elapsed() < 10000) {
            wait.paint();
            std::this_thread::sleep_for(1ms);
        }
        other.join();
        whileWaiting = arrivals.*counted;
    }
    QElapsedTimer sinceTheEnd;
    sinceTheEnd.start();
    qApp->removeNativeEventFilter(&mark);

    QVERIFY2(status == 0, qPrintable(input == "close" ? QString("the X server refused the close message")
                                                      : QString("xdotool ended with status %1").arg(status)));
    QVERIFY2(marked, "the X server refused to set the mark");
    QVERIFY2(mark.seen, "the mark did not reach the program within 10 s of waiting");
    QCOMPARE(whileWaiting, 0);
    QTRY_VERIFY2_WITH_TIMEOUT(arrivals.*counted > 0, "the input kept during the wait never reached the window", 5000);
    QVERIFY2(sinceTheEnd.elapsed() <= 1000,
             qPrintable(QString("the input reached the window %1 ms after the wait").arg(sinceTheEnd.elapsed())));
}

QTEST_MAIN(TestEngineWait)
#include "tst_enginewait.moc"
