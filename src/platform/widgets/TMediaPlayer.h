#pragma once

#include "platform/engine/mediaengine.h"

#include <QObject>

#include <memory>
#include <optional>

// The media object that a player holds: the file's duration and video size.
struct TMedia {
    qint64 Duration = 0;   // milliseconds
    QSizeF VideoSize{0, 0};  // (0, 0) without video
};

enum class TMediaState { Unavailable, Playing, Stopped };

// The player the windows use. Setting FileName opens the file at once; the
// media object is then there or not; Play starts it. With nothing loaded,
// Play, Stop and writes of CurrentTime and Volume do nothing.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    QString FileName() const { return fileName_; }
    void setFileName(const QString &fileName);

    // The media object, or nullptr when the player holds none.
    const TMedia *Media() const { return media_ ? &*media_ : nullptr; }

    void Play();
    void Stop();
    void Clear();

    qint64 CurrentTime() const;
    void setCurrentTime(qint64 ms);

    float Volume() const { return volume_; }
    void setVolume(float volume);

    TMediaState State() const;

    // The engine, created on the first load (or for the video surface).
    MediaEngine *engine();
    bool hasEngine() const { return engine_ != nullptr; }

signals:
    // The engine has been created; the video surface attaches to it.
    void engineCreated();

private:
    std::unique_ptr<MediaEngine> engine_;
    QString fileName_;
    std::optional<TMedia> media_;
    bool started_ = false;
    float volume_ = 1.0f;
};
