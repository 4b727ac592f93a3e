/*
 * Reads the words after the program's name into one Request, or into a Request that holds just an
 * error message. parseArguments() goes through the words once, left to right, letting some of them
 * take the next word as their value. It then checks that the command and the options fit together,
 * which has to wait because options may come before the command. The two time parsers are used for
 * `--at` and `--since`, and answer an invalid QDateTime for text they refuse.
 */
#include "ctl/command_line.h"

#include "ctl/ctl_texts.h"

#include <QRegularExpression>

namespace orvana::ctl {

namespace {

// Used both to read an instant and to write it back for the comparison in parseInstant(), so the
// two cannot drift apart.
const QString kInstantFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QDateTime parseInstant(const QString& text)
{
    // Strictly the one form: every field with its digits, and a local time the clock can show.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    // Writing the instant back and comparing finds times that Qt has moved. If clocks jump from
    // 02:00 to 03:00, a given 02:30 may come back as 03:30, which differs from the text and is
    // refused.
    const QDateTime at = QDateTime::fromString(text, kInstantFormat);
    if (!at.isValid() || at.toString(kInstantFormat) != text)
        return {};
    return at;
}

QDateTime parseSince(const QString& text)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QDateTime since;
    // A text shaped like a day is judged as a day alone. If it names no real date, such as
    // 2026-02-30, `since` stays invalid and is refused below.
    if (day.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // startOfDay() gives the first moment that exists on that day, which need not be 00:00
        // where the clock changes at midnight.
        if (date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == text)
            since = date.startOfDay();
    } else {
        since = parseInstant(text);
    }
    if (!since.isValid() || since.date().year() < 1970)
        return {};
    return since;
}

Request parseArguments(const QStringList& arguments)
{
    Request request;
    // Starts from a fresh Request, so nothing read before the mistake reaches the caller: the
    // command is None and `error` is set.
    const auto fail = [&](const QString& error) {
        Request failed;
        failed.error = error;
        return failed;
    };
    bool help = false;
    bool version = false;
    // Branches that take a value move `i` on themselves, so the loop does not read that value
    // again as a command or option.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QStringLiteral("--json")) {
            request.json = true;
        } else if (arg == QStringLiteral("--at") || arg.startsWith(QStringLiteral("--at="))) {
            QString value;
            if (arg == QStringLiteral("--at")) {
                if (++i >= arguments.size())
                    return fail(Texts::atWithoutInstant());
                value = arguments[i];
            } else {
                // Drops the 5 characters of "--at=". The same is done below with 10 for
                // "--seconds=" and 8 for "--since=", and these numbers must follow the option
                // names.
                value = arg.mid(5);
            }
            // A valid `at` doubles as the sign that the option was given, which works because a
            // bad value ends the parsing at once.
            if (request.at.isValid())
                return fail(Texts::atTwice());
            request.at = parseInstant(value);
            if (!request.at.isValid())
                return fail(Texts::badInstant(value));
        } else if (arg == QStringLiteral("--seconds") || arg.startsWith(QStringLiteral("--seconds="))) {
            QString value;
            if (arg == QStringLiteral("--seconds")) {
                if (++i >= arguments.size())
                    return fail(Texts::secondsWithoutNumber());
                value = arguments[i];
            } else {
                value = arg.mid(10);
            }
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // 0 stands for "not given" in the Request, so it must be refused as a value. With a
            // limit of 60, 1 and 60 pass and 61 fails. A second `--seconds` gets this same
            // message.
            if (!ok || seconds < 1 || seconds > kMaxRingSeconds || request.seconds != 0)
                return fail(Texts::badSeconds(value, kMaxRingSeconds));
            request.seconds = seconds;
        } else if (arg == QStringLiteral("--since") || arg.startsWith(QStringLiteral("--since="))) {
            QString value;
            if (arg == QStringLiteral("--since")) {
                if (++i >= arguments.size())
                    return fail(Texts::sinceWithoutDate());
                value = arguments[i];
            } else {
                value = arg.mid(8);
            }
            if (request.since.isValid())
                return fail(Texts::optionTwice(QStringLiteral("--since")));
            request.since = parseSince(value);
            if (!request.since.isValid())
                return fail(Texts::badSince(value));
        } else if (arg == QStringLiteral("--from-user")) {
            // The name is the next word, whatever it looks like. The form with "=" is not known
            // here and ends as an unknown option.
            if (++i >= arguments.size() || !request.user.isEmpty())
                return fail(Texts::fromUserWithoutName());
            request.user = arguments[i];
        } else if (arg == QStringLiteral("--service-store")) {
            request.serviceStore = true;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            help = true;
        } else if (arg == QStringLiteral("--version")) {
            // A lone "-" is not taken for an option and goes on to the branches below, where it
            // can be a file name.
            version = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QStringLiteral("-")) {
            // Holds just after `holidays`. Once the command has become HolidaysCheck, another
            // `check` is an unknown command.
            return fail(Texts::unknownOption(arg));
        } else if (request.command == Request::Command::Holidays && request.file.isNull() && arg == QStringLiteral("check")) {
            // `holidays check FILE`: the file follows, whatever it is called.
            if (++i >= arguments.size())
                return fail(Texts::checkWithoutFile());
            request.command = Request::Command::HolidaysCheck;
            // Must stand before the command names, so that `export status` writes to a file called
            // "status". isNull() means no file was given yet; an empty but non-null name counts as
            // given and is refused after the loop.
            request.file = arguments[i];
        } else if ((request.command == Request::Command::Export || request.command == Request::Command::Import)
                   && request.file.isNull()) {
            request.file = arg;
        } else if (arg == QStringLiteral("service")) {
            if (request.command != Request::Command::None)
                return fail(Texts::twoCommands());
            // `on` or `off` must be the very next word; an option between them is an error.
            if (++i >= arguments.size())
                return fail(Texts::serviceWithoutOnOff());
            if (arguments[i] == QStringLiteral("on"))
                request.command = Request::Command::ServiceOn;
            else if (arguments[i] == QStringLiteral("off"))
                request.command = Request::Command::ServiceOff;
            else
                return fail(Texts::serviceWithoutOnOff());
        } else {
            Request::Command command = Request::Command::None;
            if (arg == QStringLiteral("schedule"))
                command = Request::Command::Schedule;
            else if (arg == QStringLiteral("next"))
                command = Request::Command::Next;
            else if (arg == QStringLiteral("holidays"))
                command = Request::Command::Holidays;
            else if (arg == QStringLiteral("export"))
                command = Request::Command::Export;
            else if (arg == QStringLiteral("import"))
                command = Request::Command::Import;
            else if (arg == QStringLiteral("status"))
                command = Request::Command::Status;
            else if (arg == QStringLiteral("ring"))
                command = Request::Command::Ring;
            else if (arg == QStringLiteral("test"))
                command = Request::Command::Test;
            else if (arg == QStringLiteral("cancel-shutdown"))
                command = Request::Command::CancelShutdown;
            else if (arg == QStringLiteral("shutdown-now"))
                command = Request::Command::ShutdownNow;
            else if (arg == QStringLiteral("log"))
                command = Request::Command::Log;
            else
                return fail(Texts::unknownCommand(arg));
            // Comes after the name is recognised, so a stray word such as "foo" after a command is
            // reported as unknown, not as a second command.
            if (request.command != Request::Command::None)
                return fail(Texts::twoCommands());
            request.command = command;
        }
    }
    // Reached after the loop, so a bad word beside `--help` is reported first.
    if (help || version) {
        if (request.command != Request::Command::None || request.json || request.at.isValid() || (help && version))
            return fail(Texts::helpAlone());
        request.command = help ? Request::Command::Help : Request::Command::Version;
        return request;
    }
    using C = Request::Command;
    if (request.command == C::None)
        return fail(Texts::noCommand());
    if ((request.command == C::Export || request.command == C::Import) && request.file.isEmpty())
        return fail(Texts::fileMissing());
    const bool rings = request.command == C::Ring || request.command == C::Test;
    // One comparison catches both mistakes. `ring` without seconds is true against false, `status
    // --seconds 5` is false against true, and `ring --seconds 5` is equal and passes. The check
    // for `--from-user` below works the same way.
    if (rings != (request.seconds != 0))
        return fail(rings ? Texts::secondsWithoutNumber() : Texts::optionNotHere(QStringLiteral("--seconds")));
    if ((request.command == C::ServiceOn) != !request.user.isEmpty())
        return fail(request.command == C::ServiceOn ? Texts::fromUserWithoutName()
                                                    : Texts::optionNotHere(QStringLiteral("--from-user")));
    const bool moves = request.command == C::ServiceOn || request.command == C::ServiceOff || request.command == C::Export
        || request.command == C::Import;
    if (moves && request.json)
        return fail(Texts::optionNotHere(QStringLiteral("--json")));
    // The commands whose answer depends on an instant. A new command that reads `at` must be added
    // here, or the option is refused for it.
    const bool asksAt = request.command == C::Schedule || request.command == C::Next || request.command == C::Holidays
        || request.command == C::HolidaysCheck;
    if (!asksAt && request.at.isValid())
        return fail(Texts::optionNotHere(QStringLiteral("--at")));
    if (request.since.isValid() && request.command != C::Log)
        return fail(Texts::optionNotHere(QStringLiteral("--since")));
    if (request.serviceStore && request.command != C::Export)
        return fail(Texts::optionNotHere(QStringLiteral("--service-store")));
    return request;
}

} // namespace orvana::ctl
