// Joined pairs in the stream scans: a character that begins one is left to
// the character scans, which decode it and the character after it, unless
// the block kernels can tell the pair from its bytes (see
// prepare_joined_marks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding.h"
#include "scan_tables.h"

// The entries of the joined pairs' codes, each taking the bytes of both
// characters. Returns false when a replacement cannot be encoded.
bool prepare_joined_entries(const encoding& enc, bool crlf);

// Makes the mark of every character that begins a joined pair one that the
// block kernels leave to the character scans (mark value 0), in the tables
// built so far: byte_entry and the byte scan's marks, and the pair scan's
// marks once they are built.
void leave_joined_firsts(const encoding& enc);

// Lets the block kernels take joined pairs themselves, once the other block
// tables are built:
// - pair scan: a first character of one byte gets its own column in
//   pair_marks, which gives the pair's entry where the byte after it is the
//   second character (of one byte), else the entry of the first alone;
// - byte scan: joined_mark_value finds the pair, or the first alone, from
//   the bytes.
// Pairs of characters that these cannot tell from their bytes stay with the
// character scans.
void prepare_joined_marks(const encoding& enc);

// The byte scan's pairs by the bytes of their characters (as char_key gives
// them): the characters that begin pairs, in slots by their bytes (open
// addressing, at most half full; a slot whose alone is 0 is empty), each
// with the mark value of it standing alone and up to JOINED_SECONDS seconds
// with the values of their pairs; unused places repeat alone.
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
extern joined_first joined_firsts[JOINED_SLOTS];

inline std::uint32_t joined_slot_of(std::uint32_t key) { return (key * 0x9e3779b1u) >> (32 - JOINED_SLOT_BITS); }

// The n bytes at p (1 to 4, four readable) as one number, the first lowest.
inline std::uint32_t char_key(const unsigned char* p, std::ptrdiff_t n)
{
    static constexpr std::uint32_t masks[5] = {0, 0xff, 0xffff, 0xffffff, 0xffffffff};
    std::uint32_t all = (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 |
                        (std::uint32_t)p[3] << 24;
    return all & masks[n];
}

// Byte scan: the mark value of the joined pair that begins at p, or of the
// character at p alone where it begins pairs but none there; 0 when the
// character scans must look (eight bytes readable from p).
inline std::uint32_t joined_mark_value(const unsigned char* p)
{
    const unsigned char* next = p + byte_mark_length[p[0]];
    std::uint32_t key = char_key(p, next - p);
    std::uint32_t k = joined_slot_of(key);
    while (joined_firsts[k].key != key) {
        if (joined_firsts[k].alone == 0)
            return 0;
        k = (k + 1) % JOINED_SLOTS;
    }
    // (Without branches: whether a pair is there is hard to predict.)
    const joined_first& first = joined_firsts[k];
    std::uint32_t second = char_key(next, byte_mark_length[next[0]]);
    std::uint32_t value = first.alone;
    for (int i = 0; i < JOINED_SECONDS; ++i)
        value = second == first.seconds[i] ? first.values[i] : value;
    return value;
}
