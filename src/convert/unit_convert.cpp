// Code-unit text: two walks over the units by tables of what each
// character becomes, one that measures the result and one that writes it.
// 2-byte units into 2-byte units go many at a step where they stay or
// shift (unit_runs.h), the rest by the tables.
#include "unit_convert.h"

#include <algorithm>
#include <type_traits>

#include "joined_pairs.h"

namespace zenfold::detail {

namespace {

template <class O> struct write_out;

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

// The characters looked up a run at a time: RUN, and no branch on what
// they find but where one needs more.
constexpr std::size_t RUN = 8;

// The outcome of code point c; one above DIRECT_LIMIT needs more, and may
// end a joined pair.
inline std::uint32_t lookup(const unit_tables& u, std::uint32_t c)
{
    return c < DIRECT_LIMIT ? u.outcome[c] : UNIT_SLOW | UNIT_SECOND;
}

// Whether the character of outcome `at` needs take(): above DIRECT_LIMIT,
// or beginning a joined pair that the next (of outcome `next`) may end.
inline bool needs_take(std::uint32_t at, std::uint32_t next)
{
    return (at & UNIT_SLOW) || (at & next << 1 & UNIT_JOINS);
}

// Looks up the run of RUN characters from p[i] into outcome and returns
// how many of them, from the first, need no take(); all: their outcomes
// ORed. (JOINS: the set has joined pairs.)
template <bool JOINS, class In>
inline std::size_t plain_run(const unit_tables& u, const In* p, std::size_t i, std::size_t n, std::uint32_t* outcome,
                             std::uint32_t& all)
{
    all = 0;
    for (std::size_t k = 0; k < RUN; ++k) {
        outcome[k] = lookup(u, p[i + k]);
        all |= outcome[k];
    }
    std::uint32_t next = 0;
    bool pairs = false;
    if (JOINS && (all & UNIT_JOINS)) {
        // (Only a pair's second character in the run, or after its last
        // character where that may begin one, can make a pair.)
        if ((outcome[RUN - 1] & UNIT_JOINS) && n - i > RUN)
            next = lookup(u, p[i + RUN]);
        pairs = (all | next) & UNIT_SECOND;
    }
    if (!(all & UNIT_SLOW) && !pairs)
        return RUN;
    for (std::size_t k = 0; k < RUN; ++k)
        if (needs_take(outcome[k], k + 1 < RUN ? outcome[k + 1] : next))
            return k;
    return RUN;
}

// Writes by each character's outcome: one lookup and no branch on what it
// finds but for the characters that need more (two code points, a joined
// pair, above DIRECT_LIMIT), taken by take().
template <bool JOINS, class In, class Out>
void write_walk(const conversion_tables& t, const unit_tables& u, const In* p, std::size_t n, Out& out)
{
    for (std::size_t i = 0; i < n;) {
        if constexpr (std::is_same_v<In, std::uint16_t> && std::is_same_v<Out, write_out<std::uint16_t>>) {
            if (u.runs && (i += out.put_runs(u, p + i, n - i)) == n)
                break;
        }
        // A run at a time where none of its characters needs more; else
        // those before the first that does.
        if (n - i >= RUN && out.room() >= RUN) {
            std::uint32_t outcome[RUN];
            std::uint32_t all;
            std::size_t plain = plain_run<JOINS>(u, p, i, n, outcome, all);
            if (plain == RUN && !(all & UNIT_GROWS)) {
                out.put_run(outcome, all);
                i += RUN;
                continue;
            }
            std::size_t k = 0;
            for (; k < plain && !(outcome[k] & UNIT_GROWS); ++k)
                out.put_one(outcome[k] & UNIT_FIRST);
            i += k;
            if (k < RUN)
                i += take(t, u, p, i, n, out);
            continue;
        }
        std::uint32_t outcome = lookup(u, p[i]);
        std::uint32_t next = JOINS && i + 1 < n ? lookup(u, p[i + 1]) : 0;
        if (needs_take(outcome, next) || (outcome & UNIT_GROWS)) {
            i += take(t, u, p, i, n, out);
            continue;
        }
        out.put_one(outcome & UNIT_FIRST);
        ++i;
    }
}

// Counts the result and the unit classes of its code points.
struct measure_out {
    std::size_t length = 0;
    std::uint32_t classes = 0;

    void put(std::uint32_t first, std::uint32_t second, std::uint32_t count)
    {
        classes |= unit_classes(first) | unit_classes(second);
        length += count;
    }
};

// Measures by each character's outcome: one lookup, a character that
// needs more (above DIRECT_LIMIT, or beginning a joined pair) taken as the
// writing walk takes it.
template <bool JOINS, class In>
void measure_walk(const conversion_tables& t, const unit_tables& u, const In* p, std::size_t n, measure_out& out)
{
    std::size_t grown = 0; // UNIT_GROWS for each character that grows
    std::uint32_t classes = 0;
    std::size_t taken = 0; // units that take() gave out, counted by it
    std::size_t runs_grown = 0; // characters that grow, in the vector runs
    for (std::size_t i = 0; i < n;) {
        if constexpr (std::is_same_v<In, std::uint16_t>) {
            if (u.runs) {
                unit_run_count count;
                i += u.runs(p + i, n - i, nullptr, 0, u.ranges, u.outcome, count);
                classes |= unit_classes(count.given & UNIT_FIRST) | (count.given & ~UNIT_FIRST);
                runs_grown += count.grown;
                if (i == n)
                    break;
            }
        }
        std::size_t used;
        if (n - i >= RUN) {
            std::uint32_t outcome[RUN];
            std::uint32_t all;
            std::size_t plain = plain_run<JOINS>(u, p, i, n, outcome, all);
            if (plain == RUN) {
                for (std::size_t k = 0; k < RUN; ++k)
                    grown += outcome[k] & UNIT_GROWS;
                classes |= all;
                i += RUN;
                continue;
            }
            for (std::size_t k = 0; k < plain; ++k) {
                grown += outcome[k] & UNIT_GROWS;
                classes |= outcome[k];
            }
            i += plain;
            used = take(t, u, p, i, n, out);
        } else {
            std::uint32_t outcome = lookup(u, p[i]);
            std::uint32_t next = JOINS && i + 1 < n ? lookup(u, p[i + 1]) : 0;
            if (!needs_take(outcome, next)) {
                grown += outcome & UNIT_GROWS;
                classes |= outcome;
                ++i;
                continue;
            }
            used = take(t, u, p, i, n, out);
        }
        taken += used;
        i += used;
    }
    out.length += n - taken + grown / UNIT_GROWS + runs_grown;
    out.classes |= classes & ~UNIT_FIRST;
}

// Writes the result as units of type O, as far as end; fits() is false
// where the result goes past it or has a code point O cannot hold.
template <class O> struct write_out {
    O* at;
    O* end;
    std::uint32_t bits = 0;
    bool over = false; // the result goes past end
    // (Four-byte units hold every code point: nothing to check there, and
    // the OR of two code points may pass 0x10FFFF.)
    static constexpr std::uint32_t MOST = sizeof(O) == 1 ? 0xff : sizeof(O) == 2 ? 0xffff : 0xffffffff;

    std::size_t room() const { return (std::size_t)(end - at); }
    // Units that stay or shift from p, at most n, by the tables' vector
    // walk (2-byte units only). Returns how many.
    std::size_t put_runs(const unit_tables& u, const std::uint16_t* p, std::size_t n)
    {
        unit_run_count count;
        std::size_t k = u.runs(p, n, at, room(), u.ranges, u.outcome, count);
        at += count.written;
        bits |= count.given & UNIT_FIRST;
        return k;
    }
    // RUN outcomes that need no more, all of them ORed, where there is room.
    void put_run(const std::uint32_t* outcome, std::uint32_t all)
    {
        for (std::size_t k = 0; k < RUN; ++k)
            at[k] = (O)(outcome[k] & UNIT_FIRST);
        at += RUN;
        bits |= all & UNIT_FIRST;
    }
    void put_one(std::uint32_t c)
    {
        if (at == end) {
            over = true;
            return;
        }
        bits |= c;
        *at++ = (O)c;
    }
    void put(std::uint32_t first, std::uint32_t second, std::uint32_t count)
    {
        put_one(first);
        if (count == 2)
            put_one(second);
    }
    bool fits() const { return !over && bits <= MOST; }
};

template <class In>
unit_measure measure_as(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n)
{
    measure_out out;
    if (t.joined.count != 0)
        measure_walk<true>(t, u, static_cast<const In*>(units), n, out);
    else
        measure_walk<false>(t, u, static_cast<const In*>(units), n, out);
    unit_measure m;
    m.length = out.length;
    m.most = most_of(out.classes);
    return m;
}

template <class In, class O>
bool write_as(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n, void* to,
              std::size_t room, unit_measure& written)
{
    write_out<O> out{static_cast<O*>(to), static_cast<O*>(to) + room};
    if (t.joined.count != 0)
        write_walk<true>(t, u, static_cast<const In*>(units), n, out);
    else
        write_walk<false>(t, u, static_cast<const In*>(units), n, out);
    written.length = (std::size_t)(out.at - static_cast<O*>(to));
    // (Below 0x80, 0x100 and 0x10000 the OR of code points is exactly when the greatest is.)
    written.most = most_of(unit_classes(out.bits));
    return out.fits();
}

template <class In>
bool write_from(const conversion_tables& t, const unit_tables& u, const void* units, std::size_t n, int out_width,
                void* out, std::size_t room, unit_measure& written)
{
    if (out_width == 1)
        return write_as<In, std::uint8_t>(t, u, units, n, out, room, written);
    if (out_width == 2)
        return write_as<In, std::uint16_t>(t, u, units, n, out, room, written);
    return write_as<In, std::uint32_t>(t, u, units, n, out, room, written);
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
                   int out_width, void* out, std::size_t room, unit_measure& written)
{
    if (width == 1)
        return write_from<std::uint8_t>(t, u, units, n, out_width, out, room, written);
    if (width == 2)
        return write_from<std::uint16_t>(t, u, units, n, out_width, out, room, written);
    return write_from<std::uint32_t>(t, u, units, n, out_width, out, room, written);
}

} // namespace zenfold::detail
