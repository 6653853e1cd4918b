// Joined pairs in the stream scans.
#include "scan_joined.h"

#include "joined_pairs.h"
#include "scan_tables.h"

bool prepare_joined_entries(const encoding& enc, bool crlf)
{
    for (int i = 0; i < joined_count; ++i) {
        const joined_pair& pair = joined_pairs[i];
        unsigned char bytes[MAX_CHAR_BYTES];
        int first = encode_char(enc, pair.first, bytes);
        int second = encode_char(enc, pair.second, bytes);
        wchar_t chars[2];
        mark_entry& e = mark_entries[pair.code];
        int out_length = encode_entry(enc, crlf, chars, replacement_of(pair.code, chars), e);
        if (first <= 0 || second <= 0 || out_length < 0)
            return false;
        e.in_length = first + second;
        e.growth = out_length - e.in_length;
    }
    return true;
}

void leave_joined_firsts(const encoding& enc)
{
    for_each_joined_first([&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        if (n == 1) {
            scan.byte_entry[bytes[0]] = SLOW_ENTRY;
            if (byte_mark_key[bytes[0]] == 0)
                byte_marks[bytes[0]] = 0;
        } else if (n == 3 && !scan.by_pairs && byte_mark_key[bytes[0]] != 0) {
            byte_marks[byte_mark_base[bytes[0]] + ((bytes[1] | bytes[2] << 8) & byte_mark_key[bytes[0]])] = 0;
        } else if (n == 2 && scan.by_pairs) {
            pair_marks[bytes[1] << 8 | bytes[0]] = 0;
        }
    });
}
