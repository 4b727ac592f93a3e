#pragma once

// The bell service's interface on the system bus, as its callers and the service itself see it:
// its name, the errors it answers with, and the values its calls carry. Qt Core and Qt D-Bus only.
//
//   service org.orvana.Bell1, object /org/orvana/Bell1, interface org.orvana.Bell1
//
//   GetState() -> a{sv}                      the whole state at once (keys in state_view.h)
//   signal StateChanged(a{sv})               the keys that changed, with their new values
//   SaveSchedule(t revision, a(ssssy) periods, (ssby) shutdown, a(sss) holidays)
//       -> (t revision, as notices)          the schedule saved as the editor's save saves it
//   ChoosePort(s path)                       the bell port ("" is serial port 1)
//   ListPorts() -> (as ports, as descriptions)
//                                            the ports looked for again now, as the state's
//                                            ports and port_descriptions (which change with
//                                            them); anyone may ask: one look at a time (a
//                                            caller asking while one runs gets its answer),
//                                            and none within kPortLookGapMs of the last (the
//                                            last look's answer)
//   Press(s kind) -> u id                    "emergency" or "test": the line held on while the
//   Renew(u id), Release(u id)               press lives (renewed within 3 s, caller connected)
//   CancelShutdown()                         the countdown cancelled for today
//   ShutDownNow()                            only during a countdown
//   GetRecord(x since, u limit) -> (as entries, b more)
//                                            the record of what rang (src/record/record.h): its
//                                            entries at or after `since` (seconds since the epoch;
//                                            0: all), oldest first, each one JSON line; at most
//                                            `limit` (1 .. kMaxRecordEntries) of them, the newest,
//                                            and `more` when older ones were left out
//
// A period row is hour, minute, count, length (texts as the editor holds them) and its days
// (bit 0 Monday ... bit 6 Sunday); the shutdown row is hour, minute, switch and days; a day off
// is its first and last date (ISO, "2026-12-31") and its name.

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace orvana::bus {

inline QString serviceName() { return QStringLiteral("org.orvana.Bell1"); }
inline QString objectPath() { return QStringLiteral("/org/orvana/Bell1"); }
inline QString interfaceName() { return QStringLiteral("org.orvana.Bell1"); }

// The polkit actions (packaging/org.orvana.bell.policy).
inline QString configureAction() { return QStringLiteral("org.orvana.bell.configure"); }
inline QString ringAction() { return QStringLiteral("org.orvana.bell.ring"); }
inline QString shutdownAction() { return QStringLiteral("org.orvana.bell.shutdown"); }
inline QString readRecordAction() { return QStringLiteral("org.orvana.bell.read-record"); }

// The errors the service answers with.
namespace Error {
inline QString notAuthorized() { return QStringLiteral("org.orvana.Bell1.Error.NotAuthorized"); }
inline QString malformed() { return QStringLiteral("org.orvana.Bell1.Error.Malformed"); }
inline QString outOfDate() { return QStringLiteral("org.orvana.Bell1.Error.OutOfDate"); }
inline QString notSaved() { return QStringLiteral("org.orvana.Bell1.Error.NotSaved"); }
inline QString noCountdown() { return QStringLiteral("org.orvana.Bell1.Error.NoCountdown"); }
inline QString noSuchPress() { return QStringLiteral("org.orvana.Bell1.Error.NoSuchPress"); }
inline QString busy() { return QStringLiteral("org.orvana.Bell1.Error.Busy"); }
inline QString unreadable() { return QStringLiteral("org.orvana.Bell1.Error.Unreadable"); }
} // namespace Error

// The least time between two looks for the ports.
constexpr int kPortLookGapMs = 2000;

// How long a press lives after its last renewal.
constexpr int kPressLifetimeMs = 3000;

// The most entries one GetRecord answers with (the record holds no more), and the most bytes
// of them (the newest are kept).
constexpr uint kMaxRecordEntries = 20000;
constexpr qsizetype kMaxRecordReplyBytes = 8 * 1024 * 1024;
// The latest `since` taken: the end of the year 9999.
constexpr qint64 kMaxRecordSince = 253402300799;

struct PeriodRow {
    QString hour;
    QString minute;
    QString count;
    QString length;
    uchar days = 0x7F;
    bool operator==(const PeriodRow&) const = default;
};

struct ShutdownRow {
    QString hour;
    QString minute;
    bool on = false;
    uchar days = 0x7F;
    bool operator==(const ShutdownRow&) const = default;
};

struct DayOffRow {
    QString first;
    QString last;
    QString name;
    bool operator==(const DayOffRow&) const = default;
};

using PeriodRows = QList<PeriodRow>;
using DayOffRows = QList<DayOffRow>;

QDBusArgument& operator<<(QDBusArgument& arg, const PeriodRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, PeriodRow& row);
QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownRow& row);
QDBusArgument& operator<<(QDBusArgument& arg, const DayOffRow& row);
const QDBusArgument& operator>>(const QDBusArgument& arg, DayOffRow& row);

// Registers the types above with Qt D-Bus; once per process, before any call.
void registerTypes();

} // namespace orvana::bus

Q_DECLARE_METATYPE(orvana::bus::PeriodRow)
Q_DECLARE_METATYPE(orvana::bus::ShutdownRow)
Q_DECLARE_METATYPE(orvana::bus::DayOffRow)
Q_DECLARE_METATYPE(orvana::bus::PeriodRows)
Q_DECLARE_METATYPE(orvana::bus::DayOffRows)
