#include "ui/platform/qt_tray_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace orvana {

QtTrayIcon::QtTrayIcon()
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            report(Action::DoubleClicked);
            break;
        case QSystemTrayIcon::Context: // the secondary button
            if (!m_iconWindow)
                report(Action::ContextMenuRequested);
            break;
        case QSystemTrayIcon::Trigger:
            report(Action::Clicked);
            break;
        case QSystemTrayIcon::MiddleClick:
            report(Action::MiddleClicked);
            break;
        default:
            break;
        }
    });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The X11 platform's word that a tray came or went; by the time it is handled here, Qt
        // has made the icon's new window. (A signal of the platform plugin's own interface, which
        // has no header of its own: hence the connection by name.)
        auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
        if (native)
            connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(onTrayChanged()), Qt::QueuedConnection);
    }
}

void QtTrayIcon::onTrayChanged()
{
    if (m_icon.isVisible())
        findIconWindow();
}

void QtTrayIcon::report(Action action)
{
    emit acted(action);
}

void QtTrayIcon::add(const QIcon& icon, const QString& tip)
{
    if (m_icon.isVisible())
        return;
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    m_icon.show();
    findIconWindow();
}

void QtTrayIcon::findIconWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QSystemTrayIconSys"))
            watchSecondaryRelease(window);
}

void QtTrayIcon::remove()
{
    m_icon.hide();
}

bool QtTrayIcon::isShown() const
{
    return m_icon.isVisible();
}

void QtTrayIcon::watchSecondaryRelease(QWidget* window)
{
    if (m_iconWindow == window)
        return;
    if (m_iconWindow)
        m_iconWindow->removeEventFilter(this);
    m_iconWindow = window;
    window->installEventFilter(this);
}

bool QtTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_iconWindow)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt would report the press as Context; the release is what counts.
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        report(Action::ContextMenuRequested);
        return true;
    default:
        return false;
    }
}

} // namespace orvana
