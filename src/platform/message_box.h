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

// Test double: answers from a script and records what was asked.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QString kind; // "critical" or "yesno"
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
    bool answerYes = false;
    // Runs while the question is "open" (e.g. to let virtual time pass).
    std::function<void()> whileAsking;
    QList<Shown> shown;
};

} // namespace orvana
