/*
 * Stands in for the system tray in memory: it counts calls, remembers whether the icon is shown,
 * and lets a test trigger an action through act().
 */
#pragma once

#include "ui/platform/tray_icon.h"

#include <QIcon>
#include <QString>

namespace orvana {

// Test double.
class FakeTrayIcon final : public TrayIcon {
public:
    void add(const QIcon&, const QString& t) override
    {
        ++addCalls;
        // An add while unavailable or already shown is counted but changes nothing, the tip
        // included.
        if (available && !shown) {
            shown = true;
            tip = t;
        }
    }
    void remove() override
    {
        ++removeCalls;
        shown = false;
    }
    bool isShown() const override { return shown; }
    void setTip(const QString& t) override
    {
        tip = t;
        ++setTipCalls;
    }
    void act(Action action) { emit acted(action); }

    bool available = true;
    bool shown = false;
    QString tip;
    int addCalls = 0;
    int removeCalls = 0;
    int setTipCalls = 0;
};

} // namespace orvana
