#include "service/tick_record.h"

#include "core/bell/bell_controller.h"
#include "core/ports/clock.h"
#include "service/service_log.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvana {

namespace {
// One line, padded to a fixed size so that each write replaces the whole of it in place.
constexpr int kRecordSize = 256;
constexpr qint64 kNsPerS = 1'000'000'000;
} // namespace

TickRecord::TickRecord(BellController& core, const QString& path, QObject* parent)
    : QObject(parent), m_core(core), m_path(path)
{
    m_now.bootId = bootId();
}

TickRecord::~TickRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TickRecord::bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.read(64)).trimmed();
}

QByteArray TickRecord::format(const Record& r)
{
    QByteArray line = QStringLiteral("orvanad-tick 1 seen=%1 wall=%2 boot=%3 pending=%4 held=%5 bootid=%6")
                          .arg(r.seen)
                          .arg(r.wallNs)
                          .arg(r.bootNs)
                          .arg(r.pending)
                          .arg(r.held ? 1 : 0)
                          .arg(r.bootId)
                          .toLatin1();
    line = line.left(kRecordSize - 1).leftJustified(kRecordSize - 1, ' ');
    return line + '\n';
}

std::optional<TickRecord::Record> TickRecord::parse(const QByteArray& bytes)
{
    const QList<QByteArray> fields = bytes.trimmed().split(' ');
    if (fields.size() != 8 || fields[0] != "orvanad-tick" || fields[1] != "1")
        return std::nullopt;
    Record r;
    bool ok = true;
    const auto value = [&](int i, const char* name) -> QByteArray {
        const QByteArray prefix = QByteArray(name) + '=';
        if (!fields[i].startsWith(prefix)) {
            ok = false;
            return {};
        }
        return fields[i].mid(prefix.size());
    };
    bool n1 = false, n2 = false, n3 = false, n4 = false;
    r.seen = value(2, "seen").toLongLong(&n1);
    r.wallNs = value(3, "wall").toLongLong(&n2);
    r.bootNs = value(4, "boot").toLongLong(&n3);
    r.pending = value(5, "pending").toLongLong(&n4);
    const QByteArray held = value(6, "held");
    r.held = held == "1";
    r.bootId = QString::fromLatin1(value(7, "bootid"));
    if (!ok || !n1 || !n2 || !n3 || !n4 || (held != "0" && held != "1") || r.seen <= 0)
        return std::nullopt;
    return r;
}

std::optional<TickRecord::Record> TickRecord::previous() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Record> record = parse(file.read(kRecordSize));
    if (!record || record->bootId.isEmpty() || record->bootId != m_now.bootId)
        return std::nullopt;
    return record;
}

bool TickRecord::sameSecondAgain(const Record& record, qint64 nowSecond)
{
    return record.pending == 0 && nowSecond == record.seen;
}

void TickRecord::continueCore(const Record& record)
{
    // A clock stopped by period 1's ring does not look at the seconds of its hold; only a bell
    // matched and not yet rung is taken up.
    if (record.held && record.pending == 0)
        return;
    // From the second before a pending bell, so that its second is caught up (or, still to come,
    // matched by the clock itself).
    const qint64 from = record.pending != 0 ? qMin(record.pending - 1, record.seen) : record.seen;
    const qint64 back = (record.seen - from) * kNsPerS;
    m_core.continueAfterTick(from, record.wallNs - back, record.bootNs - back);
}

void TickRecord::start()
{
    const QByteArray path = QFile::encodeName(m_path);
    m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
    if (m_fd < 0) {
        serviceLog(record::Priority::Error, QStringLiteral("cannot keep the last second looked at in %1 (%2): a restart may ring a bell "
                                  "of that second again, or miss one")
                       .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // When the tick's work is done.
    connect(&m_core, &BellController::clockTickDone, this, &TickRecord::afterClockTick);
    connect(&m_core, &BellController::ringTickDone, this, &TickRecord::afterRingTick);
}

void TickRecord::afterClockTick()
{
    const Clock& clock = m_core.timers().clock();
    const QDateTime now = clock.now();
    const qint64 second = now.toSecsSinceEpoch();
    const bool held = !m_core.clockRunning();
    qint64 pending = m_now.pending;
    if (m_core.schedule().bellTimes().bellsAt(now).any())
        pending = second;
    if (second == m_now.seen && pending == m_now.pending && held == m_now.held)
        return;
    m_now.seen = second;
    m_now.wallNs = clock.wallNs();
    m_now.bootNs = clock.bootNs();
    m_now.pending = pending;
    m_now.held = held;
    write();
}

void TickRecord::afterRingTick()
{
    // The ring's first tick has run: whatever it rang, it is not to ring again.
    if (m_now.pending == 0)
        return;
    m_now.pending = 0;
    write();
}

void TickRecord::write()
{
    if (m_fd < 0)
        return;
    const QByteArray record = format(m_now);
    if (::pwrite(m_fd, record.constData(), size_t(record.size()), 0) != record.size())
        return; // told once at the start if it cannot be kept at all; a write that fails keeps the last
}

} // namespace orvana
