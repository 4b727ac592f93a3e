/*
 * Gets a thread real-time scheduling in one of two ways: raiseThisThread() asks the kernel
 * directly, while askBroker() checks a broker's limits, has the process's real-time CPU limit
 * lowered, and then asks for the priority. RealtimeKitBroker carries those questions over the
 * system bus as blocking calls. A refusal comes back as text in the result. Apart from that,
 * serialLockFolder() finds where serial lock files go and whether that place is in memory.
 */
#include "platform/realtime_thread.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace orvana::realtime {

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

qint64 currentThreadId()
{
#ifdef Q_OS_LINUX
    return qint64(::syscall(SYS_gettid));
#else
    // askBroker() turns away a thread id of 0, so no priority is requested with it.
    return 0;
#endif
}

SelfRaise raiseThisThread(int wanted)
{
    SelfRaise raised;
#ifdef Q_OS_LINUX
    // The two steps are tried independently: a refused priority does not keep the memory from
    // being locked, and both reasons can end up in the text.
    QStringList refused;
    rlimit limit {};
    // With a soft limit of 5 and 10 wanted, 5 is asked for; with a limit of 0, or one that cannot
    // be read, the full 10 is tried.
    const rlim_t allowed = ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? limit.rlim_cur : 0;
    // Within RLIMIT_RTPRIO; where it is 0, the kernel may still grant it to a thread with
    // CAP_SYS_NICE, and says no to any other.
    const int priority = allowed > 0 ? int(std::min<rlim_t>(rlim_t(wanted), allowed)) : wanted;
    {
        sched_param param {};
        param.sched_priority = priority;
        // pthread_setschedparam() returns its error code instead of setting errno, unlike
        // mlockall() below.
        const int error = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
        if (error == 0)
            raised.priority = priority;
        else
            refused << QStringLiteral("no real-time priority (SCHED_FIFO %1: %2; the unit's LimitRTPRIO= allows it)")
                           .arg(priority)
                           .arg(errnoText(error));
    }
    // The pages already touched stay in memory, and so does each page of the present mappings
    // once touched; later mappings are left free, so that no allocation can ever fail for it.
    if (::mlockall(MCL_CURRENT | MCL_ONFAULT) == 0)
        raised.memoryLocked = true;
    else
        refused << QStringLiteral("memory not locked (%1; the unit's LimitMEMLOCK= bounds it)").arg(errnoText(errno));
    raised.refused = refused.join(QStringLiteral("; "));
#else
    Q_UNUSED(wanted);
    raised.refused = QStringLiteral("no real-time priority on this system");
#endif
    return raised;
}

// The order matters: limitRtTime may lower a hard limit that an unprivileged process cannot raise
// again, so it is called only once the broker has answered and the priority and thread id are
// usable.
Asked askBroker(Broker& broker, qint64 threadId, const std::function<bool(qint64)>& limitRtTime, int wanted)
{
    Asked asked;
    const std::optional<Broker::Limits> limits = broker.limits();
    if (!limits) {
        asked.outcome = AskOutcome::NoBroker;
        return asked;
    }
    // Set ahead of the checks, so that each early return below reports a refusal; only an empty
    // answer from the broker changes it to Raised.
    asked.outcome = AskOutcome::Refused;
    // Wanting 10 from a broker that allows 5 asks for 5; a maximum of 0 fails the next check.
    const int priority = std::min(wanted, limits->maxPriority);
    if (priority < 1 || threadId <= 0) {
        asked.refused = QStringLiteral("the broker grants no priority");
        return asked;
    }
    if (limits->rtTimeUsecMax <= 0 || !limitRtTime(limits->rtTimeUsecMax)) {
        asked.refused = QStringLiteral("RLIMIT_RTTIME could not be set as the broker requires");
        return asked;
    }
    asked.refused = broker.makeThreadRealtime(threadId, priority);
    if (asked.refused.isEmpty()) {
        asked.outcome = AskOutcome::Raised;
        asked.priority = priority;
    }
    return asked;
}

// Only ever lowers the limits. With both unlimited and `usec` 200000, both become 200000; with
// hard 100000 and soft 50000, nothing needs changing and the result is true.
bool limitRtTime(qint64 usec)
{
#ifdef Q_OS_LINUX
    rlimit limit {};
    if (::getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t want = rlim_t(usec);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= want && limit.rlim_cur <= want)
        return true;
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? want : std::min(limit.rlim_max, want);
    // The soft limit may not exceed the hard one, or setrlimit() fails, so it follows the hard
    // limit down.
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
#else
    Q_UNUSED(usec);
    return false;
#endif
}

namespace {

const QString kKitName = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
// Applies to each call. limits() makes two and makeThreadRealtime() one, so an unresponsive broker
// can hold the calling thread for about three seconds.
constexpr int kKitTimeoutMs = 1000;

QDBusMessage kitCall(const QString& interface, const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKitName, kKitPath, interface, method);
    call.setArguments(args);
    return QDBusConnection::systemBus().call(call, QDBus::Block, kKitTimeoutMs);
}

std::optional<qint64> kitProperty(const QString& name)
{
    const QDBusMessage reply = kitCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                       { kKitName, name });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps its value in a D-Bus variant, which is unwrapped first; toLongLong()
    // then takes an integer of either width, and `ok` rejects what is not a number.
    bool ok = false;
    const qint64 value = reply.arguments().constFirst().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<Broker::Limits> RealtimeKitBroker::limits()
{
    if (!QDBusConnection::systemBus().isConnected())
        return std::nullopt;
    // A reachable bus without the broker shows up here as a failed property read, which
    // askBroker() reports as NoBroker.
    const std::optional<qint64> priority = kitProperty(QStringLiteral("MaxRealtimePriority"));
    const std::optional<qint64> rtTime = kitProperty(QStringLiteral("RTTimeUSecMax"));
    if (!priority || !rtTime)
        return std::nullopt;
    return Limits { int(*priority), *rtTime };
}

QString RealtimeKitBroker::makeThreadRealtime(qint64 threadId, int priority)
{
    // D-Bus matches argument types exactly: the method takes an unsigned 64-bit thread id and an
    // unsigned 32-bit priority, hence the casts.
    const QDBusMessage reply = kitCall(kKitName, QStringLiteral("MakeThreadRealtime"),
                                       { QVariant::fromValue(quint64(threadId)), QVariant::fromValue(quint32(priority)) });
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    // The separator keeps this text non-empty even if the error has no name or message; an empty
    // string would count as granted.
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

std::optional<LockFolder> serialLockFolder()
{
    // The serial library's own list, in its order: the first writable folder takes the lock.
    static const char* const kFolders[] = { "/var/lock",      "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                            "/tmp",           "/var/tmp",   "/var/lock/lockdev", "/run/lock" };
    for (const char* folder : kFolders) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (!info.isDir() || !info.isWritable())
            continue;
        // inMemory stays false when statfs() fails or the system is not Linux, so a folder counts
        // as in memory only when its file system type proves it.
        LockFolder found { info.absoluteFilePath(), false };
#ifdef Q_OS_LINUX
        struct statfs fs {};
        if (::statfs(folder, &fs) == 0)
            found.inMemory = fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
#endif
        return found;
    }
    return std::nullopt;
}

} // namespace orvana::realtime
