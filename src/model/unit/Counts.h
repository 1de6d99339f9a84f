#pragma once
// Typed numbers become counts by truncation toward zero. Values far beyond any
// count (text that never went through a field's clamp) are held at a bound first,
// so the conversion is always defined; callers then keep the low bits they need.

inline long long TruncCount(double value) {
    constexpr double LIMIT = 1e15;
    if (!(value == value)) return 0;  // NaN
    if (value > LIMIT) value = LIMIT;
    if (value < -LIMIT) value = -LIMIT;
    return static_cast<long long>(value);
}
