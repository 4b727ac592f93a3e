// The controls of the main window, where the design puts them.
#include "ui/main_window.h"

#include "core/schedule/period_table.h"
#include "ui/days_control.h"
#include "ui/fonts.h"
#include "ui/small_window.h"
#include "ui/twips.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QCursor>
#include <QPixmap>
#include <QPainter>
#include <QStringListModel>
#include <QSvgRenderer>

namespace orvana {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);

// The platform's classic system colours standing in for the design's indices.
const QColor kSystemColour9(0xFF, 0xFF, 0xFF);  // caption text
const QColor kSystemColour10(0xD4, 0xD0, 0xC8); // active border
const QColor kSystemColour11(0xD4, 0xD0, 0xC8); // inactive border
const QColor kSystemColour14(0xFF, 0xFF, 0xFF); // highlight text

using Anchor = CaptionLabel::Anchor;

CaptionLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height, bool autoSize, Anchor anchor, const QFont& font, const QColor& colour)
{
    auto* label = new CaptionLabel(parent, name);
    label->setFont(font);
    label->setTextColour(colour);
    label->place(left, top, width, height, autoSize, anchor);
    label->setText(caption);
    return label;
}

// The selectors share their lists: fifty combo boxes with a list of their own each would hold
// some two thousand items, all alike.
QComboBox* makeSelector(QWidget* parent, const char* name, QAbstractItemModel* entries, int left, int top)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false); // pick only
    combo->setModel(entries);
    combo->setCurrentIndex(-1);
    combo->setMaxVisibleItems(12);
    combo->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    combo->setGeometry(twipsRect(left, top, 615, 315));
    return combo;
}

// The days of a time, in the place its row leaves free: between the left column's length
// field and the right column's period name, and between the right column's length field and
// the editor's border.
DaysButton* makeDaysButton(QWidget* parent, int n, const QString& whose, int left, int top)
{
    auto* button = new DaysButton(parent, QStringLiteral("Days%1").arg(n), whose);
    button->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    button->setGeometry(twipsRect(left, top, 390, 285));
    return button;
}

ShortField* makeField(QWidget* parent, const char* name, int left, int top)
{
    auto* field = new ShortField(parent, name);
    field->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    field->setGeometry(twipsRect(left, top, 495, 285));
    return field;
}

PictureButton* makePictureButton(QWidget* parent, const char* name, int left, int top, const QString& picture,
                                 const QString& tip, const QColor& background)
{
    auto* button = new PictureButton(parent, name);
    button->setGeometry(twipsRect(left, top, 735, 615));
    button->setBackground(background);
    button->setPicture(picture);
    button->setToolTip(tip);
    return button;
}

PictureBox* makePicture(QWidget* parent, const char* name, int left, int top, int width, int height,
                        const QString& picture)
{
    auto* box = new PictureBox(parent, name);
    box->setGeometry(twipsRect(left, top, width, height));
    box->setPicture(picture);
    return box;
}

QCursor pointingHand()
{
    QSvgRenderer renderer(QStringLiteral(":/hand.svg"));
    if (!renderer.isValid())
        return QCursor(Qt::PointingHandCursor);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    return QCursor(pixmap, 10, 1); // the tip of the index finger
}

} // namespace

void MainWindow::createControls()
{
    const QFont sans = defaultControlFont();
    const QFont sansBold = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    // ---- the bell board
    boardFrame = new CaptionFrame(this, "Frame1");
    boardFrame->setGeometry(twipsRect(120, 360, 4575, 5175));
    boardFrame->setBackground(QColor(0x00, 0x80, 0x00));
    boardFrame->setCaption(QStringLiteral(" เวลาออด !! "));
    boardFrame->setCaptionColour(kWhite);
    boardFrame->setCaptionFont(sansBold);
    boardFrame->setToolTip(QStringLiteral(" เวลาออด"));

    static const int leftRowTop[12] = { 360, 740, 1140, 1560, 1960, 2380, 2800, 3200, 3630, 4040, 4440, 4800 };
    static const int rightRowTop[12] = { 360, 735, 1140, 1560, 1965, 2385, 2805, 3195, 3630, 4035, 4440, 4800 };
    const QFont slotFont = designFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    for (int p = 1; p <= kPeriods; ++p) {
        const bool left = p <= 12;
        const int row = left ? p - 1 : p - 13;
        const int top = left ? leftRowTop[row] : rightRowTop[row];
        const QByteArray name = "Label17";
        auto* nameLabel = makeLabel(boardFrame, name.constData(), QStringLiteral("ช่วงที่ %1").arg(p), left ? 240 : 2520,
                                    top, p <= 9 ? 615 : 855, 255, false, Anchor::Left, sansBold, kWhite);
        periodNameLabels.append(nameLabel);
        auto* slot = makeLabel(boardFrame, periodNames(p).boardSlot, QString(), left ? 1980 : 4260, top, 75, 240, true,
                               Anchor::Right, slotFont, kYellow);
        slot->setBackground(Qt::black);
        period(p).boardSlot = slot;
    }

    // ---- labels, clock and counters on the window
    titleLabel = makeLabel(this, "Label5", QStringLiteral("โปรแกรม Orvana"), 5160, 840, 4215, 630, true, Anchor::Centre,
                       designFont(QStringLiteral("LilyUPC"), 30, true), kDarkGreen);
    titleLabel->setToolTip(QStringLiteral("โปรแกรม Orvana"));
    clockLabel = makeLabel(this, "Label1", QString(), 7290, 1920, 225, 1110, true, Anchor::Centre,
                       designFont(QStringLiteral("Desdemona"), 48), kDarkGreen);
    clockLabel->setToolTip(QStringLiteral(" เวลาปัจจุบัน "));
    ringTextLabel = makeLabel(this, "Label2", QString(), 7320, 2880, 195, 1290, true, Anchor::Centre,
                       designFont(QStringLiteral("AngsanaUPC"), 48), QColor(0xFF, 0x00, 0x00));
    ringSecondLabel = makeLabel(this, "Label19", QStringLiteral("0"), 9480, 2640, 345, 825, true, Anchor::Centre,
                        designFont(QStringLiteral("Desdemona"), 36), QColor(0x80, 0x80, 0xFF));
    ringSecondLabel->setToolTip(QStringLiteral(" ความยาวเสียง "));
    ringsDoneLabel = makeLabel(this, "Label20", QStringLiteral("0"), 9480, 3360, 345, 825, true, Anchor::Centre,
                        designFont(QStringLiteral("Desdemona"), 36), QColor(0x80, 0x80, 0xFF));
    ringsDoneLabel->setToolTip(QStringLiteral(" จำนวนครั้ง "));
    wishLabel = makeLabel(this, "Label22", QStringLiteral("หวังว่าโปรแกรมนี้คงเป็นประโยชน์ต่อองค์กรของท่าน ไม่มากก็น้อย"), 120,
                        5640, 4560, 195, true, Anchor::Left, sans, QColor(0x00, 0x00, 0x80));
    // Where the wish line stands, in red: a school must see at a glance that no bell will ring.
    bellStateLine = makeLabel(this, "bellStateLine", QString(), 120, 5640, 4560, 195, true, Anchor::Left, sansBold,
                              QColor(0xFF, 0x00, 0x00));
    bellStateLine->hide();
    contactLabel = makeLabel(this, "Label6", QStringLiteral("สอบถามการใช้งานได้ที่ผู้ดูแลระบบของหน่วยงานท่าน"), 120, 5880, 4575, 195, true,
                       Anchor::Left, sans, QColor(0x00, 0x00, 0xFF));
    contactLabel->setToolTip(QStringLiteral("ผู้ดูแลระบบของหน่วยงาน"));

    // ---- picture buttons
    emergencyButton = makePictureButton(this, "Command3", 4800, 5280, QStringLiteral(":/button_emergency.svg"),
                                 QStringLiteral(" ออดฉุกเฉิน "), kSystemColour14);
    // Today's bells: in the free place between the emergency bell and the gear (the editor and
    // the device panel cover it, as they cover both), shown once there is a list to open.
    todayButton = makePictureButton(this, "TodayButton", 5700, 5280, QStringLiteral(":/button_today.svg"),
                                    QStringLiteral(" ออดวันนี้ "), kSystemColour10);
    todayButton->hide();
    editButton = makePictureButton(this, "Command4", 6600, 5280, QStringLiteral(":/button_gear.svg"),
                                 QStringLiteral(" แก้ไขเวลา "), kSystemColour11);
    deviceButton = makePictureButton(this, "Command6", 7440, 5280, QStringLiteral(":/button_circuit.svg"),
                                 QStringLiteral(" ส่วนควบคุม "), kSystemColour10);
    hideButton = makePictureButton(this, "Command1", 8280, 5280, QStringLiteral(":/button_hide.svg"),
                                 QStringLiteral(" ซ่อนตัว "), kSystemColour9);
    exitButton = makePictureButton(this, "Command8", 9120, 5280, QStringLiteral(":/button_exit.svg"),
                                 QStringLiteral(" ออกจากโปรแกรม "), kSystemColour9);

    // ---- hidden at start: the ring indicator and the shutdown countdown
    ringFace1 = makePicture(this, "Image1", 5280, 1560, 480, 480, QStringLiteral(":/face1.svg"));
    ringFace5 = makePicture(this, "Image7", 6000, 1560, 480, 480, QStringLiteral(":/face5.svg"));
    ringFace3 = makePicture(this, "Image5", 7200, 1560, 480, 480, QStringLiteral(":/face3.svg"));
    ringFace4 = makePicture(this, "Image6", 8280, 1560, 480, 480, QStringLiteral(":/face4.svg"));
    ringFace2 = makePicture(this, "Image4", 9000, 1560, 480, 480, QStringLiteral(":/face2.svg"));
    for (PictureBox* face : ringPictures())
        face->hide();

    countdownLabel = makeLabel(this, "Label28778", QStringLiteral("11"), 7080, 3720, 465, 510, true, Anchor::Centre,
                           designFont(QStringLiteral("LilyUPC"), 24, true), QColor(0x00, 0x40, 0x40));
    countdownLabel->hide();
    const QFont pushFont = designFont(QStringLiteral("MS Sans Serif"), 12, true);
    shutdownNowButton = new PictureButton(this, "Command3xx2a");
    shutdownNowButton->setGeometry(twipsRect(5760, 4200, 1095, 375));
    shutdownNowButton->setText(QStringLiteral("ปิดทันที"));
    shutdownNowButton->setToolTip(QStringLiteral("ปิดคอมพิวเตอร์ทันที"));
    shutdownNowButton->setFont(pushFont);
    shutdownNowButton->hide();
    cancelShutdownButton = new PictureButton(this, "Command3xxa");
    cancelShutdownButton->setGeometry(twipsRect(7680, 4200, 975, 375));
    cancelShutdownButton->setText(QStringLiteral("ยกเลิก"));
    cancelShutdownButton->setToolTip(QStringLiteral("ยกเลิกการปิดคอมพิวเตอร์"));
    cancelShutdownButton->setFont(pushFont);
    cancelShutdownButton->hide();

    // The next bell that rings: above the title, where nothing else stands (the editor and the
    // device panel cover it while they are in).
    nextBellLine = makeLabel(this, "NextBellLine", QString(), 4800, 420, 5175, 240, true, Anchor::Centre,
                             designFont(QStringLiteral("MS Sans Serif"), 8.25, true), kDarkGreen);

    // Between the countdown's buttons and the picture buttons, over two lines at most; hidden
    // until there is something to say.
    noticeLabel = makeLabel(this, "Label30", QString(), 4800, 4620, 5175, 600, false, Anchor::Centre,
                        designFont(QStringLiteral("MS Sans Serif"), 9.75, true), QColor(0xC0, 0x00, 0x00));
    noticeLabel->setWordWrap(true);
    noticeLabel->hide();

    // Never in sight: below the window's greatest height (6165).
    shutdownTimeLabel = makeLabel(this, "Label28123", QStringLiteral("Label21"), 8160, 6240, 1575, 375, false,
                           Anchor::Left, sans, Qt::black);

    // ---- the schedule editor, over the board
    editorFrame = new CaptionFrame(this, "Frame2");
    editorFrame->setGeometry(twipsRect(120, 360, 8130, 5775));
    editorFrame->setBackground(kDarkGreen);
    editorFrame->setCaption(QStringLiteral(" แก้ไขเวลาออด"));
    editorFrame->setCaptionColour(kYellow);
    editorFrame->setCaptionFont(sansBold);
    editorFrame->setToolTip(QStringLiteral(" แก้ไขเวลา ออด!! "));

    const QFont colonFont = designFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    static const int headingLeft[2][4] = { { 960, 1920, 2760, 3210 }, { 4920, 5880, 6720, 7155 } };
    const QString headings[4] = { QStringLiteral("นาฬิกา"), QStringLiteral("นาที"), QStringLiteral("ครั้ง"),
                                  QStringLiteral("ความยาว") };
    for (int column = 0; column < 2; ++column) {
        for (int h = 0; h < 4; ++h) {
            auto* heading = makeLabel(editorFrame, column == 0 ? "Label7" : "Label23", headings[h],
                                      headingLeft[column][h], 240, 495, 195, true, Anchor::Left, sans, kYellow);
            (column == 0 ? leftHeadingLabels : rightHeadingLabels).append(heading);
        }
        daysHeadingLabels.append(makeLabel(editorFrame, "DaysHeading", QStringLiteral("วัน"), column == 0 ? 3765 : 7710,
                                           240, 390, 195, true, Anchor::Right, sans, kYellow));
    }
    auto* hours = new QStringListModel(hourEntries(), this);
    auto* minutes = new QStringListModel(minuteEntries(), this);
    auto* shutdownMinutes = new QStringListModel(shutdownMinuteEntries(), this);
    for (int p = 1; p <= kPeriods; ++p) {
        const bool left = p <= 12;
        const int k = left ? p : p - 12;
        const int y = 480 + 360 * (k - 1);
        const PeriodNames& names = periodNames(p);
        periodNameLabels.append(makeLabel(editorFrame, "Label17", QStringLiteral("ช่วงที่ %1").arg(p), left ? 240 : 4200, y + 120, 495,
                                 195, true, Anchor::Left, sans, kYellow));
        period(p).hourSelector = makeSelector(editorFrame, names.hourSelector, hours, left ? 960 : 4920, y);
        periodNameLabels.append(makeLabel(editorFrame, "Label17", QStringLiteral(":"), left ? 1680 : 5640, y, 75, 240, true,
                                 Anchor::Left, colonFont, kYellow));
        period(p).minuteSelector = makeSelector(editorFrame, names.minuteSelector, minutes, left ? 1800 : 5760, y);
        period(p).countField = makeField(editorFrame, names.countField, left ? 2640 : 6600, y);
        period(p).lengthField = makeField(editorFrame, names.lengthField, left ? 3240 : 7200, y);
        period(p).daysButton = makeDaysButton(editorFrame, p, QStringLiteral("ช่วงที่ %1").arg(p), left ? 3765 : 7710, y);
    }

    // The shutdown row and the editor's own commands.
    const QColor orange(0xFF, 0x80, 0x00);
    leftHeadingLabels.append(makeLabel(editorFrame, "Label7", QStringLiteral("นาฬิกา"), 960, 4920, 495, 195, true, Anchor::Left, sans, orange));
    leftHeadingLabels.append(makeLabel(editorFrame, "Label7", QStringLiteral("นาที"), 2040, 4920, 495, 195, true, Anchor::Left, sans, orange));
    shutdownHourSelector = makeSelector(editorFrame, "Combo49", hours, 960, 5160);
    periodNameLabels.append(makeLabel(editorFrame, "Label17", QStringLiteral(":"), 1680, 5160, 75, 240, true, Anchor::Left, colonFont,
                             kYellow));
    shutdownMinuteSelector = makeSelector(editorFrame, "Combo50", shutdownMinutes, 1920, 5160);
    shutdownSwitch = new QCheckBox(QStringLiteral("ตั้งเวลาปิดคอมพิวเตอร์"), editorFrame);
    shutdownSwitch->setObjectName(QStringLiteral("Check26"));
    shutdownSwitch->setGeometry(twipsRect(2640, 5160, 2175, 375));
    shutdownSwitch->setToolTip(QStringLiteral(" ต้องการตั้งเวลาปิดคอมพิวเตอร์ "));
    shutdownSwitch->setFont(sans);
    // The box is drawn white with an orange border, so that it stands out from the editor's dark
    // green in both states; left to the style, it took the dark green itself.
    shutdownSwitch->setStyleSheet(QStringLiteral(
        "QCheckBox#Check26 { color: #FF8000; background-color: #004000; }"
        "QCheckBox#Check26::indicator { width: 13px; height: 13px; border: 2px solid #FF8000;"
        " background-color: #FFFFFF; }"
        "QCheckBox#Check26::indicator:checked { image: url(:/check_mark.svg); }"));
    // The shutdown time's days, beside its switch; and the school week for every bell time at
    // once, between them and the editor's commands.
    daysHeadingLabels.append(makeLabel(editorFrame, "DaysHeading", QStringLiteral("วัน"), 4860, 4920, 390, 195, true,
                                       Anchor::Centre, sans, orange));
    shutdownDaysButton = makeDaysButton(editorFrame, kShutdownSlot, QStringLiteral("เวลาปิดคอมพิวเตอร์"), 4860, 5175);
    mondayToFridayButton = new QPushButton(QStringLiteral("จ-ศ ทุกช่วง"), editorFrame);
    mondayToFridayButton->setObjectName(QStringLiteral("MondayToFridayForAll"));
    mondayToFridayButton->setGeometry(twipsRect(5370, 5160, 1110, 315));
    mondayToFridayButton->setFont(sans);
    mondayToFridayButton->setAutoDefault(false);
    mondayToFridayButton->setToolTip(QStringLiteral("ให้ทุกช่วงดังเฉพาะวันจันทร์ถึงวันศุกร์"));

    // The days off have a window of their own; its button stands in the free strip under the
    // shutdown row's days, left of the cancel picture.
    holidaysButton = new PictureButton(editorFrame, "HolidaysButton");
    holidaysButton->setGeometry(twipsRect(4860, 5505, 1680, 270));
    holidaysButton->setText(QStringLiteral("วันหยุด"));
    holidaysButton->setToolTip(QStringLiteral("แก้ไขวันหยุด ไม่มีออดตามเวลาในวันหยุด"));
    holidaysButton->setAccessibleName(QStringLiteral("แก้ไขวันหยุด"));
    holidaysButton->setFont(sansBold);

    cancelPicture = makePicture(editorFrame, "Image10", 6600, 5040, 540, 570, QStringLiteral(":/cancel.svg"));
    cancelPicture->setToolTip(QStringLiteral(" ยกเลิก "));
    savePicture = makePicture(editorFrame, "Image9", 7080, 5040, 735, 600, QStringLiteral(":/save.svg"));
    savePicture->setToolTip(QStringLiteral(" บันทึก "));
    const QCursor hand = pointingHand();
    savePicture->setCursor(hand);
    cancelPicture->setCursor(hand);
    dedicationLabel = makeLabel(editorFrame, "Label8", QStringLiteral("ขอให้ทุกคาบเรียนเริ่มและจบตรงเวลา"), 240, 5520, 4665, 195, true,
                       Anchor::Left, sans, kYellow);
    dedicationLabel->setToolTip(QStringLiteral("ทุกคาบตรงเวลา"));
    editorFrame->hide();

    // ---- the device panel, above the window's top edge until it slides in
    devicePanel = new CaptionFrame(this, "Frame5");
    devicePanel->setGeometry(twipsRect(120, -5910, 6495, 5655));
    devicePanel->setBackground(QColor(0xFF, 0xFF, 0x80));
    devicePanel->setBorder(false);
    devicePanel->setCaption(QStringLiteral(" รายละเอียดอุปกรณ์ควบคุม "));
    wiringPicture = makePicture(devicePanel, "Image8", 0, 0, 6525, 5655, QStringLiteral(":/wiring.svg"));
    supplyNoteLabel = makeLabel(devicePanel, "Label28",
                        QStringLiteral("** ไฟ +5V,+12V สามารถต่อออกมาจาก คอมพิวเตอร์ได้ สีแดง +5V สีเหลือง +12V"), 45, 4920,
                        6285, 195, true, Anchor::Centre, sansBold, QColor(0x00, 0x00, 0x80));
    supplyNoteLabel->setBackground(QColor(0xFF, 0xFF, 0x80));
    lineTestButton = new PictureButton(devicePanel, "Command11");
    lineTestButton->setGeometry(twipsRect(5520, 5040, 735, 375));
    lineTestButton->setText(QStringLiteral("ทดสอบ"));
    lineTestButton->setToolTip(QStringLiteral("ทดสอบการเชื่อมต่อ"));
    lineTestButton->setFont(sans);
    // Centred where the design puts it, the note's end lay under the test button: the whole note,
    // on its one line, beside the button.
    supplyNoteLabel->fitBetween(2, lineTestButton->geometry().left() - 3);
    createPortControls();
    // Tab goes down the panel: the port's chooser above, then the test button.
    setTabOrder(portChooser, lineTestButton);

    // Stacking: the editor lies over the board and the controls beneath it; the device panel
    // comes down over everything.
    editorFrame->raise();
    devicePanel->raise();

    savePicture->setActsAsButton(true);
    cancelPicture->setActsAsButton(true);
    nameForScreenReaders();
}

// Every control has a Thai name a screen reader can say: its tip where it has one, else what it
// is. The clock, the countdown and the ring's counters keep their own text as their name, so that
// what they show is what is read; what they are goes in their description.
void MainWindow::nameForScreenReaders()
{
    const QString headings[4] = { QStringLiteral("นาฬิกา"), QStringLiteral("นาที"), QStringLiteral("ครั้ง"),
                                  QStringLiteral("ความยาว") };
    for (int p = 1; p <= kPeriods; ++p) {
        const QString of = QStringLiteral("ช่วงที่ %1 ").arg(p);
        period(p).hourSelector->setAccessibleName(of + headings[0]);
        period(p).minuteSelector->setAccessibleName(of + headings[1]);
        period(p).countField->setAccessibleName(of + headings[2]);
        period(p).lengthField->setAccessibleName(of + headings[3]);
    }
    shutdownHourSelector->setAccessibleName(QStringLiteral("เวลาปิดคอมพิวเตอร์ ") + headings[0]);
    shutdownMinuteSelector->setAccessibleName(QStringLiteral("เวลาปิดคอมพิวเตอร์ ") + headings[1]);
    clockLabel->setAccessibleDescription(QStringLiteral("นาฬิกา"));
    countdownLabel->setAccessibleDescription(QStringLiteral("นับถอยหลังปิดคอมพิวเตอร์"));
    ringSecondLabel->setAccessibleDescription(QStringLiteral("วินาทีที่ออดดัง"));
    ringsDoneLabel->setAccessibleDescription(QStringLiteral("จำนวนครั้งที่ออดดังแล้ว"));
    const auto controls = findChildren<QWidget*>();
    for (QWidget* w : controls) {
        if (!w->accessibleName().isEmpty())
            continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<PictureBox*>(w);
        if (control && !w->toolTip().trimmed().isEmpty())
            w->setAccessibleName(w->toolTip().trimmed());
    }
    for (PictureBox* face : ringPictures())
        face->setAccessibleName(QStringLiteral("ออดกำลังดัง"));
    // On Linux a list's name as read is its current entry; what the list is goes in its
    // description as well.
    for (QComboBox* list : findChildren<QComboBox*>())
        list->setAccessibleDescription(list->accessibleName());
    wiringPicture->setAccessibleName(QStringLiteral("แผนภาพการต่อกล่องรีเลย์"));
    // The panels by their captions.
    boardFrame->setAccessibleName(QStringLiteral("เวลาออด"));
    editorFrame->setAccessibleName(QStringLiteral("แก้ไขเวลาออด"));
    devicePanel->setAccessibleName(QStringLiteral("รายละเอียดอุปกรณ์ควบคุม"));
}

} // namespace orvana
