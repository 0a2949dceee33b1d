#pragma once

#include <QDeadlineTimer>
#include <QWidget>

#include <functional>

// A window of the player: placement on its first showing, border styles,
// full screen and window state, and the show and close handlers.
class TForm : public QWidget {
    Q_OBJECT
public:
    enum class TFormPosition { Designed, Default, DesktopCenter };
    enum class TFormBorderStyle { None, Single, Sizeable, SizeToolWin };
    enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

    explicit TForm(QWidget *parent = nullptr);

    // Before its first showing a centred window tells where it will be placed.
    int Top() const;
    int Left() const;
    void SetTop(int top);
    void SetLeft(int left);
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetWidth(int width);
    void SetHeight(int height);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    TFormPosition Position() const { return position_; }
    void SetPosition(TFormPosition position) { position_ = position; }

    // The border style as last set. A window on the screen takes a new
    // frame only outside full screen: a style set while the window is full
    // screen (where no frame shows) is realised once the window manager no
    // longer holds it full screen, or at the latest two seconds after the
    // leave was asked for.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // No title-bar buttons at all (a window the user closes by its own buttons).
    void SetNoBorderIcons();

    // Full screen and the window state as the window last asked for them.
    // Full screen covers the whole screen; the maximised state beneath it
    // is kept but not shown. Leaving both gives the window its normal
    // geometry back; a size set while the window fills the screen is the
    // size it comes back to. The window system is asked once the running
    // handler has set them all, so that a leave made of several steps is one
    // change on the screen. A change made through the window manager is
    // taken over as it comes.
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // Closes the window as its close button would: the close handler runs,
    // then the window hides (the main window ends the program).
    void Close() { close(); }
    void Show();
    // Hiding keeps the corner the window had on the screen.
    void setVisible(bool visible) override;

signals:
    // The window has been closed (after its close handler ran).
    void Closed();

protected:
    // The show handler: runs on every showing, after the first showing has
    // placed the window.
    virtual void OnShow() {}
    // The close handler; runs before the window hides.
    virtual void OnClose() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

    // Runs a handler of the window; an error it raises goes to the
    // application's error handling (at start-up: ends the program).
    static void runHandler(const std::function<void()> &handler);

private:
    void moveFrame(QPoint topLeft);
    void applySize(QSize size);
    void keepOnScreen();
    QPoint corner() const;
    void rememberCorner();
    void applyWindowFlags();
    Qt::WindowFlags wantedFlags() const;
    void realiseFrame();
    bool frameWaits() const;
    void followNativeWindow();
    bool titleOnlyFrame() const;
    void changeStates(bool fullScreen, TWindowState state);
    bool fillsScreen() const;
    void keepNormalGeometry();
    Qt::WindowStates wantedStates() const;
    void requestStates();
    void applyStates();
    void fill(const QRect &area);
    void restoreNormalGeometry();
    void takeOverStates(Qt::WindowStates states);
    void askWantedStatesAgain();
    void reassertNormalGeometry(bool reportedByX);
    bool unplacedCentre() const;
    QPoint centredPosition() const;

    TFormPosition position_ = TFormPosition::DesktopCenter;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    bool noBorderIcons_ = false;
    bool placed_ = false;
    bool positionSet_ = false;
    QPoint corner_;            // the frame's corner as last asked for or seen on the screen
    bool cornerKnown_ = false;
    bool fullScreen_ = false;
    TWindowState windowState_ = TWindowState::wsNormal;
    bool framePending_ = false;   // a border style waits for the window to leave full screen
    QDeadlineTimer leaveDue_;     // until then a leave asked for may still be unconfirmed
    bool statesPending_ = false;
    bool settingStates_ = false;
    QRect normalGeometry_;   // while full screen or maximised: where the window returns
    QRect managerRestore_;   // the normal geometry to set again once the window manager has left its state
    QDeadlineTimer restoreDue_;  // until then the manager's geometries are answered with managerRestore_
    QDeadlineTimer reportDue_;  // until then a differing report of the manager is a late one
};
