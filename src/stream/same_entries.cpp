// The byte scan's entries for marked windows that need no work, which
// write them as they are, so that the exact block kernels take every mark.
#include "same_entries.h"

#include <cstring>

#include "scan_tables.h"

namespace zenfold::detail {

// Gives the byte scan's window `bytes` (n bytes, its mark value at *cell)
// an entry that writes it as it is, if it needs no work; same_count counts
// those given. Returns false where the window is left to the character
// scans, or more than SAME_ENTRIES would be needed.
static bool give_same_entry(scan_tables& scan, std::uint32_t* cell, const unsigned char* bytes, int n, int& same_count)
{
    if (*cell == 0)
        return false;
    if (*cell != NO_WORK_VALUE)
        return true;
    if (same_count == SAME_ENTRIES)
        return false;
    std::uint16_t index = (std::uint16_t)(FIRST_SAME_ENTRY + same_count++);
    mark_entry& e = scan.mark_entries[index];
    e = mark_entry{};
    std::memcpy(e.bytes, bytes, (std::size_t)n);
    e.in_length = n;
    *cell = mark_value(index);
    return true;
}

bool take_every_marked_window(scan_tables& scan)
{
    constexpr long WINDOWS_GONE_THROUGH = 1 << 16;
    long left = WINDOWS_GONE_THROUGH;
    int same_count = 0;
    const mark_classes& c = scan.classes;
    for (int bit = 0; bit < 8; ++bit) {
        // The bytes at each place of the class's windows.
        unsigned char bytes[WINDOW_BYTES][256];
        int count[WINDOW_BYTES] = {};
        for (int k = 0; k < WINDOW_BYTES; ++k)
            for (int b = 0; b < 256; ++b)
                if ((c.hi[k][b >> 4] & c.lo[k][b & 15]) >> bit & 1)
                    bytes[k][count[k]++] = (unsigned char)b;
        for (int f = 0; f < count[0]; ++f) {
            unsigned char window[3] = {bytes[0][f]};
            std::uint32_t key_mask = scan.byte_mark_key[window[0]];
            std::uint32_t* cells = scan.byte_marks + scan.byte_mark_base[window[0]];
            if (key_mask == 0) {
                if (!give_same_entry(scan, cells, window, 1, same_count))
                    return false;
                continue;
            }
            left -= (long)count[1] * count[2];
            if (left < 0)
                return false;
            for (int x = 0; x < count[1]; ++x)
                for (int y = 0; y < count[2]; ++y) {
                    window[1] = bytes[1][x];
                    window[2] = bytes[2][y];
                    if (!give_same_entry(scan, cells + ((window[1] | window[2] << 8) & key_mask), window, 3, same_count))
                        return false;
                }
        }
    }
    return true;
}

} // namespace zenfold::detail
