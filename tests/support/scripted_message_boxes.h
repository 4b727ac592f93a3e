#pragma once

#include "ui/platform/message_box.h"

#include <QList>
#include <QString>

#include <functional>

namespace orvana {

// Test double: answers from a script and records what was asked.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QString kind; // "critical", "yesno" or "notice"
        QString title;
        QString text;
    };
    void showCritical(const QString& title, const QString& text) override
    {
        shown.append({ QStringLiteral("critical"), title, text });
    }
    bool askYesNo(const QString& title, const QString& text) override
    {
        shown.append({ QStringLiteral("yesno"), title, text });
        if (whileAsking)
            whileAsking();
        return answerYes;
    }
    void showNotice(const QString& title, const QString& text, const QRect&) override
    {
        shown.append({ QStringLiteral("notice"), title, text });
    }
    bool answerYes = false;
    // Runs while the question is "open" (e.g. to let virtual time pass).
    std::function<void()> whileAsking;
    QList<Shown> shown;
};

} // namespace orvana
