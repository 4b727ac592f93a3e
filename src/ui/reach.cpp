// What the keyboard reaches: only controls the user can see take the focus and keys. The two
// panels slide over the window's controls: the editor covers the bell board, the emergency bell,
// the gear, the circuit card and the countdown's buttons; the device panel, which comes down over
// everything, covers the emergency bell, the countdown's first button and the editor's controls
// beneath it. A control counts as covered when its centre lies under the panel where the panel
// stands in its place.
//
// The device panel is hidden while it is put away (above the window's top edge, out of sight
// either way), so that neither the Tab chain, nor a key, nor a screen reader finds its controls
// there; the editor is hidden when put away, as the design has it.
#include "ui/main_window.h"

#include "ui/twips.h"

#include <QComboBox>

namespace orvana {

namespace {
// Where the panels stand in their places, in scale units (as the slides leave them): the editor
// at 5, the device panel at 2.
constexpr int kEditorInPlaceUnits = 5;
constexpr int kDeviceInPlaceUnits = 2;

QRect placed(const QWidget* panel, int topUnits)
{
    return QRect(panel->x(), topUnits * kScaleUnitPx, panel->width(), panel->height());
}
} // namespace

MainWindow::PanelPlace MainWindow::editorPlace() const
{
    if (!Timer6->isEnabled() && EditorPanelTop <= -95)
        return PanelPlace::Away;
    if (!Timer7->isEnabled() && EditorPanelTop >= 4)
        return PanelPlace::InPlace;
    return PanelPlace::Moving;
}

MainWindow::PanelPlace MainWindow::devicePlace() const
{
    if (!Timer13->isEnabled() && DevicePanelTop <= -100)
        return PanelPlace::Away;
    if (!Timer14->isEnabled() && DevicePanelTop >= 2)
        return PanelPlace::InPlace;
    return PanelPlace::Moving;
}

bool MainWindow::inReach(QWidget* control) const
{
    const QRect editorIn = placed(editorFrame, kEditorInPlaceUnits);
    const QRect deviceIn = placed(devicePanel, kDeviceInPlaceUnits);
    const bool deviceOver = m_devicePlace != PanelPlace::Away;
    if (devicePanel->isAncestorOf(control))
        return m_devicePlace == PanelPlace::InPlace;
    if (editorFrame->isAncestorOf(control)) {
        if (m_editorPlace != PanelPlace::InPlace)
            return false;
        const QPoint centre = editorIn.topLeft() + control->mapTo(editorFrame, control->rect().center());
        return !(deviceOver && deviceIn.contains(centre));
    }
    const QPoint centre = control->mapTo(this, control->rect().center());
    if (m_editorPlace != PanelPlace::Away && editorIn.contains(centre))
        return false;
    return !(deviceOver && deviceIn.contains(centre));
}

// The first control of `within` (a panel, or the whole window) in Tab order that the keyboard
// reaches now.
QWidget* MainWindow::firstInReach(QWidget* within) const
{
    auto* self = const_cast<MainWindow*>(this);
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() != this || (within != this && !within->isAncestorOf(w)))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(self))
            return w;
    }
    return nullptr;
}

void MainWindow::updateReach()
{
    const PanelPlace editor = editorPlace();
    const PanelPlace device = devicePlace();
    if (m_reachKnown && editor == m_editorPlace && device == m_devicePlace)
        return;
    if (!m_reachKnown) {
        // Each control's own policy, once: what it gets back whenever it is in reach.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->window() == this && w->focusPolicy() != Qt::NoFocus)
                m_ownFocusPolicies.insert(w, w->focusPolicy());
        }
    }
    const PanelPlace editorWas = m_reachKnown ? m_editorPlace : PanelPlace::Away;
    const PanelPlace deviceWas = m_reachKnown ? m_devicePlace : PanelPlace::Away;
    m_editorPlace = editor;
    m_devicePlace = device;
    m_reachKnown = true;

    for (auto it = m_ownFocusPolicies.cbegin(); it != m_ownFocusPolicies.cend(); ++it) {
        const Qt::FocusPolicy policy = inReach(it.key()) ? it.value() : Qt::NoFocus;
        if (it.key()->focusPolicy() == policy)
            continue;
        it.key()->setFocusPolicy(policy);
        // A hold button that a panel comes over stops ringing: nothing unseen rings the bell.
        if (auto* button = qobject_cast<PictureButton*>(it.key()); button && policy == Qt::NoFocus)
            button->endPress();
    }
    placeFocus(editorWas, deviceWas);
    // Shown from the start of its slide in, hidden at the end of its slide out.
    const bool deviceShown = device != PanelPlace::Away;
    if (devicePanel->isHidden() == deviceShown)
        devicePanel->setVisible(deviceShown);
}

void MainWindow::placeFocus(PanelPlace editorWas, PanelPlace deviceWas)
{
    QWidget* focus = focusWidget();
    const bool waiting = focus == nullptr || focus == this;
    const bool outOfReach = focus && focus != this
        && (focus->focusPolicy() == Qt::NoFocus || !focus->isVisibleTo(this) || !focus->isEnabled());
    // On the button that opened a panel that has just come in (the circuit card, which the
    // device panel leaves in sight): the user opened it to work it.
    const bool onOpener = (m_devicePlace == PanelPlace::InPlace && deviceWas != PanelPlace::InPlace && focus == deviceButton)
        || (m_editorPlace == PanelPlace::InPlace && editorWas != PanelPlace::InPlace && focus == editButton);
    if (!waiting && !outOfReach && !onOpener)
        return; // on a control the user still sees
    if ((waiting || outOfReach) && (m_editorPlace == PanelPlace::Moving || m_devicePlace == PanelPlace::Moving)) {
        // Nothing on a moving panel or under it takes a key: the window holds the focus until
        // the panel stands still (Escape and Tab work there).
        if (focus != this)
            setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* target = nullptr;
    if (m_devicePlace == PanelPlace::InPlace && deviceWas != PanelPlace::InPlace)
        target = firstInReach(devicePanel);
    else if (m_editorPlace == PanelPlace::InPlace && editorWas != PanelPlace::InPlace)
        target = firstInReach(editorFrame);
    else if (m_devicePlace == PanelPlace::Away && deviceWas != PanelPlace::Away)
        target = deviceButton; // back to the button that opened it
    else if (m_editorPlace == PanelPlace::Away && editorWas != PanelPlace::Away)
        target = editButton;
    if (target && (target->focusPolicy() == Qt::NoFocus || !target->isVisibleTo(this)))
        target = nullptr;
    if (!target && m_editorPlace == PanelPlace::InPlace)
        target = firstInReach(editorFrame);
    if (!target)
        target = firstInReach(this);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (focus != this)
        setFocus(Qt::OtherFocusReason);
}

} // namespace orvana
