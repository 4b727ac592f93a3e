#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvana {

class BellController;

// What a service started again needs so that it never rings a bell twice and never loses one:
// the last second the clock looked at, and a bell second matched whose ring has not started yet
// (its first ring comes a second after the match). Kept in the runtime folder (in memory on a
// Debian machine, kept by systemd across restarts of the service), rewritten in place after
// every second's tick: a small write, after the tick's work, and never a disk's wait.
//
// At the start of the next run:
//  - the seconds after the last one looked at are caught up as a stall's are: a bell at most a
//    minute late rings once, an older one is reported missed;
//  - a bell matched but not yet rung rings (late, if its second has gone);
//  - a restart within the second last looked at waits for the next second, so that the second
//    is not matched again.
// A record of another boot, or of a clock stopped by period 1's ring (whose seconds never come),
// is not followed.
class TickRecord : public QObject {
    Q_OBJECT
public:
    struct Record {
        qint64 seen = 0;    // the second of the last tick, since the epoch
        qint64 wallNs = 0;  // the wall and boot clocks at that tick
        qint64 bootNs = 0;
        qint64 pending = 0; // a bell second matched whose ring has not started; 0: none
        bool held = false;  // the clock was stopped at that tick (period 1's ring)
        QString bootId;
    };

    TickRecord(BellController& core, const QString& path, QObject* parent = nullptr);
    ~TickRecord() override;

    // The record of the run before, if there is one this boot's.
    std::optional<Record> previous() const;
    // Hands the record of the run before to the core (after its Load()).
    void continueCore(const Record& record);
    // Whether the second now is one the run before has looked at already (and had no bell
    // pending in): the start waits for the next.
    static bool sameSecondAgain(const Record& record, qint64 nowSecond);

    // From now on the ticks are kept.
    void start();

    static QString bootId();
    static std::optional<Record> parse(const QByteArray& bytes);
    static QByteArray format(const Record& record);

private:
    void afterClockTick();
    void afterRingTick();
    void write();

    BellController& m_core;
    QString m_path;
    int m_fd = -1;
    Record m_now;
};

} // namespace orvana
