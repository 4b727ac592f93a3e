/*
 * Prints a bell record that has already been read, as text lines or as one JSON object, and gives
 * the exit status. The reading carries its own failure, so a record read from the desktop
 * program's file and one fetched over the bus go through the same function and look alike.
 */
#include "ctl/record_answer.h"

#include "ctl/ctl_texts.h"
#include "ctl/say.h"
#include "record/record_text.h"

#include <QJsonArray>

namespace orvana::ctl {

using namespace Status;

namespace {

QString levelName(record::Priority priority)
{
    switch (priority) {
    case record::Priority::Error:
        return QStringLiteral("err");
    case record::Priority::Warning:
        return QStringLiteral("warning");
    case record::Priority::Notice:
        return QStringLiteral("notice");
    case record::Priority::Info:
        break;
    }
    return QStringLiteral("info");
}

} // namespace

int answerRecord(const record::Reading& reading, const QString& where, const QDateTime& since, bool json)
{
    if (!reading.error.isEmpty()) {
        tell({ Texts::recordNotRead(where, reading.error) });
        return kUnreadable;
    }
    if (json) {
        QJsonArray entries;
        for (const record::Entry& entry : reading.entries) {
            // Starts from the entry's own keys and then inserts the common ones: insert()
            // replaces, so an own key named at, kind, level or text gives way to the value worked
            // out here.
            QJsonObject object = entry.fields;
            object.insert(QStringLiteral("at"), entry.at.toUTC().toString(Qt::ISODateWithMs));
            object.insert(QStringLiteral("kind"), entry.kind);
            object.insert(QStringLiteral("level"), levelName(record::priorityOf(entry)));
            object.insert(QStringLiteral("text"), record::entryText(entry));
            entries.append(object);
        }
        writeJson({ { QStringLiteral("record"), where },
                    { QStringLiteral("since"), since.isValid() ? QJsonValue(since.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null) },
                    { QStringLiteral("more"), reading.more },
                    { QStringLiteral("entries"), entries } });
        // JSON ends here: an empty or shortened record shows in the entries and more keys, with no
        // remark on standard error.
        return kAnswered;
    }
    QString text;
    for (const record::Entry& entry : reading.entries)
        text += record::whenText(entry.at) + QStringLiteral("  ") + record::entryText(entry) + QLatin1Char('\n');
    write(stdout, text);
    // Flushed first, so the lines come out ahead of the remarks on standard error.
    std::fflush(stdout);
    if (reading.entries.isEmpty())
        tell({ Texts::recordEmpty(where, since.isValid()) });
    if (reading.more)
        tell({ Texts::recordMore() });
    return kAnswered;
}

int desktopLog(const QDateTime& since, bool json)
{
    const QString path = record::desktopRecordPath();
    return answerRecord(record::readFile(path, since, record::Limits {}.maxEntries), path, since, json);
}

} // namespace orvana::ctl
