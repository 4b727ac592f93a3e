// orvanactl: the schedule and the next bell from a terminal. It reads the user's store (the
// same file, or registry key, as the program) and never writes it: no first start, no
// clean-up, no damaged copy, no lock, no file or folder made. Qt Core only.
//
// Exit status: 0 with an answer (also when there is no store yet: the answer is the default
// schedule the program's first start would write); 1 when the store cannot be read (the reason
// and the path on standard error); 2 when it is partly damaged (the answer is what the program
// would ring, with a warning naming each damaged value); 64 for a wrong command or option.
#include "ctl/answers.h"
#include "texts/thai_date.h"
#include "ctl/command_line.h"
#include "ctl/ctl_texts.h"
#include "ctl/holidays_answer.h"
#include "ctl/machine_switch.h"
#include "ctl/record_answer.h"
#include "ctl/service_client.h"
#include "platform/machine_mode.h"
#include "ctl/say.h"
#include "ctl/user_store.h"

#include "core/holidays/ical_calendar.h"
#include "core/holidays/stored_holidays.h"
#include "core/schedule/stored_schedule.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace orvana;
using namespace orvana::ctl;

namespace {

using namespace orvana::ctl::Status;


// `holidays check FILE`: what an import of the calendar would take and leave, and why. Reads
// the file only; the store is not even opened.
int checkCalendar(const QString& path, bool json, const QDate& today)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell({ ctl::Texts::calendarUnreadable(path, file.errorString()) });
        return kUnreadable;
    }
    const QByteArray bytes = file.read(CalendarImport::kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        tell({ ctl::Texts::calendarUnreadable(path, file.errorString()) });
        return kUnreadable;
    }
    const CalendarImport result = importCalendar(bytes, today);
    const Holidays merged = Holidays::fromEntries(result.taken);
    const QString tooMany = result.ok() ? orvana::Texts::holidayProblem(Holidays::problem(result.taken)) : QString();
    if (json) {
        QJsonArray taken, left;
        for (const DayOff& e : result.taken)
            taken.append(dayOffJson(e));
        for (const CalendarImport::Left& l : result.left)
            left.append(QJsonObject { { QStringLiteral("summary"), l.summary }, { QStringLiteral("reason"), orvana::Texts::leftOut(l.why) } });
        const QString error = result.ok() ? tooMany : orvana::Texts::calendarRefusal(result.refusal);
        writeJson({ { QStringLiteral("file"), path },
                    { QStringLiteral("error"), error.isEmpty() ? QJsonValue() : QJsonValue(error) },
                    { QStringLiteral("taken"), taken },
                    { QStringLiteral("merged_count"), merged.size() },
                    { QStringLiteral("left"), left } });
    } else if (result.ok()) {
        QString text = ctl::Texts::calendarTakes(path, result.taken.size(), merged.size()) + QLatin1Char('\n');
        for (const DayOff& e : result.taken)
            text += QStringLiteral("  ") + ctl::Texts::dayOffLine(e, today) + QLatin1Char('\n');
        if (!result.left.isEmpty()) {
            text += ctl::Texts::calendarLeaves(result.left.size()) + QLatin1Char('\n');
            for (const CalendarImport::Left& l : result.left)
                text += QStringLiteral("  ") + ctl::Texts::leftLine(l.summary, orvana::Texts::leftOut(l.why)) + QLatin1Char('\n');
        }
        write(stdout, text);
    }
    std::fflush(stdout);
    if (!result.ok()) {
        tell({ ctl::Texts::calendarRefused(path, orvana::Texts::calendarRefusal(result.refusal)) });
        return kUnreadable;
    }
    if (!tooMany.isEmpty()) {
        tell({ ctl::Texts::calendarRefused(path, tooMany) });
        return kUnreadable;
    }
    tell({ ctl::Texts::checkChangesNothing() });
    return kAnswered;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    // What it writes is UTF-8: the console is told so, or the Thai would come out garbled.
    SetConsoleOutputCP(CP_UTF8);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const Request request = parseArguments(arguments);
    if (!request.error.isEmpty()) {
        tell({ request.error });
        write(stderr, ctl::Texts::usage());
        return kUsage;
    }
    if (request.command == Request::Command::Help) {
        write(stdout, ctl::Texts::usage());
        return kAnswered;
    }
    if (request.command == Request::Command::Version) {
        write(stdout, ctl::Texts::version());
        return kAnswered;
    }
    // The instant asked about, to the second: what the clock shows then.
    QDateTime at = request.at.isValid() ? request.at : QDateTime::currentDateTime();
    at = at.addMSecs(-at.time().msec());

    using C = Request::Command;
    switch (request.command) {
    case C::HolidaysCheck:
        return checkCalendar(request.file, request.json, at.date());
#ifndef Q_OS_WIN
    case C::ServiceOn:
        return switchOn(request.user);
    case C::ServiceOff:
        return switchOff();
    default:
        break;
    }

    // The machine's mode says whose schedule is asked: the bell service's, or the user's own
    // store (and then no bus is touched).
    const MachineModeReading mode = readMachineMode();
    if (!mode.problem.isEmpty())
        tell({ mode.problem });
    if (request.command == C::Export && request.serviceStore)
        return exportFromStore(request.file, true);
    if (mode.mode == MachineMode::Service) {
        QCoreApplication app(argc, argv); // the bus's connection wants one
        return askService(request, at);
    }
    switch (request.command) {
    case C::Status:
        return desktopStatus(request.json, mode.path);
    case C::Ring:
    case C::Test:
    case C::CancelShutdown:
    case C::ShutdownNow:
        tell({ ctl::Texts::ringNeedsService() });
        return kUnavailable;
    case C::Export:
        return exportFromStore(request.file, false);
    case C::Import:
        return importIntoUserStore(request.file);
#endif
    default:
        break;
    }
    if (request.command == C::Log)
        return desktopLog(request.since, request.json);

    const std::unique_ptr<UserStore> user = openUserStore();
    StoreFacts facts;
    facts.location = user->location();
    facts.exists = user->exists();
    if (const StoreAccess access = user->access(); !access.ok()) {
        tell(ctl::Texts::storeUnreadable(access, facts.location));
        return kUnreadable;
    }
    const StoredSchedule schedule = readStoredSchedule(user->store());
    if (!schedule.read.ok()) { // it became unreadable between the look and the read
        tell(ctl::Texts::storeUnreadable({ StoreAccess::Problem::Other, schedule.read.systemText }, facts.location));
        return kUnreadable;
    }
    facts.damage = user->damage();
    if (request.command == Request::Command::Holidays)
        return listHolidays(user->store(), user->location(), request.json, at.date());

    if (request.command == Request::Command::Schedule) {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(scheduleJson(schedule, facts)).toJson())
                                   : scheduleText(schedule, facts));
    } else {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(nextJson(schedule, facts, at)).toJson())
                                   : nextText(schedule, at));
    }
    std::fflush(stdout);

    if (schedule.startPending)
        tell({ ctl::Texts::storeMissing(facts.location) });
    if (const QStringList warning = damageWarning(schedule, facts); !warning.isEmpty()) {
        tell(warning);
        return kDamaged;
    }
    return kAnswered;
}
