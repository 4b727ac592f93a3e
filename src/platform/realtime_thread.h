#pragma once

// A real-time priority for the bell's thread, so that busy cores and a loaded disk delay its
// edges as little as the machine allows. Only the bell's thread is raised: everything else in the
// program (the window, the bus, the record) stays at normal priority.
//
// Two ways to it:
//   - the service raises its own thread, within the limits its unit gives it (RLIMIT_RTPRIO for
//     the priority, RLIMIT_MEMLOCK for the locked memory);
//   - the desktop program asks the machine's real-time broker (RealtimeKit, on the system bus),
//     as desktop audio servers do; where there is none, or it says no, the bell runs as before.

#include <QString>

#include <functional>
#include <optional>

namespace orvana::realtime {

// The priority asked for: modest, below the kernel's own threads and audio servers' usual ones.
constexpr int kBellPriority = 10;

// The kernel's id of the calling thread (what the broker and /proc name it by).
qint64 currentThreadId();

// ---------------------------------------------------------------- the service: by itself

struct SelfRaise {
    int priority = 0;      // the SCHED_FIFO priority now held; 0 when not raised
    bool memoryLocked = false;
    QString refused;       // empty when both were had; else what was refused and why (English, for the log)
};
// Sets the calling thread to SCHED_FIFO at min(`wanted`, RLIMIT_RTPRIO), and locks the pages the
// process has and will touch in its present mappings (mlockall, current and on fault), within
// RLIMIT_MEMLOCK. What is refused is left as it was.
SelfRaise raiseThisThread(int wanted = kBellPriority);

// ---------------------------------------------------------------- the desktop: through a broker

// The broker's side, behind an interface so that the decision is tested without any bus.
class Broker {
public:
    struct Limits {
        int maxPriority = 0;      // the highest priority it grants
        qint64 rtTimeUsecMax = 0; // the RLIMIT_RTTIME it requires at most (microseconds)
    };
    virtual ~Broker() = default;
    // Its limits; nothing when there is no broker on this machine.
    virtual std::optional<Limits> limits() = 0;
    // Asks for SCHED_RR at `priority` for the kernel thread `threadId` of this process. Empty
    // when granted; else its answer.
    virtual QString makeThreadRealtime(qint64 threadId, int priority) = 0;
};

enum class AskOutcome { Raised, Refused, NoBroker };
struct Asked {
    AskOutcome outcome = AskOutcome::NoBroker;
    int priority = 0;
    QString refused; // the broker's answer, or why it was not asked
};
// Asks `broker` once for the thread `threadId` at min(`wanted`, its maximum). The broker grants
// only to a process whose RLIMIT_RTTIME is at most its own figure: `limitRtTime(usec)` sets it
// first (false when it could not, and then nothing is asked).
Asked askBroker(Broker& broker, qint64 threadId, const std::function<bool(qint64 usec)>& limitRtTime,
                int wanted = kBellPriority);

// Sets this process's RLIMIT_RTTIME (soft and hard) to at most `usec`.
bool limitRtTime(qint64 usec);

// RealtimeKit on the system bus (DBUS_SYSTEM_BUS_ADDRESS, or the usual socket), asked from the
// calling thread with a short timeout.
class RealtimeKitBroker final : public Broker {
public:
    std::optional<Limits> limits() override;
    QString makeThreadRealtime(qint64 threadId, int priority) override;
};

// ---------------------------------------------------------------- the serial lock's folder

// The folder the serial library writes a port's lock file to at each open (the first of its
// list that is a writable folder), and whether it lives in memory (tmpfs or ramfs): where it
// does not, each open waits for a disk to take the lock file. Nothing when none is writable.
struct LockFolder {
    QString path;
    bool inMemory = false;
};
std::optional<LockFolder> serialLockFolder();

} // namespace orvana::realtime
