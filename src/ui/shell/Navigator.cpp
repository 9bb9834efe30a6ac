/*
 * Holds the single shown tool section and checks every write: setSection() drops a value whose key
 * is empty or that equals the current one, so sectionChanged fires only on a real change. select()
 * and openTool() both pass through it.
 */
#include "ui/shell/Navigator.h"

#include <QJSEngine>

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator& Navigator::shared()
{
    // Allocated on the heap and never deleted, so C++ and QML share this one object until exit.
    static Navigator* instance = new Navigator(nullptr); // lives until the process ends
    return *instance;
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*)
{
    Navigator* instance = &shared();
    // CppOwnership keeps the QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Navigator::setSection(Sections::Section section)
{
    if (Sections::keyOf(section).isEmpty() || section == m_section)
        return;
    m_section = section;
    emit sectionChanged();
}

void Navigator::select(int section)
{
    // Checked before the cast, so a number with no section never becomes a Sections::Section.
    if (Sections::keyOf(section).isEmpty())
        return;
    setSection(Sections::Section(section));
}

void Navigator::openTool(const QString& toolKey)
{
    if (const auto section = Sections::fromKey(toolKey))
        setSection(*section);
}
