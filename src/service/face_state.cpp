/*
 * Turns the core's states into small D-Bus structures and back, checking them on the way in. On
 * the sending side the ...Wire() functions narrow enums to bytes and cut long texts and lists, and
 * the stream operators marshal the result. On the receiving side the read...() functions take a
 * QVariant, demand the exact signature through readWire(), and return nothing if a checked value
 * is out of range. registerFaceTypes() has to run before such a value is sent. A structure's
 * layout lives in its two operators and in the signature string of its reader, and these must
 * change together.
 */
#include "service/face_state.h"

#include "core/ports/command_starter.h"

#include <QDBusMetaType>

namespace orvana::bus {

// ---------------------------------------------------------------- on the wire

QDBusArgument& operator<<(QDBusArgument& arg, const PresenceWire& v)
{
    // The fields go out as (yuu): a byte and two unsigned counts. readPresence() compares against
    // that very string, so a field added or moved here makes it refuse the value until the string
    // follows.
    arg.beginStructure();
    arg << v.phase << v.popUps << v.foldAways;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PresenceWire& v)
{
    arg.beginStructure();
    arg >> v.phase >> v.popUps >> v.foldAways;
    arg.endStructure();
    return arg;
}

// Goes out as (yinnnn): the period takes 32 bits, and the four numbers after it 16 bits each.
QDBusArgument& operator<<(QDBusArgument& arg, const RingWire& v)
{
    arg.beginStructure();
    arg << v.phase << v.period << v.count << v.length << v.tick << v.done;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, RingWire& v)
{
    arg.beginStructure();
    arg >> v.phase >> v.period >> v.count >> v.length >> v.tick >> v.done;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const LineSwitchWire& v)
{
    arg.beginStructure();
    arg << v.source << v.on << v.result;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, LineSwitchWire& v)
{
    arg.beginStructure();
    arg >> v.source >> v.on >> v.result;
    arg.endStructure();
    return arg;
}

// Goes out as (ybnu); the seconds are a signed 16-bit number because the reader lets -1 through.
QDBusArgument& operator<<(QDBusArgument& arg, const CountdownWire& v)
{
    arg.beginStructure();
    arg << v.said << v.running << v.seconds << v.run;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, CountdownWire& v)
{
    arg.beginStructure();
    arg >> v.said >> v.running >> v.seconds >> v.run;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownStartWire& v)
{
    arg.beginStructure();
    arg << v.count << v.askedNow;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownStartWire& v)
{
    arg.beginStructure();
    arg >> v.count >> v.askedNow;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ShutdownOutcomeWire& v)
{
    arg.beginStructure();
    arg << v.count << v.kind << v.exitCode << v.errorText << v.over;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ShutdownOutcomeWire& v)
{
    arg.beginStructure();
    arg >> v.count >> v.kind >> v.exitCode >> v.errorText >> v.over;
    arg.endStructure();
    return arg;
}

// One element, (sib), of the list inside UnseenWire; a change here also changes the signature that
// readUnseen() expects.
QDBusArgument& operator<<(QDBusArgument& arg, const LateWire& v)
{
    arg.beginStructure();
    arg << v.time << v.seconds << v.shutdown;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, LateWire& v)
{
    arg.beginStructure();
    arg >> v.time >> v.seconds >> v.shutdown;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const UnseenWire& v)
{
    arg.beginStructure();
    // The two lists marshal themselves as arrays, `as` for the missed bells and `a(sib)` for the
    // late ones, the latter through the LateWire operator above.
    arg << v.count << v.clockSetOn << v.setFrom << v.setTo << v.missedBells << v.missedShutdown << v.late;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, UnseenWire& v)
{
    arg.beginStructure();
    arg >> v.count >> v.clockSetOn >> v.setFrom >> v.setTo >> v.missedBells >> v.missedShutdown >> v.late;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const LineFaultWire& v)
{
    arg.beginStructure();
    arg << v.kind << v.port << v.group << v.user << v.memberNotYet;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, LineFaultWire& v)
{
    arg.beginStructure();
    arg >> v.kind >> v.port >> v.group >> v.user >> v.memberNotYet;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const StoreNoticeWire& v)
{
    arg.beginStructure();
    arg << v.count << v.lasting << v.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, StoreNoticeWire& v)
{
    arg.beginStructure();
    arg >> v.count >> v.lasting >> v.text;
    arg.endStructure();
    return arg;
}

// Without this QtDBus does not know how to marshal the structures when they sit in a QVariant map.
void registerFaceTypes()
{
    qDBusRegisterMetaType<PresenceWire>();
    qDBusRegisterMetaType<RingWire>();
    qDBusRegisterMetaType<LineSwitchWire>();
    qDBusRegisterMetaType<CountdownWire>();
    qDBusRegisterMetaType<ShutdownStartWire>();
    qDBusRegisterMetaType<ShutdownOutcomeWire>();
    qDBusRegisterMetaType<LateWire>();
    // The list is a type of its own to QtDBus, apart from its element, and UnseenWire holds one.
    qDBusRegisterMetaType<QList<LateWire>>();
    qDBusRegisterMetaType<UnseenWire>();
    qDBusRegisterMetaType<LineFaultWire>();
    qDBusRegisterMetaType<StoreNoticeWire>();
}

// ---------------------------------------------------------------- the service's side

RingWire ringWire(const RingCycleState& c)
{
    // The phase travels as a byte; readRingCycle() checks its range before casting it back to the
    // enum.
    return { uchar(c.phase), qint32(c.period), c.count, c.length, c.tick, c.done };
}

LineSwitchWire lineSwitchWire(const LineSwitch& change)
{
    return { uchar(change.source), change.on, uchar(change.result) };
}

// `said` names the event, while the other fields show the countdown as it stood then, so Started
// and Ticked can carry otherwise equal values.
CountdownWire countdownWire(CountdownWire::Said said, const CountdownState& countdown)
{
    return { uchar(said), countdown.running, countdown.seconds, countdown.run };
}

ShutdownOutcomeWire shutdownOutcomeWire(quint32 count, const CommandOutcome& outcome, bool over)
{
    // The text is cut to the same limit that readShutdownOutcome() enforces; a longer one would
    // make the reader refuse the whole outcome, not just the text.
    return { count, uchar(outcome.kind), qint32(outcome.exitCode), outcome.errorText.left(kMaxFaceText), over };
}

UnseenWire unseenWire(quint32 count, const UnseenSeconds& found)
{
    // Each list keeps only its first kMaxUnseenTimes entries, since readUnseen() turns away
    // anything longer. The late list starts empty here and is filled below, entry by entry.
    UnseenWire wire { count, found.clockSetOn, found.setFrom, found.setTo, found.missedBells.mid(0, kMaxUnseenTimes),
                      found.missedShutdown, {} };
    for (const UnseenSeconds::Late& late : found.late.mid(0, kMaxUnseenTimes))
        wire.late.append({ late.time, qint32(late.seconds), late.shutdown });
    return wire;
}

LineFaultWire lineFaultWire(const LineFault& fault)
{
    return { uchar(fault.kind), fault.port, fault.group, fault.user, fault.memberNotYet };
}

StoreNoticeWire storeNoticeWire(quint32 count, bool lasting, const QString& text)
{
    // Cut to the limit readStoreNotice() checks, which is a separate one from that of the other
    // texts.
    return { count, lasting, text.left(kMaxStoreNoticeText) };
}

// ---------------------------------------------------------------- a face's side

namespace {

// The value under a key as a D-Bus structure of exactly `signature`, or nothing.
template<typename Wire>
std::optional<Wire> readWire(const QVariant& value, const char* signature)
{
    // The type must match exactly; no conversion from a similar type is tried.
    if (value.metaType() == QMetaType::fromType<Wire>())
        return value.value<Wire>(); // in-process, as the service keeps it
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = value.value<QDBusArgument>();
    // The signature is compared before anything is extracted, because streaming out of a structure
    // of another shape would not give meaningful fields. After this check the fields are known to
    // have the right types, but their values are still unchecked; that is left to each reader.
    if (arg.currentSignature() != QLatin1String(signature))
        return std::nullopt;
    Wire wire;
    arg >> wire;
    return wire;
}

bool textFits(const QString& text)
{
    // The size counts UTF-16 units, as left() does on the sending side, so a text cut there passes
    // here at exactly the limit.
    return text.size() <= kMaxFaceText;
}

} // namespace

std::optional<QString> readText(const QVariant& value)
{
    // A plain string arrives as a QString and not as a QDBusArgument, so readWire() is not needed.
    // A number is refused, though toString() would have converted it.
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    QString text = value.toString();
    if (!textFits(text))
        return std::nullopt;
    return text;
}

std::optional<PresenceWire> readPresence(const QVariant& value)
{
    const std::optional<PresenceWire> wire = readWire<PresenceWire>(value, "(yuu)");
    // The byte is unsigned, so only the upper end needs a test. Sinking is the highest phase
    // accepted: a phase with a greater value is refused until this bound moves.
    if (!wire || wire->phase > uchar(WindowPresence::Phase::Sinking))
        return std::nullopt;
    return wire;
}

std::optional<RingCycleState> readRingCycle(const QVariant& value)
{
    const std::optional<RingWire> wire = readWire<RingWire>(value, "(yinnnn)");
    // Periods 0 to 24 pass, and 25 or -1 makes the whole value unreadable. The count, length, tick
    // and done are handed on without a range check.
    if (!wire || wire->phase > uchar(RingCycleState::Phase::Ended) || wire->period < 0 || wire->period > 24)
        return std::nullopt;
    RingCycleState cycle;
    cycle.phase = RingCycleState::Phase(wire->phase);
    cycle.period = wire->period;
    cycle.count = wire->count;
    cycle.length = wire->length;
    cycle.tick = wire->tick;
    cycle.done = wire->done;
    return cycle;
}

std::optional<LineSwitch> readLineSwitch(const QVariant& value)
{
    const std::optional<LineSwitchWire> wire = readWire<LineSwitchWire>(value, "(yby)");
    // Both bytes are checked before the casts below, so an unlisted high value never becomes an
    // enum.
    if (!wire || wire->source > uchar(RingSource::LineTest) || wire->result > uchar(PortFailure::ControlLinesRefused))
        return std::nullopt;
    return LineSwitch { RingSource(wire->source), wire->on, PortFailure(wire->result) };
}

std::optional<CountdownWire> readCountdown(const QVariant& value)
{
    const std::optional<CountdownWire> wire = readWire<CountdownWire>(value, "(ybnu)");
    // -1 and 120 are the outermost seconds accepted; -2 or 121 is refused. The event byte stays a
    // byte in the result, bounded by Cancelled.
    if (!wire || wire->said > CountdownWire::Cancelled || wire->seconds < -1 || wire->seconds > 120)
        return std::nullopt;
    return wire;
}

std::optional<ShutdownStartWire> readShutdownStarted(const QVariant& value)
{
    // The shape is the only check: any count and either flag is acceptable.
    return readWire<ShutdownStartWire>(value, "(ub)");
}

std::optional<ShutdownOutcomeWire> readShutdownOutcome(const QVariant& value)
{
    const std::optional<ShutdownOutcomeWire> wire = readWire<ShutdownOutcomeWire>(value, "(uyisb)");
    // Checking the kind here is what lets commandOutcomeOf() cast it without a test of its own.
    if (!wire || wire->kind > uchar(CommandOutcome::Kind::Crashed) || !textFits(wire->errorText))
        return std::nullopt;
    return wire;
}

std::optional<UnseenWire> readUnseen(const QVariant& value)
{
    const std::optional<UnseenWire> wire = readWire<UnseenWire>(value, "(ubssassa(sib))");
    // The list sizes are checked first, which bounds the loops below.
    if (!wire || wire->missedBells.size() > kMaxUnseenTimes || wire->late.size() > kMaxUnseenTimes)
        return std::nullopt;
    // Clock texts, each short: a notice made of them stays a few lines.
    constexpr int kClockText = 8;
    // Eight characters hold a time such as 12:34:56. Only the length is tested, not the form, so
    // an empty text passes too.
    const auto clockText = [](const QString& text) { return text.size() <= kClockText; };
    if (!clockText(wire->setFrom) || !clockText(wire->setTo) || !clockText(wire->missedShutdown))
        return std::nullopt;
    for (const QString& time : wire->missedBells)
        if (!clockText(time))
            return std::nullopt;
    // Lateness may run from 0 to 86400 seconds, a full day included. One bad entry refuses the
    // whole notice and not just itself.
    for (const LateWire& late : wire->late)
        if (!clockText(late.time) || late.seconds < 0 || late.seconds > 24 * 60 * 60)
            return std::nullopt;
    return wire;
}

std::optional<LineFault> readLineFault(const QVariant& value)
{
    const std::optional<LineFaultWire> wire = readWire<LineFaultWire>(value, "(ysssb)");
    // The three texts are tested one by one against the same limit, and the kind against the last
    // port failure accepted, the same bound as in readLineSwitch().
    if (!wire || wire->kind > uchar(PortFailure::ControlLinesRefused) || !textFits(wire->port)
        || !textFits(wire->group) || !textFits(wire->user))
        return std::nullopt;
    LineFault fault;
    fault.kind = PortFailure(wire->kind);
    fault.port = wire->port;
    fault.group = wire->group;
    fault.user = wire->user;
    fault.memberNotYet = wire->memberNotYet;
    return fault;
}

std::optional<StoreNoticeWire> readStoreNotice(const QVariant& value)
{
    const std::optional<StoreNoticeWire> wire = readWire<StoreNoticeWire>(value, "(ubs)");
    if (!wire || wire->text.size() > kMaxStoreNoticeText)
        return std::nullopt;
    return wire;
}

// Casts the kind unchecked, so the wire value should be one that readShutdownOutcome() has
// returned. The count and the `over` flag have no place in the result, and a caller that needs
// them must take them from the wire.
CommandOutcome commandOutcomeOf(const ShutdownOutcomeWire& wire)
{
    return { CommandOutcome::Kind(wire.kind), wire.exitCode, wire.errorText };
}

// The way back from unseenWire(), without the count. Entries cut off when the wire value was made
// are not restored, so the lists may be shorter than the core's own.
UnseenSeconds unseenSecondsOf(const UnseenWire& wire)
{
    UnseenSeconds found;
    found.clockSetOn = wire.clockSetOn;
    found.setFrom = wire.setFrom;
    found.setTo = wire.setTo;
    found.missedBells = wire.missedBells;
    found.missedShutdown = wire.missedShutdown;
    for (const LateWire& late : wire.late)
        found.late.append({ late.time, late.seconds, late.shutdown });
    return found;
}

} // namespace orvana::bus
