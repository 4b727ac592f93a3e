/*
 * Holds the Thai wording shown to the user and puts the longer messages together from shared
 * parts. The store messages join a headline with its reason, the file's place and what the user
 * can do next, one line each and with no line break at the end. The texts for a switched-off
 * period are built in steps: a reason for the count or length is worded first, then handed to
 * periodSwitchedOff. Nothing is kept between calls, so a text depends on its arguments alone.
 */
#include "core/texts.h"

namespace orvana::Texts {

QString ringing() { return QStringLiteral(" ออดเริ่มทำงาน "); }
QString clockTipPrefix() { return QStringLiteral("เวลาขณะนี้คือ "); }
QString countdown(int seconds)
{
    // For 10 this gives "อีก 10 วินาทีจะปิดคอมพิวเตอร์", ten seconds until the computer shuts
    // down. QString::number writes plain digits whatever the locale.
    return QStringLiteral("อีก") + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ')
        + QStringLiteral("วินาทีจะปิดคอมพิวเตอร์");
}

namespace {

QString fileLine(const QString& location)
{
    return QStringLiteral("ไฟล์: ") + location;
}

// Gives the field, the typed text in quotes, then the reason: "0" as a count with BelowOne reads
// ครั้ง "0" น้อยกว่า 1. The quotes keep an empty entry visible.
QString cannotRingReason(const QString& field, const QString& typed, CannotRing why)
{
    QString reason;
    switch (why) {
    case CannotRing::NoNumber:
        reason = QStringLiteral("ไม่มีตัวเลข");
        break;
    case CannotRing::BelowOne:
        reason = QStringLiteral("น้อยกว่า 1");
        break;
    case CannotRing::TooLarge:
        reason = QStringLiteral("มากเกินไป");
        break;
    }
    return field + QStringLiteral(" \"") + typed + QStringLiteral("\" ") + reason;
}

} // namespace

// None and Failed have no wording of their own and drop to the end, where the system's own text is
// given, or a note that the system named no cause. For the other problems systemText is not shown.
QString storeReason(const StoreStatus& status)
{
    switch (status.problem) {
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

QString scheduleNotSaved(const StoreStatus& status, const QString& location, bool bellStillRings)
{
    // The last line turns on bellStillRings: either the bell goes on by the schedule saved before,
    // or no bell time is in use. The line above it says that the edits are still in the editor and
    // can be saved again.
    return QStringLiteral("ไม่ได้บันทึกตารางเวลา: ") + storeReason(status) + QLatin1Char('\n') + fileLine(location)
        + QLatin1Char('\n') + QStringLiteral("สิ่งที่แก้ไขยังอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึกอีกครั้ง") + QLatin1Char('\n')
        + (bellStillRings ? QStringLiteral("ออดยังดังตามตารางเวลาที่บันทึกไว้เดิม") : noBellTimeInUse());
}

QString defaultScheduleNotSaved(const StoreStatus& status, const QString& location)
{
    return QStringLiteral("ไม่ได้บันทึกตารางเวลาเริ่มต้น: ") + storeReason(status) + QLatin1Char('\n')
        + fileLine(location) + QLatin1Char('\n')
        + QStringLiteral("ตารางเวลาเริ่มต้นอยู่ในหน้าแก้ไขเวลา แก้ปัญหาแล้วกดบันทึก") + QLatin1Char('\n')
        + noBellTimeInUse();
}

QString scheduleNotRead(const StoreStatus& status, const QString& location)
{
    // Pressing cancel is offered as a remedy because a cancel reads the store again, as a restart
    // does.
    return QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ") + storeReason(status) + QLatin1Char('\n') + fileLine(location)
        + QLatin1Char('\n') + QStringLiteral("ออดจะไม่ดังจนกว่าจะอ่านไฟล์ได้ และโปรแกรมจะไม่เขียนทับไฟล์นี้")
        + QLatin1Char('\n') + QStringLiteral("แก้ไฟล์แล้วกดยกเลิกในหน้าแก้ไขเวลา หรือเปิดโปรแกรมใหม่");
}

QString damagedCopyKept(const QString& copyPath)
{
    return QStringLiteral("ไฟล์ตารางเวลามีส่วนที่เสีย จึงเก็บสำเนาไฟล์เดิมไว้ที่:") + QLatin1Char('\n') + copyPath;
}

QString periodsSwitchedOff() { return QStringLiteral("ปิดช่วงเหล่านี้แล้ว เพราะออดจะไม่ดัง:"); }

QString countCannotRing(const QString& typed, CannotRing why)
{
    return cannotRingReason(QStringLiteral("ครั้ง"), typed, why);
}

QString lengthCannotRing(const QString& typed, CannotRing why)
{
    return cannotRingReason(QStringLiteral("ความยาว"), typed, why);
}

QString periodSwitchedOff(int period, const QString& reasons)
{
    // The reasons are added after arg has run, so a "%1" typed by the user stays as typed and is
    // not taken for a place to fill.
    return QStringLiteral("ช่วงที่ %1: ").arg(period) + reasons;
}

// Also the closing line of scheduleNotSaved and defaultScheduleNotSaved, so a change of wording
// here shows in those messages too.
QString noBellTimeInUse() { return QStringLiteral("ขณะนี้ไม่มีเวลาออดที่ใช้งาน"); }
QString scheduleCannotBeRead() { return QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้ จึงไม่มีเวลาออดที่ใช้งาน"); }

} // namespace orvana::Texts
