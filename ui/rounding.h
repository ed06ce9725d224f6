// Conversions of double-precision geometry to the program's integer fields: to the nearest
// integer, an exact half to the even neighbour; a result outside the type's range fails.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace ui {

template <typename Int> std::optional<Int> RoundTo(double value)
{
    // The default floating-point environment rounds to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        return std::nullopt; // out of range, or not a number
    return static_cast<Int>(rounded);
}

inline std::optional<std::int16_t> RoundToInt16(double value)
{
    return RoundTo<std::int16_t>(value);
}
inline std::optional<std::int32_t> RoundToInt32(double value)
{
    return RoundTo<std::int32_t>(value);
}

// 16-bit whole-number adjustment; fails where the result leaves the type's range.
inline std::optional<std::int16_t> AddInt16(std::int16_t a, int b)
{
    const int sum = a + b;
    if (sum < std::numeric_limits<std::int16_t>::min() || sum > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(sum);
}

} // namespace ui
