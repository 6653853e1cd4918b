// Code-unit text: room enough for its result without measuring it, the
// text's length and one more unit for each character between the least
// and the greatest that become two code points. One look at each unit,
// a plain loop the compiler makes vector steps of.
#include "unit_convert.h"

#include <algorithm>
#include <limits>

namespace zenfold::detail {

namespace {

// The units of p[0..n) from low to low + span, the bounds in In's range.
template <class In> std::size_t count_between(const In* p, std::size_t n, In low, In span)
{
    // Counted a block at a time in counters of In's width, which the
    // block cannot overflow.
    constexpr std::size_t BLOCK = std::min<std::size_t>(std::numeric_limits<In>::max(), 1u << 16);
    std::size_t total = 0;
    for (std::size_t from = 0; from < n; from += BLOCK) {
        std::size_t to = std::min(n, from + BLOCK);
        In count = 0;
        for (std::size_t i = from; i < to; ++i)
            count = (In)(count + ((In)(p[i] - low) <= span));
        total += count;
    }
    return total;
}

template <class In> std::size_t room_as(const unit_tables& u, const void* units, std::size_t n)
{
    constexpr std::uint32_t top = std::numeric_limits<In>::max();
    if (u.grow_low > u.grow_high || u.grow_low > top)
        return n;
    std::uint32_t high = std::min(u.grow_high, top);
    return n + count_between(static_cast<const In*>(units), n, (In)u.grow_low, (In)(high - u.grow_low));
}

} // namespace

std::size_t unit_room(const unit_tables& u, int width, const void* units, std::size_t n)
{
    if (width == 1)
        return room_as<std::uint8_t>(u, units, n);
    if (width == 2)
        return room_as<std::uint16_t>(u, units, n);
    return room_as<std::uint32_t>(u, units, n);
}

} // namespace zenfold::detail
