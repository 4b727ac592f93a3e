#pragma once

#include "platform/machine_mode.h"

#include <QFileSystemWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

namespace orvana {

// When a change of the machine's mode counts. The file is read as the machine reads it (missing,
// unreadable or not a word: the desktop mode), and while it is being switched it may for a moment
// be missing or half-written. A mode other than the settled one counts once every reading for
// `settleMs` has given it, the last of them taken at the end of that time; a reading of the
// settled mode in between puts it off. So a file that is away for a moment never makes the
// program flip back and forth.
class ModeSettle {
public:
    ModeSettle(MachineMode settled, qint64 settleMs) : m_settled(settled), m_settleMs(settleMs) { }

    // A reading at `nowMs`: the mode it settles on, when it has settled on another one now.
    std::optional<MachineMode> read(MachineMode reading, qint64 nowMs);
    // When the file must be read again to settle the change under way (none: no change).
    std::optional<qint64> dueAt() const;
    MachineMode settled() const { return m_settled; }

private:
    MachineMode m_settled;
    qint64 m_settleMs;
    std::optional<MachineMode> m_candidate;
    qint64 m_since = 0;
};

// The mode file followed while the program runs: its folder watched (and, while the folder is
// missing or may not be watched, read every few seconds), each change read, and a settled change said.
class MachineModeWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1000;
    static constexpr int kPollMs = 5000;

    MachineModeWatch(MachineMode running, const QString& path = machineModePath(), int settleMs = kSettleMs,
                     QObject* parent = nullptr);

    MachineMode settled() const { return m_settle.settled(); }
    const QString& path() const { return m_path; }

signals:
    // The mode has settled on another one than before (which may be the one it started in again).
    void settledOn(orvana::MachineMode mode);

private:
    void readNow();
    void watchFolder();

    QString m_path;
    ModeSettle m_settle;
    QFileSystemWatcher m_watch;
    QTimer m_due;  // the end of a settling
    QTimer m_poll; // while the folder is missing
    QElapsedTimer m_clock;
    bool m_folderTried = false;
    bool m_folderWatched = false;
    bool m_fileFailed = false;
};

} // namespace orvana
