#include "platform/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace orvana {

namespace {

// Platforms that draw on no screen anyone looks at: a box there would wait for ever for a click
// that cannot come.
bool nobodyCanSee()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

void QtMessageBoxes::showCritical(const QString& title, const QString& text)
{
    if (nobodyCanSee()) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(plain));
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

bool QtMessageBoxes::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace orvana
