#pragma once

#include <QtGlobal>

#include <limits>

// Byte sums and differences that stop at the 64-bit limits instead of
// wrapping around (history values and sizes may come near them).
namespace Saturating {

inline qint64 add(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out))
        return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 subtract(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_sub_overflow(a, b, &out))
        return out;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace Saturating
