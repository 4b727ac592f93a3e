/*
 * Gives assistive tools a role, a state and actions for the widgets that Qt's own interfaces would
 * describe too vaguely. Qt asks the registered factory for an interface by class name, and the
 * factory picks one of the two classes here or a plain QAccessibleWidget with a fixed role. The
 * interfaces keep no state: each query reads the widget as it stands, and a Press goes back to the
 * widget through pressForAccessibility.
 */
#include "ui/accessibility.h"

#include "ui/main_window.h"
#include "ui/widgets.h"

#include <QAccessibleWidget>

namespace orvana {

namespace {

// A picture button: a push button whatever it shows, with a Press action.
class PictureButtonAccessible final : public QAccessibleWidget {
public:
    explicit PictureButtonAccessible(PictureButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    PictureButton* button() const { return static_cast<PictureButton*>(object()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // A name that Qt finds comes first; the button's own text only fills an empty one.
        if (t == QAccessible::Name && s.isEmpty())
            s = button()->text();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        // Under a panel: the user does not see it.
        if (button()->isVisible() && !button()->isReachable())
            s.offscreen = true;
        return s;
    }

    // Press stands first because Qt expects actions in order of preference.
    QStringList actionNames() const override { return QStringList { pressAction() } + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->pressForAccessibility();
        else
            QAccessibleWidget::doAction(name);
    }
};

// A picture: a push button with a Press action when it works as one (save, cancel), else a
// graphic.
class PictureBoxAccessible final : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    PictureBox* box() const { return static_cast<PictureBox*>(object()); }

    // Worked out at each query, so the role follows the picture when it starts or stops working as
    // a button; the Graphic given to the constructor is not used for the answer.
    QAccessible::Role role() const override { return box()->actsAsButton() ? QAccessible::Button : QAccessible::Graphic; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (box()->actsAsButton() && box()->isVisible() && !box()->isReachable())
            s.offscreen = true;
        return s;
    }

    QStringList actionNames() const override
    {
        if (!box()->actsAsButton())
            return QAccessibleWidget::actionNames();
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // The same test as in actionNames, so a picture that does not offer Press does not act on
        // one either.
        if (name == pressAction() && box()->actsAsButton())
            box()->pressForAccessibility();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Qt calls this for the object's class and then for each base class until an interface is
// returned, so subclasses are served too. Qt takes ownership of the result; nullptr lets it look
// further.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // The name is taken from the meta-object because Qt passes it with its namespace.
    if (className == QLatin1String(PictureButton::staticMetaObject.className()))
        return new PictureButtonAccessible(static_cast<PictureButton*>(object));
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        return new PictureBoxAccessible(static_cast<PictureBox*>(object));
    if (className == QLatin1String(CaptionFrame::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    if (className == QLatin1String(MainWindow::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // A local static is initialised on the first call only, which keeps the factory from being
    // registered again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace orvana
