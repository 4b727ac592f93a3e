#include "ctl/ctl_texts.h"

#include "core/texts.h"

namespace orvana::ctl::Texts {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString valueNamed(const StoredFault& f)
{
    return f.key + QStringLiteral(" = ") + quoted(f.value);
}

QString numberReason(std::optional<CannotRingNumber> why)
{
    if (!why)
        return {};
    switch (*why) {
    case CannotRingNumber::NoNumber:
        return QStringLiteral("ไม่มีตัวเลข");
    case CannotRingNumber::BelowOne:
        return QStringLiteral("น้อยกว่า 1");
    case CannotRingNumber::TooLarge:
        return QStringLiteral("มากเกินไป");
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- usage

QString usage()
{
    return QStringLiteral(
        "วิธีใช้: orvanactl [--json] [--at \"YYYY-MM-DD HH:MM:SS\"] schedule\n"
        "       orvanactl [--json] [--at \"YYYY-MM-DD HH:MM:SS\"] next\n"
        "       orvanactl [--json] [--at \"YYYY-MM-DD HH:MM:SS\"] holidays\n"
        "       orvanactl [--json] [--at \"YYYY-MM-DD HH:MM:SS\"] holidays check FILE.ics\n"
        "  schedule   เวลาออดทั้ง 24 ช่วง (นาฬิกา นาที ครั้ง ความยาว ใช้งานหรือไม่) และเวลาปิดคอมพิวเตอร์\n"
        "  next       ออดครั้งต่อไป และการปิดคอมพิวเตอร์ครั้งต่อไป\n"
        "  holidays   วันหยุดที่ใช้อยู่ (วันที่ไม่มีออดตามเวลา)\n"
        "  holidays check FILE.ics\n"
        "             ดูว่าการนำเข้าปฏิทินนี้จะได้วันหยุดใดและข้ามสิ่งใดเพราะอะไร โดยไม่เปลี่ยนสิ่งใด\n"
        "  --json     ตอบเป็น JSON\n"
        "  --at       ตอบเหมือนเป็นเวลานั้น (เวลาท้องถิ่น)\n"
        "  --help     วิธีใช้นี้\n"
        "  --version  รุ่นของ orvanactl\n"
        "orvanactl อ่านตารางเวลาของผู้ใช้อย่างเดียว ไม่เขียนไฟล์ใด ๆ\n");
}

QString checkWithoutFile()
{
    return QStringLiteral("holidays check ต้องตามด้วยชื่อไฟล์ปฏิทิน (.ics)");
}

QString holidaysTitle(const QString& location)
{
    return QStringLiteral("วันหยุด (ไม่มีออดตามเวลาในวันเหล่านี้): %1").arg(location);
}

QString noHolidays()
{
    return QStringLiteral("ไม่มีวันหยุด: ออดดังทุกวันตามเวลา");
}

QString dayOffLine(const DayOff& entry, const QDate& today)
{
    QString line = entry.first == entry.last
        ? ThaiDate::format(entry.first)
        : QStringLiteral("%1 ถึง %2").arg(ThaiDate::format(entry.first), ThaiDate::format(entry.last));
    if (!entry.name.isEmpty())
        line += QStringLiteral("  ") + entry.name;
    if (entry.first <= today && today <= entry.last)
        line += QStringLiteral("  (วันนี้)");
    return line;
}

QString holidayFault(const QString& key, const QString& reason)
{
    return QStringLiteral("Holidays/%1: %2 ไม่นับเป็นวันหยุด").arg(key, reason);
}

QString calendarUnreadable(const QString& file, const QString& reason)
{
    return QStringLiteral("อ่านไฟล์ปฏิทิน %1 ไม่ได้: %2").arg(quoted(file), reason);
}

QString calendarRefused(const QString& file, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(file, reason);
}

QString calendarTakes(const QString& file, qsizetype taken, qsizetype merged)
{
    return QStringLiteral("การนำเข้า %1 จะได้วันหยุด %2 รายการ (รวมวันที่ซ้อนกันแล้วเหลือ %3 รายการ):")
        .arg(file)
        .arg(taken)
        .arg(merged);
}

QString calendarLeaves(qsizetype left)
{
    return QStringLiteral("และจะข้าม %1 รายการ:").arg(left);
}

QString leftLine(const QString& summary, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(summary.isEmpty() ? QStringLiteral("(ไม่มีชื่อ)") : summary, reason);
}

QString checkChangesNothing()
{
    return QStringLiteral("ไม่ได้เปลี่ยนสิ่งใด: นำเข้าได้จากหน้าต่างตั้งเวลาของโปรแกรม");
}

QString version()
{
    return QStringLiteral("orvanactl %1\n").arg(QStringLiteral(ORVANA_VERSION));
}

QString noCommand()
{
    return QStringLiteral("ไม่ได้บอกคำสั่ง (schedule, next หรือ holidays)");
}

QString unknownCommand(const QString& command)
{
    return QStringLiteral("ไม่รู้จักคำสั่ง %1").arg(quoted(command));
}

QString twoCommands()
{
    return QStringLiteral("ใช้ได้ครั้งละหนึ่งคำสั่ง");
}

QString unknownOption(const QString& option)
{
    return QStringLiteral("ไม่รู้จักตัวเลือก %1").arg(quoted(option));
}

QString atWithoutInstant()
{
    return QStringLiteral("--at ต้องตามด้วยเวลา เช่น \"2026-03-02 07:59:59\"");
}

QString atTwice()
{
    return QStringLiteral("ใช้ --at ได้ครั้งเดียว");
}

QString badInstant(const QString& text)
{
    return QStringLiteral("เวลา %1 ใช้ไม่ได้: ต้องเป็น YYYY-MM-DD HH:MM:SS และเป็นเวลาที่มีจริงตามเขตเวลาของเครื่อง")
        .arg(quoted(text));
}

QString helpAlone()
{
    return QStringLiteral("--help และ --version ใช้ตามลำพัง");
}

// ---------------------------------------------------------------- the store

QString storeMissing(const QString& location)
{
    return QStringLiteral("ยังไม่มีตารางเวลาในไฟล์ %1 โปรแกรมจะบันทึกตารางเวลาเริ่มต้นเมื่อเปิดครั้งแรก "
                          "คำตอบนี้จึงเป็นตารางเวลาเริ่มต้น")
        .arg(location);
}

QStringList storeUnreadable(const StoreAccess& access, const QString& location)
{
    QString reason;
    switch (access.problem) {
    case StoreAccess::Problem::None:
        break;
    case StoreAccess::Problem::Folder:
        reason = QStringLiteral("ที่ตั้งของไฟล์เป็นโฟลเดอร์ ไม่ใช่ไฟล์");
        break;
    case StoreAccess::Problem::NotAFile:
        reason = QStringLiteral("ที่ตั้งของไฟล์ไม่ใช่ไฟล์ธรรมดา");
        break;
    case StoreAccess::Problem::NoPermission:
        reason = QStringLiteral("ไม่มีสิทธิ์อ่านไฟล์");
        break;
    case StoreAccess::Problem::Other:
        reason = access.systemText.isEmpty() ? QStringLiteral("ระบบไม่บอกสาเหตุ")
                                             : QStringLiteral("ระบบแจ้งว่า ") + access.systemText;
        break;
    }
    return { QStringLiteral("อ่านไฟล์ตารางเวลาไม่ได้: ") + reason, QStringLiteral("ไฟล์: ") + location,
             QStringLiteral("ออดจะไม่ดังจนกว่าจะอ่านไฟล์ได้") };
}

QString storeDamaged(const QString& location)
{
    return QStringLiteral("ไฟล์ตารางเวลามีส่วนที่เสีย (%1) คำตอบนี้เป็นสิ่งที่โปรแกรมจะใช้:").arg(location);
}

QString fault(const StoredFault& f)
{
    const QString period = QString::number(f.slot);
    switch (f.kind) {
    case StoredFault::Kind::Hour:
        return valueNamed(f) + QStringLiteral(": ไม่ใช่ชั่วโมงที่ใช้ได้ (0 ถึง 23 หรือ no) ช่วงที่ %1 จึงไม่ใช้งาน").arg(period);
    case StoredFault::Kind::Minute:
        return valueNamed(f) + QStringLiteral(": ไม่ใช่นาทีที่ใช้ได้ (00 ถึง 59) ช่วงที่ %1 จึงไม่ดัง").arg(period);
    case StoredFault::Kind::Count:
        return valueNamed(f) + QStringLiteral(": ครั้ง %1 ช่วงที่ %2 จึงไม่ดัง").arg(numberReason(f.number), period);
    case StoredFault::Kind::Length:
        return valueNamed(f) + QStringLiteral(": ความยาว %1 ช่วงที่ %2 จึงไม่ดัง").arg(numberReason(f.number), period);
    case StoredFault::Kind::ShutdownSwitch:
        return valueNamed(f) + QStringLiteral(": ไม่ใช่ 0 หรือ 1 จึงไม่ได้ตั้งเวลาปิดคอมพิวเตอร์");
    case StoredFault::Kind::ShutdownHour:
        return valueNamed(f) + QStringLiteral(": ไม่ใช่ชั่วโมงที่ใช้ได้ (0 ถึง 23 หรือ no) จึงไม่ปิดคอมพิวเตอร์ตามเวลา");
    case StoredFault::Kind::ShutdownMinute:
        return valueNamed(f) + QStringLiteral(": ไม่ใช่นาทีที่ใช้ได้ (00 ถึง 59 หรือ no) จึงไม่ปิดคอมพิวเตอร์ตามเวลา");
    case StoredFault::Kind::Days:
        if (f.slot == kShutdownSlot)
            return valueNamed(f) + QStringLiteral(": ไม่ใช่วัน (เช่น Mon-Fri หรือ Mon,Wed,Fri) จึงปิดคอมพิวเตอร์ทุกวัน");
        return valueNamed(f) + QStringLiteral(": ไม่ใช่วัน (เช่น Mon-Fri หรือ Mon,Wed,Fri) ช่วงที่ %1 จึงดังทุกวัน").arg(period);
    }
    return valueNamed(f);
}

QString badLine(int number, const QString& line)
{
    return QStringLiteral("บรรทัดที่ %1 อ่านไม่ได้: %2").arg(number).arg(line);
}

QString notText()
{
    return QStringLiteral("ไฟล์มีไบต์ที่ไม่ใช่ข้อความ UTF-8");
}

// ---------------------------------------------------------------- schedule

QString scheduleTitle(const QString& location)
{
    return QStringLiteral("ตารางเวลาออด: %1").arg(location);
}

QStringList scheduleHeadings()
{
    return { QStringLiteral("ช่วงที่"), QStringLiteral("นาฬิกา"), QStringLiteral("นาที"), QStringLiteral("ครั้ง"),
             QStringLiteral("ความยาว"), QStringLiteral("เวลาออด"), QStringLiteral("วัน"), QStringLiteral("สถานะ") };
}

QString inUse() { return QStringLiteral("ใช้งาน"); }
QString notInUse() { return QStringLiteral("ไม่ใช้งาน"); }
QString neverRings() { return QStringLiteral("ใช้งาน แต่ไม่ดัง"); }

QString shutdownOff()
{
    return QStringLiteral("ปิดคอมพิวเตอร์: ไม่ได้ตั้งเวลา");
}

QString shutdownAt(const QString& time, Days days)
{
    return QStringLiteral("ปิดคอมพิวเตอร์: %1 เวลา %2").arg(orvana::Texts::daysInFull(days), time);
}

QString shutdownWithoutTime(const QString& time)
{
    return QStringLiteral("ปิดคอมพิวเตอร์: ตั้งไว้ แต่ %1 ไม่ใช่เวลาที่นาฬิกาแสดง จึงไม่ปิด").arg(time);
}

// ---------------------------------------------------------------- next

QString nextBell(const QString& time, const QDateTime& at, qint64 inSeconds)
{
    return QStringLiteral("ออดครั้งต่อไป: %1 %2 (อีก %3)").arg(time, date(at.date()), duration(inSeconds));
}

QString nextBellPeriods(const QList<int>& periods, int count, int length, int takenFrom)
{
    const QString rings = QStringLiteral("ดัง %1 ครั้ง ครั้งละ %2 วินาที").arg(count).arg(length);
    if (periods.size() == 1)
        return QStringLiteral("ช่วงที่ %1 ").arg(periods.first()) + rings;
    QStringList numbers;
    for (int p : periods)
        numbers << QString::number(p);
    return QStringLiteral("ช่วงที่ %1 ในวินาทีเดียวกัน ดังรอบเดียว %2 (ตามช่วงที่ %3)")
        .arg(numbers.join(QStringLiteral(", ")), rings)
        .arg(takenFrom);
}

QString noNextBell(bool anyInUse)
{
    return anyInUse ? QStringLiteral("ออดครั้งต่อไป: ไม่มี (ไม่มีเวลาออดใดที่จะดัง)")
                    : QStringLiteral("ออดครั้งต่อไป: ไม่มี (ขณะนี้ไม่มีเวลาออดที่ใช้งาน)");
}

QString nextShutdown(const QString& time, const QDateTime& at, qint64 inSeconds)
{
    return QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: %1 %2 (อีก %3)").arg(time, date(at.date()), duration(inSeconds));
}

QString noNextShutdown(bool switchedOn)
{
    return switchedOn ? QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: ไม่มี (เวลาที่ตั้งไว้ไม่มีวันมาถึง)")
                      : QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: ไม่มี (ไม่ได้ตั้งเวลาปิดคอมพิวเตอร์)");
}

QString date(const QDate& d)
{
    static const char* const days[] = { "จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์", "เสาร์", "อาทิตย์" };
    static const char* const months[] = { "มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน",
                                          "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม" };
    return QStringLiteral("วัน%1ที่ %2 %3 %4")
        .arg(QString::fromUtf8(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year() + 543);
}

QString duration(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600 % 24;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 secs = seconds % 60;
    QStringList parts;
    if (days)
        parts << QStringLiteral("%1 วัน").arg(days);
    if (hours)
        parts << QStringLiteral("%1 ชั่วโมง").arg(hours);
    if (minutes)
        parts << QStringLiteral("%1 นาที").arg(minutes);
    if (secs || parts.isEmpty())
        parts << QStringLiteral("%1 วินาที").arg(secs);
    return parts.join(QLatin1Char(' '));
}

} // namespace orvana::ctl::Texts
