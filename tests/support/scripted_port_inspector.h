#pragma once

#include "core/ports/port_inspector.h"

#include <QHash>
#include <QStringList>

namespace orvana {

// Test double: the ports and what their checks say are set by the test; every check is logged.
class ScriptedPortInspector final : public PortInspector {
public:
    QList<Port> listPorts() override
    {
        ++listCalls;
        return ports;
    }
    Check check(const QString& path) override
    {
        checked.append(path);
        return checks.value(path);
    }

    QList<Port> ports;
    QHash<QString, Check> checks; // a path not named here passes
    QStringList checked;
    int listCalls = 0;
};

} // namespace orvana
