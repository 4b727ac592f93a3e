#pragma once

#include "core/ports/settings_store.h"

#include <memory>

namespace orvana {

// The current user's store of this platform: an INI file under the user's configuration
// directory, or the registry on Windows.
std::unique_ptr<SettingsStore> makeUserSettingsStore();

} // namespace orvana
