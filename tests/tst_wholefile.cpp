#include "ordinaryuser.h"
#include "testfiles.h"

#include "platform/files/WholeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Every fsync and rename of the process, in order, with the paths they named,
// while a test records them.
namespace {
bool recording = false;
QStringList calls;

QString pathOf(int fd)
{
    char target[4096];
    const ssize_t n = readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                               sizeof target);
    return n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
}
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (recording)
        calls << QStringLiteral("fsync ") + pathOf(fd);
    return real(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    if (recording)
        calls << QStringLiteral("rename ") + QFile::decodeName(to);
    return real(from, to);
}

// Whole-file reading and writing of the settings and list files: only a
// regular file of a sane size is read, at once, whatever lies in its place;
// a save reaches the disk whole, rename included, and keeps the file's
// owner and permissions.
class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("tolvu.listbox.ini"));
    }
    void cleanup()
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
    }

    void readRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notRegular = QStringLiteral("это не обычный файл");
        QTest::newRow("folder") << "folder" << qt_error_string(EISDIR);
        QTest::newRow("named pipe without a writer") << "pipe" << notRegular;
        QTest::newRow("link to a named pipe") << "link to pipe" << notRegular;
        QTest::newRow("socket") << "socket" << notRegular;
        QTest::newRow("link to /dev/zero") << "/dev/zero" << notRegular;
        QTest::newRow("link to /dev/null") << "/dev/null" << notRegular;
        QTest::newRow("larger than 1 GB") << "large" << QStringLiteral("файл больше 1 ГБ");
    }
    void readRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        make(kind);
        QByteArray bytes = "left from before";
        QString error;
        QVERIFY(!ReadWholeFile(path_, &bytes, &error));
        QCOMPARE(error, reason);
        QVERIFY(bytes.isEmpty());
    }

    void readTakesRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("missing file reads as empty") << "missing" << QByteArray();
        QTest::newRow("dangling link reads as empty") << "dangling" << QByteArray();
        QTest::newRow("empty file") << "empty" << QByteArray();
        QTest::newRow("file") << "file" << bytes("a\0b\n");
        QTest::newRow("link to a file") << "link to file" << bytes("a\0b\n");
    }
    void readTakesRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, expected);
        make(kind);
        QByteArray bytes = "left from before";
        QString error = QStringLiteral("left from before");
        QVERIFY2(ReadWholeFile(path_, &bytes, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(bytes, expected);
    }

    // A save replaces only a regular file; in place of anything else it
    // fails with the reason and leaves what it found.
    void writeRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to a named pipe") << "link to pipe";
        QTest::newRow("socket") << "socket";
    }
    void writeRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        make(kind);
        struct stat before;
        QCOMPARE(stat(QFile::encodeName(path_).constData(), &before), 0);
        QString error;
        QVERIFY(!WriteWholeFile(path_, "new\n", &error));
        QVERIFY(!error.isEmpty());
        struct stat after;
        QCOMPARE(stat(QFile::encodeName(path_).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 kind.startsWith(QLatin1String("link")) ? 2 : kind == QLatin1String("folder") ? 0 : 1);
    }

    // The new file is synced before it takes the old one's name, and the
    // folder after, so that a power cut leaves the old file or the new one.
    void writeSyncsTheFileThenTheRenameInItsFolder()
    {
        writeFile(path_, "old\n");
        calls.clear();
        recording = true;
        QString error;
        const bool ok = WriteWholeFile(path_, "new\n", &error);
        recording = false;
        QVERIFY2(ok, qPrintable(error));
        const QString folder = QFileInfo(dir_->path()).canonicalFilePath();
        QCOMPARE(calls.size(), 3);
        QVERIFY2(calls[0].startsWith(QStringLiteral("fsync ") + folder + u'/'), qPrintable(calls[0]));
        QCOMPARE(calls[1], QStringLiteral("rename ") + path_);
        QCOMPARE(calls[2], QStringLiteral("fsync ") + folder);
        QCOMPARE(readFile(path_), QByteArray("new\n"));
    }

    // The saved file keeps the permissions of the one it replaces, and its
    // owner and group where the process may give them: as root the file is
    // given away first, so that keeping them is seen.
    void writeKeepsOwnerAndPermissions()
    {
        writeFile(path_, "old\n");
        const QByteArray name = QFile::encodeName(path_);
        QCOMPARE(chmod(name.constData(), 0640), 0);
        const bool root = geteuid() == 0;
        if (root)
            QCOMPARE(chown(name.constData(), 65534, 65534), 0);
        struct stat before;
        QCOMPARE(stat(name.constData(), &before), 0);

        QString error;
        QVERIFY2(WriteWholeFile(path_, "new\n", &error), qPrintable(error));
        struct stat after;
        QCOMPARE(stat(name.constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }

    void newFileTakesTheUsualPermissions()
    {
        const mode_t mask = umask(027);
        QString error;
        const bool ok = WriteWholeFile(path_, "new\n", &error);
        umask(mask);
        QVERIFY2(ok, qPrintable(error));
        struct stat info;
        QCOMPARE(stat(QFile::encodeName(path_).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        QCOMPARE(readFile(path_), QByteArray("new\n"));
    }

    // A file with a second hard link is replaced under the name saved: the
    // other name keeps the old contents whole, never a cut-off mix.
    void hardLinkKeepsTheOldContents()
    {
        const QString other = dir_->filePath(QStringLiteral("other.ini"));
        writeFile(path_, "old\n");
        QCOMPARE(link(QFile::encodeName(path_).constData(), QFile::encodeName(other).constData()), 0);
        QString error;
        QVERIFY2(WriteWholeFile(path_, "new\n", &error), qPrintable(error));
        QCOMPARE(readFile(path_), QByteArray("new\n"));
        QCOMPARE(readFile(other), QByteArray("old\n"));
    }

    // A folder the user may write but not read cannot be synced after the
    // rename; the file is saved all the same, and the save says so.
    void saveInAFolderThatCannotBeRead()
    {
        RUN_AS_ORDINARY_USER();
        writeFile(path_, "old\n");
        QVERIFY(QFile::setPermissions(dir_->path(), QFile::WriteOwner | QFile::ExeOwner));
        QString error;
        const bool saved = WriteWholeFile(path_, "new\n", &error);
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(readFile(path_), QByteArray("new\n"));
    }

private:
    // Puts the named kind of thing at path_.
    void make(const QString &kind)
    {
        const QByteArray name = QFile::encodeName(path_);
        const QString aside = dir_->filePath(QStringLiteral("aside"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path_));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(mkfifo(name.constData(), 0644), 0);
        } else if (kind == QLatin1String("link to pipe")) {
            QCOMPARE(mkfifo(QFile::encodeName(aside).constData(), 0644), 0);
            QVERIFY(QFile::link(aside, path_));
        } else if (kind == QLatin1String("socket")) {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), name.size());
            QCOMPARE(bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else if (kind.startsWith(u'/')) {
            QVERIFY(QFile::link(kind, path_));
        } else if (kind == QLatin1String("large")) {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(MaxWholeFileSize + 1));    // sparse: takes no room on disk
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(aside, path_));
        } else if (kind == QLatin1String("empty")) {
            writeFile(path_, QByteArray());
        } else if (kind == QLatin1String("file")) {
            writeFile(path_, bytes("a\0b\n"));
        } else if (kind == QLatin1String("link to file")) {
            writeFile(aside, bytes("a\0b\n"));
            QVERIFY(QFile::link(aside, path_));
        }
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    int socket_ = -1;
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
