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

    // Starting the program again in place (exec) without letting go of the lock in between, so
    // that no other copy can start meanwhile: keepAcrossExec() leaves the lock's descriptor open
    // across the exec and gives its number (-1: nothing held, or it could not be kept, and the
    // lock is let go); the program names it to its new image in kHandedLockVariable. The new
    // image takes the name out of its environment with takeHandedLock() before it starts any
    // thread, and adopt() holds the lock from then on when the descriptor is this very lock.
    static constexpr const char* kHandedLockVariable = "ORVANA_HANDED_LOCK_FD";
    int keepAcrossExec();
    static int takeHandedLock();
    bool adopt(int handed);
    QString lockPath() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace orvana
