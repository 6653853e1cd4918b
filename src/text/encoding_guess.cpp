// The readings of the encoding guess: each byte read as UTF-8, Shift_JIS
// and EUC-JP at once, counting characters and invalid bytes, in pieces.
#include "encoding_guess.h"

#include <cstdint>
#include <cstring>

#include "valid_codes.h"

namespace zenfold::detail {

// JIS X 0208 rows of hiragana (4), katakana (5) and level-1 kanji (16 to 47).
static bool likely_row(int row) { return row == 4 || row == 5 || (row >= 16 && row <= 47); }

static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Each step takes one byte in one reading. A byte that breaks a character
// makes the character's bytes invalid and begins anew; a whole code that
// no character takes is one invalid character.
static void utf8_step(guess_counts& g, unsigned char b)
{
    if (g.utf8_need > 0) {
        if (in(b, g.utf8_low, g.utf8_high)) {
            g.utf8_low = 0x80, g.utf8_high = 0xbf;
            if (--g.utf8_need == 0) {
                ++g.utf8.multibyte;
                g.utf8_long += g.utf8_lead >= 0xe0;
            }
            return;
        }
        ++g.utf8.invalid;
        g.utf8_need = 0;
    }
    if (b < 0x80)
        return;
    int length = in(b, 0xc2, 0xdf) ? 2 : in(b, 0xe0, 0xef) ? 3 : in(b, 0xf0, 0xf4) ? 4 : 0;
    if (length == 0) {
        ++g.utf8.invalid;
        return;
    }
    // The second byte's range rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    g.utf8_need = length - 1;
    g.utf8_lead = b;
    g.utf8_low = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
    g.utf8_high = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
}

static void count_two_bytes(guess_reading& r, bool led_8e_8f, int row)
{
    ++r.multibyte;
    if (led_8e_8f) {
        // The same bytes as EUC-JP's half-width kana and JIS X 0212 in one,
        // common kanji in the other: evidence for neither.
        ++r.led_8e_8f;
        return;
    }
    ++r.characters;
    r.likely += likely_row(row);
}

static void sjis_step(guess_counts& g, unsigned char b)
{
    if (g.sjis_lead) {
        unsigned char lead = g.sjis_lead;
        g.sjis_lead = 0;
        if (in(b, 0x40, 0x7e) || in(b, 0x80, 0xfc)) {
            if (!cp932_pair_valid(lead, b)) {
                ++g.sjis.invalid;
                return;
            }
            int row = (lead <= 0x9f ? lead - 0x81 : lead - 0xc1) * 2 + (b >= 0x9f ? 2 : 1);
            count_two_bytes(g.sjis, lead == 0x8e || lead == 0x8f, row);
            return;
        }
        ++g.sjis.invalid;
    }
    if (b < 0x80)
        return;
    if (in(b, 0xa1, 0xdf))
        ++g.sjis.multibyte; // half-width katakana
    else if (in(b, 0x81, 0x9f) || in(b, 0xe0, 0xfc))
        g.sjis_lead = b;
    else
        ++g.sjis.invalid;
}

static void euc_step(guess_counts& g, unsigned char b)
{
    if (g.euc_need > 0) {
        if (g.euc_lead == 0x8e ? in(b, 0xa1, 0xdf) : in(b, 0xa1, 0xfe)) {
            if (g.euc_lead == 0x8f && g.euc_need == 2) {
                g.euc_second = b;
                --g.euc_need;
                return;
            }
            if (--g.euc_need == 0) {
                if ((g.euc_lead == 0x8f && !euc_0212_valid(g.euc_second, b)) ||
                    (g.euc_lead >= 0xa1 && !euc_pair_valid(g.euc_lead, b))) {
                    ++g.euc.invalid;
                    return;
                }
                count_two_bytes(g.euc, g.euc_lead == 0x8e || g.euc_lead == 0x8f, g.euc_lead - 0xa0);
                g.euc.low_rows += in(g.euc_lead, 0xa1, 0xa8);
            }
            return;
        }
        ++g.euc.invalid;
        g.euc_need = 0;
    }
    if (b < 0x80)
        return;
    if (in(b, 0xa1, 0xfe) || b == 0x8e || b == 0x8f) {
        g.euc_lead = b;
        g.euc_need = b == 0x8f ? 2 : 1;
    } else {
        ++g.euc.invalid;
    }
}

// Whether 8 bytes at p are all below 0x80.
static bool ascii_word(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

void count_guess_bytes(guess_counts& g, const unsigned char* p, std::size_t n)
{
    for (std::size_t k = 0; g.start_length < 4 && k < n; ++k)
        g.start[g.start_length++] = p[k];
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII between characters change no reading.
        if (g.utf8_need == 0 && g.sjis_lead == 0 && g.euc_need == 0) {
            while (i + 8 <= n && ascii_word(p + i))
                i += 8;
            while (i < n && p[i] < 0x80)
                ++i;
            if (i == n)
                break;
        }
        unsigned char b = p[i++];
        if (b >= 0x80) {
            g.high = true;
            g.only_half_width = g.only_half_width && in(b, 0xa1, 0xdf);
        }
        utf8_step(g, b);
        sjis_step(g, b);
        euc_step(g, b);
    }
}

void end_guess_input(guess_counts& g)
{
    g.utf8.invalid += g.utf8_need > 0;
    g.sjis.invalid += g.sjis_lead != 0;
    g.euc.invalid += g.euc_need > 0;
    g.utf8_need = g.euc_need = 0;
    g.sjis_lead = 0;
}

guessed_encoding guess_encoding(const unsigned char* p, std::size_t n)
{
    guess_counts counts;
    count_guess_bytes(counts, p, n);
    return guess_from(counts);
}

} // namespace zenfold::detail
