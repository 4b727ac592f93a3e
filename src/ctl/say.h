#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace orvana::ctl {

// What orvanactl writes: text as UTF-8, and message lines on standard error under its name.
inline void write(FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

inline void tell(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += QStringLiteral("orvanactl: ") + line + QLatin1Char('\n');
    write(stderr, text);
}

inline void writeJson(const QJsonObject& object)
{
    write(stdout, QString::fromUtf8(QJsonDocument(object).toJson()));
}

// Exit statuses (sysexits.h where one fits).
namespace Status {
constexpr int kAnswered = 0;
constexpr int kUnreadable = 1;
constexpr int kDamaged = 2;
constexpr int kUsage = 64;       // EX_USAGE: a wrong command or option
constexpr int kBadInput = 65;    // EX_DATAERR: a schedule or call that cannot be taken; nothing changed
constexpr int kUnavailable = 69; // EX_UNAVAILABLE: the bell service is not running (or not reachable)
constexpr int kNotSaved = 74;    // EX_IOERR: a store or file could not be written
constexpr int kNotNow = 75;      // EX_TEMPFAIL: the schedule changed meanwhile, or the program holds it
constexpr int kNotAllowed = 77;  // EX_NOPERM
} // namespace Status

} // namespace orvana::ctl
