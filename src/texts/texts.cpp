/*
 * Makes the Thai texts for the ring, the shutdown, the bell port, the computer's clock, the days
 * of the week and the next bell from values the core hands over. Larger texts are put together
 * from smaller ones: nextBellText goes through nextBellLine to dayName, unseenNotice joins the
 * lines for missed and late events, and daysShort and daysInFull share daysJoined. The functions
 * keep no changing state; their static data are constants. Several return an empty text when there
 * is nothing to say.
 */
#include "texts/texts.h"

#include "core/bell/bell_state.h"

#include "core/ports/command_starter.h"
#include "core/schedule/bell_times.h"

namespace orvana::Texts {

QString ringing() { return QStringLiteral(" ออดเริ่มทำงาน "); }
QString clockTipPrefix() { return QStringLiteral("เวลาขณะนี้คือ "); }
QString countdown(int seconds)
{
    return QStringLiteral("อีก") + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ')
        + QStringLiteral("วินาทีจะปิดคอมพิวเตอร์");
}

QString shutdownFailed(const CommandOutcome& outcome)
{
    QString reason;
    switch (outcome.kind) {
    case CommandOutcome::Kind::NotStarted:
        reason = QStringLiteral("เรียกคำสั่งไม่ได้");
        break;
    case CommandOutcome::Kind::Crashed:
        reason = QStringLiteral("คำสั่งหยุดกลางคัน");
        break;
    case CommandOutcome::Kind::Exited:
        // The exit code alone does not tell a refusal from another failure, so the command's error
        // text is looked at first. Only when that shows no want of right is the exit code shown.
        reason = refusedForWantOfRight(outcome.errorText)
            ? QStringLiteral("ระบบไม่อนุญาต")
            : QStringLiteral("ข้อผิดพลาด %1").arg(outcome.exitCode);
        break;
    }
    return QStringLiteral("ปิดเครื่องไม่ได้: ") + reason;
}

QString bellRangLate(const QString& time, int seconds)
{
    return QStringLiteral("ออดเวลา %1 ดังช้าไป %2 วินาที").arg(time).arg(seconds);
}

// Up to three times are listed one by one; from four on, the text has the count, the first and the
// last, so the list must be in order of time. An empty list would leave a gap in the sentence;
// unseenNotice calls this only with a filled one.
QString bellsMissed(const QStringList& times)
{
    // A long list would not fit the window: the count and the first and last.
    if (times.size() > 3)
        return QStringLiteral("ออด %1 ครั้งไม่ได้ดัง ตั้งแต่ %2 ถึง %3").arg(times.size()).arg(times.first(), times.last());
    return QStringLiteral("ออดเวลา %1 ไม่ได้ดัง").arg(times.join(QStringLiteral(", ")));
}

QString countdownStartedLate(int seconds)
{
    return QStringLiteral("เริ่มนับถอยหลังปิดคอมพิวเตอร์ช้าไป %1 วินาที").arg(seconds);
}

QString clockSetOn(const QString& from, const QString& to)
{
    return QStringLiteral("นาฬิกาถูกตั้งเดินหน้าจาก %1 เป็น %2").arg(from, to);
}

QString shutdownMissed(const QString& time)
{
    return QStringLiteral("ไม่ได้ปิดคอมพิวเตอร์ตามเวลา %1").arg(time);
}

// ---- the bell port and its faults

QString notRung() { return QStringLiteral(" ออดไม่ดัง "); }

namespace {
// A USB adapter's stable name without its directory, which the chooser shows: the messages
// must fit two lines.
QString portShown(const QString& path)
{
    static const QString byId = QStringLiteral("/dev/serial/by-id/");
    // "/dev/serial/by-id/usb-A" becomes "usb-A"; a path outside that directory, such as
    // "/dev/ttyS0", is shown whole. The result is for display only and does not open the port.
    return path.startsWith(byId) ? path.mid(byId.size()) : path;
}
} // namespace

QString lineFault(const LineFault& fault)
{
    const QString port = portShown(fault.port);
    switch (fault.kind) {
    case PortFailure::None:
        return {};
    case PortFailure::Missing:
        return QStringLiteral("ออดจะไม่ดัง: ไม่พบพอร์ต %1 ตรวจสายหรือเลือกพอร์ตในส่วนควบคุม")
            .arg(port);
    case PortFailure::Busy:
        return QStringLiteral("ออดจะไม่ดัง: พอร์ต %1 ถูกโปรแกรมอื่นใช้อยู่ ให้ปิดโปรแกรมนั้น").arg(port);
    case PortFailure::NotAllowed: {
        // The fallbacks keep the command below usable when the core could not name the group or
        // the user: dialout is Debian's usual group for serial ports, and a shell replaces $USER
        // with the login name.
        const QString group = fault.group.isEmpty() ? QStringLiteral("dialout") : fault.group;
        const QString user = fault.user.isEmpty() ? QStringLiteral("$USER") : fault.user;
        // The port's name is on the panel; the fix needs the user and the group.
        if (fault.memberNotYet)
            return QStringLiteral("ออดจะไม่ดัง: ผู้ใช้ %1 อยู่ในกลุ่ม %2 แล้ว แต่ยังไม่มีผล ให้ออกจากระบบแล้วเข้าใหม่")
                .arg(user, group);
        // The two-argument arg() fills both marks in one pass, each of them twice: in the sentence
        // and in the command. Text put in for %1 is not searched again for %2.
        return QStringLiteral("ออดจะไม่ดัง: ผู้ใช้ %1 ไม่มีสิทธิ์ใช้พอร์ตของออด ให้เพิ่มผู้ใช้เข้ากลุ่ม %2 "
                              "(sudo adduser %1 %2) แล้วออกจากระบบและเข้าใหม่")
            .arg(user, group);
    }
    case PortFailure::ControlLinesRefused:
        return QStringLiteral("ออดไม่ดัง: พอร์ต %1 ไม่ยอมตั้งสาย RTS และ DTR ตรวจว่าเลือกพอร์ตที่ต่อกล่องรีเลย์").arg(port);
    }
    // Reached only with a kind outside the listed ones, since each case above returns.
    return {};
}

QString lineFaultShort(const LineFault& fault)
{
    switch (fault.kind) {
    case PortFailure::None:
        return {};
    case PortFailure::Missing:
        return QStringLiteral("ไม่พบพอร์ต ออดจะไม่ดัง");
    case PortFailure::Busy:
        return QStringLiteral("พอร์ตถูกใช้อยู่ ออดจะไม่ดัง");
    case PortFailure::NotAllowed:
        // Same fallback group as in lineFault, so that the short and the full text name the same
        // one.
        return QStringLiteral("ไม่มีสิทธิ์ใช้พอร์ต (กลุ่ม %1)")
            .arg(fault.group.isEmpty() ? QStringLiteral("dialout") : fault.group);
    case PortFailure::ControlLinesRefused:
        return QStringLiteral("พอร์ตไม่ยอมตั้งสาย RTS/DTR");
    }
    return {};
}

QString lineFaultCleared(const QString& port)
{
    return QStringLiteral("สายออดใช้งานได้แล้ว (พอร์ต %1)").arg(portShown(port));
}

QString lineReady() { return QStringLiteral("พอร์ตพร้อมใช้งาน"); }

QString portChoiceNotSaved()
{
    return QStringLiteral("บันทึกพอร์ตที่เลือกไม่ได้");
}

QString portChoiceNotSavedInFull()
{
    return QStringLiteral("บันทึกพอร์ตที่เลือกไม่ได้ จะใช้พอร์ตนี้จนกว่าจะปิดโปรแกรม แล้วกลับไปใช้พอร์ตเดิม");
}

QString portHeading() { return QStringLiteral("พอร์ตของออด"); }

QString portDescription(const PortInspector::Port& port, bool isSerialPort1)
{
    // Tested before the kind: serial port 1 is described as the default whatever kind the
    // inspector found.
    if (isSerialPort1)
        return QStringLiteral("พอร์ตอนุกรม 1 (ค่าเริ่มต้น)");
    switch (port.kind) {
    case PortInspector::Port::Kind::Builtin:
        return QStringLiteral("พอร์ตอนุกรมบนเครื่อง");
    case PortInspector::Port::Kind::UsbAdapter:
        // An adapter that reports no product name gets the general wording, not a colon with
        // nothing after it.
        return port.product.isEmpty() ? QStringLiteral("ตัวแปลง USB เป็นพอร์ตอนุกรม")
                                      : QStringLiteral("ตัวแปลง USB: %1").arg(port.product);
    case PortInspector::Port::Kind::UsbModem:
        return port.product.isEmpty() ? QStringLiteral("อุปกรณ์ USB แบบโมเด็ม")
                                      : QStringLiteral("อุปกรณ์ USB: %1").arg(port.product);
    case PortInspector::Port::Kind::Other:
        break;
    }
    return QStringLiteral("พอร์ตอนุกรม");
}

QString notificationTitle() { return QStringLiteral("Orvana: สายออด"); }

QString clockNotSynchronisedShort()
{
    return QStringLiteral("นาฬิกาของเครื่องไม่ได้ตั้งเวลาอัตโนมัติ ออดอาจดังคลาดเวลา เปิดได้ด้วยคำสั่ง "
                          "timedatectl set-ntp true หรือในการตั้งค่าวันและเวลา");
}

QString clockNotSynchronised()
{
    return QStringLiteral("นาฬิกาของเครื่องนี้ไม่ได้ตั้งเวลาให้ตรงโดยอัตโนมัติ ออดดังตามนาฬิกานี้จึงอาจดังคลาดเวลา "
                          "เปิดการตั้งเวลาอัตโนมัติได้ด้วยคำสั่ง timedatectl set-ntp true "
                          "หรือในการตั้งค่าวันและเวลาของเดสก์ท็อป (ต้องต่อเครือข่าย)");
}

QString clockNotificationTitle() { return QStringLiteral("Orvana: นาฬิกา"); }

// ---- the days of the week

QString dayShort(int day)
{
    static const char16_t* const names[7] = { u"จ", u"อ", u"พ", u"พฤ", u"ศ", u"ส", u"อา" };
    // Days are numbered as in QDate::dayOfWeek, 1 for Monday to 7 for Sunday, hence the -1 for the
    // index. A number outside that range, such as the 0 of an invalid date, gives an empty text
    // instead of a read past the table.
    return day >= 1 && day <= 7 ? QString::fromUtf16(names[day - 1]) : QString();
}

QString dayName(int day)
{
    static const char16_t* const names[7] = { u"วันจันทร์", u"วันอังคาร", u"วันพุธ", u"วันพฤหัสบดี",
                                              u"วันศุกร์", u"วันเสาร์", u"วันอาทิตย์" };
    return day >= 1 && day <= 7 ? QString::fromUtf16(names[day - 1]) : QString();
}

namespace {

// The days Monday first, each run of three or more days in a row as its first and last joined
// by `through`, the rest one by one, with blanks between.
QString daysJoined(Days days, QString (*name)(int), const QString& through)
{
    QStringList parts;
    for (int d = 1; d <= 7;) {
        if (!days.contains(d)) {
            ++d;
            continue;
        }
        // d is the first day of a run and last becomes its end. Monday, Tuesday, Wednesday and
        // Friday give d=1, last=3 and then d=5, last=5: in short names "จ-พ ศ".
        int last = d;
        // The run ends at Sunday and does not go round to Monday: Saturday, Sunday and Monday come
        // out as "จ ส อา".
        while (last < 7 && days.contains(last + 1))
            ++last;
        // A difference of 2 means three days. Saturday and Sunday differ by 1 and are named one by
        // one.
        if (last - d >= 2)
            parts << name(d) + through + name(last);
        else
            for (int e = d; e <= last; ++e)
                parts << name(e);
        // Goes on behind the run, so that none of its days is named twice.
        d = last + 1;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString daysShort(Days days)
{
    // Tested first, since all seven days would otherwise come out as the run "จ-อา". An empty set
    // gives an empty text.
    return days.isEveryDay() ? QStringLiteral("ทุกวัน") : daysJoined(days, dayShort, QStringLiteral("-"));
}

QString daysInFull(Days days)
{
    return days.isEveryDay() ? QStringLiteral("ทุกวัน") : daysJoined(days, dayName, QStringLiteral("ถึง"));
}

QString ringsOnlyOn(Days days)
{
    return QStringLiteral("ดังเฉพาะ") + daysInFull(days);
}

QString dayOffToday(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("วันนี้วันหยุด") : QStringLiteral("วันนี้วันหยุด: ") + name;
}

QString nextBellLine(const QDate& today, const NextBell* next, bool noBellToday)
{
    if (!next)
        return QStringLiteral("ไม่มีออดที่จะดัง");
    // Counts calendar days, not spans of 24 hours: a bell early tomorrow is 1 day away even late
    // this evening. From 2 days on, the weekday and the distance are given; on a Friday, a bell on
    // Monday reads "วันจันทร์", its time and "(อีก 3 วัน)".
    const qint64 away = today.daysTo(next->at.date());
    QString when;
    if (away == 0)
        when = QStringLiteral("วันนี้ ") + next->time;
    else if (away == 1)
        when = QStringLiteral("พรุ่งนี้ ") + next->time;
    else
        when = dayName(next->at.date().dayOfWeek()) + QLatin1Char(' ') + next->time
            + QStringLiteral(" (อีก %1 วัน)").arg(away);
    // Changes only the opening words: it says first that there is no bell today, then when the
    // next one comes.
    if (noBellToday)
        return QStringLiteral("วันนี้ไม่มีออด ครั้งต่อไป ") + when;
    return QStringLiteral("ออดครั้งต่อไป ") + when;
}

QString nextBellText(const NextBellInfo& next)
{
    // Points into the caller's value, without a copy; it is used only during this call. A null
    // pointer makes nextBellLine say that no bell is to ring.
    const NextBell* bell = next.next ? &*next.next : nullptr;
    // A day off takes the place of the remark that there is no bell today. noBellToday is passed
    // as false here, or the line would say the same thing twice.
    if (next.dayOffToday)
        return dayOffToday(next.dayOffName) + QStringLiteral("  ") + nextBellLine(next.today, bell, false);
    return nextBellLine(next.today, bell, next.noBellToday);
}

QString unseenNotice(const UnseenSeconds& found)
{
    QStringList lines;
    // The clock's jump is told only as the cause of something missed, and so comes before it. A
    // jump with nothing but late events, or with no event at all, adds no line.
    if (found.clockSetOn && (!found.missedBells.isEmpty() || !found.missedShutdown.isEmpty()))
        lines << clockSetOn(found.setFrom, found.setTo);
    if (!found.missedBells.isEmpty())
        lines << bellsMissed(found.missedBells);
    if (!found.missedShutdown.isEmpty())
        lines << shutdownMissed(found.missedShutdown);
    // Bells and countdowns that came late share one list and keep its order. The time is used for
    // a bell only; the countdown's line has just the seconds.
    for (const UnseenSeconds::Late& late : found.late)
        lines << (late.shutdown ? countdownStartedLate(late.seconds) : bellRangLate(late.time, late.seconds));
    return lines.join(QLatin1Char('\n'));
}

QString clockTip(const QString& time)
{
    return clockTipPrefix() + time;
}

} // namespace orvana::Texts
