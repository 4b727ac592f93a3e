// The editor's save: clean up the fields, switch off what cannot ring, store everything, read
// it back, and show what the store now holds.
#include "core/schedule/field_number.h"
#include "core/schedule/normalise_field.h"
#include "core/schedule/period_table.h"
#include "core/ports/settings_store.h"
#include "window/form1.h"

#include <QCheckBox>
#include <QComboBox>

namespace orvana {

namespace {

// A whole number as stored: a value that does not fit 16 bits (only from a store changed by
// other means) is stored as 0, which switches the period off at the next save.
QString wholeNumberText(const QString& field)
{
    return QString::number(fieldNumber(field).value_or(0));
}

} // namespace

void Form1::SaveSchedule()
{
    SettingsStore& store = m_platform.store;

    // 1. Every count and length becomes the plain text of its leading number.
    for (int p = 1; p <= kPeriods; ++p) {
        period(p).countField->setText(normaliseField(period(p).countField->text()));
        period(p).lengthField->setText(normaliseField(period(p).lengthField->text()));
    }

    // 2. A period that would ring zero times or for zero seconds is switched off.
    for (int p = 1; p <= kPeriods; ++p) {
        const bool zeroCount = leadingNumber(period(p).countField->text()).isZero();
        const bool zeroLength = leadingNumber(period(p).lengthField->text()).isZero();
        if (zeroCount || zeroLength)
            putText(period(p).hourSelector, noText());
    }

    // Each group is written in one durable step, then read back, then shown.
    // 3. Hours.
    QList<SettingsStore::Entry> hours;
    for (int p = 1; p <= kPeriods; ++p)
        hours.append({ Section::timeWrite(), Key::hour(p), period(p).hourSelector->currentText() });
    hours.append({ Section::timeWrite(), Key::hour(kShutdownSlot), Combo49->currentText() });
    store.save(hours);
    readHours();

    // 4. Minutes.
    QList<SettingsStore::Entry> minutes;
    for (int p = 1; p <= kPeriods; ++p)
        minutes.append({ Section::timeWrite(), Key::minute(p), period(p).minuteSelector->currentText() });
    minutes.append({ Section::timeWrite(), Key::minute(kShutdownSlot), Combo50->currentText() });
    store.save(minutes);
    readMinutes();

    // 5. The board, from what was read back.
    RenderBoard();

    // 6. Counts as whole numbers, and the shutdown switch.
    QList<SettingsStore::Entry> counts;
    for (int p = 1; p <= kPeriods; ++p)
        counts.append({ Section::number(), Key::count(p), wholeNumberText(period(p).countField->text()) });
    counts.append({ Section::number(), Key::count(kShutdownSlot),
                    Check26->isChecked() ? QStringLiteral("1") : QStringLiteral("0") });
    store.save(counts);
    // The switch read back is normally the state the box already has; if the store disagrees,
    // the box and its selectors follow the store.
    readCounts();

    // 7. Lengths: periods 1 to 10 keep their text (a fraction stays), 11 to 24 are whole numbers.
    QList<SettingsStore::Entry> lengths;
    for (int p = 1; p <= kPeriods; ++p) {
        const QString text = period(p).lengthField->text();
        lengths.append({ Section::sond(), Key::length(p), p <= 10 ? text : wholeNumberText(text) });
    }
    store.save(lengths);
    readLengths();
}

} // namespace orvana
