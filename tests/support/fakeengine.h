#pragma once

#include "platform/engine/mediaengine.h"

#include <QHash>
#include <QStringList>

// A media engine whose files, durations, video sizes and ends are decided by
// the test. Only paths registered with addMedia() can be opened.
class FakeEngine : public MediaEngine {
public:
    FakeEngine();
    ~FakeEngine() override;

    bool load(const QString &path, MediaInfo *info) override;
    void unload() override;
    void play() override;
    void pause() override;
    void seek(qint64 ms) override;
    qint64 position() const override { return position_; }
    void setVolume(double volume) override;
    Status status() const override { return status_; }

    // Test controls.
    void advance(qint64 ms);        // playing time passes
    void finish();                  // the file plays to its end
    QString loadedPath() const { return path_; }
    double volume() const { return volume_; }
    QStringList calls;              // "load <path>", "play", "pause", "seek <ms>", "unload", "volume <v>"

    static void addMedia(const QString &path, qint64 durationMs, QSizeF videoSize = QSizeF(0, 0));
    static void clearMedia();
    // The engine most recently created (the player window's one in form tests).
    static FakeEngine *instance();
    // Makes every media player created from now on use a FakeEngine.
    static void install();

private:
    static QHash<QString, MediaInfo> &library();
    QString path_;
    MediaInfo info_;
    Status status_ = Status::Idle;
    qint64 position_ = 0;
    double volume_ = 1.0;
};
