#include "core/holidays/holidays.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace orvana {

namespace {

struct MonthName {
    const char16_t* shortName;
    const char16_t* fullName;
};
constexpr std::array<MonthName, 12> kMonths { {
    { u"ม.ค.", u"มกราคม" },
    { u"ก.พ.", u"กุมภาพันธ์" },
    { u"มี.ค.", u"มีนาคม" },
    { u"เม.ย.", u"เมษายน" },
    { u"พ.ค.", u"พฤษภาคม" },
    { u"มิ.ย.", u"มิถุนายน" },
    { u"ก.ค.", u"กรกฎาคม" },
    { u"ส.ค.", u"สิงหาคม" },
    { u"ก.ย.", u"กันยายน" },
    { u"ต.ค.", u"ตุลาคม" },
    { u"พ.ย.", u"พฤศจิกายน" },
    { u"ธ.ค.", u"ธันวาคม" },
} };

QString withoutDots(QString text)
{
    return text.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
}

// The month (1 to 12) of a Thai month name, short or full, with or without its dots.
int monthOf(const QString& name)
{
    const QString bare = withoutDots(name);
    for (int m = 0; m < 12; ++m) {
        if (bare == withoutDots(QString::fromUtf16(kMonths[size_t(m)].shortName))
            || bare == QString::fromUtf16(kMonths[size_t(m)].fullName))
            return m + 1;
    }
    return 0;
}

// Thai digits (๐ to ๙) as their ASCII digits; blanks of every kind as one space.
QString plain(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x0E50 && c.unicode() <= 0x0E59)
            out.append(QChar(u'0' + (c.unicode() - 0x0E50)));
        else
            out.append(c);
    }
    return out.simplified();
}

QString badDate()
{
    return QStringLiteral("อ่านวันที่ไม่ได้ ให้พิมพ์เช่น 17 ธ.ค. 2569 หรือ 17/12/2569 (ปีพุทธศักราช)");
}

QString yearProblem(int beYear)
{
    if (beYear < 2400)
        return QStringLiteral("ปี %1 ดูเหมือนเป็นปีคริสต์ศักราช ให้ใช้ปีพุทธศักราช เช่น %2")
            .arg(beYear)
            .arg(beYear + ThaiDate::kEraOffset);
    if (beYear < ThaiDate::kFirstYear || beYear > ThaiDate::kLastYear)
        return QStringLiteral("ปี พ.ศ. %1 อยู่นอกช่วงที่ใช้ได้ (พ.ศ. %2 ถึง %3)")
            .arg(beYear)
            .arg(ThaiDate::kFirstYear)
            .arg(ThaiDate::kLastYear);
    return {};
}

QString joinedNames(const QString& a, const QString& b)
{
    if (a.isEmpty() || a == b)
        return b;
    if (b.isEmpty() || a.split(QStringLiteral(", ")).contains(b))
        return a;
    return a + QStringLiteral(", ") + b;
}

} // namespace

// ---------------------------------------------------------------- Thai dates

QString ThaiDate::format(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QString::fromUtf16(kMonths[size_t(date.month() - 1)].shortName))
        .arg(date.year() + kEraOffset);
}

ThaiDate::Parsed ThaiDate::parse(const QString& text)
{
    const QString t = plain(text);
    int day = 0, month = 0, year = 0;
    const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\s*[/.-]\\s*(?:พ\\.?\\s*ศ\\.?\\s*)?(\\d{1,4})$"));
    const QRegularExpression named(QStringLiteral("^(\\d{1,2})\\s*([^\\d\\s][^\\d]*?)\\s*(?:พ\\.?\\s*ศ\\.?\\s*)?(\\d{1,4})$"));
    if (const QRegularExpressionMatch m = numeric.match(t); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch n = named.match(t); n.hasMatch()) {
        day = n.captured(1).toInt();
        month = monthOf(n.captured(2));
        year = n.captured(3).toInt();
        if (month == 0)
            return { std::nullopt, badDate() };
    } else {
        return { std::nullopt, badDate() };
    }
    if (year < 1000)
        return { std::nullopt, badDate() };
    if (const QString problem = yearProblem(year); !problem.isEmpty())
        return { std::nullopt, problem };
    const QDate date(year - kEraOffset, month, day);
    if (!date.isValid() || month < 1 || month > 12)
        return { std::nullopt,
                 QStringLiteral("ไม่มีวันที่ %1 เดือน %2 ปี %3 ในปฏิทิน").arg(day).arg(month).arg(year) };
    return { date, {} };
}

// ---------------------------------------------------------------- the list

Holidays Holidays::fromEntries(QList<DayOff> entries)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const DayOff& e) { return !e.first.isValid() || !e.last.isValid() || e.last < e.first; }),
                  entries.end());
    std::stable_sort(entries.begin(), entries.end(), [](const DayOff& a, const DayOff& b) { return a.first < b.first; });
    Holidays result;
    for (DayOff& e : entries) {
        e.name = e.name.simplified();
        if (!result.m_entries.isEmpty() && e.first <= result.m_entries.last().last) {
            DayOff& merged = result.m_entries.last();
            merged.last = std::max(merged.last, e.last);
            merged.name = joinedNames(merged.name, e.name);
        } else {
            result.m_entries.append(e);
        }
    }
    return result;
}

const DayOff* Holidays::dayOff(const QDate& date) const
{
    // The last entry that begins on or before the date.
    const auto it = std::upper_bound(m_entries.cbegin(), m_entries.cend(), date,
                                     [](const QDate& d, const DayOff& e) { return d < e.first; });
    if (it == m_entries.cbegin())
        return nullptr;
    const DayOff& candidate = *(it - 1);
    return date <= candidate.last ? &candidate : nullptr;
}

QString Holidays::problem(const DayOff& entry)
{
    if (!entry.first.isValid() || !entry.last.isValid())
        return badDate();
    for (const QDate& d : { entry.first, entry.last }) {
        if (const QString p = yearProblem(d.year() + ThaiDate::kEraOffset); !p.isEmpty())
            return p;
    }
    if (entry.last < entry.first)
        return QStringLiteral("วันสุดท้าย (%1) มาก่อนวันแรก (%2)").arg(ThaiDate::format(entry.last), ThaiDate::format(entry.first));
    return {};
}

QString Holidays::problem(const QList<DayOff>& entries)
{
    for (const DayOff& e : entries) {
        if (const QString p = problem(e); !p.isEmpty())
            return p;
    }
    if (fromEntries(entries).size() > kMaxEntries)
        return QStringLiteral("วันหยุดมีได้ไม่เกิน %L1 รายการ").arg(kMaxEntries);
    return {};
}

// ---------------------------------------------------------------- the store

QString Holidays::storeSection()
{
    return QStringLiteral("Holidays");
}

QString Holidays::storeKey(int n)
{
    return QStringLiteral("holiday%1").arg(n);
}

QString Holidays::storeText(const DayOff& entry)
{
    QString text = entry.first.toString(Qt::ISODate);
    if (entry.last != entry.first)
        text += QLatin1Char('/') + entry.last.toString(Qt::ISODate);
    if (!entry.name.isEmpty())
        text += QLatin1Char(' ') + entry.name.simplified();
    return text;
}

Holidays::Parsed Holidays::parseStoreText(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString dates = blank < 0 ? t : t.left(blank);
    const QString name = blank < 0 ? QString() : t.mid(blank + 1).simplified();
    const QStringList parts = dates.split(QLatin1Char('/'));
    const auto isoDate = [](const QString& s) {
        // Exactly YYYY-MM-DD: Qt would also take other shapes.
        static constexpr qsizetype kIsoLength = 10;
        if (s.size() != kIsoLength || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
            return QDate();
        return QDate::fromString(s, Qt::ISODate);
    };
    if (parts.size() > 2 || dates.isEmpty())
        return { std::nullopt, QStringLiteral("วันหยุด \"%1\" อ่านไม่ได้").arg(text) };
    DayOff entry { isoDate(parts.first()), isoDate(parts.last()), name };
    if (!entry.first.isValid() || !entry.last.isValid())
        return { std::nullopt, QStringLiteral("วันหยุด \"%1\" มีวันที่ที่ไม่มีในปฏิทิน").arg(text) };
    if (const QString p = problem(entry); !p.isEmpty())
        return { std::nullopt, QStringLiteral("วันหยุด \"%1\": %2").arg(text, p) };
    return { entry, {} };
}

} // namespace orvana
