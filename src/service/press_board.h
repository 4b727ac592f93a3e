#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace orvana {

class BellController;
class HeldLine;

// The presses of the emergency bell and the line test that callers hold over the bus. A press
// lives only while its caller does: it ends at its release (by the caller that made it), when the
// caller's connection goes, or when the caller stops renewing it (3 s after its last renewal).
// The line is on while any press or a ring holds it. The edges a press makes (the first press on,
// the last release off) come at least 100 ms after the line's last edge: a caller that presses
// and releases in a flood makes no faster edges than that, and one that stops at once none.
//
// Lives on the bell's thread, with the core it hands the presses to.
class PressBoard : public QObject {
    Q_OBJECT
public:
    enum class Kind { Emergency, Test };

    static constexpr int kMaxPresses = 64;        // at once, all callers
    static constexpr int kMaxPressesPerCaller = 4;
    static constexpr qint64 kEdgeGapMs = 100;

    PressBoard(BellController& core, HeldLine& line, int lifetimeMs, QObject* parent = nullptr);

    // A new press of `owner` (its unique bus name); none when too many are held.
    std::optional<quint32> press(const QString& owner, Kind kind);
    // False when `owner` holds no press `id`.
    bool renew(const QString& owner, quint32 id);
    bool release(const QString& owner, quint32 id);
    // The caller's connection has gone: its presses end.
    void ownerGone(const QString& owner);
    // Every press ends and the line is left to the core: the last thing before the service ends.
    void clear();

    int count() const { return int(m_presses.size()); }

signals:
    void changed();

private:
    struct Press {
        quint32 id;
        QString owner;
        Kind kind;
        qint64 expiresMs;
    };
    void expire();
    void apply();
    void armExpiry();

    BellController& m_core;
    HeldLine& m_line;
    int m_lifetimeMs;
    QList<Press> m_presses;
    quint32 m_nextId = 1;
    bool m_applied = false;        // the presses hold the line
    Kind m_appliedKind = Kind::Test;
    QTimer m_expiry;
    QTimer m_edgeGap;
};

} // namespace orvana
