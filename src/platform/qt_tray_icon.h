#pragma once

#include "platform/tray_icon.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orvana {

// The icon through QSystemTrayIcon: no menu, no balloon.
//
// Qt reports the secondary button as QSystemTrayIcon::Context, which on X11 (an icon embedded
// in the tray as a window of its own) comes on the button's press. The program reacts to the
// release, so there the icon's own window is watched and the release is reported instead.
class QtTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    bool isAvailable() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool isShown() const override;
    void setTip(const QString& tip) override { m_icon.setToolTip(tip); }

    // Reports the secondary button on its release on `window` (the icon's own window), and no
    // longer on Qt's Context activation, for as long as that window lives.
    void watchSecondaryRelease(QWidget* window);

    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(int message);
    QSystemTrayIcon m_icon;
    QPointer<QWidget> m_iconWindow;
};

} // namespace orvana
