/*
 * Builds the Thai sentences that orvanactl shows, from facts that the caller has already worked
 * out. The functions keep no state and do no input or output; they choose a wording and fill in
 * names, numbers and reasons. usage() and version() end with a line break, while the others leave
 * that to the caller. A sentence that ends in a colon is a heading for lines that the caller adds.
 * Where texts from outside fill several places, many functions pass them in one arg() call,
 * because a later call would also replace a "%2" that came in with a file name.
 */
#include "ctl/ctl_texts.h"
#include "texts/thai_date.h"

#include "texts/texts.h"

namespace orvana::ctl::Texts {

namespace {

// The quotes make an empty value or a blank at its end visible in the message.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Gives the setting as key, equals sign and quoted value, so the user can find it in the file.
// fault() starts its lines with it.
QString valueNamed(const StoredFault& f)
{
    return f.key + QStringLiteral(" = ") + quoted(f.value);
}

QString numberReason(std::optional<CannotRingNumber> why)
{
    // The phrases are put into the middle of a sentence in fault(), so they have no capital, full
    // stop or blanks of their own. A fault without a reason gives an empty text.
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
    // The commands, options and limits are written out, not computed. A change to
    // parseArguments(), to the 60 seconds of kMaxRingSeconds or to the number of periods has to be
    // made here by hand too.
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
        "       orvanactl export [--service-store] FILE\n"
        "       orvanactl import FILE\n"
        "       orvanactl [--json] status\n"
        "       orvanactl ring --seconds N | test --seconds N | cancel-shutdown | shutdown-now\n"
        "       orvanactl [--json] [--since DATE] log\n"
        "       sudo orvanactl service on --from-user USER | service off\n"
        "  export FILE   เขียนตารางเวลาลงไฟล์ใหม่ (--service-store: ตารางของบริการออด เมื่อเป็น root)\n"
        "  import FILE   ใช้ตารางเวลาจากไฟล์ โดยตรวจแบบเดียวกับการบันทึก ถ้าไม่ผ่านจะไม่เปลี่ยนสิ่งใด\n"
        "  status     สถานะของออด: บริการออดทำงานหรือไม่ ออดครั้งต่อไป สายออด และการนับถอยหลัง\n"
        "  ring       กดออดฉุกเฉินค้างไว้ N วินาที (ไม่เกิน 60) ผ่านบริการออด\n"
        "  test       ทดสอบสายออด N วินาที (ไม่เกิน 60) ผ่านบริการออด\n"
        "  cancel-shutdown  ยกเลิกการนับถอยหลังปิดคอมพิวเตอร์\n"
        "  shutdown-now     ปิดคอมพิวเตอร์ทันทีระหว่างการนับถอยหลัง\n"
        "  log        ประวัติออด: ออดที่ดัง ดังช้า ไม่ได้ดัง การกดออด สายออดขัดข้อง การปิดเครื่อง และการเปลี่ยนตาราง\n"
        "             (--since \"YYYY-MM-DD\" หรือ \"YYYY-MM-DD HH:MM:SS\": ตั้งแต่เวลานั้น)\n"
        "  service on --from-user USER\n"
        "             ให้บริการออดดังออดแทนโปรแกรม โดยใช้ตารางเวลาและพอร์ตของผู้ใช้ USER\n"
        "  service off  กลับไปให้โปรแกรมบนเดสก์ท็อปดังออด\n"
        "  --json     ตอบเป็น JSON\n"
        "  --at       ตอบเหมือนเป็นเวลานั้น (เวลาท้องถิ่น)\n"
        "  --help     วิธีใช้นี้\n"
        "  --version  รุ่นของ orvanactl\n"
        "schedule, next, holidays และ export อ่านอย่างเดียว ไม่เขียนตารางเวลาใด ๆ\n"
        "สถานะออก: 0 สำเร็จ, 1 อ่านไม่ได้, 2 ตารางเสียบางส่วน, 64 คำสั่งผิด, 65 ข้อมูลใช้ไม่ได้,\n"
        "69 บริการออดไม่ทำงาน, 74 บันทึกไม่ได้, 75 ตารางถูกเปลี่ยนระหว่างนั้น, 77 ไม่มีสิทธิ์\n");
}

QString secondsWithoutNumber()
{
    // Serves both a `--seconds` with nothing after it and a `ring` or `test` without the option.
    // Its 1 to 60 is fixed text, unlike badSeconds(), which is given the limit.
    return QStringLiteral("ring และ test ต้องมี --seconds N (1 ถึง 60 วินาที)");
}

QString badSeconds(const QString& value, int most)
{
    return QStringLiteral("--seconds \"%1\" ใช้ไม่ได้: ต้องเป็นจำนวนวินาที 1 ถึง %2").arg(value).arg(most);
}

QString fromUserWithoutName()
{
    // Also the answer when `--from-user` is given twice, since parseArguments() has one message
    // for these cases.
    return QStringLiteral("service on ต้องมี --from-user USER (ผู้ใช้ที่จะใช้ตารางเวลาและพอร์ตของเขา)");
}

QString serviceWithoutOnOff()
{
    return QStringLiteral("service ต้องตามด้วย on หรือ off");
}

QString fileMissing()
{
    return QStringLiteral("export และ import ต้องตามด้วยชื่อไฟล์");
}

QString optionNotHere(const QString& option)
{
    return QStringLiteral("ใช้ %1 กับคำสั่งนี้ไม่ได้").arg(option);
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
    // Both ends belong to the holiday, and equal ends are shown as a single date, not as a range
    // from a day to itself.
    QString line = entry.first == entry.last
        ? ThaiDate::format(entry.first)
        : QStringLiteral("%1 ถึง %2").arg(ThaiDate::format(entry.first), ThaiDate::format(entry.last));
    if (!entry.name.isEmpty())
        line += QStringLiteral("  ") + entry.name;
    // The last day still counts as today. A holiday from 13 to 15 April is marked on the 13th, the
    // 14th and the 15th, and not on the 16th.
    if (entry.first <= today && today <= entry.last)
        line += QStringLiteral("  (วันนี้)");
    return line;
}

QString holidayFault(const QString& key, const QString& reason)
{
    // The key is shown with its group in front, as Holidays/key, followed by the reason and the
    // effect: the entry does not count as a holiday.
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
    // `taken` counts the entries before overlapping days are joined and `merged` what is left
    // after. Three entries of which two overlap read as 3 and 2.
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
    // ORVANA_VERSION must be a macro that expands to a string literal, as QStringLiteral does not
    // accept a variable.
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

QString sinceWithoutDate()
{
    return QStringLiteral("--since ต้องตามด้วยวันที่ \"YYYY-MM-DD\" หรือ \"YYYY-MM-DD HH:MM:SS\"");
}

QString badSince(const QString& text)
{
    // States both rules of parseSince(), the year 1970 as the earliest and a date that exists, so
    // it must change along with them.
    return QStringLiteral("--since \"%1\" ใช้ไม่ได้: ต้องเป็นวันที่ \"YYYY-MM-DD\" หรือ \"YYYY-MM-DD HH:MM:SS\" (เวลาท้องถิ่น ปี ค.ศ. ตั้งแต่ 1970) ที่มีอยู่จริง").arg(text);
}

QString optionTwice(const QString& option)
{
    return QStringLiteral("%1 ใส่ได้ครั้งเดียว").arg(option);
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
    // Tells the reader that the answer which goes with it is the default schedule, not one the
    // user has saved.
    return QStringLiteral("ยังไม่มีตารางเวลาในไฟล์ %1 โปรแกรมจะบันทึกตารางเวลาเริ่มต้นเมื่อเปิดครั้งแรก "
                          "คำตอบนี้จึงเป็นตารางเวลาเริ่มต้น")
        .arg(location);
}

// Returns three lines: the reason, the file, and the effect that no bell rings until the file can
// be read.
QStringList storeUnreadable(const StoreAccess& access, const QString& location)
{
    QString reason;
    switch (access.problem) {
    // No problem leaves the reason empty, so a caller should come here with a real one.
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
        // The system's own words are used for this case alone, and a fixed phrase takes their
        // place when there are none.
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
    // Made for all kinds, but the messages about the shutdown do not use it, as their slot is not
    // a period the user knows.
    const QString period = QString::number(f.slot);
    switch (f.kind) {
    case StoredFault::Kind::Hour:
        // In these lines arg() belongs to the literal after the plus sign, not to the whole sum. A
        // damaged value that contains "%1" is therefore shown as it is.
        return valueNamed(f) + QStringLiteral(": ไม่ใช่ชั่วโมงที่ใช้ได้ (0 ถึง 23 หรือ no) ช่วงที่ %1 จึงไม่ใช้งาน").arg(period);
    case StoredFault::Kind::Minute:
        // The effects differ by kind and must match what the schedule does. A bad hour takes the
        // period out of use, while a bad minute leaves it in use but silent.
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
        // Days can be wrong for a period or for the shutdown, so the slot decides. Without this
        // test a shutdown fault would be told as one of a bell period. In both cases unreadable
        // days mean every day.
        if (f.slot == kShutdownSlot)
            return valueNamed(f) + QStringLiteral(": ไม่ใช่วัน (เช่น Mon-Fri หรือ Mon,Wed,Fri) จึงปิดคอมพิวเตอร์ทุกวัน");
        return valueNamed(f) + QStringLiteral(": ไม่ใช่วัน (เช่น Mon-Fri หรือ Mon,Wed,Fri) ช่วงที่ %1 จึงดังทุกวัน").arg(period);
    }
    // Reached for a kind without a case above; the user still sees the key and its value.
    return valueNamed(f);
}

QString badLine(int number, const QString& line)
{
    // The line comes from the damaged file and is filled in last, so no later arg() call can touch
    // what it contains.
    return QStringLiteral("บรรทัดที่ %1 อ่านไม่ได้: %2").arg(number).arg(line);
}

QString notText()
{
    return QStringLiteral("ไฟล์มีไบต์ที่ไม่ใช่ข้อความ UTF-8");
}

// ---------------------------------------------------------------- moving a schedule

QString storeCannotBeRead(const QString& location, const QString& reason)
{
    return QStringLiteral("อ่านตารางเวลา %1 ไม่ได้: %2").arg(location, reason);
}

QString noScheduleStored(const QString& location)
{
    return QStringLiteral("ไม่มีตารางเวลาเก็บไว้ใน %1").arg(location);
}

QString fieldTooLong(int period, const QString& text, int most)
{
    return QStringLiteral("ช่วงที่ %1: \"%2\" ยาวเกิน %3 ตัวอักษร").arg(period).arg(text).arg(most);
}

QString notAPlainFile()
{
    return QStringLiteral("ไม่ใช่ไฟล์ธรรมดา");
}

QString exportFileExists(const QString& file)
{
    // Names the rule as well as the fault: an export goes to a new file and does not replace one.
    return QStringLiteral("มีไฟล์ %1 อยู่แล้ว: ให้ตั้งชื่อไฟล์ใหม่ (export ไม่เขียนทับไฟล์)").arg(file);
}

QString exported(const QString& file)
{
    return QStringLiteral("เขียนตารางเวลาลงไฟล์ %1 แล้ว").arg(file);
}

QString exportRefused(const QString& from)
{
    return QStringLiteral("ส่งออกตารางเวลาจาก %1 ไม่ได้ เพราะ:").arg(from);
}

QString notWritten(const QString& file, const QString& reason)
{
    return QStringLiteral("เขียนตารางเวลาลง %1 ไม่ได้: %2").arg(file, reason);
}

QString importRefused(const QString& file)
{
    // Promises that nothing was changed, so it fits a refusal made before the store is written. A
    // failure during writing needs notWritten() instead. switchRefused() makes the same promise.
    return QStringLiteral("ไม่ได้นำเข้าตารางเวลาจาก %1 และไม่ได้เปลี่ยนสิ่งใด เพราะ:").arg(file);
}

QString programRuns()
{
    // Gives the reason for refusing: the running program holds its own schedule and would save it
    // over the imported one.
    return QStringLiteral("โปรแกรม Orvana ของผู้ใช้นี้กำลังทำงานอยู่ และจะบันทึกตารางที่ถืออยู่ทับ: ปิดโปรแกรมก่อน แล้วนำเข้าอีกครั้ง");
}

QString imported(const QString& file, const QString& store)
{
    // Says when the import takes effect, at the next start of the program, because the message
    // follows a change to the file alone.
    return QStringLiteral("นำเข้าตารางเวลาจาก %1 ลงใน %2 แล้ว: ใช้ตั้งแต่เปิดโปรแกรมครั้งต่อไป").arg(file, store);
}

QString needsRoot()
{
    return QStringLiteral("คำสั่งนี้ต้องใช้สิทธิ์ผู้ดูแลระบบ: sudo orvanactl ...");
}

QString alreadyService(const QString& modeFile)
{
    return QStringLiteral("เครื่องนี้ใช้บริการออดอยู่แล้ว (%1): เปลี่ยนตารางของบริการได้ด้วย orvanactl import FILE").arg(modeFile);
}

QString noSuchUser(const QString& user)
{
    return QStringLiteral("ไม่มีผู้ใช้ชื่อ %1 ในเครื่องนี้").arg(user);
}

QString switchRefused(const QString& user, const QString& from)
{
    return QStringLiteral("ไม่ได้เปลี่ยนไปใช้บริการออด และไม่ได้เปลี่ยนสิ่งใด: ตารางเวลาของ %1 (%2) ใช้ไม่ได้ เพราะ:").arg(user, from);
}

QString folderNotMade(const QString& folder)
{
    return QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้").arg(folder);
}

QString modeNotWritten(const QString& modeFile, const QString& reason)
{
    return QStringLiteral("เขียนไฟล์โหมดของเครื่อง %1 ไม่ได้: %2").arg(modeFile, reason);
}

QString serviceNotStarted(const QString& reason)
{
    return QStringLiteral("เริ่มบริการออดไม่ได้: %1").arg(reason);
}

QString backToDesktop()
{
    return QStringLiteral("เครื่องกลับไปใช้โปรแกรมบนเดสก์ท็อปแล้ว: ออดจะดังเมื่อเปิดโปรแกรม Orvana (เข้าระบบใหม่ หรือเปิดจากเมนู)");
}

QString switchedOn(const QString& user, const QString& from, const QString& serviceStore)
{
    // Three lines in one text: the new state, where the schedule and port were copied from and to,
    // and how to go back. The three names are filled in by one call.
    return QStringLiteral("เครื่องนี้ใช้บริการออดแล้ว: ออดดังตามตารางแม้ไม่มีใครเข้าระบบ\n"
                          "ตารางเวลาและพอร์ตของ %1 (%2) ถูกคัดลอกไปที่ %3\n"
                          "โปรแกรมบนเดสก์ท็อปจะไม่ดังออดอีก จนกว่าจะใช้ sudo orvanactl service off")
        .arg(user, from, serviceStore);
}

QString serviceNotStopped(const QString& reason)
{
    // Also says which state the machine is left in. It still uses the service, so the user does
    // not expect the desktop program to ring.
    return QStringLiteral("หยุดบริการออดไม่ได้ เครื่องจึงยังใช้บริการออดอยู่: %1").arg(reason);
}

QString switchedOff(const QString& serviceStore)
{
    // Warns of the gap after the switch, when nothing rings until the desktop program is opened.
    // It then gives the two steps that carry the service's schedule back to a user, export as root
    // and import as that user.
    return QStringLiteral("หยุดบริการออดแล้ว เครื่องกลับไปใช้โปรแกรมบนเดสก์ท็อป\n"
                          "ออดจะไม่ดังจนกว่าจะเปิดโปรแกรม Orvana (เข้าระบบใหม่ หรือเปิดจากเมนู)\n"
                          "ตารางเวลาของบริการยังเก็บไว้ที่ %1\n"
                          "ใช้เป็นตารางของผู้ใช้: sudo orvanactl export --service-store FILE แล้วให้ผู้ใช้นั้นสั่ง orvanactl import FILE")
        .arg(serviceStore);
}

// ---------------------------------------------------------------- the bell service

QString serviceStoreName()
{
    // Reads the same as serviceRecordName(), but the two are separate texts; a new wording has to
    // go into both.
    return QStringLiteral("บริการออด (orvanad)");
}

QString serviceNotRunning(const QString& detail)
{
    // The technical detail stands last in brackets, after the effect and the command to look
    // further. notAllowed() is built the same way.
    return QStringLiteral("บริการออดไม่ทำงาน หรือติดต่อไม่ได้: ออดจะไม่ดังจนกว่าบริการจะกลับมา "
                          "(ดูด้วย systemctl status orvanad) [%1]")
        .arg(detail);
}

QString notAllowed(const QString& detail)
{
    return QStringLiteral("ไม่มีสิทธิ์ทำสิ่งนี้: ให้ผู้ดูแลทำ หรือให้ผู้ดูแลเพิ่มผู้ใช้นี้เข้ากลุ่ม orvana [%1]").arg(detail);
}

QString serviceRefused(const QString& detail)
{
    return QStringLiteral("บริการออดไม่รับคำสั่งนี้: %1").arg(detail);
}

QString serviceRunning()
{
    return QStringLiteral("บริการออดทำงานอยู่: ออดดังตามตารางแม้ไม่มีใครเข้าระบบ");
}

QString lineState(const QString& port, bool on, const QString& fault)
{
    // A fault wins over the other states: even with `on` true the line shows just the fault text,
    // without the port.
    if (!fault.isEmpty())
        return fault;
    return on ? QStringLiteral("สายออด (พอร์ต %1): กำลังดัง").arg(port) : QStringLiteral("สายออด (พอร์ต %1): พร้อมใช้งาน").arg(port);
}

QString countdownRuns(int seconds)
{
    return QStringLiteral("กำลังนับถอยหลังปิดคอมพิวเตอร์: อีก %1 วินาที (ยกเลิกได้ด้วย orvanactl cancel-shutdown)").arg(seconds);
}

QString noCountdown()
{
    return QStringLiteral("ไม่มีการนับถอยหลังปิดคอมพิวเตอร์");
}

QString shutdownRequest(const QString& request, const QString& failure, const QString& reason)
{
    // The request words are compared exactly, and are looked at before the failure. While a
    // request is asked or accepted, a failure passed along with it is not shown.
    if (request == QStringLiteral("asked"))
        return QStringLiteral("กำลังขอให้ระบบปิดคอมพิวเตอร์");
    if (request == QStringLiteral("accepted"))
        return QStringLiteral("ระบบรับคำขอแล้ว: คอมพิวเตอร์กำลังปิด");
    // Empty means there is nothing to tell about a shutdown, so the caller can leave the line out.
    if (failure.isEmpty())
        return {};
    // The brackets appear just when there is a reason to put in them.
    return reason.isEmpty() ? failure : QStringLiteral("%1 [%2]").arg(failure, reason);
}

QString recordEmpty(const QString& where, bool since)
{
    // An empty answer to a question with a start time does not mean that the record is empty,
    // hence two wordings.
    return since ? QStringLiteral("ประวัติออด (%1) ไม่มีรายการตั้งแต่เวลานั้น").arg(where)
                 : QStringLiteral("ประวัติออด (%1) ยังไม่มีรายการ").arg(where);
}

QString recordNotRead(const QString& where, const QString& why)
{
    return QStringLiteral("อ่านประวัติออด (%1) ไม่ได้: %2").arg(where, why);
}

QString recordMore()
{
    return QStringLiteral("มีรายการเก่ากว่านี้อีก: ใช้ --since เพื่อดูช่วงที่ต้องการ");
}

QString serviceRecordName()
{
    return QStringLiteral("บริการออด (orvanad)");
}

QString shutdownAsked()
{
    return QStringLiteral("ขอให้บริการออดปิดคอมพิวเตอร์แล้ว: ดูผลด้วย orvanactl status");
}

QString pressHeld(bool emergency, int seconds)
{
    // The parentheses make arg() fill whichever sentence was chosen. Without them it would apply
    // to the second one, and an emergency press would show "%1".
    return (emergency ? QStringLiteral("กดออดฉุกเฉินค้างไว้ %1 วินาที") : QStringLiteral("ทดสอบสายออด %1 วินาที")).arg(seconds)
        + QStringLiteral(" (หยุดได้ด้วย Ctrl+C)");
}

QString shutdownCancelled()
{
    return QStringLiteral("ยกเลิกการปิดคอมพิวเตอร์ของวันนี้แล้ว");
}

QString desktopMode(const QString& modeFile)
{
    return QStringLiteral("เครื่องนี้ให้โปรแกรม Orvana บนเดสก์ท็อปดังออด (%1): ออดดังเมื่อมีผู้เข้าระบบและเปิดโปรแกรมอยู่\n"
                          "ดูตารางเวลาได้ด้วย orvanactl schedule และ orvanactl next")
        .arg(modeFile);
}

QString ringNeedsService()
{
    return QStringLiteral("เครื่องนี้ให้โปรแกรมบนเดสก์ท็อปดังออด: กดออดฉุกเฉิน ทดสอบสาย ยกเลิกการปิดเครื่อง และปิดเครื่องทันทีได้ที่หน้าต่างของโปรแกรม");
}

// ---------------------------------------------------------------- schedule

QString scheduleTitle(const QString& location)
{
    return QStringLiteral("ตารางเวลาออด: %1").arg(location);
}

QStringList scheduleHeadings()
{
    // The order must match the cells that scheduleText() puts in a row: period, hour, minute,
    // count, length, bell time, days, state.
    return { QStringLiteral("ช่วงที่"), QStringLiteral("นาฬิกา"), QStringLiteral("นาที"), QStringLiteral("ครั้ง"),
             QStringLiteral("ความยาว"), QStringLiteral("เวลาออด"), QStringLiteral("วัน"), QStringLiteral("สถานะ") };
}

QString inUse() { return QStringLiteral("ใช้งาน"); }
QString notInUse() { return QStringLiteral("ไม่ใช้งาน"); }
// The state between the other two: the period is switched on, but its time, count or length keeps
// it from ringing.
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
    // For a shutdown that is switched on with a time no clock shows. The text is repeated so the
    // user sees what was set, and the line says that nothing will be shut down.
    return QStringLiteral("ปิดคอมพิวเตอร์: ตั้งไว้ แต่ %1 ไม่ใช่เวลาที่นาฬิกาแสดง จึงไม่ปิด").arg(time);
}

// ---------------------------------------------------------------- next

QString nextBell(const QString& time, const QDateTime& at, qint64 inSeconds)
{
    return QStringLiteral("ออดครั้งต่อไป: %1 %2 (อีก %3)").arg(time, date(at.date()), duration(inSeconds));
}

QString nextBellPeriods(const QList<int>& periods, int count, int length, int takenFrom)
{
    // Shared by both forms below, so one period and several are described with the same words.
    const QString rings = QStringLiteral("ดัง %1 ครั้ง ครั้งละ %2 วินาที").arg(count).arg(length);
    // With a single period there is no need to say whose count and length are used, so `takenFrom`
    // is left out.
    if (periods.size() == 1)
        return QStringLiteral("ช่วงที่ %1 ").arg(periods.first()) + rings;
    QStringList numbers;
    for (int p : periods)
        numbers << QString::number(p);
    // Periods that share a second ring as one round. For periods 3 and 4 with 2 rings of 5 seconds
    // taken from 3, the line lists "3, 4", gives 2 and 5 once, and ends by naming 3. After the
    // first call fills %1 and %2, the second fills %3.
    return QStringLiteral("ช่วงที่ %1 ในวินาทีเดียวกัน ดังรอบเดียว %2 (ตามช่วงที่ %3)")
        .arg(numbers.join(QStringLiteral(", ")), rings)
        .arg(takenFrom);
}

QString noNextBell(bool anyInUse)
{
    // Keeps apart two cases that look alike to the user: periods are in use but none will ring, or
    // none is in use.
    return anyInUse ? QStringLiteral("ออดครั้งต่อไป: ไม่มี (ไม่มีเวลาออดใดที่จะดัง)")
                    : QStringLiteral("ออดครั้งต่อไป: ไม่มี (ขณะนี้ไม่มีเวลาออดที่ใช้งาน)");
}

QString nextShutdown(const QString& time, const QDateTime& at, qint64 inSeconds)
{
    return QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: %1 %2 (อีก %3)").arg(time, date(at.date()), duration(inSeconds));
}

QString noNextShutdown(bool switchedOn)
{
    // Here `switchedOn` is the shutdown switch. When it is on and there is still no next shutdown,
    // the set time is said never to come.
    return switchedOn ? QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: ไม่มี (เวลาที่ตั้งไว้ไม่มีวันมาถึง)")
                      : QStringLiteral("ปิดคอมพิวเตอร์ครั้งต่อไป: ไม่มี (ไม่ได้ตั้งเวลาปิดคอมพิวเตอร์)");
}

QString date(const QDate& d)
{
    // Monday comes first because Qt numbers the days from 1 for Monday to 7 for Sunday. The date
    // must be valid: an invalid one has day 0 and month 0, which would read in front of the
    // tables.
    static const char* const days[] = { "จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์", "เสาร์", "อาทิตย์" };
    static const char* const months[] = { "มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน",
                                          "กรกฎาคม", "สิงหาคม", "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม" };
    // The Thai calendar counts years in the Buddhist era, 543 ahead. 2026-03-02 becomes
    // "วันจันทร์ที่ 2 มีนาคม 2569".
    return QStringLiteral("วัน%1ที่ %2 %3 %4")
        .arg(QString::fromUtf8(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year() + 543);
}

QString duration(qint64 seconds)
{
    // Splits the seconds into units, each cut to its own range by the remainder. 93784 gives 1
    // day, 2 hours, 3 minutes and 4 seconds. The input should be zero or more, since C++ division
    // would carry a minus sign into the parts.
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
    // Units that are zero are dropped, so 3605 reads as 1 hour 5 seconds. A wait of 0 has no other
    // part and still shows "0 วินาที", where the text would otherwise be empty.
    if (secs || parts.isEmpty())
        parts << QStringLiteral("%1 วินาที").arg(secs);
    return parts.join(QLatin1Char(' '));
}

} // namespace orvana::ctl::Texts
