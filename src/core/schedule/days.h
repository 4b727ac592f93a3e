#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvana {

// The days of the week a bell time (or the shutdown time) comes on. Days are numbered as
// QDate::dayOfWeek numbers them: 1 Monday ... 7 Sunday. Every day unless the user chose
// otherwise; the editor never leaves a time without a day.
class Days {
public:
    constexpr Days() = default; // every day
    static constexpr Days everyDay() { return Days(); }
    static constexpr Days mondayToFriday() { return fromBits(0x1F); }
    static constexpr Days none() { return fromBits(0); }
    // Bit d-1 for day d.
    static constexpr Days fromBits(quint8 bits)
    {
        Days d;
        d.m_bits = quint8(bits & kAll);
        return d;
    }

    constexpr quint8 bits() const { return m_bits; }
    constexpr bool contains(int dayOfWeek) const
    {
        return dayOfWeek >= 1 && dayOfWeek <= 7 && ((m_bits >> (dayOfWeek - 1)) & 1) != 0;
    }
    // These days with `dayOfWeek` added (on) or taken away.
    constexpr Days with(int dayOfWeek, bool on) const
    {
        if (dayOfWeek < 1 || dayOfWeek > 7)
            return *this;
        const quint8 bit = quint8(1u << (dayOfWeek - 1));
        return fromBits(on ? quint8(m_bits | bit) : quint8(m_bits & ~bit));
    }
    constexpr bool isEveryDay() const { return m_bits == kAll; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const Days&) const = default;

    // ---- the store: one key per time (see Key::days), its days as English short names with
    //      commas between, Monday first: "Mon,Tue,Wed,Thu,Fri". A reader also takes any letter
    //      case, blanks around the names, and runs such as "Mon-Fri" or "Sat-Mon".
    QString storeText() const;
    // The days a stored text says: an empty text (or a key never written) is every day; a text
    // that is not days, none.
    static std::optional<Days> fromStoreText(const QString& text);

private:
    static constexpr quint8 kAll = 0x7F;
    quint8 m_bits = kAll;
};

} // namespace orvana

Q_DECLARE_METATYPE(orvana::Days)
