#pragma once

#include <QString>
#include <QStringList>

namespace orvana {
struct CommandOutcome;
}

namespace orvana::Texts {

// Texts the core hands to the window to show.
QString ringing();              // " ออดเริ่มทำงาน "
QString clockTipPrefix();       // "เวลาขณะนี้คือ "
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

} // namespace orvana::Texts
