#include "platform/machine_mode_watch.h"

#include <QFileInfo>

#include <algorithm>

namespace orvana {

std::optional<MachineMode> ModeSettle::read(MachineMode reading, qint64 nowMs)
{
    if (reading == m_settled) {
        m_candidate.reset(); // back as it was: whatever came between did not last
        return std::nullopt;
    }
    if (m_candidate != reading) {
        m_candidate = reading;
        m_since = nowMs;
    }
    if (nowMs - m_since < m_settleMs)
        return std::nullopt;
    m_settled = reading;
    m_candidate.reset();
    return m_settled;
}

std::optional<qint64> ModeSettle::dueAt() const
{
    if (!m_candidate)
        return std::nullopt;
    return m_since + m_settleMs;
}

MachineModeWatch::MachineModeWatch(MachineMode running, const QString& path, int settleMs, QObject* parent)
    : QObject(parent), m_path(path), m_settle(running, settleMs)
{
    m_clock.start();
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &MachineModeWatch::readNow);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &MachineModeWatch::readNow);
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, &MachineModeWatch::readNow);
    connect(&m_watch, &QFileSystemWatcher::fileChanged, this, &MachineModeWatch::readNow);
    watchFolder();
    // What changed between the program's own reading and now.
    QTimer::singleShot(0, this, &MachineModeWatch::readNow);
}

// The folder tells of a file made, removed or renamed over; the file itself of a change written
// into it. A file replaced is no longer watched: it is watched again at each reading. Where
// neither can be watched (a folder this user may not read), the file is read every few seconds.
void MachineModeWatch::watchFolder()
{
    if (!m_folderTried) {
        m_folderTried = true;
        const QString folder = QFileInfo(m_path).absolutePath();
        m_folderWatched = QFileInfo(folder).isDir() && QFileInfo(folder).isReadable() && m_watch.addPath(folder);
    }
    if (!m_fileFailed && !m_watch.files().contains(m_path) && QFileInfo::exists(m_path))
        m_fileFailed = !m_watch.addPath(m_path); // tried once: a refusal would only be said again
    if (m_folderWatched)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

void MachineModeWatch::readNow()
{
    watchFolder();
    const std::optional<MachineMode> now = m_settle.read(readMachineMode(m_path).mode, m_clock.elapsed());
    if (const std::optional<qint64> due = m_settle.dueAt())
        m_due.start(int(std::max<qint64>(0, *due - m_clock.elapsed())));
    else
        m_due.stop();
    if (now)
        emit settledOn(*now);
}

} // namespace orvana
