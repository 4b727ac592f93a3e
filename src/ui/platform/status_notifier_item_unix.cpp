/*
 * Puts a notification icon with a three-entry menu on the D-Bus session bus and reports what the
 * user does with it as Qt signals. The structs and their stream operators give the wire forms; two
 * adaptors on two plain child objects answer the host, one for the icon and one for its menu,
 * reading their data from StatusNotifierItem and handing requests back to it. Showing exports both
 * objects, takes a bus name and then registers that name with the watcher, in this order; a
 * non-empty m_serviceName marks the icon as shown. Beside this runs the question whether a host is
 * present, asked once while the constructor waits and later without waiting, with a counter that
 * drops outdated answers.
 */
#include "ui/platform/status_notifier_item_unix.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace orvana {

// ---------------------------------------------------------------- what goes over the bus

// An icon picture: width, height and ARGB32 pixels in network byte order, a(iiay).
struct SniPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes, row after row without padding.
    QByteArray bytes;
};

// The item's tip: icon name, icon pictures, title and text, (sa(iiay)ss).
struct SniToolTip {
    QString iconName;
    QList<SniPixmap> pixmaps;
    QString title;
    QString text;
};

// A menu entry with its properties, (ia{sv}).
struct TrayMenuItem {
    int id = 0;
    QVariantMap properties;
};

// A menu entry with its properties and the entries under it, (ia{sv}av).
struct TrayMenuLayout {
    // Id 0 is the root, which has no label of its own and only holds the entries.
    int id = 0;
    QVariantMap properties;
    QList<TrayMenuLayout> children;
};

// One event of a group of menu events, (isvu).
struct TrayMenuEvent {
    int id = 0;
    QString eventId;
    // The event's data and time have to be read, as they are part of the wire form, but
    // TrayMenuAdaptor::Event makes no use of them.
    QDBusVariant data;
    uint timestamp = 0;
};

} // namespace orvana

// These stand outside the namespace because the macro specialises a Qt template, which has to be
// done at global scope; hence the namespace closes above and opens again below.
Q_DECLARE_METATYPE(orvana::SniPixmap)
Q_DECLARE_METATYPE(orvana::SniToolTip)
Q_DECLARE_METATYPE(orvana::TrayMenuItem)
Q_DECLARE_METATYPE(orvana::TrayMenuLayout)
Q_DECLARE_METATYPE(orvana::TrayMenuEvent)

namespace orvana {

// The stream operators stay in the namespace of their types, where Qt's templates find them by
// argument-dependent lookup. The order of the fields is the wire signature, so a writer and its
// reader must change together and keep to the signature noted at the struct.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& pixmap)
{
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.bytes;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& pixmap)
{
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.pixmaps << tip.title << tip.text;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const TrayMenuItem& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TrayMenuItem& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

// A D-Bus signature cannot contain itself, so the children travel as variants and the tree's depth
// stays out of the type. The array names its element type up front, which gives it the signature
// "av" even when there are no children.
QDBusArgument& operator<<(QDBusArgument& arg, const TrayMenuLayout& layout)
{
    arg.beginStructure();
    arg << layout.id << layout.properties;
    // The entries under this one: each a variant holding an entry of the same shape.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const TrayMenuLayout& child : layout.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TrayMenuLayout& layout)
{
    arg.beginStructure();
    arg >> layout.id >> layout.properties;
    // The target may have been used before; without this the entries read would be added to its
    // old ones.
    layout.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // The variant holds the child in its packed form; qdbus_cast unpacks it through this same
        // operator, and so goes down the tree level by level.
        layout.children.append(qdbus_cast<TrayMenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const TrayMenuEvent& event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TrayMenuEvent& event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// Must run before values of these types are sent or received, so the item's constructor calls it
// first. The static local makes further calls do nothing. A type comes after those it is built
// from, because its signature is worked out from theirs: SniPixmap, then its list, then
// SniToolTip, which contains that list.
void registerBusTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<QList<SniPixmap>>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<TrayMenuItem>();
        qDBusRegisterMetaType<QList<TrayMenuItem>>();
        qDBusRegisterMetaType<TrayMenuLayout>();
        qDBusRegisterMetaType<TrayMenuEvent>();
        qDBusRegisterMetaType<QList<TrayMenuEvent>>();
        return true;
    }();
    Q_UNUSED(done);
}

// The watcher's answer to whether a host that shows the items has registered with it.
QDBusMessage hostQuestion()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // The reply to Get is a single variant around the value, so both places that read the answer
    // unwrap a QDBusVariant before they take the bool.
    ask << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return ask;
}

// The icon drawn at the sizes panels ask for, as the item's pictures.
QList<SniPixmap> picturesOf(const QIcon& icon)
{
    QList<SniPixmap> pictures;
    for (const int size : { 16, 22, 24, 32, 48, 64 }) {
        // The ratio 1.0 keeps the sizes in real pixels whatever the screen's scaling. QIcon may
        // return a picture smaller than asked for, so the size sent is read from the image and not
        // taken from the loop.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // An icon that cannot be drawn gives a null image; that size is left out, and an empty
        // icon ends in an empty list.
        if (image.isNull())
            continue;
        SniPixmap picture;
        picture.width = image.width();
        picture.height = image.height();
        // A 16 by 16 picture takes 16 * 16 * 4 = 1024 bytes. The cast comes before the
        // multiplication so that the product is worked out in the wider type.
        picture.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<uchar*>(picture.bytes.data());
        // Each pixel is a native 32-bit number, 0xAARRGGBB, and is written highest byte first:
        // 0xFF112233 becomes FF 11 22 33 on any machine. Reading line by line through
        // constScanLine avoids relying on how the image lays out its rows.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian<quint32>(line[x], out);
        }
        pictures.append(picture);
    }
    return pictures;
}

} // namespace

// ---------------------------------------------------------------- the item

class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ none)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ none)
    Q_PROPERTY(QList<orvana::SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(QList<orvana::SniPixmap> OverlayIconPixmap READ noPictures)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(QList<orvana::SniPixmap> AttentionIconPixmap READ noPictures)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(orvana::SniToolTip ToolTip READ toolTip)

public:
    StatusNotifierItemAdaptor(QObject* exported, StatusNotifierItem& item)
        : QDBusAbstractAdaptor(exported), m_item(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("orvana"); }
    QString title() const { return m_item.title(); }
    QString status() const { return QStringLiteral("Active"); }
    // No window is tied to the item.
    int windowId() const { return 0; }
    QString none() const { return {}; }
    QDBusObjectPath menu() const { return QDBusObjectPath(kMenuPath); }
    // Tells hosts that the item is more than its menu, so that a primary click can come as
    // Activate.
    bool itemIsMenu() const { return false; }
    // The pictures are drawn at the first read and kept, since both IconPixmap and ToolTip ask for
    // them. An empty list counts as not drawn yet, so an icon without pictures is tried again at
    // each read.
    QList<SniPixmap> iconPixmap() const
    {
        if (m_pictures.isEmpty())
            m_pictures = picturesOf(m_item.icon());
        return m_pictures;
    }
    QList<SniPixmap> noPictures() const { return {}; }
    SniToolTip toolTip() const { return { QString(), iconPixmap(), m_item.title(), m_item.toolTipText() }; }

    // The signals carry no values: a host reads Title and ToolTip again after them. Both go out
    // because a new tip may change its first line, the lines after it, or both.
    void tipChanged()
    {
        emit NewTitle();
        emit NewToolTip();
    }

public slots:
    void Activate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item.requestActivate();
    }
    void SecondaryActivate(int x, int y) // the middle button: nothing
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }
    void ContextMenu(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item.requestContextMenu();
    }
    // Does nothing, but stays exported so that a host's call gets an answer and not an
    // unknown-method error.
    void Scroll(int delta, const QString& orientation)
    {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }

signals:
    // A signal emitted on an adaptor is passed on to the bus by Qt while its object is exported,
    // so emitting is all that is needed to send it.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // The item owns the exported object and through it this adaptor, so the reference lasts as
    // long as the adaptor is in use.
    StatusNotifierItem& m_item;
    mutable QList<SniPixmap> m_pictures;
};

// ---------------------------------------------------------------- its menu

class TrayMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    TrayMenuAdaptor(QObject* exported, StatusNotifierItem& item, QString showLabel, QString todayLabel, QString exitLabel)
        : QDBusAbstractAdaptor(exported)
        , m_item(item)
        , m_showLabel(std::move(showLabel))
        , m_todayLabel(std::move(todayLabel))
        , m_exitLabel(std::move(exitLabel))
    {
    }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // QtDBus sends the return value first and then the reference parameter, so the reply is the
    // revision followed by the layout. A depth of 0 asks for the parent alone; as the menu is one
    // level deep, 1 and -1 both bring all the entries. For a parent other than 0 the list of
    // children stays empty.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, orvana::TrayMenuLayout& layout)
    {
        layout = TrayMenuLayout { parentId, properties(parentId, propertyNames), {} };
        if (parentId == 0 && recursionDepth != 0) {
            for (const int id : kEntries)
                layout.children.append(TrayMenuLayout { id, properties(id, propertyNames), {} });
        }
        return kRevision;
    }
    // An empty list of ids asks for everything: the root and the entries, 0, 1, 3, 2. Ids the menu
    // does not have are left out of the answer.
    QList<orvana::TrayMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        QList<TrayMenuItem> items;
        const QList<int> all { 0, kEntries[0], kEntries[1], kEntries[2] };
        for (const int id : ids.isEmpty() ? all : ids) {
            if (all.contains(id))
                items.append(TrayMenuItem { id, properties(id, propertyNames) });
        }
        return items;
    }
    QDBusVariant GetProperty(int id, const QString& name)
    {
        return QDBusVariant(properties(id, { name }).value(name));
    }
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        // Other events, such as hovering or opening, are ignored; an id that is no entry is
        // dropped by chooseMenuEntry.
        if (eventId == QLatin1String("clicked"))
            m_item.chooseMenuEntry(id);
    }
    // Passes on the events whose ids are entries and returns the other ids. For events on 1, 9 and
    // 2 it handles 1 and 2 and returns 9; the root's id 0 is returned as well.
    QList<int> EventGroup(const QList<orvana::TrayMenuEvent>& events)
    {
        QList<int> unknown;
        for (const TrayMenuEvent& event : events) {
            if (isEntry(event.id))
                Event(event.id, event.eventId, event.data, event.timestamp);
            else
                unknown.append(event.id);
        }
        return unknown;
    }
    bool AboutToShow(int id)
    {
        Q_UNUSED(id);
        return false; // the menu never changes
    }
    // The returned list names menus that need a new layout, and there are none; idErrors is the
    // second value of the reply. The root is a valid id here, though isEntry refuses it, so it is
    // tested for separately.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        idErrors.clear();
        for (const int id : ids) {
            if (id != 0 && !isEntry(id))
                idErrors.append(id);
        }
        return {};
    }

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // Stays the same because the labels are const and the entries fixed; a menu that could change
    // would have to raise it and emit LayoutUpdated.
    static constexpr uint kRevision = 1;

    // The entries in the menu's order.
    static constexpr int kEntries[] = { StatusNotifierItem::ShowWindowEntry, StatusNotifierItem::TodayEntry,
                                        StatusNotifierItem::ExitEntry };
    static bool isEntry(int id) { return std::find(std::begin(kEntries), std::end(kEntries), id) != std::end(kEntries); }

    // An empty `wanted` means all properties; otherwise names the entry lacks are passed over.
    // Asking entry 2 for "label" and "icon-name" gives only "label", with the exit text. An
    // unknown id has no properties.
    QVariantMap properties(int id, const QStringList& wanted) const
    {
        QVariantMap all;
        if (id == 0) {
            all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else if (isEntry(id)) {
            all.insert(QStringLiteral("label"), id == StatusNotifierItem::ShowWindowEntry ? m_showLabel
                                                    : id == StatusNotifierItem::TodayEntry    ? m_todayLabel
                                                                                              : m_exitLabel);
            all.insert(QStringLiteral("enabled"), true);
            all.insert(QStringLiteral("visible"), true);
        }
        if (wanted.isEmpty())
            return all;
        QVariantMap some;
        for (const QString& name : wanted) {
            if (all.contains(name))
                some.insert(name, all.value(name));
        }
        return some;
    }

    StatusNotifierItem& m_item;
    const QString m_showLabel;
    const QString m_todayLabel;
    const QString m_exitLabel;
};

// ---------------------------------------------------------------- registration

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QString& showLabel, const QString& todayLabel,
                                       const QString& exitLabel, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    registerBusTypes();
    // ExportAdaptors exports all adaptors attached to an object, so the item and its menu each get
    // an object of their own to keep each interface at its own path.
    m_itemObject = new QObject(this);
    m_itemAdaptor = new StatusNotifierItemAdaptor(m_itemObject, *this);
    m_menuObject = new QObject(this);
    // The pointer is not kept: the adaptor belongs to m_menuObject and is deleted with it.
    new TrayMenuAdaptor(m_menuObject, *this, showLabel, todayLabel, exitLabel);
    // Without a bus the item remains usable but idle: no host is present, and show() returns at
    // once.
    if (!m_bus.isConnected())
        return;

    m_watcherWatch = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherWatch, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierItem::onWatcherOwnerChanged);
    // These connections find the slot by name, so onHostsChanged has to stay a declared slot.
    m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(onHostsChanged()));
    m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QStringLiteral("StatusNotifierHostUnregistered"),
                  this, SLOT(onHostsChanged()));

    // Asked once and waited for at the start, so that the program knows which icon to put up
    // before it puts up any; a bus that does not answer within the half second counts as no host.
    const QDBusMessage answer = m_bus.call(hostQuestion(), QDBus::Block, 500);
    // An error or a timeout leaves m_hostPresent false. The field is set directly, without
    // hostPresenceChanged, since nobody can be connected to the signal during construction.
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
        m_hostPresent = qvariant_cast<QDBusVariant>(answer.arguments().constFirst()).variant().toBool();
}

// The exported objects are children and are deleted after this body, so they are still alive while
// hide() takes them off the bus.
StatusNotifierItem::~StatusNotifierItem()
{
    hide();
}

void StatusNotifierItem::show(const QIcon& icon, const QString& tip)
{
    // While the icon is shown, a second call is ignored altogether, its icon and tip included.
    if (isShown() || !m_bus.isConnected())
        return;
    m_icon = icon;
    m_tip = tip;
    // A new name for each showing, as a host may still hold on to the one taken off last.
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++m_shownCount);
    // The objects go up before the name, so whoever sees the name finds them there. The chain
    // stops at the first failure, and the cleanup below takes off whatever had been put up.
    if (!m_bus.registerObject(kItemPath, m_itemObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerObject(kMenuPath, m_menuObject, QDBusConnection::ExportAdaptors)
        || !m_bus.registerService(name)) {
        qWarning("The notification icon could not be put on the session bus: %s",
                 qUtf8Printable(m_bus.lastError().message()));
        m_bus.unregisterObject(kItemPath);
        m_bus.unregisterObject(kMenuPath);
        return;
    }
    // Set only once all three steps have worked, and before registering, because
    // registerWithWatcher() does nothing while isShown() is false.
    m_serviceName = name;
    registerWithWatcher();
}

// The watcher gets no call of its own here; giving up the bus name is what ends the registration.
void StatusNotifierItem::hide()
{
    if (!isShown())
        return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterObject(kMenuPath);
    m_serviceName.clear();
}

void StatusNotifierItem::setTip(const QString& tip)
{
    if (tip == m_tip)
        return;
    // Kept even while the icon is not shown, though the next show() brings a tip of its own.
    m_tip = tip;
    if (isShown())
        m_itemAdaptor->tipChanged();
}

// For the tip "A\nB\nC" the title is "A" and toolTipText() gives "B\nC"; a tip of one line leaves
// the text empty.
QString StatusNotifierItem::title() const
{
    return m_tip.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString StatusNotifierItem::toolTipText() const
{
    return m_tip.section(QLatin1Char('\n'), 1).trimmed();
}

// This and the two methods below post the signal to the event loop, so it is emitted only after
// the D-Bus call that led here has returned.
void StatusNotifierItem::requestActivate()
{
    QMetaObject::invokeMethod(this, &StatusNotifierItem::activated, Qt::QueuedConnection);
}

void StatusNotifierItem::requestContextMenu()
{
    QMetaObject::invokeMethod(this, &StatusNotifierItem::contextMenuRequested, Qt::QueuedConnection);
}

// Ids outside the enum, the root's 0 among them, match no branch and are dropped.
void StatusNotifierItem::chooseMenuEntry(int id)
{
    if (id == ShowWindowEntry)
        QMetaObject::invokeMethod(this, &StatusNotifierItem::showWindowChosen, Qt::QueuedConnection);
    else if (id == TodayEntry)
        QMetaObject::invokeMethod(this, &StatusNotifierItem::todayListChosen, Qt::QueuedConnection);
    else if (id == ExitEntry)
        QMetaObject::invokeMethod(this, &StatusNotifierItem::exitChosen, Qt::QueuedConnection);
}

// Runs after show() and again whenever a watcher takes over the name, as a new watcher knows
// nothing of earlier registrations. The call does not wait, so a slow panel cannot hold up the
// window.
void StatusNotifierItem::registerWithWatcher()
{
    if (!isShown())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<> reply = *done;
        // No watcher yet is the usual case at login: the item registers when one comes.
        if (reply.isError() && reply.error().type() != QDBusError::ServiceUnknown)
            qWarning("The notification icon could not register with the panel: %s",
                     qUtf8Printable(reply.error().message()));
        done->deleteLater();
    });
}

// Each question takes the next number, and only the answer to the latest counts. If question 5 is
// still open when a host change sends question 6, answer 5 is dropped even if it arrives last. An
// error counts as no host.
void StatusNotifierItem::askWhetherHostPresent()
{
    const quint64 query = ++m_hostQuery;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, query](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (query == m_hostQuery)
            setHostPresent(!reply.isError() && reply.value().variant().toBool());
        done->deleteLater();
    });
}

void StatusNotifierItem::onWatcherOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner)
{
    Q_UNUSED(service);
    Q_UNUSED(oldOwner);
    // An empty new owner means the watcher has left the bus. When one watcher replaces another
    // directly, the steps below run without first reporting the host as gone.
    if (newOwner.isEmpty()) {
        ++m_hostQuery; // an answer still on its way is of the watcher that went
        setHostPresent(false);
        return;
    }
    registerWithWatcher();
    askWhetherHostPresent();
}

// Asks again and does not conclude from the signal itself: when one of two hosts leaves, the other
// is still there, and only the watcher's property tells.
void StatusNotifierItem::onHostsChanged()
{
    askWhetherHostPresent();
}

// Both the answers and the loss of the watcher come through here, so hostPresenceChanged is
// emitted only on a real change and after hostPresent() already gives the new value.
void StatusNotifierItem::setHostPresent(bool present)
{
    if (present == m_hostPresent)
        return;
    m_hostPresent = present;
    emit hostPresenceChanged(present);
}

} // namespace orvana

#include "status_notifier_item_unix.moc"
