/*
 * Serves HTTP on the loopback interface at a port the kernel chooses. One thread accepts
 * connections one at a time: it reads the request head, looks up the reply for the path, waits out
 * any delay, writes the response and closes the connection. replies_ and requests_ are shared
 * between that thread and the test thread and are only touched under mutex_. The destructor shuts
 * down the listening socket so that accept() returns and the thread ends.
 */
#include "webserver.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

WebServer::WebServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one, and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Starts last, after listener_ and port_ are set, so run() sees both.
    thread_ = std::thread([this] { run(); });
}

WebServer::~WebServer()
{
    // Wakes the thread from accept().
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Can wait for a connection in progress, up to its delay plus the 5 s socket limits.
    thread_.join();
}

void WebServer::serve(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    const QMutexLocker lock(&mutex_);
    // Replaces any earlier reply for the path, delay included, so delay() must come after serve()
    // or redirect().
    replies_[path] = {"200 OK", "Content-Type: " + contentType + "\r\n", body};
}

void WebServer::redirect(const QString &path, const QByteArray &location)
{
    const QMutexLocker lock(&mutex_);
    replies_[path] = {"302 Found", "Location: " + location + "\r\n", {}};
}

void WebServer::delay(const QString &path, int delayMs)
{
    const QMutexLocker lock(&mutex_);
    replies_[path].delayMs = delayMs;
}

QString WebServer::url(const QString &path) const
{
    // The path is appended as given, so it must start with '/'.
    return QString("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QStringList WebServer::requests() const
{
    const QMutexLocker lock(&mutex_);
    return requests_;
}

void WebServer::run()
{
    for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        // accept() fails once the destructor has shut the socket down, and the thread then ends.
        if (connection < 0)
            return;
        // A client that neither sends nor reads holds the thread for a
        // bounded time only, so that the server always stops.
        const timeval limit{5, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Connections are answered one at a time, so a delayed reply holds up every later request.
        answer(connection);
        ::close(connection);
    }
}

void WebServer::answer(int connection)
{
    QByteArray request;
    char buffer[4096];
    // Reads only up to the end of the headers; any request body is ignored.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    // "GET /path HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // "GET /a.wav HTTP/1.1" gives "/a.wav"; a query string stays in the path, so "/a?x" does not
    // match "/a".
    const QString path = words.size() >= 2 ? QString::fromUtf8(words[1]) : QString();
    Reply reply{"404 Not Found", {}, {}};
    {
        const QMutexLocker lock(&mutex_);
        // Every request is recorded, including those that get 404.
        requests_ << path;
        if (replies_.contains(path)) {
            reply = replies_[path];
            // The delay is used for one answer only.
            replies_[path].delayMs = 0;
        }
    }
    // Sleeps outside the lock, so serve() and requests() do not wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    const QByteArray bytes = "HTTP/1.1 " + reply.status + "\r\n" + reply.headers
                             + "Connection: close\r\nContent-Length: " + QByteArray::number(reply.body.size())
                             + "\r\n\r\n" + reply.body;
    for (qsizetype sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a closed client into an error return rather than SIGPIPE.
        const ssize_t n = ::send(connection, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}
