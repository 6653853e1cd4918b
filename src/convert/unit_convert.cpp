// Code-unit text: a walk that finds the units that need a look, and what
// it does with the runs between them and with each replacement, measured
// or written.
#include "unit_convert.h"

#include <algorithm>
#include <cstring>

#include "joined_pairs.h"

bool prepare_unit_stops(const conversion_tables& t, unit_stops& stops)
{
    std::memset(stops.bits, 0, sizeof stops.bits);
    for (std::uint32_t c = 0; c < DIRECT_LIMIT; ++c)
        if (t.direct_codes[c] != 0)
            stops.bits[c / 8] |= (std::uint8_t)(1u << c % 8);
    for_each_joined_first(t.joined, [&](wchar_t c) {
        if (is_direct(c))
            stops.bits[char_value(c) / 8] |= (std::uint8_t)(1u << char_value(c) % 8);
    });
    for (int line : {SINGLE_LINE, PAIR_LINE, JOINED_LINE})
        for (int p = 0; p < t.hankaku[line].length; ++p)
            if (is_invalid_char(t.hankaku[line].text[p]))
                return false;
    return true;
}

namespace {

// Whether code point c needs a look; those above DIRECT_LIMIT always do.
inline bool needs_look(const unit_stops& stops, std::uint32_t c)
{
    return c >= DIRECT_LIMIT || (stops.bits[c / 8] >> (c % 8) & 1);
}

// Walks the units at p, giving out the runs that stay (out.run) and each
// replacement (out.chars).
template <class In, class Out> void walk(const conversion_tables& t, const unit_stops& stops, const In* p, std::size_t n, Out& out)
{
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < n) {
        i = out.pass(stops, p, i, n);
        if (i == n)
            break;
        wchar_t c = (wchar_t)p[i];
        std::uint16_t code = 0;
        std::size_t used = 1;
        if (i + 1 < n && begins_joined(t.joined, c) && (code = joined_code(t.joined, c, (wchar_t)p[i + 1])) != 0)
            used = 2;
        else
            code = conversion_code(t, c);
        if (code == 0) {
            out.stay(p[i]);
            ++i;
            continue;
        }
        out.run(p + run, i - run);
        wchar_t chars[2];
        out.chars(chars, replacement_of(t, code, chars));
        i += used;
        run = i;
    }
    out.run(p + run, n - run);
}

// Counts the result and ORs its code points.
template <class In> struct measure_out {
    unit_measure m;
    std::uint32_t run_bits = 0;

    // Passes over units that need no look, from i: returns the next that does.
    std::size_t pass(const unit_stops& stops, const In* p, std::size_t i, std::size_t n)
    {
        std::uint32_t bits = 0;
        for (; i < n && !needs_look(stops, p[i]); ++i)
            bits |= p[i];
        run_bits |= bits;
        return i;
    }
    void stay(std::uint32_t c) { run_bits |= c; }
    void run(const In*, std::size_t k) { m.length += k; }
    void chars(const wchar_t* c, int k)
    {
        for (int j = 0; j < k; ++j)
            m.bits |= char_value(c[j]);
        m.length += (std::size_t)k;
    }
};

// Writes the result as units of type O, as far as end; fits is cleared
// where the result goes past it or has a code point O cannot hold.
template <class In, class O> struct write_out {
    O* at;
    O* end;
    bool fits = true;
    static constexpr std::uint32_t MOST = sizeof(O) == 1 ? 0xff : sizeof(O) == 2 ? 0xffff : 0x10ffff;

    std::size_t pass(const unit_stops& stops, const In* p, std::size_t i, std::size_t n)
    {
        while (i < n && !needs_look(stops, p[i]))
            ++i;
        return i;
    }
    void stay(std::uint32_t) {}
    void run(const In* p, std::size_t k)
    {
        if (k > (std::size_t)(end - at)) {
            fits = false;
            k = (std::size_t)(end - at);
        }
        if constexpr (sizeof(In) == sizeof(O)) {
            std::memcpy(at, p, k * sizeof(O));
        } else {
            std::uint32_t bits = 0;
            for (std::size_t j = 0; j < k; ++j) {
                bits |= p[j];
                at[j] = (O)p[j];
            }
            fits = fits && bits <= MOST;
        }
        at += k;
    }
    void chars(const wchar_t* c, int k)
    {
        for (int j = 0; j < k; ++j) {
            fits = fits && at < end && char_value(c[j]) <= MOST;
            if (at < end)
                *at++ = (O)char_value(c[j]);
        }
    }
};

template <class In> unit_measure measure_as(const conversion_tables& t, const unit_stops& stops, const void* units, std::size_t n)
{
    measure_out<In> out;
    walk(t, stops, static_cast<const In*>(units), n, out);
    out.m.bits = std::min<std::uint32_t>(out.m.bits | out.run_bits, 0x10ffff);
    return out.m;
}

template <class In, class O>
bool write_as(const conversion_tables& t, const unit_stops& stops, const void* units, std::size_t n, void* to,
              std::size_t out_n)
{
    write_out<In, O> out{static_cast<O*>(to), static_cast<O*>(to) + out_n};
    walk(t, stops, static_cast<const In*>(units), n, out);
    return out.fits && out.at == out.end;
}

template <class In>
bool write_from(const conversion_tables& t, const unit_stops& stops, const void* units, std::size_t n, int out_width,
                void* out, std::size_t out_n)
{
    if (out_width == 1)
        return write_as<In, std::uint8_t>(t, stops, units, n, out, out_n);
    if (out_width == 2)
        return write_as<In, std::uint16_t>(t, stops, units, n, out, out_n);
    return write_as<In, std::uint32_t>(t, stops, units, n, out, out_n);
}

} // namespace

unit_measure measure_units(const conversion_tables& t, const unit_stops& stops, int width, const void* units,
                           std::size_t n)
{
    if (width == 1)
        return measure_as<std::uint8_t>(t, stops, units, n);
    if (width == 2)
        return measure_as<std::uint16_t>(t, stops, units, n);
    return measure_as<std::uint32_t>(t, stops, units, n);
}

bool convert_units(const conversion_tables& t, const unit_stops& stops, int width, const void* units, std::size_t n,
                   int out_width, void* out, std::size_t out_n)
{
    if (width == 1)
        return write_from<std::uint8_t>(t, stops, units, n, out_width, out, out_n);
    if (width == 2)
        return write_from<std::uint16_t>(t, stops, units, n, out_width, out, out_n);
    return write_from<std::uint32_t>(t, stops, units, n, out_width, out, out_n);
}
