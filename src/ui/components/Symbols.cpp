/*
 * Maps system-symbol names to Material Icons ligature names through a constant table kept in
 * strcmp order, so find() can binary-search it. ligature() and contains() both go through find(),
 * and names() lists the table in its stored order. pixelSize() and fontWeight() turn a symbol's
 * point size and weight into the icon font's pixel size and weight.
 */
#include "ui/components/Symbols.h"

#include <QFont>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

struct SymbolEntry {
    const char* name;      // system-symbol name
    const char* ligature;  // Material Icons ligature
};

// Sorted by name (the lookup is a binary search; the icon test checks the order).
constexpr SymbolEntry kSymbols[] = {
    {"app.badge.fill", "apps"},
    {"archivebox.fill", "inventory_2"},
    {"arrow.clockwise", "refresh"},
    {"arrow.down.circle.fill", "download_for_offline"},
    {"arrow.triangle.2.circlepath", "sync"},
    {"arrow.uturn.backward", "undo"},
    {"bookmark.fill", "bookmark"},
    {"building.columns.fill", "account_balance"},
    {"chart.bar.fill", "bar_chart"},
    {"checkmark", "check"},
    {"checkmark.circle", "check_circle_outline"},
    {"checkmark.circle.fill", "check_circle"},
    {"checkmark.shield.fill", "gpp_good"},
    {"chevron.down", "expand_more"},
    {"chevron.left", "chevron_left"},
    {"chevron.right", "chevron_right"},
    {"circle.dashed", "radio_button_unchecked"},
    {"clock.arrow.2.circlepath", "history"},
    {"cpu.fill", "developer_board"},
    {"cylinder.fill", "storage"},
    {"doc.badge.clock.fill", "pending_actions"},
    {"doc.on.doc", "content_copy"},
    {"doc.text.fill", "description"},
    {"doc.text.magnifyingglass", "find_in_page"},
    {"envelope.fill", "mail"},
    {"exclamationmark.triangle.fill", "warning"},
    {"externaldrive", "dns"},
    {"externaldrive.fill", "dns"},
    {"folder", "folder_open"},
    {"folder.fill", "folder"},
    {"gear", "settings"},
    {"gearshape", "settings"},
    {"gearshape.fill", "settings"},
    {"globe", "language"},
    {"hammer.fill", "hardware"},
    {"icloud.and.arrow.up.fill", "backup"},
    {"icloud.fill", "cloud"},
    {"iphone", "phone_iphone"},
    {"lock.fill", "lock"},
    {"lock.shield.fill", "security"},
    {"macwindow", "web_asset"},
    {"magnifyingglass", "search"},
    {"memorychip", "memory"},
    {"memorychip.fill", "memory"},
    {"minus", "remove"},
    {"mug.fill", "local_cafe"},
    {"safari.fill", "explore"},
    {"shield", "shield"},
    {"shippingbox.and.arrow.backward.fill", "unarchive"},
    {"shippingbox.fill", "view_in_ar"},
    {"square.dashed", "border_clear"},
    {"square.stack.3d.up.fill", "layers"},
    {"stethoscope", "monitor_heart"},
    {"trash", "delete_outline"},
    {"trash.fill", "delete"},
    {"wrench.and.screwdriver.fill", "construction"},
    {"xmark", "close"},
    {"xmark.circle", "highlight_off"},
};

// Searches on the name's UTF-8 bytes with strcmp, so the table must be sorted by byte order:
// "checkmark" comes before "checkmark.circle" because a prefix sorts first.
const SymbolEntry* find(const QString& name)
{
    const QByteArray key = name.toUtf8();
    const auto it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), key,
                                     [](const SymbolEntry& e, const QByteArray& k) { return std::strcmp(e.name, k.constData()) < 0; });
    // For an absent name such as "check", lower_bound yields the first entry not less than it,
    // here "checkmark". Only an equal name counts as found.
    if (it == std::end(kSymbols) || key != it->name)
        return nullptr;
    return it;
}

} // namespace

QString Symbols::ligature(const QString& name)
{
    if (const SymbolEntry* e = find(name))
        return QString::fromLatin1(e->ligature);
    // One set is shared by every call, so each unknown name is warned about at most once per
    // process. The empty name returns empty without a warning.
    static QSet<QString> warned;
    if (!name.isEmpty() && !warned.contains(name)) {
        warned.insert(name);
        qWarning("Symbols: no icon for the symbol \"%s\"", qPrintable(name));
    }
    return {};
}

bool Symbols::contains(const QString& name) { return find(name) != nullptr; }

QStringList Symbols::names()
{
    QStringList list;
    for (const SymbolEntry& e : kSymbols)
        list << QString::fromLatin1(e.name);
    return list;
}

int Symbols::pixelSize(qreal points)
{
    // Zero, negative and NaN sizes all give 1 (a NaN fails every comparison).
    if (!(points > 0))
        return 1;
    // For example, 10 points gives lround(12.0) = 12 pixels; 0.3 points rounds 0.36 to 0, which
    // max raises to 1.
    return std::max(1, int(std::lround(points * emPerPoint)));
}

// Semibold and heavier become Bold; every lighter weight, Medium included, becomes Normal.
int Symbols::fontWeight(int weight) { return weight >= QFont::DemiBold ? QFont::Bold : QFont::Normal; }
