#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvana {

struct SingleInstance::Impl {
    QString path;
    int fd = -1;
};

SingleInstance::SingleInstance(const QString& name, const QString& lockDir) : d(std::make_unique<Impl>())
{
    QString dir = lockDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    d->path = QDir(dir).filePath(name + QStringLiteral("-") + QString::number(::getuid()) + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance()
{
    if (d->fd >= 0)
        ::close(d->fd); // releases the lock
}

bool SingleInstance::tryAcquire()
{
    if (d->fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(d->path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // cannot tell: better to run than to refuse every copy
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    d->fd = fd;
    return true;
}

bool SingleInstance::isHeld() const
{
    return d->fd >= 0;
}

int SingleInstance::keepAcrossExec()
{
    const int fd = d->fd;
    if (fd < 0)
        return -1;
    d->fd = -1; // open until the exec; the new image holds it from then on
    if (::fcntl(fd, F_SETFD, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int SingleInstance::takeHandedLock()
{
    const char* named = std::getenv(kHandedLockVariable);
    if (!named)
        return -1;
    bool ok = false;
    const int fd = QByteArray(named).toInt(&ok);
    ::unsetenv(kHandedLockVariable); // a program this one starts inherits no such name
    return ok && fd >= 0 ? fd : -1;
}

bool SingleInstance::adopt(int handed)
{
    if (handed < 0 || d->fd >= 0)
        return false;
    const QByteArray path = QFile::encodeName(d->path);
    struct stat held { };
    struct stat file { };
    // Only a descriptor of this very file is taken; whatever else the number names is left alone.
    if (::fstat(handed, &held) != 0 || ::stat(path.constData(), &file) != 0 || held.st_dev != file.st_dev
        || held.st_ino != file.st_ino)
        return false;
    // The same open file description holds the lock already: asking again confirms it.
    if (::flock(handed, LOCK_EX | LOCK_NB) != 0) {
        ::close(handed);
        return false;
    }
    ::fcntl(handed, F_SETFD, FD_CLOEXEC);
    d->fd = handed;
    return true;
}

QString SingleInstance::lockPath() const
{
    return d->path;
}

} // namespace orvana
