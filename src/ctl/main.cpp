// orvanactl: the schedule and the next bell from a terminal. It reads the user's store (the
// same file, or registry key, as the program) and never writes it: no first start, no
// clean-up, no damaged copy, no lock, no file or folder made. Qt Core only.
//
// Exit status: 0 with an answer (also when there is no store yet: the answer is the default
// schedule the program's first start would write); 1 when the store cannot be read (the reason
// and the path on standard error); 2 when it is partly damaged (the answer is what the program
// would ring, with a warning naming each damaged value); 64 for a wrong command or option.
#include "ctl/answers.h"
#include "ctl/command_line.h"
#include "ctl/ctl_texts.h"
#include "ctl/user_store.h"

#include "core/schedule/stored_schedule.h"

#include <QJsonDocument>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace orvana;
using namespace orvana::ctl;

namespace {

constexpr int kAnswered = 0;
constexpr int kUnreadable = 1;
constexpr int kDamaged = 2;
constexpr int kUsage = 64; // EX_USAGE

void write(FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// Lines on standard error, each under the tool's name.
void tell(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += QStringLiteral("orvanactl: ") + line + QLatin1Char('\n');
    write(stderr, text);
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
        write(stderr, Texts::usage());
        return kUsage;
    }
    if (request.command == Request::Command::Help) {
        write(stdout, Texts::usage());
        return kAnswered;
    }
    if (request.command == Request::Command::Version) {
        write(stdout, Texts::version());
        return kAnswered;
    }
    // The instant asked about, to the second: what the clock shows then.
    QDateTime at = request.at.isValid() ? request.at : QDateTime::currentDateTime();
    at = at.addMSecs(-at.time().msec());

    const std::unique_ptr<UserStore> user = openUserStore();
    StoreFacts facts;
    facts.location = user->location();
    facts.exists = user->exists();
    if (const StoreAccess access = user->access(); !access.ok()) {
        tell(Texts::storeUnreadable(access, facts.location));
        return kUnreadable;
    }
    const StoredSchedule schedule = readStoredSchedule(user->store());
    if (!schedule.read.ok()) { // it became unreadable between the look and the read
        tell(Texts::storeUnreadable({ StoreAccess::Problem::Other, schedule.read.systemText }, facts.location));
        return kUnreadable;
    }
    facts.damage = user->damage();

    if (request.command == Request::Command::Schedule) {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(scheduleJson(schedule, facts)).toJson())
                                   : scheduleText(schedule, facts));
    } else {
        write(stdout, request.json ? QString::fromUtf8(QJsonDocument(nextJson(schedule, facts, at)).toJson())
                                   : nextText(schedule, at));
    }
    std::fflush(stdout);

    if (schedule.startPending)
        tell({ Texts::storeMissing(facts.location) });
    if (const QStringList warning = damageWarning(schedule, facts); !warning.isEmpty()) {
        tell(warning);
        return kDamaged;
    }
    return kAnswered;
}
