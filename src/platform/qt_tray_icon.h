#pragma once

#include "platform/tray_icon.h"

#include <QSystemTrayIcon>

namespace orvana {

// The icon through QSystemTrayIcon: no menu, no balloon.
class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    bool isAvailable() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool isShown() const override;

private:
    QSystemTrayIcon m_icon;
};

} // namespace orvana
