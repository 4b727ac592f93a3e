#pragma once

// What the bell service tells its faces (the windows of the logged-in sessions) beyond what
// orvanactl reads: the core's values as it said them last, each under a key of the state
// (state_view.h), so that a face arriving late reads where everything stands and a face that
// follows StateChanged sees each change. Qt Core and Qt D-Bus only; the service encodes, a face
// decodes, and a face takes nothing it cannot check: every value is read only when its D-Bus
// signature is the one below, and only within its bounds.
//
//   clock          s            the clock's text, as compared with the board ("8:00:05")
//   shutdown_time  s            the shutdown time as the clock compares it
//   presence       (yuu)        where the service's window would stand: 0 hidden, 1 rising,
//                               2 shown, 3 sinking (said at each phase's start, never a frame);
//                               how many pop-ups and fold-aways have started
//   ring_cycle     (yinnnn)     the ring cycle as last said: phase, period, count, length,
//                               seconds into the ring, rings done
//   line_switch    (yby)        the line's last switch: who (0 a bell time, 1 the emergency
//                               bell, 2 the line test), on, and on: the port's failure (0 none)
//   countdown_said (ybnu)       the countdown as last said: 1 started, 2 a second, 3 cancelled;
//                               running, seconds, which countdown
//   shutdown_started (ub)       how many shutdown commands were started, the last asked for now
//   shutdown_outcome (uyisb)    the last that failed, counted: how it ended (0 exited, 1 not
//                               started, 2 crashed), status, its words, the countdown over
//   unseen         (ubssassa(sib))  the last bells found late or missed, counted: the clock set
//                               on (from, to), bells missed, a shutdown missed, late starts
//                               (clock text, seconds late, the shutdown's)
//   line_fault     (ysssb)      the line's fault: kind (0 none, 1 missing, 2 busy, 3 not
//                               allowed, 4 control lines refused), port, group, user, added to
//                               the group but not yet in effect
//   store_notice   (ubs)        the last word of the service's own store, counted: whether it
//                               lasts (a store not read, a value not taken: until mended) or was
//                               said once (a damaged file copied aside), and its Thai words (the
//                               empty text: a lasting one is over)
//   schedule_state s            rings | nothing_in_use | cannot_be_read: whether the bell rings
//                               by the service's store
//
// The counted keys count up at each event, so that a face tells an event from its repetition.

#include "core/bell/bell_state.h"
#include "core/bell/line_fault.h"

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvana::bus {

namespace FaceKey {
inline QString clock() { return QStringLiteral("clock"); }
inline QString shutdownTime() { return QStringLiteral("shutdown_time"); }
inline QString presence() { return QStringLiteral("presence"); }
inline QString ringCycle() { return QStringLiteral("ring_cycle"); }
inline QString lineSwitch() { return QStringLiteral("line_switch"); }
inline QString countdownSaid() { return QStringLiteral("countdown_said"); }
inline QString shutdownStarted() { return QStringLiteral("shutdown_started"); }
inline QString shutdownOutcome() { return QStringLiteral("shutdown_outcome"); }
inline QString unseen() { return QStringLiteral("unseen"); }
inline QString lineFault() { return QStringLiteral("line_fault"); }
inline QString storeNotice() { return QStringLiteral("store_notice"); }
inline QString scheduleState() { return QStringLiteral("schedule_state"); }
} // namespace FaceKey

// The longest text a face takes in any of them (a clock text, a port, a command's words).
constexpr int kMaxFaceText = 2000;
// The most clock texts in one notice of bells found late or missed (a day has 24 bell times;
// the clock set back and on again finds them again).
constexpr int kMaxUnseenTimes = 200;
// The longest notice of the store a face takes (a paragraph for each value not taken).
constexpr int kMaxStoreNoticeText = 16000;

struct PresenceWire {
    uchar phase = 0;
    quint32 popUps = 0;
    quint32 foldAways = 0;
    bool operator==(const PresenceWire&) const = default;
};

struct RingWire {
    uchar phase = 0;
    qint32 period = 0;
    qint16 count = 0;
    qint16 length = 0;
    qint16 tick = 0;
    qint16 done = 0;
    bool operator==(const RingWire&) const = default;
};

struct LineSwitchWire {
    uchar source = 0;
    bool on = false;
    uchar result = 0;
    bool operator==(const LineSwitchWire&) const = default;
};

struct CountdownWire {
    enum Said : uchar { None = 0, Started = 1, Ticked = 2, Cancelled = 3 };
    uchar said = None;
    bool running = false;
    qint16 seconds = 0;
    quint32 run = 0;
    bool operator==(const CountdownWire&) const = default;
};

struct ShutdownStartWire {
    quint32 count = 0;
    bool askedNow = false;
    bool operator==(const ShutdownStartWire&) const = default;
};

struct ShutdownOutcomeWire {
    quint32 count = 0;
    uchar kind = 0;
    qint32 exitCode = 0;
    QString errorText;
    bool over = false;
    bool operator==(const ShutdownOutcomeWire&) const = default;
};

struct LateWire {
    QString time;
    qint32 seconds = 0;
    bool shutdown = false;
    bool operator==(const LateWire&) const = default;
};

struct UnseenWire {
    quint32 count = 0;
    bool clockSetOn = false;
    QString setFrom;
    QString setTo;
    QStringList missedBells;
    QString missedShutdown;
    QList<LateWire> late;
    bool operator==(const UnseenWire&) const = default;
};

struct LineFaultWire {
    uchar kind = 0;
    QString port;
    QString group;
    QString user;
    bool memberNotYet = false;
    bool operator==(const LineFaultWire&) const = default;
};

struct StoreNoticeWire {
    quint32 count = 0;
    bool lasting = false;
    QString text;
    bool operator==(const StoreNoticeWire&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& arg, const PresenceWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, PresenceWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const RingWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, RingWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const LineSwitchWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, LineSwitchWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const CountdownWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, CountdownWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownStartWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownStartWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownOutcomeWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownOutcomeWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const LateWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, LateWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const UnseenWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, UnseenWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const LineFaultWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, LineFaultWire& v);
QDBusArgument& operator<<(QDBusArgument& arg, const StoreNoticeWire& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, StoreNoticeWire& v);

// Registers the types above with Qt D-Bus (registerTypes() does it too).
void registerFaceTypes();

// ---- the service's side: the core's values as they go out
RingWire ringWire(const RingCycleState& cycle);
LineSwitchWire lineSwitchWire(const LineSwitch& change);
CountdownWire countdownWire(CountdownWire::Said said, const CountdownState& countdown);
ShutdownOutcomeWire shutdownOutcomeWire(quint32 count, const CommandOutcome& outcome, bool over);
UnseenWire unseenWire(quint32 count, const UnseenSeconds& found);
LineFaultWire lineFaultWire(const LineFault& fault);
// The notice's words cut to what a face takes.
StoreNoticeWire storeNoticeWire(quint32 count, bool lasting, const QString& text);

// ---- a face's side: a value of the state read back, or nothing when it is not what it must be
// (another signature, an enumeration out of range, a text too long, a count out of bounds).
std::optional<QString> readText(const QVariant& value);
std::optional<PresenceWire> readPresence(const QVariant& value);
std::optional<RingCycleState> readRingCycle(const QVariant& value);
std::optional<LineSwitch> readLineSwitch(const QVariant& value);
std::optional<CountdownWire> readCountdown(const QVariant& value);
std::optional<ShutdownStartWire> readShutdownStarted(const QVariant& value);
std::optional<ShutdownOutcomeWire> readShutdownOutcome(const QVariant& value);
std::optional<UnseenWire> readUnseen(const QVariant& value);
std::optional<LineFault> readLineFault(const QVariant& value);
std::optional<StoreNoticeWire> readStoreNotice(const QVariant& value);
CommandOutcome commandOutcomeOf(const ShutdownOutcomeWire& wire);
UnseenSeconds unseenSecondsOf(const UnseenWire& wire);

} // namespace orvana::bus

Q_DECLARE_METATYPE(orvana::bus::PresenceWire)
Q_DECLARE_METATYPE(orvana::bus::RingWire)
Q_DECLARE_METATYPE(orvana::bus::LineSwitchWire)
Q_DECLARE_METATYPE(orvana::bus::CountdownWire)
Q_DECLARE_METATYPE(orvana::bus::ShutdownStartWire)
Q_DECLARE_METATYPE(orvana::bus::ShutdownOutcomeWire)
Q_DECLARE_METATYPE(orvana::bus::LateWire)
Q_DECLARE_METATYPE(orvana::bus::UnseenWire)
Q_DECLARE_METATYPE(orvana::bus::LineFaultWire)
Q_DECLARE_METATYPE(orvana::bus::StoreNoticeWire)
