#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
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

QString SingleInstance::lockPath() const
{
    return d->path;
}

} // namespace orvana
