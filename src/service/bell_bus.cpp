/*
 * Carries the rows of a schedule over D-Bus as structures. Each pair of operators writes and reads
 * the fields in one and the same order, which is also the wire signature: (ssssy) for a period,
 * (ssby) for the shutdown, (sss) for a day off. A field moved or added in one operator alone
 * breaks the pair, and callers as well.
 */
#include "service/bell_bus.h"

#include "service/face_state.h"

#include <QDBusMetaType>

namespace orvana::bus {

QDBusArgument& operator<<(QDBusArgument& arg, const PeriodRow& row)
{
    arg.beginStructure();
    arg << row.hour << row.minute << row.count << row.length << row.days;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PeriodRow& row)
{
    arg.beginStructure();
    arg >> row.hour >> row.minute >> row.count >> row.length >> row.days;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownRow& row)
{
    arg.beginStructure();
    arg << row.hour << row.minute << row.on << row.days;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownRow& row)
{
    arg.beginStructure();
    arg >> row.hour >> row.minute >> row.on >> row.days;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DayOffRow& row)
{
    arg.beginStructure();
    arg << row.first << row.last << row.name;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DayOffRow& row)
{
    arg.beginStructure();
    arg >> row.first >> row.last >> row.name;
    arg.endStructure();
    return arg;
}

void registerTypes()
{
    // The lists are registered beside their rows: a(ssssy) and a(sss) are signatures of their own
    // to Qt D-Bus.
    qDBusRegisterMetaType<PeriodRow>();
    qDBusRegisterMetaType<ShutdownRow>();
    qDBusRegisterMetaType<DayOffRow>();
    qDBusRegisterMetaType<PeriodRows>();
    qDBusRegisterMetaType<DayOffRows>();
    registerFaceTypes();
}

} // namespace orvana::bus
