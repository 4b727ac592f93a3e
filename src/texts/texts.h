#pragma once

#include "core/bell/line_fault.h"
#include "core/ports/port_inspector.h"
#include "core/schedule/days.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvana {
struct CommandOutcome;
struct NextBell;
struct NextBellInfo;
struct UnseenSeconds;
}

namespace orvana::Texts {

// Texts the core hands to the window to show.
QString ringing();              // " ออดเริ่มทำงาน "
QString clockTipPrefix();       // "เวลาขณะนี้คือ "
QString clockTip(const QString& time); // the prefix and the time
QString countdown(int seconds); // "อีก N วินาทีจะปิดคอมพิวเตอร์"

// The computer could not be switched off, and why:
//   "ปิดเครื่องไม่ได้: ระบบไม่อนุญาต"          refused for want of the right
//   "ปิดเครื่องไม่ได้: เรียกคำสั่งไม่ได้"        the command could not be started
//   "ปิดเครื่องไม่ได้: คำสั่งหยุดกลางคัน"       it crashed
//   "ปิดเครื่องไม่ได้: ข้อผิดพลาด N"          it exited with status N
QString shutdownFailed(const CommandOutcome& outcome);

// Bell and shutdown times the program found after their second had gone by unseen.
QString bellRangLate(const QString& time, int seconds);  // "ออดเวลา 8:00:00 ดังช้าไป 5 วินาที"
QString bellsMissed(const QStringList& times);           // "ออดเวลา 8:00:00, 9:00:00 ไม่ได้ดัง", or
                                                         // "ออด 5 ครั้งไม่ได้ดัง ตั้งแต่ 8:00:00 ถึง 12:00:00"
QString countdownStartedLate(int seconds);               // "เริ่มนับถอยหลังปิดคอมพิวเตอร์ช้าไป 5 วินาที"
QString shutdownMissed(const QString& time);             // "ไม่ได้ปิดคอมพิวเตอร์ตามเวลา 17:30:00"
// The wall clock was set on, by hand or by time synchronisation, over bell times.
QString clockSetOn(const QString& from, const QString& to); // "นาฬิกาถูกตั้งเดินหน้าจาก 7:59:30 เป็น 8:10:00"

// ---- the bell port and its faults
QString notRung();                       // the ring indicator's text for a ring that failed
QString lineFault(const LineFault& fault); // what is wrong and how to fix it
QString lineFaultShort(const LineFault& fault); // the same in a few words
QString lineFaultCleared(const QString& port);
QString lineReady();                     // the device panel's line when all is well
QString portChoiceNotSaved();            // the store refused the chosen port (in short)
QString portChoiceNotSavedInFull();
QString portHeading();                   // the chooser's heading
QString portDescription(const PortInspector::Port& port, bool isSerialPort1);
QString notificationTitle();

// ---- the machine's clock
QString clockNotSynchronisedShort(); // on the device panel
QString clockNotSynchronised();      // in full: what it means, and how to switch synchronisation on
QString clockNotificationTitle();

// ---- the days of the week (1 Monday ... 7 Sunday)
QString dayShort(int day); // "จ", "อ", "พ", "พฤ", "ศ", "ส", "อา"
QString dayName(int day);  // "วันจันทร์" ... "วันอาทิตย์"
// Days at a glance: "ทุกวัน", or the days Monday first, three or more in a row as a run:
// "จ-ศ", "จ พ ศ", "ส อา", "จ-พ ศ".
QString daysShort(Days days);
// The same in words: "ทุกวัน", "วันจันทร์ถึงวันศุกร์", "วันจันทร์ วันพุธ วันศุกร์".
QString daysInFull(Days days);
// A board slot's tip for a bell time that does not ring every day: "ดังเฉพาะวันจันทร์ถึงวันศุกร์".
QString ringsOnlyOn(Days days);

// ---- the next bell that rings, days counted, as the window and the tray's tip say it
//   "ออดครั้งต่อไป วันนี้ 9:00:00"
//   "ออดครั้งต่อไป พรุ่งนี้ 8:00:00"
//   "ออดครั้งต่อไป วันจันทร์ 8:00:00 (อีก 3 วัน)"
//   "วันนี้ไม่มีออด ครั้งต่อไป วันจันทร์ 8:00:00 (อีก 2 วัน)"   no bell rings on today's date at all
//   "ไม่มีออดที่จะดัง"                                            none rings on any day
QString nextBellLine(const QDate& today, const NextBell* next, bool noBellToday);
// Today is a day off: "วันนี้วันหยุด: ปิดภาคเรียน" ("วันนี้วันหยุด" without a name).
QString dayOffToday(const QString& name);
// The whole line: today's day off first, when it is one, then the next bell.
QString nextBellText(const NextBellInfo& next);

// ---- bells and shutdown times found in seconds no tick saw, one line each: the clock set on,
//      the bells missed, the shutdown missed, then each start made late
QString unseenNotice(const UnseenSeconds& found);

} // namespace orvana::Texts
