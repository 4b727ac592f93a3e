#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace orvana {

// The two modal message boxes the program ever shows.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Critical (stop) icon, a single OK button; returns when the user closes it.
    virtual void showCritical(const QString& title, const QString& text) = 0;
    // Yes and No, Yes the default, no icon. True for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void showCritical(const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
};

} // namespace orvana
