/*
 * Holds the fixed data of the schedule: control names, selector entries and default values,
 * together with the clock's text form. timeText has to agree character for character with what
 * slotText joins from the selector entries, since times are compared as text. That is why hours
 * have no leading zero while minutes have two digits.
 */
#include "core/schedule/period_table.h"

namespace orvana {

const std::array<PeriodNames, kPeriods>& periodNames()
{
    // Rows must stay in period order, because the lookup by number takes index period - 1 and does
    // not search. The table is static, so the returned reference stays valid.
    static const std::array<PeriodNames, kPeriods> table { {
        { 1, "Combo1", "Combo25", "Text13", "Text14", "Label3" },
        { 2, "Combo2", "Combo26", "Text15", "Text16", "Label4" },
        { 3, "Combo3", "Combo27", "Text17", "Text18", "Label9" },
        { 4, "Combo4", "Combo28", "Text19", "Text20", "Label10" },
        { 5, "Combo5", "Combo29", "Text21", "Text22", "Label11" },
        { 6, "Combo6", "Combo30", "Text23", "Text24", "Label12" },
        { 7, "Combo7", "Combo31", "Text25", "Text26", "Label13" },
        { 8, "Combo8", "Combo32", "Text27", "Text28", "Label14" },
        { 9, "Combo9", "Combo33", "Text29", "Text30", "Label15" },
        { 10, "Combo10", "Combo34", "Text31", "Text32", "Label16" },
        { 11, "Combo11", "Combo35", "Text36", "Text39", "Label29" },
        { 12, "Combo12", "Combo36", "Text37", "Text40", "Label30" },
        { 13, "Combo13", "Combo37", "Text38", "Text41", "Label31" },
        { 14, "Combo14", "Combo38", "Text57", "Text58", "Label35" },
        { 15, "Combo15", "Combo39", "Text61", "Text62", "Label36" },
        { 16, "Combo16", "Combo40", "Text65", "Text66", "Label37" },
        { 17, "Combo17", "Combo41", "Text69", "Text70", "Label38" },
        { 18, "Combo18", "Combo42", "Text73", "Text74", "Label39" },
        { 19, "Combo19", "Combo43", "Text77", "Text78", "Label40" },
        { 20, "Combo20", "Combo44", "Text81", "Text82", "Label41" },
        { 21, "Combo21", "Combo45", "Text85", "Text86", "Label42" },
        { 22, "Combo22", "Combo46", "Text89", "Text90", "Label43" },
        { 23, "Combo23", "Combo47", "Text93", "Text94", "Label44" },
        { 24, "Combo24", "Combo48", "Text97", "Text98", "Label45" },
    } };
    return table;
}

QStringList hourEntries()
{
    QStringList list;
    for (int h = 0; h < 24; ++h)
        list << QString::number(h);
    // "no" comes last, so the index of each hour entry equals its hour.
    list << noText();
    return list;
}

QStringList minuteEntries()
{
    QStringList list;
    // Padded to two digits with zeros: 5 gives "05".
    for (int m = 0; m < 60; ++m)
        list << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return list;
}

QStringList shutdownMinuteEntries()
{
    return minuteEntries() << noText();
}

QString timeText(const QTime& time)
{
    // Built by hand: the clock does this twice a second all day long.
    const int h = time.hour(), m = time.minute(), s = time.second();
    // Eight characters hold the longest text, "13:30:07". There is no terminating zero, so the
    // length n is passed along when the string is made.
    char text[8];
    int n = 0;
    // The tens digit is written only from 10 on: 8:05:00 takes seven characters, and midnight
    // starts with "0".
    if (h >= 10)
        text[n++] = char('0' + h / 10);
    text[n++] = char('0' + h % 10);
    text[n++] = ':';
    text[n++] = char('0' + m / 10);
    text[n++] = char('0' + m % 10);
    text[n++] = ':';
    text[n++] = char('0' + s / 10);
    text[n++] = char('0' + s % 10);
    return QString::fromLatin1(text, n);
}

// The hour wraps past midnight: period 16 gets 23, period 17 gets (17 + 7) % 24 = 0, and period 24
// gets 7.
DefaultPeriod defaultPeriod(int period)
{
    // Every period rings on the full hour, period 1 at 8:00, once an hour around the clock.
    const int hour = (period + 7) % 24;
    // Periods 2 to 5, 8 and 9, at 9 to 12, 15 and 16 o'clock, have a count of 3; the others have
    // 5.
    const bool three = (period >= 2 && period <= 5) || period == 8 || period == 9;
    return { QString::number(hour), QStringLiteral("00"), three ? QStringLiteral("3") : QStringLiteral("5"),
             QStringLiteral("4") };
}

} // namespace orvana
