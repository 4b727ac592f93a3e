#include "ctl/user_store.h"

#include "platform/ini_settings_store.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace orvana::ctl {

namespace {

// The settings file in the user's configuration folder, read through the program's own INI
// store, whose reading never writes. Only its reading functions are ever called, and only
// through ReadOnlyStore.
class IniUserStore final : public UserStore {
public:
    IniUserStore() : m_ini(IniSettingsStore::defaultPath()), m_readOnly(m_ini) {}

    QString location() const override { return m_ini.path(); }

    bool exists() override
    {
        struct stat st {};
        return ::stat(QFile::encodeName(m_ini.path()).constData(), &st) == 0;
    }

    StoreAccess access() override
    {
        // Looked at before the store reads it: a pipe or a device in the file's place would
        // block the read or have it read something that is not the user's.
        struct stat st {};
        if (::stat(QFile::encodeName(m_ini.path()).constData(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT)
                return {}; // no store yet
            const QString text = QString::fromLocal8Bit(std::strerror(error));
            if (error == EACCES || error == EPERM)
                return { StoreAccess::Problem::NoPermission, text };
            return { StoreAccess::Problem::Other, text };
        }
        if (S_ISDIR(st.st_mode))
            return { StoreAccess::Problem::Folder, {} };
        if (!S_ISREG(st.st_mode))
            return { StoreAccess::Problem::NotAFile, {} };
        const StoreStatus read = m_ini.readStatus();
        switch (read.problem) {
        case StoreProblem::None:
            return {};
        case StoreProblem::NoPermission:
            return { StoreAccess::Problem::NoPermission, read.systemText };
        case StoreProblem::NotAFile:
            return { StoreAccess::Problem::Folder, read.systemText };
        default:
            return { StoreAccess::Problem::Other, read.systemText };
        }
    }

    SettingsStore& store() override { return m_readOnly; }

    StoreDamage damage() override
    {
        const IniSettingsStore::Damage d = m_ini.damage();
        return { d.lineNumbers, d.lines, d.notText };
    }

private:
    IniSettingsStore m_ini;
    ReadOnlyStore m_readOnly;
};

} // namespace

std::unique_ptr<UserStore> openUserStore()
{
    return std::make_unique<IniUserStore>();
}

} // namespace orvana::ctl
