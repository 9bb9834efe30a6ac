/*
 * Reads a bundle's information list and picks three text keys out of it. read() tries two list
 * locations in order through SmallFile's bounded read, and parse() hands the bytes to libplist.
 * textValue() then takes each key only when it holds a string, so a missing or non-text key leaves
 * that field unset while the others are still filled.
 */
#include "platform/BundleInfo.h"

#include "platform/SmallFile.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace BundleInfo {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

std::optional<QString> textValue(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

} // namespace

Keys parse(const QByteArray& data)
{
    // The size check comes before libplist sees the data and keeps the uint32_t cast below in
    // range.
    if (data.isEmpty() || data.size() > SmallFile::kListLimit)
        return {};
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    const Plist root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return {};
    return {textValue(root.get(), "CFBundleIdentifier"), textValue(root.get(), "CFBundleDisplayName"),
            textValue(root.get(), "CFBundleName")};
}

Keys read(const QString& bundlePath)
{
    // The first list that can be read wins: a Contents/Info.plist that reads but parses to nothing
    // is not retried at the top-level location.
    for (const char* list : {"/Contents/Info.plist", "/Info.plist"}) {
        if (const auto data = SmallFile::read(bundlePath + QLatin1String(list), SmallFile::kListLimit))
            return parse(*data);
    }
    return {};
}

} // namespace BundleInfo
