#include "platform/files/WholeFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool failErrno(QString *error, int code)
{
    return fail(error, qt_error_string(code));
}

QString tooLarge()
{
    return QStringLiteral("файл больше 1 ГБ");
}

// Why a file of this kind is neither read nor replaced; empty for a regular
// file.
QString notRegular(const struct stat &info)
{
    if (S_ISDIR(info.st_mode))
        return qt_error_string(EISDIR);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("это не обычный файл");
    return QString();
}

// Why a file is not read; empty for a regular file that is small enough.
QString notReadable(const struct stat &info)
{
    if (const QString reason = notRegular(info); !reason.isEmpty())
        return reason;
    return info.st_size > MaxWholeFileSize ? tooLarge() : QString();
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { release(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false with errno when the close reports an error.
    bool release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// The file a path finally names, symbolic links followed; the path itself
// when it is no link, and the last link reached after too many.
QByteArray followLinks(QByteArray name)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = readlink(name.constData(), target, sizeof target);
        if (length < 0 || length == ssize_t(sizeof target))
            return name;
        QByteArray next(target, length);
        const qsizetype slash = name.lastIndexOf('/');
        if (!next.startsWith('/') && slash >= 0)
            next.prepend(name.left(slash + 1));
        name = next;
    }
    return name;
}

QByteArray folderOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

// A new file of a fresh name in the folder, opened for writing; its mode is
// 0666 less the umask, as for any new file.
int createTemporary(const QByteArray &folder, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + "/.tolvu." + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

// The replaced file's owner, group and permissions for its successor. A
// process that may not give the file away (it is not root) still keeps the
// group when it belongs to it.
void takeOverAttributes(int fd, const struct stat &old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, uid_t(-1), old.st_gid);
    fchmod(fd, old.st_mode & 0777);
}

} // namespace

bool ReadWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    bytes->clear();
    if (error)
        error->clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR || failErrno(error, errno);
    // Looked at before opening: opening a pipe or a device can wait or act.
    if (const QString reason = notReadable(info); !reason.isEmpty())
        return fail(error, reason);

    // O_NONBLOCK: should a pipe have taken the file's place since, opening
    // it does not wait for a writer.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return errno == ENOENT || failErrno(error, errno);
    if (fstat(fd.get(), &info) != 0)
        return failErrno(error, errno);
    if (const QString reason = notReadable(info); !reason.isEmpty())
        return fail(error, reason);

    // The size may change while reading; one byte past the limit tells a
    // file that grew too large.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > MaxWholeFileSize)
                return fail(error, tooLarge());
            data.resize(qMin<qsizetype>(2 * used, MaxWholeFileSize + 1));
        }
        const ssize_t got = ::read(fd.get(), data.data() + used, size_t(data.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failErrno(error, errno);
        if (got == 0)
            break;
        used += got;
    }
    data.truncate(used);
    *bytes = std::move(data);
    return true;
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = followLinks(QFile::encodeName(path));
    struct stat old;
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (!replacing && errno != ENOENT)
        return failErrno(error, errno);
    if (replacing) {
        if (const QString reason = notRegular(old); !reason.isEmpty())
            return fail(error, reason);
        if (::access(target.constData(), W_OK) != 0)
            return failErrno(error, errno);
    }

    const QByteArray folder = folderOf(target);
    QByteArray temporary;
    Descriptor fd(createTemporary(folder, &temporary));
    if (!fd.valid())
        return failErrno(error, errno);
    auto failRemoving = [&](int code) {
        fd.release();
        ::unlink(temporary.constData());
        return failErrno(error, code);
    };
    if (replacing)
        takeOverAttributes(fd.get(), old);
    // Synced before the rename: otherwise a crash soon after could leave
    // the new name on an empty file.
    if (!writeAll(fd.get(), bytes) || fsync(fd.get()) != 0 || !fd.release())
        return failRemoving(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return failRemoving(errno);

    // The rename lives in the folder: until the folder is synced, a power
    // cut can bring back the old file, or no file at all.
    // The file is saved by now: a folder the process may write but not read
    // cannot be synced, and the save still stands.
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno == EACCES || failErrno(error, errno);
    if (fsync(dir.get()) != 0 && errno != EINVAL)
        return failErrno(error, errno);
    return true;
}
