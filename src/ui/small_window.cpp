/*
 * Gives a small window its shared look and names in one call, leaving layout, size and showing to
 * the caller.
 */
#include "ui/small_window.h"

#include "ui/fonts.h"

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace orvana {

void setUpSmallWindow(QWidget& window, const QString& name, const QString& title)
{
    window.setObjectName(name);
    window.setWindowTitle(title);
    window.setWindowIcon(QIcon(QStringLiteral(":/icon.svg")));
    window.setAccessibleName(title);
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.setFont(defaultControlFont());
    window.setAutoFillBackground(true);
    // The palette is copied, changed in two roles and set back, so the other roles keep their
    // colours.
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, kDarkGreen);
    colours.setColor(QPalette::WindowText, kYellow);
    window.setPalette(colours);
}

} // namespace orvana
