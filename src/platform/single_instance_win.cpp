#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace orvana {

struct SingleInstance::Impl {
    QString path;
    std::unique_ptr<QLockFile> lock;
};

SingleInstance::SingleInstance(const QString& name, const QString& lockDir) : d(std::make_unique<Impl>())
{
    QString dir = lockDir.isEmpty() ? QDir::tempPath() : lockDir;
    d->path = QDir(dir).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (d->lock)
        return true;
    auto lock = std::make_unique<QLockFile>(d->path);
    lock->setStaleLockTime(0); // a lock whose process is gone is taken over
    if (!lock->tryLock(0))
        return false;
    d->lock = std::move(lock);
    return true;
}

bool SingleInstance::isHeld() const
{
    return d->lock != nullptr;
}

// The program is never started again in place on Windows.
int SingleInstance::keepAcrossExec()
{
    return -1;
}

int SingleInstance::takeHandedLock()
{
    return -1;
}

bool SingleInstance::adopt(int)
{
    return false;
}

QString SingleInstance::lockPath() const
{
    return d->path;
}

} // namespace orvana
