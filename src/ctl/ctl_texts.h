#pragma once

#include "ctl/user_store.h"

#include "core/holidays/holidays.h"
#include "core/schedule/stored_schedule.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvana::ctl::Texts {

// What orvanactl says, in Thai as the program does. Each message line on standard error begins
// with "orvanactl: ".

// ---- usage (status 64) and help
QString usage();
QString version();
QString noCommand();
QString unknownCommand(const QString& command);
QString twoCommands();
QString unknownOption(const QString& option);
QString atWithoutInstant();
QString atTwice();
QString badInstant(const QString& text);
QString sinceWithoutDate();
QString badSince(const QString& text);
QString optionTwice(const QString& option);
QString helpAlone();
QString checkWithoutFile();
QString secondsWithoutNumber();
QString badSeconds(const QString& value, int most);
QString fromUserWithoutName();
QString serviceWithoutOnOff();
QString fileMissing();
QString optionNotHere(const QString& option);

// ---- days off
QString holidaysTitle(const QString& location);
QString noHolidays();
QString dayOffLine(const DayOff& entry, const QDate& today); // "31 ธ.ค. 2569  วันสิ้นปี"
QString holidayFault(const QString& key, const QString& reason);
QString calendarUnreadable(const QString& file, const QString& reason);
QString calendarRefused(const QString& file, const QString& reason);
QString calendarTakes(const QString& file, qsizetype taken, qsizetype merged);
QString calendarLeaves(qsizetype left);
QString leftLine(const QString& summary, const QString& reason);
QString checkChangesNothing();

// ---- the store
// No store yet: the program writes its default schedule at its first start; the answer is it.
QString storeMissing(const QString& location);
// The store cannot be read (status 1): the reason, then the file.
QStringList storeUnreadable(const StoreAccess& access, const QString& location);
// Partly damaged (status 2): a heading, then one line for each damaged value or line.
QString storeDamaged(const QString& location);
QString fault(const StoredFault& fault);
QString badLine(int number, const QString& line);
QString notText();

// ---- schedule
QString scheduleTitle(const QString& location);
QStringList scheduleHeadings(); // period, hour, minute, count, length, bell time, days, state
QString inUse();
QString notInUse();
QString neverRings();
QString shutdownOff();
QString shutdownAt(const QString& time, Days days); // "ปิดคอมพิวเตอร์: ทุกวัน เวลา 16:30:00"
QString shutdownWithoutTime(const QString& time);

// ---- next
QString nextBell(const QString& time, const QDateTime& at, qint64 inSeconds);
QString nextBellPeriods(const QList<int>& periods, int count, int length, int takenFrom);
QString noNextBell(bool anyInUse);
QString nextShutdown(const QString& time, const QDateTime& at, qint64 inSeconds);
QString noNextShutdown(bool switchedOn);

// ---- moving a schedule: export, import, and the switch to the bell service and back
QString storeCannotBeRead(const QString& location, const QString& reason);
QString noScheduleStored(const QString& location);
QString fieldTooLong(int period, const QString& text, int most);
QString notAPlainFile();
QString exportFileExists(const QString& file);
QString exported(const QString& file);
QString exportRefused(const QString& from);
QString notWritten(const QString& file, const QString& reason);
QString importRefused(const QString& file); // "... nothing was changed", then the reasons
QString programRuns();
QString imported(const QString& file, const QString& store);
QString needsRoot();
QString alreadyService(const QString& modeFile);
QString noSuchUser(const QString& user);
QString switchRefused(const QString& user, const QString& from);
QString folderNotMade(const QString& folder);
QString modeNotWritten(const QString& modeFile, const QString& reason);
QString serviceNotStarted(const QString& reason);
QString backToDesktop();
QString switchedOn(const QString& user, const QString& from, const QString& serviceStore);
QString serviceNotStopped(const QString& reason);
QString switchedOff(const QString& serviceStore);

// ---- the bell service, asked
QString serviceStoreName();
QString serviceNotRunning(const QString& detail);
QString notAllowed(const QString& detail);
QString serviceRefused(const QString& detail);
QString serviceRunning();
QString lineState(const QString& port, bool on, const QString& fault);
QString countdownRuns(int seconds);
QString noCountdown();
// The last request to switch the computer off (the service's shutdown_request, shutdown_failure
// and shutdown_failure_reason); empty when there is nothing to say.
QString shutdownRequest(const QString& request, const QString& failure, const QString& reason);
QString shutdownAsked();
// `log`: where the record was read, and that it holds nothing (yet, or since then).
QString recordEmpty(const QString& where, bool since);
QString recordNotRead(const QString& where, const QString& why);
QString recordMore();
QString serviceRecordName();
QString pressHeld(bool emergency, int seconds);
QString shutdownCancelled();
QString desktopMode(const QString& modeFile);
QString ringNeedsService();

// A day as Thai readers write it, with the Buddhist Era year: "วันจันทร์ที่ 2 มีนาคม 2569".
QString date(const QDate& date);
// How long until then: "1 ชั่วโมง 5 นาที 3 วินาที", "0 วินาที".
QString duration(qint64 seconds);

} // namespace orvana::ctl::Texts
