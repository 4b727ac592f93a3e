// The bell port on the device panel and the fault line on the window. The wiring picture fills
// the panel; these controls sit in the two strips it leaves free, so that they cover none of
// its texts and no control:
//  - the chooser row in the picture's empty band above the supply note (Label28), from the
//    left edge to just short of the mains plug;
//  - the port's status below the supply note, between the picture's caption at the lower left
//    and the line test button (Command11).
// The fault line on the window stands between the shutdown buttons and the row of picture
// buttons, on the right half where the bell board does not reach.
#include "ui/main_window.h"

#include "ui/fonts.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QLabel>

namespace orvana {

namespace {
const QColor kFaultRed(0xC0, 0x00, 0x00);
const QColor kReadyGreen(0x00, 0x60, 0x00);

QString colourSheet(const char* name, const QColor& colour)
{
    return QStringLiteral("QLabel#%1 { color: %2; background: transparent; }")
        .arg(QString::fromLatin1(name), colour.name());
}
} // namespace

void MainWindow::createPortControls()
{
    const QFont sans = defaultControlFont();
    const QFont sansBold = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    portHeading = new CaptionLabel(devicePanel, "PortHeading");
    portHeading->setFont(sansBold);
    portHeading->setTextColour(QColor(0x00, 0x00, 0x80));
    portHeading->place(120, 4635, 1095, 255, true, CaptionLabel::Anchor::Left);
    portHeading->setText(Texts::portHeading());

    portChooser = new QComboBox(devicePanel);
    portChooser->setObjectName(QStringLiteral("PortChooser"));
    portChooser->setEditable(false);
    portChooser->setFont(sans);
    portChooser->setGeometry(twipsRect(1260, 4620, 4260, 300));
    portChooser->setToolTip(Texts::portHeading());
    connect(portChooser, &QComboBox::activated, this, [this](int index) {
        emit portChosen(portChooser->itemData(index).toString());
    });

    portStatus = new QLabel(devicePanel);
    portStatus->setObjectName(QStringLiteral("PortStatus"));
    portStatus->setFont(sans);
    portStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    portStatus->setGeometry(twipsRect(2850, 5145, 2580, 435));
    portStatus->setStyleSheet(colourSheet("PortStatus", kReadyGreen));
    portStatus->setText(Texts::lineReady());

    // The clock not synchronised: in the empty corner under the computer's screen, left of the
    // picture's caption.
    clockSyncLine = new QLabel(devicePanel);
    clockSyncLine->setObjectName(QStringLiteral("ClockSyncLine"));
    clockSyncLine->setFont(designFont(QStringLiteral("MS Sans Serif"), 7.5, false));
    clockSyncLine->setWordWrap(true);
    clockSyncLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    clockSyncLine->setGeometry(twipsRect(90, 3555, 2550, 975));
    clockSyncLine->setStyleSheet(colourSheet("ClockSyncLine", kFaultRed));
    clockSyncLine->setText(Texts::clockNotSynchronisedShort());
    clockSyncLine->setToolTip(Texts::clockNotSynchronised());
    clockSyncLine->setAccessibleName(Texts::clockNotSynchronised());
    clockSyncLine->hide();

    lineFaultLine = new QLabel(this);
    lineFaultLine->setObjectName(QStringLiteral("LineFaultLine"));
    lineFaultLine->setFont(sansBold);
    lineFaultLine->setWordWrap(true);
    lineFaultLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lineFaultLine->setGeometry(twipsRect(4800, 4590, 5160, 660));
    lineFaultLine->setStyleSheet(colourSheet("LineFaultLine", kFaultRed));
    lineFaultLine->hide();
}

void MainWindow::showPorts(const QStringList& paths, const QStringList& descriptions, const QString& chosen)
{
    const QSignalBlocker quiet(portChooser);
    portChooser->clear();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        const QString description = descriptions.value(i);
        portChooser->addItem(description.isEmpty() ? path : description + QStringLiteral(" — ") + path, path);
        portChooser->setItemData(int(i), path, Qt::ToolTipRole);
    }
    portChooser->setCurrentIndex(int(paths.indexOf(chosen)));
    portChooser->setToolTip(Texts::portHeading() + QStringLiteral(": ") + chosen);
}

void MainWindow::showLineFault(const LineFault& lineFault)
{
    showBellFault(Texts::lineFault(lineFault), Texts::lineFaultShort(lineFault));
}

void MainWindow::showBellFault(const QString& fullText, const QString& shortText)
{
    const bool fault = !fullText.isEmpty();
    portStatus->setStyleSheet(colourSheet("PortStatus", fault ? kFaultRed : kReadyGreen));
    portStatus->setText(fault ? shortText : Texts::lineReady());
    portStatus->setToolTip(fullText);
    lineFaultLine->setText(fullText);
    lineFaultLine->setToolTip(fullText);
    lineFaultLine->setVisible(fault);
    placeMessages();
}

void MainWindow::showClockSync(ClockSync::State state)
{
    clockSyncLine->setVisible(state == ClockSync::State::NotSynchronised);
}

void MainWindow::showPortNotSaved()
{
    portStatus->setStyleSheet(colourSheet("PortStatus", kFaultRed));
    portStatus->setText(Texts::portChoiceNotSaved());
    portStatus->setToolTip(Texts::portChoiceNotSavedInFull());
}

} // namespace orvana
