/*
 * Shows modal boxes and one non-modal notice through QMessageBox, with standard error as the
 * fallback where no one can see a box. The modal calls return once answered; a notice returns at
 * once. Its box stays in m_notice until destroyed, so a later notice reuses the open box or makes
 * a new one.
 */
#include "ui/platform/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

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

QtMessageBoxes::~QtMessageBoxes()
{
    // Cut first, because the handler writes to this object, which is going away.
    QObject::disconnect(m_noticeGone);
    delete m_notice;
}

void QtMessageBoxes::showNotice(const QString& title, const QString& text, const QRect& keepClear)
{
    if (!text.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        std::fflush(stderr);
    }
    if (nobodyCanSee())
        return;
    if (text.isEmpty()) {
        // Closing also deletes the box (WA_DeleteOnClose), and its destroyed signal then clears
        // m_notice.
        if (m_notice)
            m_notice->close();
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(m_notice);
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        m_notice = box;
        m_noticeGone = QObject::connect(box, &QObject::destroyed, [this] { m_notice = nullptr; });
    }
    box->setWindowTitle(title);
    box->setText(text);
    box->show();
    // Below the window, or above it, centred on it; where neither has room, where it stands.
    const QScreen* screen = QGuiApplication::screenAt(keepClear.center());
    // QRect's bottom is its last row: a window with top 200 and height 400 ends at 599. A box 150
    // high needs 599 + 8 + 150 = 757; if the screen reaches that far, the box goes to y = 607,
    // otherwise to 200 - 8 - 150 = 42, if that is on the screen.
    if (screen && keepClear.isValid()) {
        const QRect room = screen->availableGeometry();
        const QSize size = box->frameGeometry().size();
        const int x = qBound(room.left(), keepClear.center().x() - size.width() / 2, room.right() - size.width());
        constexpr int kGap = 8;
        if (keepClear.bottom() + kGap + size.height() <= room.bottom())
            box->move(x, keepClear.bottom() + kGap);
        else if (keepClear.top() - kGap - size.height() >= room.top())
            box->move(x, keepClear.top() - kGap - size.height());
    }
    box->raise();
    box->activateWindow();
}

bool QtMessageBoxes::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape counts as No, so dismissing the question never gives true.
    return box.exec() == QMessageBox::Yes;
}

} // namespace orvana
