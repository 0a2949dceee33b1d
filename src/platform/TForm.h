#pragma once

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

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // No title-bar buttons at all (a window the user closes by its own buttons).
    void SetNoBorderIcons();

    bool FullScreen() const { return isFullScreen(); }
    void SetFullScreen(bool on);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Closes the window as its close button would: the close handler runs,
    // then the window hides (the main window ends the program).
    void Close() { close(); }
    void Show();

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

    // Runs a handler of the window; an error it raises goes to the
    // application's error handling (at start-up: ends the program).
    static void runHandler(const std::function<void()> &handler);

private:
    void applyWindowFlags();
    bool unplacedCentre() const;
    QPoint centredPosition() const;

    TFormPosition position_ = TFormPosition::DesktopCenter;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
    bool noBorderIcons_ = false;
    bool placed_ = false;
    bool positionSet_ = false;
    bool reshowing_ = false;
};
