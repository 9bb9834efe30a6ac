#pragma once

#include <QQuickItem>

// Whether `item` is `ancestor` or lies below it; false when either is null.
inline bool isInside(const QQuickItem* item, const QQuickItem* ancestor)
{
    return item && ancestor && (item == ancestor || ancestor->isAncestorOf(item));
}
