/*
 * Turns a stored schedule, together with what is known about its file, into the answers of
 * `schedule` and `next`, as text for a person or JSON for a script. The schedule does the
 * reckoning of bell and shutdown times. The code here lays out the results, with Thai wording
 * taken from Texts and fixed English names for the JSON. Nothing is kept between calls, and the
 * schedule and the facts are read, not changed. The text answers leave damage out, so
 * damageWarning() gives it separately, while both JSON answers carry it in their own `damaged`
 * list.
 */
#include "ctl/answers.h"

#include "ctl/ctl_texts.h"

#include "texts/texts.h"

#include <QJsonArray>

namespace orvana::ctl {

namespace {

// An instant as ISO 8601 with its offset from UTC: "2026-03-02T08:00:00+07:00".
QString isoInstant(const QDateTime& t)
{
    // The sign is written apart from the digits, because an offset of -1800 seconds has 0 whole
    // hours and would lose its minus. For example, 25200 gives 420 minutes and "+07:00", and
    // -12600 gives 210 minutes and "-03:30".
    const int offset = t.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Whether a period's bell, taken alone, rings at its time.
bool periodRings(const StoredSchedule& s, int p)
{
    // Does not ask whether the period is in use, so scheduleText() tests that first. Count and
    // length must both come out as at least 1, and the board text must be a clock time.
    return clockTimeOf(s.times.period(p).boardText) && ringNumber(s.row(p).count) >= 1 && ringNumber(s.row(p).length) >= 1;
}

bool anyInUse(const StoredSchedule& s)
{
    // Periods are numbered from 1 to kPeriods inclusive. The shutdown row has its own slot,
    // kShutdownSlot, and is not looked at here.
    for (int p = 1; p <= kPeriods; ++p)
        if (s.isInUse(p))
            return true;
    return false;
}

// The days a time comes on, as the store names them: ["Mon", "Tue", ...].
QJsonArray daysJson(Days days)
{
    QJsonArray out;
    const QString text = days.storeText();
    // Skipping empty parts makes an empty text give an empty array, not an array holding one empty
    // name.
    for (const QString& name : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(name);
    return out;
}

QJsonValue timeOrNull(const QString& text)
{
    // The text is passed on as it stands when it is a clock time. A script gets null otherwise,
    // and need not parse the board text to find out.
    return clockTimeOf(text) ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

QString problemName(StoredFault::Kind kind)
{
    // These words are part of the JSON answer, so renaming one breaks scripts that match on it.
    // There is no default branch, which lets a compiler warn when a new kind has no name here.
    switch (kind) {
    case StoredFault::Kind::Hour:
        return QStringLiteral("hour");
    case StoredFault::Kind::Minute:
        return QStringLiteral("minute");
    case StoredFault::Kind::Count:
        return QStringLiteral("count");
    case StoredFault::Kind::Length:
        return QStringLiteral("length");
    case StoredFault::Kind::ShutdownSwitch:
        return QStringLiteral("shutdown_switch");
    case StoredFault::Kind::ShutdownHour:
        return QStringLiteral("shutdown_hour");
    case StoredFault::Kind::ShutdownMinute:
        return QStringLiteral("shutdown_minute");
    case StoredFault::Kind::Days:
        return QStringLiteral("days");
    }
    return {};
}

QJsonValue reasonName(std::optional<CannotRingNumber> why)
{
    // Faults that do not concern a number carry no reason and answer null.
    if (!why)
        return QJsonValue(QJsonValue::Null);
    switch (*why) {
    case CannotRingNumber::NoNumber:
        return QStringLiteral("no_number");
    case CannotRingNumber::BelowOne:
        return QStringLiteral("below_one");
    case CannotRingNumber::TooLarge:
        return QStringLiteral("too_large");
    }
    return QJsonValue(QJsonValue::Null);
}

QJsonArray damagedJson(const StoredSchedule& s, const StoreFacts& facts)
{
    // Entries come in three shapes, told apart by `problem`: a damaged value with its section and
    // key, an unreadable line with its number and text, and a bare "not_utf8". The order is the
    // same as in damageWarning().
    QJsonArray out;
    for (const StoredFault& f : s.faults) {
        // A slot above kPeriods belongs to no bell period, so `period` is null there and a script
        // does not take the slot for a period number.
        out.append(QJsonObject {
            { QStringLiteral("problem"), problemName(f.kind) },
            { QStringLiteral("section"), f.section },
            { QStringLiteral("key"), f.key },
            { QStringLiteral("value"), f.value },
            { QStringLiteral("period"), f.slot <= kPeriods ? QJsonValue(f.slot) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("reason"), reasonName(f.number) },
        });
    }
    // value(i) gives an empty text if there are fewer lines than line numbers, where an index
    // would run past the end.
    for (qsizetype i = 0; i < facts.damage.lineNumbers.size(); ++i)
        out.append(QJsonObject { { QStringLiteral("problem"), QStringLiteral("line") },
                                 { QStringLiteral("line"), facts.damage.lineNumbers[i] },
                                 { QStringLiteral("text"), facts.damage.lines.value(i) } });
    if (facts.damage.notText)
        out.append(QJsonObject { { QStringLiteral("problem"), QStringLiteral("not_utf8") } });
    return out;
}

QJsonObject storeJson(const StoredSchedule& s, const StoreFacts& facts)
{
    // `damaged` is true for a bad value as well as for damage to the file itself, the same test
    // that damageWarning() makes before it speaks.
    return { { QStringLiteral("path"), facts.location },
             { QStringLiteral("exists"), facts.exists },
             { QStringLiteral("default"), s.startPending },
             { QStringLiteral("damaged"), !s.faults.isEmpty() || facts.damage.any() } };
}

QString padded(const QString& text, int width)
{
    // Counts columns on the screen, not characters, or Thai cells would fall out of line. A text
    // already wider than the column is left whole, as the fill never goes below 0.
    return text + QString(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
}

} // namespace

int displayWidth(const QString& text)
{
    // The loop sees UTF-16 units, so the second half of a surrogate pair is skipped and the pair
    // counts as one. Marks that sit on a letter add nothing: "ช่วงที่" has 7 units, 3 of them
    // marks, and takes 4 columns.
    int width = 0;
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing && !c.isLowSurrogate())
            ++width;
    }
    return width;
}

// ---------------------------------------------------------------- schedule

QString scheduleText(const StoredSchedule& s, const StoreFacts& facts)
{
    QList<QStringList> rows;
    // The headings go in as the first row, so they take part in the column widths like the others.
    rows << Texts::scheduleHeadings();
    for (int p = 1; p <= kPeriods; ++p) {
        const StoredSchedule::Row& row = s.row(p);
        // The order matters: a period not in use is reported as such even when its numbers could
        // ring, and "never rings" is left for one in use that cannot.
        const QString state = !s.isInUse(p) ? Texts::notInUse() : periodRings(s, p) ? Texts::inUse() : Texts::neverRings();
        rows << QStringList { QString::number(p), row.hour, row.minute, row.count, row.length,
                              s.times.period(p).boardText.trimmed(), orvana::Texts::daysShort(row.days), state };
    }
    // Sized by the headings, so a period row must not have more cells than scheduleHeadings() has
    // entries. Both have 8 now; add a column in both places.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[c] = qMax(widths[c], displayWidth(row[c]));

    QString out = Texts::scheduleTitle(facts.location) + QStringLiteral("\n\n");
    for (const QStringList& row : rows) {
        QString line;
        // Two blanks part the columns. The last cell is not padded, so lines do not end in blanks.
        for (qsizetype c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? padded(row[c], widths[c] + 2) : row[c];
        out += line + QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    if (!s.shutdownSwitch)
        out += Texts::shutdownOff();
    else if (clockTimeOf(s.times.shutdownTime()))
        out += Texts::shutdownAt(s.times.shutdownTime(), s.times.shutdownDays());
    else
        out += Texts::shutdownWithoutTime(s.times.shutdownTime());
    return out + QLatin1Char('\n');
}

QJsonObject scheduleJson(const StoredSchedule& s, const StoreFacts& facts)
{
    QJsonArray periods;
    for (int p = 1; p <= kPeriods; ++p) {
        const StoredSchedule::Row& row = s.row(p);
        const QString& board = s.times.period(p).boardText;
        // Gives the stored texts beside what they come to: `count` is the text as kept,
        // `ring_count` the number read from it. A script can thus show a damaged value and still
        // see its effect.
        periods.append(QJsonObject {
            { QStringLiteral("period"), p },
            { QStringLiteral("hour"), row.hour },
            { QStringLiteral("minute"), row.minute },
            { QStringLiteral("count"), row.count },
            { QStringLiteral("length"), row.length },
            { QStringLiteral("board"), board },
            { QStringLiteral("in_use"), s.isInUse(p) },
            { QStringLiteral("time"), timeOrNull(board) },
            { QStringLiteral("ring_count"), ringNumber(row.count) },
            { QStringLiteral("ring_length"), ringNumber(row.length) },
            { QStringLiteral("rings"), periodRings(s, p) },
            { QStringLiteral("days"), daysJson(row.days) },
        });
    }
    const StoredSchedule::Row& shutdown = s.row(kShutdownSlot);
    return {
        { QStringLiteral("store"), storeJson(s, facts) },
        { QStringLiteral("periods"), periods },
        { QStringLiteral("shutdown"),
          QJsonObject { { QStringLiteral("on"), s.shutdownSwitch },
                        { QStringLiteral("hour"), shutdown.hour },
                        { QStringLiteral("minute"), shutdown.minute },
                        { QStringLiteral("time"), timeOrNull(s.times.shutdownTime()) },
                        { QStringLiteral("days"), daysJson(s.times.shutdownDays()) } } },
        { QStringLiteral("damaged"), damagedJson(s, facts) },
    };
}

// ---------------------------------------------------------------- next

QString nextText(const StoredSchedule& s, const QDateTime& at)
{
    QString out;
    if (const std::optional<NextBell> next = s.times.nextBell(at)) {
        // The wait is the difference of two epoch seconds, so a clock change in between does not
        // distort it. From 07:59:30 to 08:00:00 it is 30.
        out += Texts::nextBell(next->time, next->at, next->at.toSecsSinceEpoch() - at.toSecsSinceEpoch())
            + QLatin1Char('\n');
        out += QStringLiteral("  ")
            + Texts::nextBellPeriods(next->bells.periods, next->bells.count, next->bells.length, next->bells.period)
            + QLatin1Char('\n');
    } else {
        // anyInUse() picks the explanation: either nothing is switched on, or what is switched on
        // will not ring.
        out += Texts::noNextBell(anyInUse(s)) + QLatin1Char('\n');
    }
    if (const std::optional<QDateTime> shutdown = s.times.nextShutdown(at))
        out += Texts::nextShutdown(s.times.shutdownTime(), *shutdown, shutdown->toSecsSinceEpoch() - at.toSecsSinceEpoch());
    else
        out += Texts::noNextShutdown(s.shutdownSwitch);
    return out + QLatin1Char('\n');
}

QJsonObject nextJson(const StoredSchedule& s, const StoreFacts& facts, const QDateTime& at)
{
    // Stays null when no bell is to come, so the key `next_bell` is there either way.
    // `next_shutdown` is built the same way.
    QJsonValue bell(QJsonValue::Null);
    if (const std::optional<NextBell> next = s.times.nextBell(at)) {
        QJsonArray periods;
        for (int p : next->bells.periods)
            periods.append(p);
        // `periods` lists the periods that fall on this instant, and `period` names the one whose
        // count and length are used.
        bell = QJsonObject {
            { QStringLiteral("at"), isoInstant(next->at) },
            { QStringLiteral("date"), next->at.date().toString(Qt::ISODate) },
            { QStringLiteral("time"), next->time },
            { QStringLiteral("in_seconds"), next->at.toSecsSinceEpoch() - at.toSecsSinceEpoch() },
            { QStringLiteral("periods"), periods },
            { QStringLiteral("period"), next->bells.period },
            { QStringLiteral("count"), next->bells.count },
            { QStringLiteral("length"), next->bells.length },
        };
    }
    QJsonValue shutdown(QJsonValue::Null);
    if (const std::optional<QDateTime> next = s.times.nextShutdown(at)) {
        shutdown = QJsonObject {
            { QStringLiteral("at"), isoInstant(*next) },
            { QStringLiteral("date"), next->date().toString(Qt::ISODate) },
            { QStringLiteral("time"), s.times.shutdownTime() },
            { QStringLiteral("in_seconds"), next->toSecsSinceEpoch() - at.toSecsSinceEpoch() },
        };
    }
    return {
        { QStringLiteral("store"), storeJson(s, facts) },
        { QStringLiteral("at"), isoInstant(at) },
        { QStringLiteral("next_bell"), bell },
        { QStringLiteral("shutdown_on"), s.shutdownSwitch },
        { QStringLiteral("next_shutdown"), shutdown },
        { QStringLiteral("damaged"), damagedJson(s, facts) },
    };
}

QStringList damageWarning(const StoredSchedule& s, const StoreFacts& facts)
{
    if (s.faults.isEmpty() && !facts.damage.any())
        return {};
    // The heading comes first and the details are indented by two blanks, so the list can be
    // printed line by line.
    QStringList lines { Texts::storeDamaged(facts.location) };
    for (const StoredFault& f : s.faults)
        lines << QStringLiteral("  ") + Texts::fault(f);
    for (qsizetype i = 0; i < facts.damage.lineNumbers.size(); ++i)
        lines << QStringLiteral("  ") + Texts::badLine(facts.damage.lineNumbers[i], facts.damage.lines.value(i));
    if (facts.damage.notText)
        lines << QStringLiteral("  ") + Texts::notText();
    return lines;
}

} // namespace orvana::ctl
