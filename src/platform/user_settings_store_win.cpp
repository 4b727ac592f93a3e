/*
 * Builds the registry settings store for the caller to own.
 */
#include "platform/user_settings_store.h"

#include "platform/registry_settings_store_win.h"

namespace orvana {

std::unique_ptr<SettingsStore> makeUserSettingsStore()
{
    return std::make_unique<RegistrySettingsStore>();
}

} // namespace orvana
