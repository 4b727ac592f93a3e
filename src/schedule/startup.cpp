// Start-up of the main window: one copy only, then the schedule from the store.
#include "platform/message_box.h"
#include "core/schedule/period_table.h"
#include "core/ports/settings_store.h"
#include "window/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>

namespace orvana {

namespace {

// How the first start is recorded: this key, or any of the schedule's own keys, in the store.
const QString kStartSection = QStringLiteral("Orvana");
const QString kStartKey = QStringLiteral("FirstStart");

bool startRecorded(SettingsStore& store)
{
    if (store.contains(kStartSection, kStartKey))
        return true;
    for (int n = 1; n <= kShutdownSlot; ++n) {
        if (store.contains(Section::timeRead(), Key::hour(n)) || store.contains(Section::timeRead(), Key::minute(n))
            || store.contains(Section::number(), Key::count(n))
            || (n <= kPeriods && store.contains(Section::sond(), Key::length(n))))
            return true;
    }
    return false;
}

// The default schedule and the record of the first start, in one durable write: a crash in
// the middle can never leave a store that counts as started but lacks part of its schedule.
QList<SettingsStore::Entry> firstStartEntries()
{
    QList<SettingsStore::Entry> entries;
    entries.append({ kStartSection, kStartKey, QDateTime::currentDateTime().toString(Qt::ISODate) });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::timeWrite(), Key::hour(n), defaultPeriod(n).hour });
    entries.append({ Section::timeWrite(), Key::hour(kShutdownSlot), defaultShutdownHour() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::timeWrite(), Key::minute(n), defaultPeriod(n).minute });
    entries.append({ Section::timeWrite(), Key::minute(kShutdownSlot), defaultShutdownMinute() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::number(), Key::count(n), defaultPeriod(n).count });
    entries.append({ Section::number(), Key::count(kShutdownSlot), defaultShutdownSwitch() });
    for (int n = 1; n <= kPeriods; ++n)
        entries.append({ Section::sond(), Key::length(n), defaultPeriod(n).length });
    return entries;
}

} // namespace

bool Form1::Initialize()
{
    if (!m_platform.anotherCopyRunning())
        return true;
    // The refused copy leaves no icon behind.
    if (removeTrayIcon)
        removeTrayIcon();
    m_platform.messages.showCritical(Texts::programTitle(), Texts::alreadyRunning());
    return false;
}

void Form1::Load()
{
    SettingsStore& store = m_platform.store;

    // 1. Where the window and its panels stand.
    WindowTop = 7500;
    applyWindowHeight(0);
    DevicePanelTop = -100;
    EditorPanelTop = -95;

    // 2. The very first start writes the default schedule.
    if (!startRecorded(store))
        store.save(firstStartEntries());

    // 3. - 4. Hours and minutes into the editor.
    readHours();
    readMinutes();

    // 5. - 7. The board.
    RenderBoard();

    // 8. - 9. Counts and lengths as stored, and the shutdown switch.
    readCounts();
    readLengths();

    // 10. The serial line: numbered and set, closed.
    m_bellLine.setUp();

    // 11. The shutdown selectors follow the check box.
    applyShutdownCheckRule();
}

} // namespace orvana
