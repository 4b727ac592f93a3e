#pragma once

#include "ui/platform/tray_icon.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orvana {

// The icon through QSystemTrayIcon: no menu, no balloon.
//
// Under X11 without a D-Bus host the icon is a window of its own embedded in the tray. It is asked
// for even when no tray is there yet: Qt embeds it as soon as a tray appears, and again after the
// tray restarts.
//
// Qt reports the secondary button as QSystemTrayIcon::Context, which on X11 (an icon embedded
// in the tray as a window of its own) comes on the button's press. The program reacts to the
// release, so there the icon's own window is watched and the release is reported instead.
class QtTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool isShown() const override;
    void setTip(const QString& tip) override { m_icon.setToolTip(tip); }

    // Reports the secondary button on its release on `window` (the icon's own window), and no
    // longer on Qt's Context activation, for as long as that window lives.
    void watchSecondaryRelease(QWidget* window);

    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

private slots:
    void onTrayChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(Action action);
    // Finds the icon's own window (Qt makes a new one each time a tray appears).
    void findIconWindow();
    QSystemTrayIcon m_icon;
    QPointer<QWidget> m_iconWindow;
};

} // namespace orvana
