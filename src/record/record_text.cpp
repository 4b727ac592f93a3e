/*
 * Words a record entry in Thai from its JSON fields. entryText picks a branch by the entry's kind
 * and hands bells and shutdowns, which have the most cases, to helpers of their own; some
 * sentences come from Texts. A field that is absent reads as an empty string, 0 or false, so an
 * incomplete entry still gives a sentence. Where a kind has several cases, the last branch takes
 * every value not named before it. Nothing is kept between calls.
 */
#include "record/record_text.h"

#include "core/bell/line_fault.h"
#include "core/ports/command_starter.h"
#include "texts/texts.h"

namespace orvana::record {

namespace {

// A name outside these four, an empty one included, becomes None, so an unknown fault does not
// keep the entry from being told.
PortFailure failureNamed(const QString& name)
{
    if (name == QStringLiteral("missing"))
        return PortFailure::Missing;
    if (name == QStringLiteral("busy"))
        return PortFailure::Busy;
    if (name == QStringLiteral("not_allowed"))
        return PortFailure::NotAllowed;
    if (name == QStringLiteral("control_lines_refused"))
        return PortFailure::ControlLinesRefused;
    return PortFailure::None;
}

QString faultShort(const QJsonObject& f)
{
    return Texts::lineFaultShort(LineFault::of(failureNamed(f.value(QStringLiteral("fault")).toString()),
                                               f.value(QStringLiteral("port")).toString()));
}

// Starts with a space, and is empty without a uid, so a caller can append it without checking.
// With uid 1000 and user "admin" it gives " โดย admin (uid 1000)"; without a user name the uid
// stands alone.
QString who(const QJsonObject& f)
{
    if (!f.contains(QStringLiteral("uid")))
        return {};
    const QString name = f.value(QStringLiteral("user")).toString();
    const qint64 uid = f.value(QStringLiteral("uid")).toInteger();
    return name.isEmpty() ? QStringLiteral(" โดยผู้ใช้ uid %1").arg(uid) : QStringLiteral(" โดย %1 (uid %2)").arg(name).arg(uid);
}

// The period and time come first, then one clause chosen by result, then up to two notes in
// brackets. An unnamed result with rang 1, count 2 and length 3 gives the clause "ดัง 1 จาก 2
// ครั้ง ครั้งละ 3 วินาที".
QString bellText(const QJsonObject& f)
{
    const QString time = f.value(QStringLiteral("time")).toString();
    const int period = f.value(QStringLiteral("period")).toInt();
    const int count = f.value(QStringLiteral("count")).toInt();
    const int length = f.value(QStringLiteral("length")).toInt();
    const int rang = f.value(QStringLiteral("rang")).toInt();
    const QString result = f.value(QStringLiteral("result")).toString();
    QString text = QStringLiteral("ออดช่วงที่ %1 เวลา %2 ").arg(period).arg(time);
    if (result == QStringLiteral("rang"))
        text += QStringLiteral("ดังครบ %1 ครั้ง ครั้งละ %2 วินาที").arg(count).arg(length);
    else if (result == QStringLiteral("failed"))
        text += QStringLiteral("ไม่ได้ดัง: %1 (ดัง %2 จาก %3 ครั้ง)").arg(faultShort(f)).arg(rang).arg(count);
    else if (result == QStringLiteral("none"))
        text += QStringLiteral("ไม่มีสิ่งที่ต้องดัง (จำนวนครั้ง %1 ความยาว %2)").arg(count).arg(length);
    else
        text += QStringLiteral("ดัง %1 จาก %2 ครั้ง ครั้งละ %3 วินาที").arg(rang).arg(count).arg(length);
    // The field's presence marks a late ring, not its value: a late_seconds of 0 would still add
    // the note.
    if (f.contains(QStringLiteral("late_seconds")))
        text += QStringLiteral(" (ดังช้าไป %1 วินาที)").arg(f.value(QStringLiteral("late_seconds")).toInt());
    if (f.value(QStringLiteral("taken_over")).toBool())
        text += QStringLiteral(" (เวลาออดถัดไปมาแทนระหว่างดัง)");
    return text;
}

// Any event not named here falls through to the end and is told as a failed shutdown.
QString shutdownText(const QJsonObject& f)
{
    const QString event = f.value(QStringLiteral("event")).toString();
    if (event == QStringLiteral("countdown")) {
        if (f.contains(QStringLiteral("late_seconds")))
            return Texts::countdownStartedLate(f.value(QStringLiteral("late_seconds")).toInt());
        return QStringLiteral("เริ่มนับถอยหลังปิดคอมพิวเตอร์");
    }
    if (event == QStringLiteral("cancelled"))
        return QStringLiteral("ยกเลิกการปิดคอมพิวเตอร์");
    if (event == QStringLiteral("asked"))
        return f.value(QStringLiteral("now")).toBool() ? QStringLiteral("สั่งปิดคอมพิวเตอร์ทันที")
                                                        : QStringLiteral("หมดเวลานับถอยหลัง: สั่งปิดคอมพิวเตอร์");
    if (event == QStringLiteral("accepted"))
        return QStringLiteral("ระบบรับคำสั่งปิดคอมพิวเตอร์");
    if (event == QStringLiteral("missed"))
        return Texts::shutdownMissed(f.value(QStringLiteral("time")).toString());
    // failed
    const QString outcome = f.value(QStringLiteral("outcome")).toString();
    const QString reason = f.value(QStringLiteral("reason")).toString();
    const int code = f.value(QStringLiteral("code")).toInt();
    // The code matters only in the last case, where the command ran and exited; the other two
    // carry the reason alone.
    const CommandOutcome told = outcome == QStringLiteral("not_started") ? CommandOutcome::notStarted(reason)
        : outcome == QStringLiteral("crashed")                           ? CommandOutcome::crashed(reason)
                                                                         : CommandOutcome::exited(code, reason);
    const QString text = Texts::shutdownFailed(told);
    // Both texts go in with one arg call, so a "%1" inside the reason is left as it is.
    return reason.isEmpty() ? text : QStringLiteral("%1 [%2]").arg(text, reason);
}

} // namespace

QString entryText(const Entry& entry)
{
    const QJsonObject& f = entry.fields;
    const QString& kind = entry.kind;
    const QString event = f.value(QStringLiteral("event")).toString();
    if (kind == QStringLiteral("bell"))
        return bellText(f);
    if (kind == QStringLiteral("press")) {
        const bool emergency = f.value(QStringLiteral("source")).toString() == QStringLiteral("emergency");
        // One decimal is shown: 2.46 seconds reads as 2.5.
        QString text = (emergency ? QStringLiteral("กดออดฉุกเฉิน %1 วินาที") : QStringLiteral("ทดสอบสายออด %1 วินาที"))
                           .arg(f.value(QStringLiteral("seconds")).toDouble(), 0, 'f', 1);
        // Any result but "rang", a missing one too, is told as not rung, with the fault.
        if (f.value(QStringLiteral("result")).toString() != QStringLiteral("rang"))
            text += QStringLiteral(": ไม่ได้ดัง ") + faultShort(f);
        return text;
    }
    if (kind == QStringLiteral("missed")) {
        const QString text = Texts::bellsMissed({ f.value(QStringLiteral("time")).toString() });
        return f.value(QStringLiteral("why")).toString() == QStringLiteral("clock_set_on")
            ? text + QStringLiteral(" (นาฬิกาถูกตั้งเดินหน้าข้ามไป)")
            : text + QStringLiteral(" (เครื่องไม่ได้ทำงานในช่วงนั้น)");
    }
    if (kind == QStringLiteral("fault")) {
        // Any event other than onset is told as the fault having cleared, which needs just the
        // port.
        if (event == QStringLiteral("onset"))
            return QStringLiteral("สายออดขัดข้อง: ") + faultShort(f);
        return Texts::lineFaultCleared(f.value(QStringLiteral("port")).toString());
    }
    if (kind == QStringLiteral("shutdown"))
        return shutdownText(f);
    if (kind == QStringLiteral("schedule")) {
        if (event == QStringLiteral("saved"))
            return QStringLiteral("บันทึกตารางเวลาใหม่") + who(f);
        return QStringLiteral("บันทึกตารางเวลาไม่ได้") + who(f) + QStringLiteral(": ") + f.value(QStringLiteral("reason")).toString();
    }
    if (kind == QStringLiteral("clock"))
        return Texts::clockSetOn(f.value(QStringLiteral("from")).toString(), f.value(QStringLiteral("to")).toString());
    // RecordWriter::writeWaiting makes this entry when it had to drop others; count is how many.
    if (kind == QStringLiteral("record"))
        return QStringLiteral("ประวัติออดหายไป %1 รายการ (บันทึกลงไฟล์ไม่ได้นานเกินไป)").arg(f.value(QStringLiteral("count")).toInteger());
    // An unknown kind is shown by its raw name, so its entry does not come out blank.
    return kind;
}

QString whenText(const QDateTime& at)
{
    // The date must be taken after the conversion: 18:00:01 UTC on 1 March is already 2 March at
    // UTC+7.
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    // The year is the Gregorian one plus 543: 2026 becomes 2569. Month and day are padded to two
    // digits.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(d.year() + 543)
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(local.time().toString(QStringLiteral("HH:mm:ss")));
}

QString writeFailedText(const QString& why)
{
    return QStringLiteral("บันทึกประวัติออดไม่ได้: %1 (ออดยังดังตามปกติ)").arg(why);
}

} // namespace orvana::record
