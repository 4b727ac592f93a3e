#include "core/texts.h"

#include "core/ports/command_starter.h"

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

QString shutdownMissed(const QString& time)
{
    return QStringLiteral("ไม่ได้ปิดคอมพิวเตอร์ตามเวลา %1").arg(time);
}

} // namespace orvana::Texts
