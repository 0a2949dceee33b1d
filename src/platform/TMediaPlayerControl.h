#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>

class QOffscreenSurface;
class QOpenGLContext;
class QWindow;
class TMediaPlayer;
class VideoRenderer;

// The video surface of a media player: draws the player's video, black while
// nothing plays. Linked to its player with setMediaPlayer(); it takes up the
// player's engine as soon as the player creates one.
//
// The pictures go to a native child window with an OpenGL context of its own,
// so that a new picture is drawn straight to the screen and repaints of the
// other widgets never involve OpenGL. The context and the window are made
// when an engine that draws video is attached to a shown surface (or when a
// surface with such an engine is first shown), not before.
class TMediaPlayerControl : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayerControl(QWidget *parent = nullptr);
    ~TMediaPlayerControl() override;

    TMediaPlayer *mediaPlayer() const { return player_; }
    void setMediaPlayer(TMediaPlayer *player);

    // What the surface shows, drawn afresh at its size.
    QImage grabFramebuffer();

signals:
    // A picture has been put on the screen.
    void frameSwapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attachEngine();
    void detachRenderer();
    bool createSurfaces();
    void startRenderer();
    void stopRenderer();
    void showFrame();
    void drawNow();
    void paintFrame(unsigned framebuffer, const QSize &size);
    QSize pixelSize() const;

    QPointer<TMediaPlayer> player_;
    VideoRenderer *renderer_ = nullptr;
    bool rendering_ = false;   // renderer_ holds GL resources of context_
    std::atomic<bool> frameQueued_{false};

    QOpenGLContext *context_ = nullptr;
    // Always available to make context_ current on, shown or not.
    QOffscreenSurface *offscreen_ = nullptr;
    QWindow *window_ = nullptr;
    QWidget *container_ = nullptr;
};
