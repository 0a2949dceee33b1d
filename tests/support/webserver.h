#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <thread>

// A web server on the loopback interface for the tests, answering from a
// thread of its own, so that it answers while the GUI thread waits for
// libmpv to open an address. Each path answers with its own reply; any other
// path with 404. It records the paths asked for.
class WebServer {
public:
    WebServer();
    ~WebServer();

    // path: "/name". A reply is a whole HTTP response but for its status line
    // and Connection and Content-Length headers.
    void serve(const QString &path, const QByteArray &body, const QByteArray &contentType = "audio/wav");
    void redirect(const QString &path, const QByteArray &location);
    // The next answer on this path comes after delayMs.
    void delay(const QString &path, int delayMs);

    QString url(const QString &path) const;
    QStringList requests() const;

private:
    struct Reply {
        QByteArray status;
        QByteArray headers;
        QByteArray body;
        int delayMs = 0;
    };
    void run();
    void answer(int connection);

    mutable QMutex mutex_;
    QMap<QString, Reply> replies_;
    QStringList requests_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};
