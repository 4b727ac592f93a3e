#pragma once

#include <QList>
#include <QMetaObject>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace orvana {

// The program's message boxes: two modal ones, and the notice of what went wrong with the
// schedule's store.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Critical (stop) icon, a single OK button; returns when the user closes it.
    virtual void showCritical(const QString& title, const QString& text) = 0;
    // Yes and No, Yes the default, no icon. True for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Warning icon, OK; returns at once and blocks nothing: the emergency bell and the
    // shutdown's cancel must stay within reach while it is open, so it is also placed clear of
    // `keepClear` (the main window where it stands when shown) where the screen has room. One
    // notice at a time: a new one replaces the text of one still open; the empty text closes it.
    virtual void showNotice(const QString& title, const QString& text, const QRect& keepClear) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    ~QtMessageBoxes() override;
    void showCritical(const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    // Also written to standard error, so that a log of the program holds every notice.
    void showNotice(const QString& title, const QString& text, const QRect& keepClear) override;

private:
    QWidget* m_notice = nullptr; // the notice open now, if any
    QMetaObject::Connection m_noticeGone;
};

} // namespace orvana
