// The tables the stream scans share, and what makes their entries.
#include "scan_tables.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zenfold::detail {

scan_tables_ptr new_scan_tables()
{
    // An aggregate of arrays and numbers, whose zero bytes are its empty
    // state: calloc makes it so, without writing the pages its scans never
    // touch. (Over-allocated, to align it for the entries.)
    constexpr std::size_t align = alignof(scan_tables);
    void* memory = std::calloc(1, sizeof(scan_tables) + align);
    if (!memory)
        throw std::bad_alloc();
    auto at = (reinterpret_cast<std::uintptr_t>(memory) + align) & ~(std::uintptr_t)(align - 1);
    // The offset back to what calloc gave sits in the byte before.
    reinterpret_cast<unsigned char*>(at)[-1] = (unsigned char)(at - reinterpret_cast<std::uintptr_t>(memory));
    return scan_tables_ptr(reinterpret_cast<scan_tables*>(at));
}

void scan_tables_free::operator()(scan_tables* t) const
{
    auto at = reinterpret_cast<unsigned char*>(t);
    std::free(at - at[-1]);
}

std::uint32_t mark_value(std::uint16_t entry)
{
    if (entry == SLOW_ENTRY)
        return 0;
    return (std::uint32_t)((entry + 1) * sizeof(mark_entry));
}

int encode_entry(const encoding& enc, bool crlf, const wchar_t* chars, int count, mark_entry& e)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int length = encode_char(enc, chars[i], bytes);
        if (length < 0 || n + 2 * length > ENTRY_BYTES)
            return -1;
        for (int k = 0; k < length; ++k) {
            if (bytes[k] == '\n' && crlf)
                e.bytes[n++] = '\r';
            e.bytes[n++] = bytes[k];
        }
    }
    return n;
}

} // namespace zenfold::detail
