// Code-unit text: a walk that finds the units that need a look, and what
// it does with the runs between them and with each replacement, measured
// or written.
#include "unit_convert.h"

#include <algorithm>
#include <cstring>

#include "joined_pairs.h"

bool prepare_unit_tables(const conversion_tables& t, unit_tables& u)
{
    u.entries[0] = {0, 0, 1};
    for (std::uint16_t code = 1; code < CODE_LIMIT; ++code) {
        wchar_t chars[2] = {};
        int k = replacement_of(t, code, chars);
        if (is_invalid_char(chars[0]) || (k == 2 && is_invalid_char(chars[1])))
            return false;
        u.entries[code] = {char_value(chars[0]), k == 2 ? char_value(chars[1]) : 0, (std::uint32_t)k};
    }
    return true;
}

namespace {

// The character at p[i] (and the one after it, where they make a joined
// pair) given out. Returns the units it took.
template <class In, class Out>
std::size_t take(const conversion_tables& t, const unit_tables& u, const In* p, std::size_t i, std::size_t n,
                 Out& out)
{
    std::uint32_t c = p[i];
    std::uint16_t code = 0;
    std::size_t used = 1;
    if (i + 1 < n && begins_joined(t.joined, (wchar_t)c) &&
        (code = joined_code(t.joined, (wchar_t)c, (wchar_t)p[i + 1])) != 0)
        used = 2;
    else
        code = conversion_code(t, (wchar_t)c);
    const unit_entry& e = u.entries[code];
    out.put(code != 0 ? e.first : c, e.second, e.count);
    return used;
}

// Walks the units at p, giving out what each character becomes. A
// character below DIRECT_LIMIT is one lookup and no branch that depends on
// it (replacements in running text are too frequent and too scattered to
// predict), but where JOINS, for the characters that begin joined pairs.
template <bool JOINS, class In, class Out>
void walk_units(const conversion_tables& t, const unit_tables& u, const In* p, std::size_t n, Out& out)
{
    for (std::size_t i = 0; i < n;) {
        std::uint32_t c = p[i];
        if (c >= DIRECT_LIMIT || (JOINS && (t.joined.first_bits[c / 8] >> (c % 8) & 1))) {
            i += take(t, u, p, i, n, out);
            continue;
        }
        std::uint16_t code = t.direct_codes[c];
        const unit_entry& e = u.entries[code];
        // (Entry 0's first is 0: the character itself is added in, by a mask.)
        out.put(e.first | (c & (0u - (std::uint32_t)(code == 0))), e.second, e.count);
        ++i;
    }
}

template <class In, class Out>
void walk(const conversion_tables& t, const unit_tables& u, const In* p, std::size_t n, Out& out)
{
    if (t.joined.count != 0)
        walk_units<true>(t, u, p, n, out);
    else
        walk_units<false>(t, u, p, n, out);
}

// Counts the result and ORs its code points.
struct measure_out {
    unit_measure m;

    void put(std::uint32_t first, std::uint32_t second, std::uint32_t count)
    {
        m.bits |= first | second;
        m.length += count;
    }
};

// Writes the result as units of type O, as far as end; fits() is false
// where the result goes past it or has a code point O cannot hold.
template <class O> struct write_out {
    O* at;
    O* end;
    std::uint32_t bits = 0;
    static constexpr std::uint32_t MOST = sizeof(O) == 1 ? 0xff : sizeof(O) == 2 ? 0xffff : 0x10ffff;

    // Both units are written where there is room for both (the second is
    // written over next where count is 1); else one at a time.
    void put(std::uint32_t first, std::uint32_t second, std::uint32_t count)
    {
        bits |= first | second;
        if (end - at >= 2) {
            at[0] = (O)first;
            at[1] = (O)second;
            at += count;
            return;
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            if (at == end) {
                bits = ~0u;
                return;
            }
            *at++ = (O)(k == 0 ? first : second);
        }
    }
    bool fits() const { return at == end && bits <= MOST; }
};

template <class In>
unit_measure measure_as(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n)
{
    measure_out out;
    walk(t, u, static_cast<const In*>(units), n, out);
    out.m.bits = std::min<std::uint32_t>(out.m.bits, 0x10ffff);
    return out.m;
}

template <class In, class O>
bool write_as(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n, void* to,
              std::size_t out_n)
{
    write_out<O> out{static_cast<O*>(to), static_cast<O*>(to) + out_n};
    walk(t, u, static_cast<const In*>(units), n, out);
    return out.fits();
}

template <class In>
bool write_from(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n, int out_width,
                void* out, std::size_t out_n)
{
    if (out_width == 1)
        return write_as<In, std::uint8_t>(t, u, units, n, out, out_n);
    if (out_width == 2)
        return write_as<In, std::uint16_t>(t, u, units, n, out, out_n);
    return write_as<In, std::uint32_t>(t, u, units, n, out, out_n);
}

} // namespace

unit_measure measure_units(const conversion_tables& t, const unit_tables& u, int width, const void* units,
                           std::size_t n)
{
    if (width == 1)
        return measure_as<std::uint8_t>(t, u, units, n);
    if (width == 2)
        return measure_as<std::uint16_t>(t, u, units, n);
    return measure_as<std::uint32_t>(t, u, units, n);
}

bool convert_units(const conversion_tables& t, const unit_tables& u, int width, const void* units, std::size_t n,
                   int out_width, void* out, std::size_t out_n)
{
    if (width == 1)
        return write_from<std::uint8_t>(t, u, units, n, out_width, out, out_n);
    if (width == 2)
        return write_from<std::uint16_t>(t, u, units, n, out_width, out, out_n);
    return write_from<std::uint32_t>(t, u, units, n, out_width, out, out_n);
}
