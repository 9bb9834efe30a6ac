/*
 * Collects every distinct non-blank text reachable from a set of root objects, breadth-first over
 * a work list, and picks out those with macOS-only words. Walk holds the state: follow() queues an
 * object once, and visit() reads its readable string, list, map, variant, JavaScript and
 * QObject-pointer properties through value(). visit() also reads the rows of an item model and
 * queues both visual and QObject children. textsBelow() drains the queue in order; macOnlyTexts()
 * filters its result and sorts it.
 */
#include "WordSweep.h"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QMetaProperty>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>

namespace WordSweep {
namespace {

// Properties whose reading makes something (a layer, anchors) or leads out
// of the window's own content.
bool skipped(const char* name)
{
    static const QSet<QByteArray> names = {"layer", "anchors", "parent", "transitions", "states"};
    return names.contains(QByteArray(name));
}

struct Walk {
    // Every object ever queued, so cycles through properties or shared view models still visit
    // each object once.
    QSet<const QObject*> seen;
    QList<QObject*> todo;
    QStringList texts;
    // Mirrors texts for fast duplicate checks while texts keeps first-seen order.
    QSet<QString> known;

    void add(const QString& text)
    {
        // Whitespace-only text is dropped, but the stored text is untrimmed, so " Save" and "Save"
        // count as two.
        if (!text.trimmed().isEmpty() && !known.contains(text)) {
            known.insert(text);
            texts.append(text);
        }
    }

    void follow(QObject* object)
    {
        if (object && !seen.contains(object)) {
            seen.insert(object);
            todo.append(object);
        }
    }

    void value(const QVariant& v, int depth = 0)
    {
        // Bounds nesting of lists, maps and JavaScript values; a list inside a map inside a list
        // is read at depth 2.
        if (depth > 6 || !v.isValid())
            return;
        const QMetaType type = v.metaType();
        if (type == QMetaType::fromType<QString>()) {
            add(v.toString());
        } else if (type == QMetaType::fromType<QStringList>()) {
            for (const QString& s : v.toStringList())
                add(s);
        } else if (type == QMetaType::fromType<QVariantList>()) {
            for (const QVariant& item : v.toList())
                value(item, depth + 1);
        } else if (type == QMetaType::fromType<QVariantMap>()) {
            for (const QVariant& item : v.toMap())
                value(item, depth + 1);
        } else if (type == QMetaType::fromType<QJSValue>()) {
            const QJSValue js = v.value<QJSValue>();
            // Functions and QObject wrappers are not converted to variants; a wrapped QObject is
            // queued instead.
            if (js.isString() || js.isArray() || (js.isObject() && !js.isCallable() && !js.isQObject()))
                value(js.toVariant(), depth + 1);
            else if (js.isQObject())
                follow(js.toQObject());
        } else if (type.flags().testFlag(QMetaType::PointerToQObject)) {
            follow(v.value<QObject*>());
        }
    }

    void rows(QAbstractItemModel* model, const QModelIndex& parent, int depth)
    {
        const QHash<int, QByteArray> roles = model->roleNames();
        // At most 500 rows per parent and three levels (depth 0 to 2) are read, so a large model
        // cannot stall the sweep.
        const int count = std::min(model->rowCount(parent), 500);
        for (int r = 0; r < count; ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                value(model->data(index, it.key()));
            if (depth < 2 && model->hasChildren(index))
                rows(model, index, depth + 1);
        }
    }

    void visit(QObject* object)
    {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item && !item->isVisible())
            return; // nothing below a hidden item shows (a closed popup's content, a hidden row)
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable() || skipped(property.name()))
                continue;
            const QMetaType type = property.metaType();
            // Only types that can carry text or lead to further objects are read; a plain QVariant
            // goes through value(), which ignores other contents.
            const bool wanted = type == QMetaType::fromType<QString>() || type == QMetaType::fromType<QStringList>()
                || type == QMetaType::fromType<QVariantList>() || type == QMetaType::fromType<QVariantMap>()
                || type == QMetaType::fromType<QVariant>() || type == QMetaType::fromType<QJSValue>()
                || type.flags().testFlag(QMetaType::PointerToQObject);
            if (wanted)
                value(property.read(object));
        }
        if (auto* model = qobject_cast<QAbstractItemModel*>(object))
            rows(model, {}, 0);
        if (item) {
            // Visual children are followed as well as QObject children, since an item's visual
            // parent need not be its QObject parent.
            for (QQuickItem* child : item->childItems())
                follow(child);
        }
        for (QObject* child : object->children())
            follow(child);
    }
};

} // namespace

QStringList macOnlyWordsIn(const QString& text)
{
    // \b makes each a whole word: "Mac" does not match inside "Machine", while "Time Machine"
    // matches as its own alternative.
    static const QRegularExpression words(QStringLiteral(
        "\\b(macOS|Mac|Finder|[Mm]enu [Bb]ar|Full Disk Access|Library folder|iCloud|Time Machine|System Settings|Dock)\\b"));
    QStringList found;
    for (auto it = words.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

QStringList textsBelow(const QList<QObject*>& roots)
{
    Walk walk;
    for (QObject* root : roots)
        walk.follow(root);
    while (!walk.todo.isEmpty())
        walk.visit(walk.todo.takeFirst());
    return walk.texts;
}

QStringList macOnlyTexts(const QList<QObject*>& roots)
{
    QStringList found;
    for (const QString& text : textsBelow(roots)) {
        if (!macOnlyWordsIn(text).isEmpty())
            found.append(text);
    }
    // Sorted so the result does not depend on the order of the walk.
    found.sort();
    return found;
}

} // namespace WordSweep
