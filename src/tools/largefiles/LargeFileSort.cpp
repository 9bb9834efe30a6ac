#include "tools/largefiles/LargeFileSort.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

namespace LargeFileSort {

const QList<Order>& all()
{
    static const QList<Order> list = {Size, Date, Name};
    return list;
}

QString text(Order order)
{
    switch (order) {
    case Size:
        return QStringLiteral("Size");
    case Date:
        return QStringLiteral("Last opened");
    case Name:
        return QStringLiteral("Name");
    }
    return {};
}

std::optional<Order> fromText(const QString& value)
{
    for (Order order : all()) {
        if (text(order) == value)
            return order;
    }
    return std::nullopt;
}

QCollatorSortKey nameKey(const QString& name)
{
    static const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Folded first: the C locale's keys are the bytes of the text, case and all.
    return collator.sortKey(name.toCaseFolded());
}

namespace {

qint64 openedKey(const LargeFile& file)
{
    return file.lastOpened ? file.lastOpened->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

std::vector<int> permutation(const std::vector<LargeFile>& files, Order order,
                             const std::vector<QCollatorSortKey>* nameKeys)
{
    std::vector<int> indices(files.size());
    std::iota(indices.begin(), indices.end(), 0);
    switch (order) {
    case Size:
        std::stable_sort(indices.begin(), indices.end(),
                         [&files](int a, int b) { return largerFirst(files[size_t(a)], files[size_t(b)]); });
        break;
    case Date: {
        std::vector<qint64> keys(files.size());
        for (size_t i = 0; i < files.size(); ++i)
            keys[i] = openedKey(files[i]);
        std::stable_sort(indices.begin(), indices.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        break;
    }
    case Name:
        if (nameKeys && nameKeys->size() == files.size()) {
            std::stable_sort(indices.begin(), indices.end(), [nameKeys](int a, int b) {
                return (*nameKeys)[size_t(a)].compare((*nameKeys)[size_t(b)]) < 0;
            });
        }
        break;
    }
    return indices;
}

} // namespace LargeFileSort
