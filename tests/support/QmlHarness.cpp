/*
 * Hosts QML for a test. The harness owns the engine, a window and the loaded root item. Both load
 * paths compile a component and create it with initial properties, and finish() then places the
 * root item into a new window of the given size, shows it and waits until it is exposed. find()
 * searches both the visual and the object children below that root.
 */
#include "QmlHarness.h"
#include "TestPaths.h"

#include <QDir>
#include <QQmlComponent>
#include <QTest>

QmlHarness::QmlHarness() : m_engine(std::make_unique<QQmlEngine>())
{
    // With this import path, modules stored in the resources are found from `qrc:/`.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

QmlHarness::~QmlHarness()
{
    // The root is deleted first, then the window, and the engine last. Because m_root is a
    // QPointer, it reads as null if the root has already been deleted.
    delete m_root;
    m_window.reset();
    m_engine.reset();
}

QQuickItem* QmlHarness::loadSource(const QByteArray& qml, const QVariantMap& properties, QSize size)
{
    QQmlComponent component(m_engine.get());
    // This URL gives the inline source a base for relative imports under qrc:/tests/.
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Inline.qml")));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    return finish(component.createWithInitialProperties(properties), size);
}

QQuickItem* QmlHarness::loadUrl(const QUrl& url, const QVariantMap& properties, QSize size)
{
    QQmlComponent component(m_engine.get(), url);
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    return finish(component.createWithInitialProperties(properties), size);
}

QQuickItem* QmlHarness::finish(QObject* created, QSize size)
{
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        // A created object that is not an Item, or a failed creation, is deleted before a null
        // result is returned.
        delete created;
        qWarning("QmlHarness: the component's root is not an Item");
        return nullptr;
    }
    // Each load makes a new window, and the previous window is destroyed.
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    m_window->setColor(Qt::black);
    item->setParentItem(m_window->contentItem());
    // Only a dimension the root does not already have is taken from the window size.
    if (item->width() <= 0)
        item->setWidth(size.width());
    if (item->height() <= 0)
        item->setHeight(size.height());
    m_root = item;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("QmlHarness: the window was not exposed");
    return item;
}

QImage QmlHarness::grab()
{
    // Before any successful load there is no window, so the result is an empty image.
    if (!m_window)
        return {};
    return m_window->grabWindow();
}

QString QmlHarness::savePng(const QString& name)
{
    const QString dir = MorvaneTest::artifactsDir();
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    grab().save(path);
    return path;
}

namespace {

// Depth-first through the visual children (delegates of views and repeaters
// have no object parent) and the object children.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    for (QObject* child : item->children()) {
        auto* childItem = qobject_cast<QQuickItem*>(child);
        // Object children whose visual parent is this item were already searched through
        // childItems(), so they are skipped here.
        if (childItem && childItem->parentItem() != item) {
            if (QQuickItem* found = findItem(childItem, name))
                return found;
        }
    }
    return nullptr;
}

} // namespace

QQuickItem* QmlHarness::find(const QString& name) const
{
    return m_root ? findItem(m_root, name) : nullptr;
}
