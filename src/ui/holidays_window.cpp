/*
 * Edits the list of days off on a working copy. open() fills m_entries, and adding, changing,
 * removing and importing alter only that copy until confirm() hands it out with accepted; every
 * other way of closing emits cancelled. Typed text goes through entryFromFields() and
 * replaceEntries(), which checks the whole list and rebuilds the rows, and a row chosen in the
 * list comes back into the fields through chosenChanged(). m_typed and m_shownRow tell whose text
 * the fields hold, and m_finished keeps one opening from ending twice.
 */
#include "ui/holidays_window.h"
#include "texts/thai_date.h"

#include "core/holidays/ical_calendar.h"
#include "core/ports/clock.h"
#include "ui/small_window.h"
#include "ui/fonts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvana {

namespace {

// Lines of an import's report about what it left out, at most; a calendar of several
// megabytes can leave thousands.
constexpr int kLeftShown = 200;

QLabel* makeLabel(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    if (bold)
        label->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    return label;
}

// The caption on the button is short; the accessible name says the whole action and doubles as the
// tool tip, so the pointer and the screen reader give the same words.
QPushButton* makeButton(const char* name, const QString& text, const QString& accessibleName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    // Enter on a button works it, as Space does.
    button->setAutoDefault(true);
    return button;
}

QLineEdit* makeField(const char* name, const QString& accessibleName, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(placeholder);
    return field;
}

// How many days a list covers, each day once.
qint64 daysIn(const QList<DayOff>& entries)
{
    qint64 days = 0;
    const Holidays merged = Holidays::fromEntries(entries);
    // Both ends of an entry count, hence the 1: from the 13th to the 15th daysTo gives 2, which
    // makes 3 days, and a one-day entry gives 0 + 1.
    for (const DayOff& e : merged.entries())
        days += e.first.daysTo(e.last) + 1;
    return days;
}

} // namespace

// Makes the two questions the window asks about files. Each call builds a new dialog and returns
// once it is closed, with the chosen path, or with an empty string when the user backs out; the
// import and export commands take the empty string as a quiet end.
HolidaysWindow::FileChooser HolidaysWindow::fileDialogs()
{
    // Modal to this window only: the main window, its emergency bell above all, stays in reach
    // while a file is being chosen.
    const auto ask = [](QWidget* parent, const QString& title, const QString& where, bool save) {
        QFileDialog dialog(parent, title);
        // Must be set before exec(), which makes a dialog modal to the whole application only if
        // no modality has been chosen yet.
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setNameFilters({ QStringLiteral("ปฏิทิน iCalendar (*.ics)"), QStringLiteral("ทุกไฟล์ (*)") });
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("ics"));
            dialog.selectFile(where);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
            // When opening, `where` is a folder, empty until a file has been chosen in this
            // window; when saving, it is a full suggested path.
            dialog.setDirectory(where.isEmpty() ? QDir::homePath() : where);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    FileChooser chooser;
    chooser.calendarToOpen = [ask](QWidget* parent, const QString& folder) {
        return ask(parent, QStringLiteral("นำเข้าวันหยุดจากไฟล์ปฏิทิน"), folder, false);
    };
    chooser.calendarToSave = [ask](QWidget* parent, const QString& suggested) {
        return ask(parent, QStringLiteral("ส่งออกวันหยุดเป็นไฟล์ปฏิทิน"), suggested, true);
    };
    return chooser;
}

// One date for a one-day entry, both ends otherwise. The rows of the list and the messages in the
// report share this form.
QString HolidaysWindow::datesText(const DayOff& entry)
{
    if (entry.last == entry.first)
        return ThaiDate::format(entry.first);
    return ThaiDate::format(entry.first) + QStringLiteral(" – ") + ThaiDate::format(entry.last);
}

// Makes the controls once, for all later openings, and loads no entries. The controls must exist
// before the layouts, the tab order and the connections below refer to them.
HolidaysWindow::HolidaysWindow(const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , m_clock(clock)
    , m_files(fileDialogs())
{
    setUpSmallWindow(*this, QStringLiteral("HolidaysWindow"), QStringLiteral("วันหยุด"));

    auto* heading = makeLabel(QStringLiteral("วันหยุด"), this, true);
    auto* about = makeLabel(QStringLiteral("ในวันหยุดออดไม่ดังตามเวลา ออดฉุกเฉินและการทดสอบใช้ได้ตามปกติ"), this);
    about->setWordWrap(true);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("List"));
    list->setAccessibleName(QStringLiteral("รายการวันหยุด"));
    list->setColumnCount(2);
    list->setHeaderLabels({ QStringLiteral("วันที่"), QStringLiteral("ชื่อ") });
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 200);
    // The list has the focus when its keys are pressed, so eventFilter() sees Delete and Enter
    // before the tree view handles them.
    list->installEventFilter(this);

    firstField = makeField("FirstField", QStringLiteral("วันที่หยุด หรือวันแรกของช่วงหยุด"), QStringLiteral("เช่น 17 ธ.ค. 2569"), this);
    lastField = makeField("LastField", QStringLiteral("ถึงวันที่ วันสุดท้ายของช่วงหยุด"), QStringLiteral("เว้นว่างถ้าหยุดวันเดียว"), this);
    nameField = makeField("NameField", QStringLiteral("ชื่อวันหยุด"), QStringLiteral("เช่น วันสิ้นปี"), this);
    nameField->setMaxLength(200);
    firstProblem = makeLabel(QString(), this, true);
    firstProblem->setObjectName(QStringLiteral("FirstProblem"));
    lastProblem = makeLabel(QString(), this, true);
    lastProblem->setObjectName(QStringLiteral("LastProblem"));
    for (QLabel* problem : { firstProblem, lastProblem }) {
        problem->setWordWrap(true);
        QPalette p = problem->palette();
        p.setColor(QPalette::WindowText, kProblem);
        problem->setPalette(p);
    }
    auto* hint = makeLabel(QStringLiteral("พิมพ์วันที่เป็นปีพุทธศักราช เช่น 17 ธ.ค. 2569 หรือ 17/12/2569"), this);
    hint->setWordWrap(true);

    addButton = makeButton("AddButton", QStringLiteral("เพิ่ม"), QStringLiteral("เพิ่มวันหยุด"), this);
    changeButton = makeButton("ChangeButton", QStringLiteral("แก้ไข"), QStringLiteral("แก้ไขวันหยุดที่เลือก"), this);
    removeButton = makeButton("RemoveButton", QStringLiteral("ลบ"), QStringLiteral("ลบวันหยุดที่เลือก"), this);
    importButton = makeButton("ImportButton", QStringLiteral("นำเข้าไฟล์ .ics"), QStringLiteral("นำเข้าวันหยุดจากไฟล์ปฏิทิน .ics"), this);
    exportButton = makeButton("ExportButton", QStringLiteral("ส่งออกไฟล์ .ics"), QStringLiteral("ส่งออกวันหยุดเป็นไฟล์ปฏิทิน .ics"), this);
    okButton = makeButton("OkButton", QStringLiteral("ตกลง"), QStringLiteral("ตกลง ใช้วันหยุดตามรายการนี้"), this);
    cancelButton = makeButton("CancelButton", QStringLiteral("ยกเลิก"), QStringLiteral("ยกเลิก ไม่เปลี่ยนวันหยุด"), this);

    report = new QPlainTextEdit(this);
    report->setObjectName(QStringLiteral("Report"));
    report->setAccessibleName(QStringLiteral("ผลการทำงาน"));
    report->setReadOnly(true);
    // Comes after setReadOnly(), which sets the interaction flags itself and would undo this. With
    // keyboard selection a report can be read and copied without a mouse.
    report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    report->setTabChangesFocus(true);
    report->setMaximumHeight(90);

    // ---- placed: the list above, the fields with their problems beside them, the commands
    auto* fields = new QGridLayout;
    const auto fieldRow = [&](int row, const QString& caption, QLineEdit* field, QLabel* problem) {
        QLabel* label = makeLabel(caption, this);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        if (problem)
            fields->addWidget(problem, row, 2);
    };
    fieldRow(0, QStringLiteral("วันที่"), firstField, firstProblem);
    fieldRow(1, QStringLiteral("ถึงวันที่"), lastField, lastProblem);
    // The name has no problem label: entryFromFields() puts whatever it finds beside one of the
    // two date fields.
    fieldRow(2, QStringLiteral("ชื่อ"), nameField, nullptr);
    fields->addWidget(hint, 3, 1, 1, 2);
    fields->setColumnMinimumWidth(1, 160);
    fields->setColumnStretch(2, 1);
    firstField->setMinimumWidth(160);
    firstProblem->setMinimumWidth(220);

    auto* edits = new QHBoxLayout;
    edits->addWidget(addButton);
    edits->addWidget(changeButton);
    edits->addWidget(removeButton);
    edits->addStretch(1);
    edits->addWidget(importButton);
    edits->addWidget(exportButton);

    auto* ends = new QHBoxLayout;
    ends->addStretch(1);
    ends->addWidget(okButton);
    ends->addWidget(cancelButton);

    auto* all = new QVBoxLayout(this);
    all->addWidget(heading);
    all->addWidget(about);
    all->addWidget(list, 1);
    all->addLayout(fields);
    all->addLayout(edits);
    all->addWidget(report);
    all->addLayout(ends);

    // Tab goes as the eye does: down the window, left to right.
    const QList<QWidget*> order { list, firstField, lastField, nameField, addButton, changeButton, removeButton,
                                  importButton, exportButton, report, okButton, cancelButton };
    // Each call puts one widget right after the one before it, so the pairs have to be joined from
    // the front of the list to its end.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A row counts as chosen when it is both current and selected, and either can change without
    // the other, so both signals are heard. chosenChanged() compares with m_shownRow, so a
    // repeated call for the same row does not fill the fields again.
    connect(list, &QTreeWidget::currentItemChanged, this, &HolidaysWindow::chosenChanged);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &HolidaysWindow::chosenChanged);
    for (QLineEdit* field : { firstField, lastField, nameField }) {
        // textEdited comes from the user's typing, not from setText() or clear(), so m_typed stays
        // false while the window itself fills or empties the fields.
        connect(field, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        // Enter in a field does what the list suggests: with a row chosen it changes that row,
        // otherwise it adds a new entry.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (chosenRow() >= 0)
                changeEntry();
            else
                addEntry();
        });
    }
    connect(addButton, &QPushButton::clicked, this, &HolidaysWindow::addEntry);
    connect(changeButton, &QPushButton::clicked, this, &HolidaysWindow::changeEntry);
    connect(removeButton, &QPushButton::clicked, this, &HolidaysWindow::removeEntry);
    connect(importButton, &QPushButton::clicked, this, &HolidaysWindow::importCalendarFile);
    connect(exportButton, &QPushButton::clicked, this, &HolidaysWindow::exportCalendarFile);
    connect(okButton, &QPushButton::clicked, this, &HolidaysWindow::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &HolidaysWindow::cancel);

    resize(620, 560);
    updateButtons();
}

void HolidaysWindow::open(const Holidays& holidays)
{
    // Already open: the window only comes to the front, and the holidays passed in are not taken,
    // so edits under way are kept.
    if (isVisible() && !m_finished) {
        raise();
        activateWindow();
        return;
    }
    m_entries = holidays.entries();
    showEntries();
    clearFields();
    report->clear();
    // From here on, closing the window counts as a cancel, until finish() or closeEvent() sets the
    // flag again.
    m_finished = false;
    // Centred by the window's present size: at 620 by 560, rect().center() is (309, 279), and the
    // top left corner goes that far left of and above the middle of the free screen area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    firstField->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- the list

int HolidaysWindow::chosenRow() const
{
    // Being current is not enough: showEntries() makes a row current without selecting it, just to
    // give the arrow keys a starting place. Without the second test that row would be changed or
    // removed though nobody chose it.
    const QTreeWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

// Rebuilds the rows so that row i shows m_entries[i]; the other methods use a row number directly
// as an index into m_entries. The row made current is the last one that starts on or before
// `near`: with entries starting on the 1st, 10th and 20th, the 10th gives row 1. Without a valid
// date it is row 0.
void HolidaysWindow::showEntries(const QDate& near)
{
    {
        // Without this, clearing and filling the list would call chosenChanged() halfway through,
        // while the rows and m_entries do not yet match.
        const QSignalBlocker blocker(list);
        list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(m_entries.size());
        int nearRow = 0;
        for (const DayOff& e : std::as_const(m_entries)) {
            if (near.isValid() && e.first <= near)
                nearRow = int(items.size());
            items.append(new QTreeWidgetItem(QStringList { datesText(e), e.name }));
        }
        list->addTopLevelItems(items);
        // Nothing chosen; the list's keys go on from the entry last put in (or the first).
        if (!items.isEmpty()) {
            const QModelIndex at = list->model()->index(nearRow, 0);
            // NoUpdate moves the current row and leaves the selection empty, so chosenRow() still
            // answers -1.
            list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
            list->scrollTo(at);
        }
    }
    // With the signals blocked, chosenChanged() did not run, so its bookkeeping is done here. Row
    // numbers may now mean other entries; -1 makes the next choice fill the fields even if its
    // number is the same as before.
    m_shownRow = -1;
    updateButtons();
}

void HolidaysWindow::chosenChanged()
{
    updateButtons();
    const int row = chosenRow();
    if (row == m_shownRow)
        return; // the same row: what is typed over it stays
    m_shownRow = row;
    // When the choice is lifted the fields keep their text, and addEntry() can take it as a new
    // entry.
    if (row < 0)
        return;
    const DayOff& e = m_entries.at(row);
    firstField->setText(ThaiDate::format(e.first));
    // A one-day entry leaves the last date empty, which entryFromFields() reads back as the same
    // day.
    lastField->setText(e.last == e.first ? QString() : ThaiDate::format(e.last));
    nameField->setText(e.name);
    setProblem(firstField, firstProblem, QString());
    setProblem(lastField, lastProblem, QString());
    // The fields now repeat what the list holds. Choosing a row and then confirming therefore
    // changes nothing.
    m_typed = false;
}

void HolidaysWindow::clearFields()
{
    for (QLineEdit* field : { firstField, lastField, nameField })
        field->clear();
    setProblem(firstField, firstProblem, QString());
    setProblem(lastField, lastProblem, QString());
    m_typed = false;
}

void HolidaysWindow::updateButtons()
{
    const bool chosen = chosenRow() >= 0;
    changeButton->setEnabled(chosen);
    removeButton->setEnabled(chosen);
}

void HolidaysWindow::say(const QString& text)
{
    report->setPlainText(text);
}

// An empty problem takes away an earlier one, from the label and from the field's description
// alike.
void HolidaysWindow::setProblem(QLineEdit* field, QLabel* label, const QString& problem)
{
    label->setText(problem);
    // A screen reader reads it with the field.
    field->setAccessibleDescription(problem);
}

// All or nothing: if the new list has a problem, its text is returned and both m_entries and the
// rows stay as they were. An empty string means the list was taken. fromEntries() makes the list
// that is kept, so callers should not count on old row numbers afterwards; `near` says where the
// list should stand instead.
QString HolidaysWindow::replaceEntries(const QList<DayOff>& entries, const QDate& near)
{
    if (const HolidayProblem problem = Holidays::problem(entries); problem.any())
        return Texts::holidayProblem(problem);
    m_entries = Holidays::fromEntries(entries).entries();
    showEntries(near);
    return {};
}

// Reads the fields into an entry without touching the list. On failure it returns nothing and the
// reason stands beside a field. Both dates are parsed before the first return, so two bad dates
// are both marked in one go.
std::optional<DayOff> HolidaysWindow::entryFromFields()
{
    setProblem(firstField, firstProblem, QString());
    setProblem(lastField, lastProblem, QString());
    const QString firstText = firstField->text().trimmed();
    const QString lastText = lastField->text().trimmed();
    std::optional<QDate> first, last;
    if (firstText.isEmpty()) {
        setProblem(firstField, firstProblem, QStringLiteral("พิมพ์วันที่หยุด เช่น 17 ธ.ค. 2569"));
    } else {
        const ThaiDate::Parsed parsed = ThaiDate::parse(firstText);
        first = parsed.date;
        setProblem(firstField, firstProblem, Texts::holidayProblem(parsed.problem));
    }
    if (lastText.isEmpty()) {
        // An empty last date means one day. If the first date was missing or unreadable, this
        // copies the empty value, and only the first field is marked.
        last = first;
    } else {
        const ThaiDate::Parsed parsed = ThaiDate::parse(lastText);
        last = parsed.date;
        setProblem(lastField, lastProblem, Texts::holidayProblem(parsed.problem));
    }
    if (!first || !last)
        return std::nullopt;
    // simplified() trims the ends and turns each run of spaces into one: "  New   Year " becomes
    // "New Year".
    const DayOff entry { *first, *last, nameField->text().simplified() };
    if (const HolidayProblem problem = Holidays::problem(entry); problem.any()) {
        // Each date was readable by itself, so what is wrong here concerns the entry as a whole;
        // it is shown beside the last date.
        setProblem(lastField, lastProblem, Texts::holidayProblem(problem));
        return std::nullopt;
    }
    return entry;
}

// Returns whether the entry went in, which confirm() needs to know before it closes the window.
// When it did not, the fields keep their text so that it can be corrected.
bool HolidaysWindow::addEntry()
{
    const std::optional<DayOff> entry = entryFromFields();
    if (!entry)
        return false;
    if (const QString problem = replaceEntries(m_entries + QList<DayOff> { *entry }, entry->first); !problem.isEmpty()) {
        say(QStringLiteral("ไม่ได้เพิ่มวันหยุด: ") + problem);
        return false;
    }
    clearFields();
    say(QStringLiteral("เพิ่มวันหยุด %1 แล้ว").arg(datesText(*entry)));
    firstField->setFocus(Qt::OtherFocusReason);
    return true;
}

bool HolidaysWindow::changeEntry()
{
    const int row = chosenRow();
    if (row < 0) {
        say(QStringLiteral("เลือกวันหยุดในรายการก่อน แล้วจึงแก้ไข"));
        return false;
    }
    const std::optional<DayOff> entry = entryFromFields();
    if (!entry)
        return false;
    // The change is made on a copy, so a refused one leaves m_entries untouched and the row still
    // chosen.
    QList<DayOff> next = m_entries;
    next[row] = *entry;
    if (const QString problem = replaceEntries(next, entry->first); !problem.isEmpty()) {
        say(QStringLiteral("ไม่ได้แก้ไขวันหยุด: ") + problem);
        return false;
    }
    // Rebuilding the list has dropped the choice, so the next Enter in these fields adds an entry
    // instead of changing this one again.
    clearFields();
    say(QStringLiteral("แก้ไขวันหยุดเป็น %1 แล้ว").arg(datesText(*entry)));
    firstField->setFocus(Qt::OtherFocusReason);
    return true;
}

// Removes the chosen row and chooses the one that moves into its place, or the new last row when
// the last was removed: with five entries, removing row 4 leaves four, and min(4, 3) gives row 3.
void HolidaysWindow::removeEntry()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    const DayOff gone = m_entries.takeAt(row);
    showEntries();
    // Must come before the next row is chosen: choosing fills the fields, and clearing afterwards
    // would empty them while the row stays chosen.
    clearFields();
    // The row after it is chosen next, so that Delete held down goes on removing.
    if (!m_entries.isEmpty())
        list->setCurrentItem(list->topLevelItem(std::min<int>(row, int(m_entries.size()) - 1)));
    say(QStringLiteral("ลบวันหยุด %1 แล้ว").arg(datesText(gone)));
}

// ---------------------------------------------------------------- calendars

void HolidaysWindow::importCalendarFile()
{
    if (!m_files.calendarToOpen)
        return;
    const QString path = m_files.calendarToOpen(this, m_folder);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Kept even if reading the file fails, and shared with the export, so the next dialog of
    // either kind starts in this folder.
    m_folder = info.absolutePath();
    const QString name = info.fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("เปิดไฟล์ %1 ไม่ได้ (%2) วันหยุดไม่เปลี่ยน").arg(name, file.errorString()));
        return;
    }
    // One byte over the limit is enough to refuse a file too large.
    const QByteArray bytes = file.read(CalendarImport::kMaxBytes + 1);
    // A read that breaks off can still return some bytes, so the error is asked for separately;
    // otherwise a part of the calendar could be taken for the whole.
    if (file.error() != QFileDevice::NoError) {
        say(QStringLiteral("อ่านไฟล์ %1 ไม่ได้ (%2) วันหยุดไม่เปลี่ยน").arg(name, file.errorString()));
        return;
    }
    const CalendarImport result = importCalendar(bytes, m_clock.now().date());
    if (!result.ok()) {
        say(QStringLiteral("%1: %2").arg(name, Texts::calendarRefusal(result.refusal)));
        return;
    }
    QStringList lines;
    // A readable calendar with nothing to take is not a failure: the flow goes on, so that the
    // report can still list what was left out and why.
    if (result.taken.isEmpty()) {
        lines << QStringLiteral("ไฟล์ %1 ไม่มีวันหยุดทั้งวันที่นำเข้าได้ วันหยุดไม่เปลี่ยน").arg(name);
    } else if (const QString problem = replaceEntries(m_entries + result.taken); !problem.isEmpty()) {
        // The file's entries go in together or not at all, so after a refusal there is no
        // half-imported calendar to sort out.
        say(QStringLiteral("ไม่ได้นำเข้าวันหยุดจากไฟล์ %1: %2 วันหยุดไม่เปลี่ยน").arg(name, problem));
        return;
    } else {
        clearFields();
        // Both counts are of the file's own entries, before they are joined with those already
        // listed, so the list need not grow by the same number.
        lines << QStringLiteral("นำเข้าจากไฟล์ %1: ได้วันหยุด %L2 รายการ รวม %L3 วัน")
                     .arg(name)
                     .arg(result.taken.size())
                     .arg(daysIn(result.taken));
    }
    if (!result.left.isEmpty()) {
        lines << QStringLiteral("ไม่ได้นำเข้า %L1 รายการ:").arg(result.left.size());
        // With 250 entries left out, 200 are named and the line after them tells of the remaining
        // 50.
        for (qsizetype i = 0; i < result.left.size() && i < kLeftShown; ++i) {
            const CalendarImport::Left& left = result.left.at(i);
            lines << QStringLiteral("• %1: %2")
                         .arg(left.summary.isEmpty() ? QStringLiteral("(ไม่มีชื่อ)") : left.summary, Texts::leftOut(left.why));
        }
        if (result.left.size() > kLeftShown)
            lines << QStringLiteral("และอีก %L1 รายการ").arg(result.left.size() - kLeftShown);
    }
    // The import has changed only the working copy, so the user is told that it still has to be
    // confirmed.
    if (!result.taken.isEmpty())
        lines << QStringLiteral("วันหยุดที่นำเข้าจะใช้เมื่อกด ตกลง");
    say(lines.join(QLatin1Char('\n')));
}

void HolidaysWindow::exportCalendarFile()
{
    // The export writes the list as it stands in the window, with changes not yet confirmed; text
    // typed in the fields but not added is not part of it.
    if (m_entries.isEmpty()) {
        say(QStringLiteral("ยังไม่มีวันหยุดให้ส่งออก"));
        return;
    }
    if (!m_files.calendarToSave)
        return;
    const QString folder = m_folder.isEmpty() ? QDir::homePath() : m_folder;
    QString path = m_files.calendarToSave(this, QDir(folder).filePath(QStringLiteral("วันหยุด.ics")));
    if (path.isEmpty())
        return;
    // A name without a suffix gets one: "days" becomes "days.ics", while "days.txt" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    m_folder = QFileInfo(path).absolutePath();
    const QByteArray bytes = exportCalendar(m_entries, m_clock.now());
    // Written whole or not at all: a file that was there stays as it was on a failure.
    QSaveFile file(path);
    // The order matters: commit() is what puts the new file in place, and it is reached only after
    // every byte has been written. If an earlier step fails, the temporary file is dropped with
    // the QSaveFile.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        say(QStringLiteral("บันทึกไฟล์ %1 ไม่ได้ (%2) ยังไม่ได้ส่งออกวันหยุด").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    say(QStringLiteral("ส่งออกวันหยุด %L1 รายการไปที่ไฟล์ %2 แล้ว").arg(m_entries.size()).arg(QDir::toNativeSeparators(path)));
}

// ---------------------------------------------------------------- the end

void HolidaysWindow::confirm()
{
    // What is still typed in the fields is meant to go in: a date typed and never added would
    // otherwise be lost without a word.
    const bool anythingTyped = !firstField->text().trimmed().isEmpty() || !lastField->text().trimmed().isEmpty()
        || !nameField->text().trimmed().isEmpty();
    // m_typed leaves out text that came from choosing a row, and anythingTyped leaves out fields
    // the user emptied again; in both cases there is nothing to put in.
    if (m_typed && anythingTyped) {
        const bool put = chosenRow() >= 0 ? changeEntry() : addEntry();
        if (!put)
            return; // why, beside the fields or in the report
    }
    // Finished before the signal goes out, so a receiver finds the window hidden and may close or
    // reopen it without a cancelled being sent as well.
    finish();
    emit accepted(holidays());
}

// The edited copy is not restored here; the next open() replaces it.
void HolidaysWindow::cancel()
{
    finish();
    emit cancelled();
}

void HolidaysWindow::finish()
{
    m_finished = true;
    hide();
}

void HolidaysWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike QDialog, does not turn Escape into a cancel, so it is done here.
    // Escape with a modifier is passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HolidaysWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window's own close button: as the cancel button.
    if (!m_finished) {
        // Set before the signal, so that a close asked for by a receiver does not report a second
        // cancel. After finish() the flag is already set, and a late close stays silent.
        m_finished = true;
        emit cancelled();
    }
    event->accept();
}

// Returning true keeps a handled key from the tree view. Without a chosen row, Delete and Enter go
// on to the view as usual.
bool HolidaysWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && chosenRow() >= 0) {
            removeEntry();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && chosenRow() >= 0) {
            // To change it: the chosen row is in the fields already.
            firstField->setFocus(Qt::TabFocusReason);
            // With the whole date selected, typing replaces it at once.
            firstField->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvana
