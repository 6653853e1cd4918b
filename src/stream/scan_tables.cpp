// The tables the stream scans share, and what makes their entries.
#include "scan_tables.h"

#include <cstring>

scan_tables scan;
mark_entry mark_entries[FIRST_SAME_ENTRY + SAME_ENTRIES];
std::uint32_t byte_mark_base[256];
std::uint32_t byte_mark_key[256];
std::ptrdiff_t byte_mark_length[256];
std::uint32_t byte_marks[256 + THREE_BYTE_LEADS * 65536];
std::uint32_t pair_marks[65536];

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

