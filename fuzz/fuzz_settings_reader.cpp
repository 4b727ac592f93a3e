// Any bytes as the settings file: parsing never crashes, writing back gives a file that parses
// as clean, keeps every key it could read, and is stable when read and written again.
#include "platform/ini_settings_store.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using orvana::IniSettingsStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool damaged = false;
    const QList<IniSettingsStore::Line> lines = IniSettingsStore::parse(bytes, &damaged);

    const QByteArray written = IniSettingsStore::serialise(lines);
    bool damagedAgain = true;
    const QList<IniSettingsStore::Line> again = IniSettingsStore::parse(written, &damagedAgain);
    if (damagedAgain)
        std::abort();
    if (IniSettingsStore::serialise(again) != written)
        std::abort();

    // Every entry read from the input is still there, with its value, in the same order.
    qsizetype j = 0;
    for (const IniSettingsStore::Line& line : lines) {
        if (line.kind != IniSettingsStore::Line::Entry)
            continue;
        while (j < again.size() && again[j].kind != IniSettingsStore::Line::Entry)
            ++j;
        if (j >= again.size() || again[j].name != line.name || again[j].value != line.value)
            std::abort();
        ++j;
    }
    return 0;
}
