#pragma once

#include <QOpenGLWidget>
#include <QPointer>

#include <atomic>

class TMediaPlayer;
class VideoRenderer;

// The video surface of a media player: draws the player's video, black while
// nothing plays. Linked to its player with setMediaPlayer(); it takes up the
// player's engine as soon as the player creates one.
class TMediaPlayerControl : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TMediaPlayerControl(QWidget *parent = nullptr);
    ~TMediaPlayerControl() override;

    TMediaPlayer *mediaPlayer() const { return player_; }
    void setMediaPlayer(TMediaPlayer *player);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void attachEngine();
    void detachRenderer();
    void startRenderer();
    void stopRenderer();
    void showFrame();
    void drawNow();
    bool onScreen() const;

    QPointer<TMediaPlayer> player_;
    VideoRenderer *renderer_ = nullptr;
    bool rendering_ = false;   // renderer_ holds GL resources of this widget
    std::atomic<bool> frameQueued_{false};
};
