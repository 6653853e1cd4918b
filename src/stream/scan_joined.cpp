// Joined pairs in the stream scans.
#include "scan_joined.h"

#include "joined_pairs.h"

namespace zenfold::detail {

bool prepare_joined_entries(scan_tables& scan, const encoding& enc, bool crlf)
{
    for (int i = 0; i < scan.tables->joined.count; ++i) {
        const joined_pair& pair = scan.tables->joined.pairs[i];
        unsigned char bytes[MAX_CHAR_BYTES];
        int first = encode_char(enc, pair.first, bytes);
        int second = encode_char(enc, pair.second, bytes);
        wchar_t chars[2];
        mark_entry& e = scan.mark_entries[pair.code];
        int out_length = encode_entry(enc, crlf, chars, replacement_of(*scan.tables, pair.code, chars), e);
        if (first <= 0 || second <= 0 || out_length < 0)
            return false;
        e.in_length = first + second;
        e.growth = out_length - e.in_length;
    }
    return true;
}

void leave_joined_firsts(scan_tables& scan, const encoding& enc)
{
    for_each_joined_first(scan.tables->joined, [&](wchar_t c) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(enc, c, bytes);
        if (n == 1) {
            scan.byte_entry[bytes[0]] = SLOW_ENTRY;
            if (scan.byte_mark_key[bytes[0]] == 0)
                scan.byte_marks[bytes[0]] = 0;
        } else if (n == 3 && !scan.by_pairs && scan.byte_mark_key[bytes[0]] != 0) {
            scan.byte_marks[scan.byte_mark_base[bytes[0]] + ((bytes[1] | bytes[2] << 8) & scan.byte_mark_key[bytes[0]])] = 0;
        } else if (n == 2 && scan.by_pairs) {
            scan.pair_marks[bytes[1] << 8 | bytes[0]] = 0;
        }
    });
}

// The mark value of c standing alone.
static std::uint32_t alone_value(const scan_tables& scan, wchar_t c)
{
    std::uint16_t code = conversion_code(*scan.tables, c);
    return code != 0 ? mark_value(code) : NO_WORK_VALUE;
}

// The bytes of c, as the byte scan's kernels find its length from its
// first byte, into key; false where they cannot tell c so.
static bool byte_key_of(const scan_tables& scan, const encoding& enc, wchar_t c, std::uint32_t& key)
{
    unsigned char bytes[MAX_CHAR_BYTES] = {};
    int n = encode_char(enc, c, bytes);
    if (n <= 0 || n > 4 || is_invalid_char(c) || n != scan.byte_mark_length[bytes[0]])
        return false;
    key = char_key(bytes, n);
    return true;
}

// A first character with more than JOINED_SECONDS seconds stays with the
// character scans, which find its pairs by hash.
static void prepare_joined_firsts(scan_tables& scan, const encoding& enc)
{
    // Only the slots taken before are cleared, so that the rest stays untouched.
    while (scan.joined_taken_count > 0)
        scan.joined_firsts[scan.joined_taken[--scan.joined_taken_count]] = joined_first{};
    for (int i = 0; i < scan.tables->joined.count;) {
        // The pairs of one first character; it is told from its bytes only
        // where all of them are.
        int from = i;
        joined_first e{};
        e.alone = alone_value(scan, scan.tables->joined.pairs[from].first);
        bool known = byte_key_of(scan, enc, scan.tables->joined.pairs[i].first, e.key);
        for (int n = 0; n < JOINED_SECONDS; ++n)
            e.seconds[n] = UNUSED_KEY, e.values[n] = e.alone;
        for (; i < scan.tables->joined.count && scan.tables->joined.pairs[i].first == scan.tables->joined.pairs[from].first; ++i) {
            int n = i - from;
            known = n < JOINED_SECONDS && byte_key_of(scan, enc, scan.tables->joined.pairs[i].second, e.seconds[n]) && known;
            if (known)
                e.values[n] = mark_value(scan.tables->joined.pairs[i].code);
        }
        if (!known)
            continue;
        std::uint32_t k = joined_slot_of(e.key);
        while (scan.joined_firsts[k].alone != 0)
            k = (k + 1) % JOINED_SLOTS;
        scan.joined_firsts[k] = e;
        scan.joined_taken[scan.joined_taken_count++] = k;
    }
}

static void prepare_joined_columns(scan_tables& scan, const encoding& enc)
{
    for (int i = 0; i < scan.tables->joined.count; ++i) {
        const joined_pair& pair = scan.tables->joined.pairs[i];
        unsigned char first[MAX_CHAR_BYTES] = {}, second[MAX_CHAR_BYTES] = {};
        if (encode_char(enc, pair.first, first) != 1 || enc.lead[first[0]] || is_invalid_char(pair.first))
            continue;
        std::uint32_t* column = scan.pair_marks + first[0];
        if (i == 0 || pair.first != scan.tables->joined.pairs[i - 1].first)
            for (int b = 0; b < 256; ++b)
                column[b << 8] = alone_value(scan, pair.first);
        bool one_byte = encode_char(enc, pair.second, second) == 1 && !enc.lead[second[0]] &&
                        !is_invalid_char(pair.second);
        column[second[0] << 8] = one_byte ? mark_value(pair.code) : 0;
    }
}

void prepare_joined_marks(scan_tables& scan, const encoding& enc)
{
    if (enc.kind == encoding_kind::double_byte)
        prepare_joined_columns(scan, enc);
    else if (!scan.by_pairs)
        prepare_joined_firsts(scan, enc);
}

} // namespace zenfold::detail
