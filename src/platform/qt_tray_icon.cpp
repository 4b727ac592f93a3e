/*
 * Translates Qt's tray activations into TrayMouse codes for the onMouse callback, and shows or
 * hides one QSystemTrayIcon, whose own visibility serves as the shown state.
 */
#include "platform/qt_tray_icon.h"

namespace orvana {

QtTrayIcon::QtTrayIcon()
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        int message = 0;
        switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            message = TrayMouse::LeftDoubleClick;
            break;
        case QSystemTrayIcon::Context: // the secondary button
            message = TrayMouse::RightUp;
            break;
        case QSystemTrayIcon::Trigger:
            message = TrayMouse::LeftUp;
            break;
        case QSystemTrayIcon::MiddleClick:
            message = TrayMouse::MiddleUp;
            break;
        // Other activation reasons, such as Unknown, end here without a callback.
        default:
            return;
        }
        if (onMouse)
            onMouse(message);
    });
}

bool QtTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::add(const QIcon& icon, const QString& tip)
{
    // While the icon is visible a second add() changes neither picture nor tip; setTip() changes
    // the tip in place.
    if (m_icon.isVisible())
        return;
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    m_icon.show();
}

void QtTrayIcon::remove()
{
    m_icon.hide();
}

bool QtTrayIcon::isShown() const
{
    return m_icon.isVisible();
}

} // namespace orvana
