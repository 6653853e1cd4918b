// The tables the stream scans share, built from the loaded tables once
// the definition files are read: what each marked character becomes, and
// the mark classes of the vector scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "encoding.h"
#include "limits.hpp"
#include "mark_classes.h"
#include "tables.h"

namespace zenfold::detail {

// A marked character: its in_length bytes of input become the
// in_length + growth bytes at the start of `bytes` (the rest is padding that
// copies may read). The lengths are as wide as a pointer, so that the block
// loops add them to their places straight from the entry.
inline constexpr int ENTRY_BYTES = 16;
struct alignas(32) mark_entry {
    unsigned char bytes[ENTRY_BYTES];
    std::ptrdiff_t in_length;
    std::ptrdiff_t growth;
};
inline std::size_t out_length(const mark_entry& e) { return (std::size_t)(e.in_length + e.growth); }

// mark_entries by conversion code (code 0: a mark that needs no work, which
// writes nothing and takes nothing), then the line feed written as CR LF,
// then entries that write a character as it is (see prepare_block_tables).
inline constexpr std::uint16_t LINE_FEED_ENTRY = CODE_LIMIT;
inline constexpr std::uint16_t NO_WORK_ENTRY = 0;
inline constexpr std::uint16_t FIRST_SAME_ENTRY = CODE_LIMIT + 1;
inline constexpr int SAME_ENTRIES = 1024;
// Not an entry: a character the block scans leave to the character scans.
inline constexpr std::uint16_t SLOW_ENTRY = 0xffff;

// The byte scan's characters that stop it (byte_scan.cpp): stop_byte[b] is
// set for a line feed written as CR LF and for each byte that begins the
// encoding of a table character; may_match[b][x] tells whether b, x may
// begin one. The vector test finds up to four stop bytes exactly, the line
// feed first among them, and more as the range stop_low..stop_high of the
// others, which the stop then checks in stop_byte.
// With three_byte_codes a three-byte UTF-8 character at a stop may take
// its code from direct_codes at once (not where it may begin a joined pair).
struct byte_stops {
    bool stop_byte[256];
    std::uint8_t may_match[256][256 / 8];
    unsigned char stop_list[4];
    int stop_count;
    unsigned char stop_low, stop_high;
    bool three_byte_codes;
};

// The byte scan's joined pairs by the bytes of their characters (as
// char_key gives them): the characters that begin pairs, in slots by their
// bytes (open addressing, at most half full; a slot whose alone is 0 is
// empty), each with the mark value of it standing alone and up to
// JOINED_SECONDS seconds with the values of their pairs; unused places
// repeat alone (scan_joined.h).
inline constexpr int JOINED_SECONDS = 4;
// (No character of a table has these bytes.)
inline constexpr std::uint32_t UNUSED_KEY = 0xffffffff;
struct joined_first {
    std::uint32_t key, alone;
    std::uint32_t seconds[JOINED_SECONDS], values[JOINED_SECONDS];
};
inline constexpr int JOINED_SLOT_BITS = 10;
inline constexpr std::uint32_t JOINED_SLOTS = 1u << JOINED_SLOT_BITS;
static_assert(JOINED_SLOTS >= LINE_CAPACITY); // (at most LINE_CAPACITY / 2 firsts)

inline constexpr int THREE_BYTE_LEADS = 4;

// Everything the scans of one conversion read, built for one set, encoding
// and line-end setting (scan_prepare.h); about 1.5 MiB, made by
// new_scan_tables, zeroed. Only the stream conversion that owns it writes
// it; the scans and kernels only read it.
struct scan_tables {
    const conversion_tables* tables = nullptr; // the set the scans convert by
    encoding enc;              // a copy: the caller's may be gone by the time the scans run
    bool crlf = true;          // line feeds written as CR LF, and marked
    bool by_pairs = false;     // double-byte encodings and EUC-JP
    mark_classes classes;
    // Byte scan: the block kernels take the length of a marked character
    // from its entry, not from its first byte, and so take marks that need
    // no work in their stride: set once such marks turn out to be common.
    bool lengths_from_entries = false;
    // Byte scan: every window the classes mark has an entry that the block
    // kernels take by first bytes, so they leave no mark to the character
    // scans and need not look for one.
    bool marks_all_taken = false;
    // Joined pairs are read: the block kernels skip the marks of the
    // characters a pair took, and the byte kernels look a pair up where a
    // mark is left to the character scans (scan_joined.h).
    bool joins = false;
    // Pair scan: b is a lead byte when (b ^ lead_xor) - lead_low <= lead_span,
    // unsigned. With euc_jp, EUC-JP's own rule instead. Without
    // lead_by_range the lead bytes have no such form.
    bool euc_jp = false;
    bool lead_by_range = false;
    unsigned char lead_xor = 0, lead_low = 0, lead_span = 0;
    // The first bytes of the marked windows: first_byte[b], and up to
    // FIRST_LISTED listed, all between first_low and first_high.
    static constexpr int FIRST_LISTED = 8;
    bool first_byte[256];
    unsigned char first_list[FIRST_LISTED];
    unsigned char first_low = 0, first_high = 0;
    int first_count = 0;
    // Most output bytes a marked character may write per byte it takes.
    int most_out_per_in = 1;
    // The entry of byte b standing as a character of its own, where that
    // is certain from b alone (UTF-8: below 0x80); else SLOW_ENTRY.
    std::uint16_t byte_entry[256];

    // Entries by conversion code, see LINE_FEED_ENTRY.
    mark_entry mark_entries[FIRST_SAME_ENTRY + SAME_ENTRIES];
    // The mark values of the byte scan (byte_mark_value) and the pair scan
    // (pair_mark_value), below.
    std::uint32_t byte_mark_base[256];
    std::uint32_t byte_mark_key[256];
    std::ptrdiff_t byte_mark_length[256];
    std::uint32_t byte_marks[256 + THREE_BYTE_LEADS * 65536];
    std::uint32_t pair_marks[65536];
    bool pair_marks_written; // cells of an earlier set to clear first
    joined_first joined_firsts[JOINED_SLOTS];
    std::uint32_t joined_taken[LINE_CAPACITY / 2]; // the slots taken, to clear for the next set
    int joined_taken_count;
    byte_stops stops;
    // The pair scan's step by the next two bytes, and whether ASCII runs
    // stop it (pair_scan.cpp).
    std::uint8_t pair_step[1 << 16];
    bool ascii_runs;
};

struct scan_tables_free {
    void operator()(scan_tables* t) const;
};
using scan_tables_ptr = std::unique_ptr<scan_tables, scan_tables_free>;
// A new, zeroed scan_tables, aligned for its entries; throws std::bad_alloc.
scan_tables_ptr new_scan_tables();

// Calls f for every character listed in the zenkaku lines of t, whatever
// its code, and for each of its other byte forms (table_twins).
template <typename F> void for_each_entry(const conversion_tables& t, F f)
{
    for (int line : {SINGLE_LINE, PAIR_LINE})
        for (int p = 0; p < t.zenkaku[line].length; ++p) {
            wchar_t twins[2];
            for (int k = table_twins(t, t.zenkaku[line].text[p], twins); k > 0; --k)
                f(twins[k - 1]);
            f(t.zenkaku[line].text[p]);
        }
}

// Encodes chars into e.bytes, line feeds as CR LF where crlf. Returns the
// number of bytes, or -1 if a character has none or they do not fit.
int encode_entry(const encoding& enc, bool crlf, const wchar_t* chars, int count, mark_entry& e);

// The entry of a mark from the bytes at it, in one lookup, as a mark
// value: 0 for SLOW_ENTRY, else the entry's offset in mark_entries plus the
// size of one (mark_value): ready for use without a multiplication, never
// 0, and NO_WORK_VALUE, the least, for a mark that needs no work; the block
// loops reach the entries through mark_entries_by_value.
//
// Byte scan: byte_marks[byte_mark_base[b] + (key & byte_mark_key[b])],
// where b is the mark's first byte and key the two bytes after it (the
// first lowest): for a byte that is a character of its own, its place in
// the first 256 cells and no key; for the first byte of three-byte UTF-8
// table characters (up to THREE_BYTE_LEADS of them), a table of its own.
// byte_mark_length[b] is the bytes of the character that byte b begins,
// where its mark value is neither 0 nor that of a mark without work (then
// it is the entry's in_length).
//
// Pair scan: pair_marks[b1 << 8 | b0] (the two bytes as one little-endian
// load) for the character that begins with b0, b1: of two bytes, or b0 alone.

// The mark value of an entry, and the entry of one.
inline constexpr std::uint32_t NO_WORK_VALUE = sizeof(mark_entry);
std::uint32_t mark_value(std::uint16_t entry);
// Where a mark value, added, gives the address of its entry.
inline const unsigned char* mark_entries_by_value(const scan_tables& scan)
{
    return reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(scan.mark_entries) - sizeof(mark_entry));
}
inline const mark_entry& mark_value_entry(const scan_tables& scan, std::uint64_t value)
{
    return *(const mark_entry*)(mark_entries_by_value(scan) + value);
}
inline bool mark_value_no_work(std::uint32_t value) { return value == NO_WORK_VALUE; }

inline std::uint16_t load_16(const unsigned char* p) { return (std::uint16_t)(p[0] | p[1] << 8); }

// The mark value of the character at p in the byte scan (UTF-8 or
// single-byte), with two more bytes readable after p.
inline std::uint32_t byte_mark_value(const scan_tables& scan, const unsigned char* p)
{
    unsigned b = p[0];
    return scan.byte_marks[scan.byte_mark_base[b] + (load_16(p + 1) & scan.byte_mark_key[b])];
}

// The mark value of the character at p in the pair scan, with one more
// byte readable after p.
inline std::uint32_t pair_mark_value(const scan_tables& scan, const unsigned char* p)
{
    return scan.pair_marks[load_16(p)];
}

} // namespace zenfold::detail
