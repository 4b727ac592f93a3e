#pragma once

#include <QString>

#include <memory>

namespace orvana {

// "Is another copy of the program already running for this user?" The first copy holds a lock
// for as long as it runs; the kernel lets go of it when the process ends, however it ends, so a
// copy that died never blocks the next one.
class SingleInstance {
public:
    // `lockDir` empty: the per-user runtime directory.
    explicit SingleInstance(const QString& name, const QString& lockDir = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock if it is free. False when another copy holds it.
    bool tryAcquire();
    bool isHeld() const;
    QString lockPath() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace orvana
