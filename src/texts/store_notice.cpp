/*
 * Turns the values of a ScheduleReport into one Thai notice, and a StoreStatus or ScheduleState
 * into a short line. storeNotice tests the parts of the report one after another and calls a
 * helper for each part that is present; the helpers return a finished paragraph without a blank
 * line at its end, and storeNotice alone puts the blank lines between them. The helpers about a
 * store that could not be read or written take their cause from storeReason and name the file
 * through fileLine. Nothing is kept between calls.
 */
#include "texts/store_notice.h"
#include "texts/thai_date.h"

#include "core/schedule/period_table.h"

#include <QStringList>

namespace orvana::Texts {

namespace {

QString fileLine(const QString& location)
{
    return QStringLiteral("ไฟล์: ") + location;
}


QString noBellTimeInUse() { return QStringLiteral("ขณะนี้ไม่มีเวลาออดที่ใช้งาน"); }

// A save the store refused. `bellStillRings`: the board still holds bell times.
QString scheduleNotSaved(const StoreStatus& status, const QString& location, bool bellStillRings)
{
    // Four lines: the cause, the file, what to do, and what the bell does meanwhile. The last
    // depends on bellStillRings: the bell goes on by the schedule saved before, or no bell time is
    // in use.
    return QStringLiteral("ไม่ได้บันทึกตารางเวลา: ") + storeReason(status) + QLatin1Char('\n') + fileLine(location)
        + QLatin1Char('\n') + QStringLiteral("สิ่งที่แก้ไขยังอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึกอีกครั้ง") + QLatin1Char('\n')
        + (bellStillRings ? QStringLiteral("ออดยังดังตามตารางเวลาที่บันทึกไว้เดิม") : noBellTimeInUse());
}

// The first start could not write the default schedule.
QString defaultScheduleNotSaved(const StoreStatus& status, const QString& location)
{
    // Takes no bellStillRings, unlike scheduleNotSaved: it ends with the line that no bell time is
    // in use. The default schedule is on the edit page, and the user is told to save it from
    // there.
    return QStringLiteral("ไม่ได้บันทึกตารางเวลาเริ่มต้น: ") + storeReason(status) + QLatin1Char('\n')
        + fileLine(location) + QLatin1Char('\n')
        + QStringLiteral("ตารางเวลาเริ่มต้นอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึก") + QLatin1Char('\n')
        + noBellTimeInUse();
}

// The store exists but cannot be read: nothing rings, and it is not replaced.
QString scheduleNotRead(const StoreStatus& status, const QString& location)
{
    return QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ") + storeReason(status) + QLatin1Char('\n') + fileLine(location)
        + QLatin1Char('\n') + QStringLiteral("ออดจะไม่ดังจนกว่าจะอ่านไฟล์ได้ และโปรแกรมจะไม่เขียนทับไฟล์นี้")
        + QLatin1Char('\n') + QStringLiteral("แก้ไฟล์แล้วกดยกเลิกในหน้าแก้ไขเวลา หรือเปิดโปรแกรมใหม่");
}

// A days value in the store that is no days: the time comes every day until it is saved.
QString daysNotRead(const ScheduleReport::DaysNotRead& days)
{
    // Shown as key=value, so that the user can find the entry in the file.
    const QString stored = days.key + QLatin1Char('=') + days.stored;
    // The shutdown's days share the list with those of the periods and are told apart by the slot
    // alone. They need a sentence of their own, since the other one speaks of a period by its
    // number.
    if (days.slot == kShutdownSlot)
        return QStringLiteral("อ่านวันปิดคอมพิวเตอร์ในไฟล์ไม่ได้ (%1) จึงปิดทุกวัน จนกว่าจะเลือกวันแล้วกดบันทึก")
            .arg(stored);
    // The slot goes in first and the stored text last. In the other order a "%1" inside the stored
    // text would be filled with the slot number.
    return QStringLiteral("อ่านวันที่ออดดังของช่วงที่ %1 ในไฟล์ไม่ได้ (%2) จึงดังทุกวัน จนกว่าจะเลือกวันแล้วกดบันทึก")
        .arg(days.slot)
        .arg(stored);
}

// Days off in the store that could not be read: dropped, each "key: why".
QString holidaysDropped(const QList<StoredHolidays::Fault>& faults)
{
    // One line for each entry under the heading. The heading stands even for an empty list, so the
    // caller has to test for faults first.
    QStringList lines;
    for (const StoredHolidays::Fault& f : faults)
        lines << f.key + QStringLiteral(": ") + Texts::storedHolidayProblem(f.value, f.problem);
    return QStringLiteral("วันหยุดบางรายการในไฟล์ตั้งค่าอ่านไม่ได้ จึงไม่นับเป็นวันหยุด (บันทึกครั้งต่อไปจะลบออก):\n")
        + lines.join(QLatin1Char('\n'));
}

// A damaged store was copied aside before it was replaced.
QString damagedCopyKept(const QString& copyPath)
{
    return QStringLiteral("ไฟล์ตารางเวลามีส่วนที่เสีย จึงเก็บสำเนาไฟล์เดิมไว้ที่:") + QLatin1Char('\n') + copyPath;
}

QString cannotRing(const QString& field, const ScheduleReport::CannotRing& value)
{
    // Stays empty if value.why is none of the three listed values; the message then ends after the
    // quoted text.
    QString reason;
    switch (value.why) {
    case CannotRingNumber::NoNumber:
        reason = QStringLiteral("ไม่มีตัวเลข");
        break;
    case CannotRingNumber::BelowOne:
        reason = QStringLiteral("น้อยกว่า 1");
        break;
    case CannotRingNumber::TooLarge:
        reason = QStringLiteral("มากเกินไป");
        break;
    }
    // What was typed stands in quotation marks, so that an empty entry can still be seen, as "".
    return field + QStringLiteral(" \"") + value.typed + QStringLiteral("\" ") + reason;
}

// Periods the save switched off because their count or length cannot ring: a heading, then one
// line for each period.
QString periodsSwitchedOff(const QList<ScheduleReport::SwitchedOff>& periods)
{
    QStringList lines { QStringLiteral("ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:") };
    for (const ScheduleReport::SwitchedOff& p : periods) {
        // Count and length are tested separately, so a period can have one reason or both on its
        // line. With period 3, count "0" (BelowOne) and length "" (NoNumber), the line is: ช่วงที่
        // 3: ครั้ง "0" น้อยกว่า 1, ความยาว "" ไม่มีตัวเลข.
        QStringList reasons;
        if (p.count)
            reasons << cannotRing(QStringLiteral("ครั้ง"), *p.count);
        if (p.length)
            reasons << cannotRing(QStringLiteral("ความยาว"), *p.length);
        lines << QStringLiteral("ช่วงที่ %1: ").arg(p.period) + reasons.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString storeReason(const StoreStatus& status)
{
    switch (status.problem) {
    // None and Failed have no wording of their own. Both leave the switch and get the system's
    // text below, or the sentence that the system gave no cause when that text is empty.
    case StoreProblem::None:
        break;
    case StoreProblem::NoPermission:
        return QStringLiteral("ไม่มีสิทธิ์อ่านไฟล์");
    case StoreProblem::NotAFile:
        return QStringLiteral("ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์");
    case StoreProblem::Unreadable:
        return QStringLiteral("อ่านไฟล์เดิมไม่ได้ โปรแกรมจึงไม่เขียนทับ");
    case StoreProblem::ReadOnly:
        return QStringLiteral("ไฟล์หรือโฟลเดอร์ที่เก็บไฟล์เป็นแบบอ่านอย่างเดียว");
    case StoreProblem::DiskFull:
        return QStringLiteral("ดิสก์เต็ม");
    case StoreProblem::Failed:
        break;
    }
    return status.systemText.isEmpty() ? QStringLiteral("ระบบไม่บอกสาเหตุ")
                                       : QStringLiteral("ระบบแจ้งว่า ") + status.systemText;
}

QString storeNotice(const ScheduleReport& report)
{
    // Stays empty when no part of the report is set; join() then returns the empty text.
    QStringList parts;
    if (!report.notSaved.ok())
        parts << scheduleNotSaved(report.notSaved, report.location, report.bellStillRings);
    if (!report.notRead.ok())
        parts << scheduleNotRead(report.notRead, report.location);
    if (!report.defaultNotSaved.ok())
        parts << defaultScheduleNotSaved(report.defaultNotSaved, report.location);
    // Each value that could not be read becomes a paragraph of its own, while dropped days off and
    // switched-off periods are gathered under one heading each.
    for (const ScheduleReport::DaysNotRead& days : report.daysNotRead)
        parts << daysNotRead(days);
    // Without this test an empty list would still give the heading, and a report with nothing to
    // tell would no longer make an empty notice. The same holds for switchedOff below.
    if (!report.holidaysDropped.isEmpty())
        parts << holidaysDropped(report.holidaysDropped);
    if (!report.damagedCopy.isEmpty())
        parts << damagedCopyKept(report.damagedCopy);
    if (!report.switchedOff.isEmpty())
        parts << periodsSwitchedOff(report.switchedOff);
    return parts.join(QStringLiteral("\n\n"));
}

QString scheduleStateLine(ScheduleState state)
{
    switch (state) {
    // Leaves the switch for the empty text at the end. There is no default label, so that a
    // compiler that checks enum switches can point out a state added later.
    case ScheduleState::Rings:
        break;
    case ScheduleState::NothingInUse:
        return noBellTimeInUse();
    case ScheduleState::CannotBeRead:
        return QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้ จึงไม่มีเวลาออดที่ใช้งาน");
    }
    return {};
}

} // namespace orvana::Texts
