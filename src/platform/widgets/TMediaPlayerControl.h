#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QWindow;
class SoftwareDrawing;
class TMediaPlayer;
class VideoRenderer;

// The video surface of a media player: draws the player's video, black while
// nothing plays. Linked to its player with setMediaPlayer(); it takes up the
// player's engine as soon as the player creates one.
//
// The pictures are drawn one of two ways, chosen when an engine that draws
// video is first attached to a shown surface (or a surface with such an
// engine is first shown), not before:
// - OpenGL: into a native child window with an OpenGL context of its own, so
//   that a new picture goes straight to the screen and repaints of the other
//   widgets never involve OpenGL;
// - software: the engine draws into an image on a thread of its own, and the
//   widget paints it. Where OpenGL itself is drawn by the processor this
//   costs far less time and memory than shading through it.
class TMediaPlayerControl : public QWidget {
    Q_OBJECT
public:
    enum class Drawing { Automatic, OpenGL, Software };

    explicit TMediaPlayerControl(QWidget *parent = nullptr);
    ~TMediaPlayerControl() override;

    // How surfaces draw from their next start on. Automatic (the default)
    // takes software drawing where OpenGL is a software rasteriser.
    static void setDrawing(Drawing drawing);
    // How this surface draws once it has started; Automatic before.
    Drawing drawing() const { return drawing_; }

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
    void destroySurfaces();
    bool startOpenGL();
    void startRenderer();
    void stopRenderer();
    void showFrame();
    void drawNow();
    void paintFrame(unsigned framebuffer, const QSize &size);
    QSize pixelSize() const;

    QPointer<TMediaPlayer> player_;
    VideoRenderer *renderer_ = nullptr;
    Drawing drawing_ = Drawing::Automatic;
    bool rendering_ = false;   // renderer_ is initialised for drawing_
    std::atomic<bool> frameQueued_{false};
    // Software drawing, while rendering_.
    std::unique_ptr<SoftwareDrawing> software_;

    QOpenGLContext *context_ = nullptr;
    // Always available to make context_ current on, shown or not.
    QOffscreenSurface *offscreen_ = nullptr;
    QWindow *window_ = nullptr;
    QWidget *container_ = nullptr;
};
