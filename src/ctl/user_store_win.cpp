#include "ctl/user_store.h"

#include "platform/user_settings_store.h"

namespace orvana::ctl {

namespace {

// The program's registry key, read through its own store, whose reading never writes.
class RegistryUserStore final : public UserStore {
public:
    RegistryUserStore() : m_store(makeUserSettingsStore()), m_readOnly(*m_store) {}

    QString location() const override { return m_store->location(); }
    // A key never written reads as empty; whether a start is recorded says the rest.
    bool exists() override { return true; }
    StoreAccess access() override
    {
        const StoreStatus read = m_store->readStatus();
        if (read.ok())
            return {};
        if (read.problem == StoreProblem::NoPermission)
            return { StoreAccess::Problem::NoPermission, read.systemText };
        return { StoreAccess::Problem::Other, read.systemText };
    }
    SettingsStore& store() override { return m_readOnly; }
    StoreDamage damage() override { return {}; }

private:
    std::unique_ptr<SettingsStore> m_store;
    ReadOnlyStore m_readOnly;
};

} // namespace

std::unique_ptr<UserStore> openUserStore()
{
    return std::make_unique<RegistryUserStore>();
}

} // namespace orvana::ctl
