// Joined pairs in the stream scans: a character that begins one is left to
// the character scans, which decode it and the character after it, unless
// the block kernels can tell the pair from its bytes (see
// prepare_joined_marks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding.h"
#include "scan_tables.h"

namespace zenfold::detail {

// The entries of the joined pairs' codes, each taking the bytes of both
// characters. Returns false when a replacement cannot be encoded.
bool prepare_joined_entries(scan_tables& scan, const encoding& enc, bool crlf);

// Makes the mark of every character that begins a joined pair one that the
// block kernels leave to the character scans (mark value 0), in the tables
// built so far: byte_entry and the byte scan's marks, and the pair scan's
// marks once they are built.
void leave_joined_firsts(scan_tables& scan, const encoding& enc);

// Lets the block kernels take joined pairs themselves, once the other block
// tables are built:
// - pair scan: a first character of one byte gets its own column in
//   pair_marks, which gives the pair's entry where the byte after it is the
//   second character (of one byte), else the entry of the first alone;
// - byte scan: joined_mark_value finds the pair, or the first alone, from
//   the bytes.
// Pairs of characters that these cannot tell from their bytes stay with the
// character scans.
void prepare_joined_marks(scan_tables& scan, const encoding& enc);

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
inline std::uint32_t joined_mark_value(const scan_tables& scan, const unsigned char* p)
{
    const unsigned char* next = p + scan.byte_mark_length[p[0]];
    std::uint32_t key = char_key(p, next - p);
    std::uint32_t k = joined_slot_of(key);
    while (scan.joined_firsts[k].key != key) {
        if (scan.joined_firsts[k].alone == 0)
            return 0;
        k = (k + 1) % JOINED_SLOTS;
    }
    // (Without branches: whether a pair is there is hard to predict.)
    const joined_first& first = scan.joined_firsts[k];
    std::uint32_t second = char_key(next, scan.byte_mark_length[next[0]]);
    std::uint32_t value = first.alone;
    for (int i = 0; i < JOINED_SECONDS; ++i)
        value = second == first.seconds[i] ? first.values[i] : value;
    return value;
}

} // namespace zenfold::detail
