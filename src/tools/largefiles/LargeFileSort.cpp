#include "tools/largefiles/LargeFileSort.h"

#include <QCollator>
#include <QLocale>

#include <limits>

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
    // One collator per thread: the walk's workers make keys as they find files.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Folded first: the C locale's keys are the bytes of the text, case and all.
    return collator.sortKey(name.toCaseFolded());
}

qint64 openedKey(const LargeFile& file)
{
    return file.lastOpened ? file.lastOpened->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace LargeFileSort
