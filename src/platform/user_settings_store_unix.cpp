/*
 * Builds the INI settings store at its default path for the caller to own.
 */
#include "platform/user_settings_store.h"

#include "platform/ini_settings_store.h"

namespace orvana {

std::unique_ptr<SettingsStore> makeUserSettingsStore()
{
    return std::make_unique<IniSettingsStore>(IniSettingsStore::defaultPath());
}

} // namespace orvana
