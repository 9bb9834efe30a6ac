#pragma once

#include "FixtureHome.h"
#include "QmlHarness.h"

#include "core/PermissionsManager.h"
#include "platform/Places.h"
#include "platform/Workspace.h"

#include <QColor>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <memory>

// Full Disk Access injected through the probe seam: the home folder's
// permission database exists, and opens only while access is granted. Only
// the macOS places have the probe: they are selected (the fixture home
// restores the table).
class InjectedAccess {
public:
    InjectedAccess(const FixtureHome& home, bool granted) : m_granted(std::make_shared<bool>(granted))
    {
        Places::select(Places::Table::macOS);
        const QString db = home.writeText(QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db"), "x");
        PermissionsManager::setProbeOpener(
            [db, granted = m_granted](const QString& path) { return path != db || *granted; });
    }
    ~InjectedAccess() { PermissionsManager::setProbeOpener({}); }
    InjectedAccess(const InjectedAccess&) = delete;
    InjectedAccess& operator=(const InjectedAccess&) = delete;

    // What the next probe answers.
    void set(bool granted) { *m_granted = granted; }

private:
    std::shared_ptr<bool> m_granted;
};

// A places table (and with it the platform words) selected for the lifetime
// of the object, for a test without a fixture home; a test with one passes
// the table to its FixtureHome instead.
class SelectedTable {
public:
    explicit SelectedTable(Places::Table table) : m_saved(Places::selected()) { Places::select(table); }
    ~SelectedTable() { Places::select(m_saved); }
    SelectedTable(const SelectedTable&) = delete;
    SelectedTable& operator=(const SelectedTable&) = delete;

private:
    Places::Table m_saved;
};

// Records the addresses handed to the system instead of opening them.
class OpenedAddresses {
public:
    OpenedAddresses()
    {
        Workspace::setHandler([this](Workspace::Action action, const QString& target) {
            if (action == Workspace::Action::OpenUrl)
                list << target;
            return true;
        });
    }
    ~OpenedAddresses() { Workspace::setHandler({}); }
    OpenedAddresses(const OpenedAddresses&) = delete;
    OpenedAddresses& operator=(const OpenedAddresses&) = delete;

    QStringList list;
};

namespace ViewTest {

inline QQuickItem* item(QmlHarness& qml, const char* name) { return qml.find(QString::fromLatin1(name)); }

// A left click in the middle of the item, as a user makes it.
inline bool click(QmlHarness& qml, const char* name)
{
    QQuickItem* target = item(qml, name);
    if (!target || !target->isVisible())
        return false;
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(qml.window(), Qt::LeftButton, {}, centre);
    return true;
}

inline QString text(QmlHarness& qml, const char* name)
{
    QQuickItem* target = item(qml, name);
    return target ? target->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// As #aarrggbb, so that colours made from floats and from bytes compare.
inline QString hex(const QColor& color) { return color.name(QColor::HexArgb); }
inline QString color(QmlHarness& qml, const char* name)
{
    QQuickItem* target = item(qml, name);
    return target ? hex(target->property("color").value<QColor>()) : QString();
}

// Shown: the item and every item above it are visible.
inline bool shown(QmlHarness& qml, const char* name)
{
    QQuickItem* target = item(qml, name);
    return target && target->isVisible();
}

// The item's own objectName'd descendant.
inline QQuickItem* child(QQuickItem* parent, const char* name)
{
    return parent ? parent->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

// The first item named `name` among `root` and its visual descendants
// (repeater delegates have no object parent, so findChild misses them).
inline QQuickItem* descendant(QQuickItem* root, const char* name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(name))
        return root;
    for (QQuickItem* item : root->childItems()) {
        if (QQuickItem* found = descendant(item, name))
            return found;
    }
    return nullptr;
}

} // namespace ViewTest
