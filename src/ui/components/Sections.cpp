/*
 * Maps each tool section to its key, display title and sidebar symbol through the single table
 * kSections. Every lookup scans that table linearly, and all() follows its order. The int forms
 * used from QML return an empty string or −1 for unknown values; the typed forms delegate to them.
 * The two sidebar groups are separate literal lists, not taken from the table.
 */
#include "ui/components/Sections.h"

namespace {

struct SectionEntry {
    Sections::Section section;
    const char* key;
    const char* title;
    const char* symbol;
};

// The row order here is the order all() returns. Lookups take the first match, so sections and
// keys must each appear once.
constexpr SectionEntry kSections[] = {
    {Sections::SmartScan, "smartScan", "Smart Scan", ""},
    {Sections::Storage, "storage", "Storage", "chart.bar.fill"},
    {Sections::Duplicates, "duplicates", "Duplicates", "doc.on.doc"},
    {Sections::LargeFiles, "largeFiles", "Large Files", "doc.text.magnifyingglass"},
    {Sections::SystemData, "systemData", "System Data", "externaldrive"},
    {Sections::Uninstaller, "uninstaller", "Uninstaller", "square.dashed"},
    {Sections::Privacy, "privacy", "Privacy", "shield"},
};

// A number outside the enum, such as −1 or 7, gives nullptr. The returned pointer refers to static
// storage and never dangles.
const SectionEntry* entry(int section)
{
    for (const SectionEntry& e : kSections) {
        if (e.section == section)
            return &e;
    }
    return nullptr;
}

// The properties expose plain ints because QML handles enum values as numbers.
QList<int> toInts(const QList<Sections::Section>& list)
{
    QList<int> out;
    for (Sections::Section s : list)
        out.append(s);
    return out;
}

} // namespace

QList<Sections::Section> Sections::all()
{
    QList<Section> out;
    for (const SectionEntry& e : kSections)
        out.append(e.section);
    return out;
}

QList<Sections::Section> Sections::storageGroup() { return {Storage, Duplicates, LargeFiles, SystemData}; }

QList<Sections::Section> Sections::appsGroup() { return {Uninstaller, Privacy}; }

QString Sections::storageHeader() { return QStringLiteral("STORAGE"); }

QString Sections::appsHeader() { return QStringLiteral("APPS"); }

QString Sections::key(Section section) { return keyOf(section); }

std::optional<Sections::Section> Sections::fromKey(const QString& key)
{
    for (const SectionEntry& e : kSections) {
        // The comparison is exact, so "Storage" and "storage " give nullopt.
        if (key == QLatin1String(e.key))
            return e.section;
    }
    return std::nullopt;
}

QString Sections::title(Section section) { return titleOf(section); }

QString Sections::symbol(Section section) { return symbolOf(section); }

QString Sections::keyOf(int section)
{
    const SectionEntry* e = entry(section);
    // Unknown sections give an empty string, the same text the Smart Scan symbol holds.
    return e ? QString::fromLatin1(e->key) : QString();
}

QString Sections::titleOf(int section)
{
    const SectionEntry* e = entry(section);
    return e ? QString::fromLatin1(e->title) : QString();
}

QString Sections::symbolOf(int section)
{
    const SectionEntry* e = entry(section);
    return e ? QString::fromLatin1(e->symbol) : QString();
}

int Sections::sectionOfKey(const QString& key)
{
    const auto section = fromKey(key);
    // −1 marks an unknown key because an int cannot carry an optional.
    return section ? int(*section) : -1;
}

QList<int> Sections::allForQml() { return toInts(all()); }

QList<int> Sections::storageGroupForQml() { return toInts(storageGroup()); }

QList<int> Sections::appsGroupForQml() { return toInts(appsGroup()); }
