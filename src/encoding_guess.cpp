// The encoding guess: validity in each encoding, then how Japanese the
// two-byte characters look.
#include "encoding_guess.h"

// Counts of one reading of the bytes.
struct reading {
    bool valid = true;
    long long characters = 0; // two-byte characters, but those led by 0x8E or 0x8F
    long long likely = 0;     // of them, kana and level-1 kanji
};

// JIS X 0208 rows of hiragana (4), katakana (5) and level-1 kanji (16 to 47).
static bool likely_row(int row) { return row == 4 || row == 5 || (row >= 16 && row <= 47); }

static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

static bool valid_utf8(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        int length = b < 0x80 ? 1 : in(b, 0xc2, 0xdf) ? 2 : in(b, 0xe0, 0xef) ? 3 : in(b, 0xf0, 0xf4) ? 4 : 0;
        if (length == 0)
            return false;
        // The second byte's range rules out overlong forms, surrogates and
        // code points above U+10FFFF.
        unsigned char low = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
        unsigned char high = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
        for (int k = 1; k < length; ++k) {
            if (i + k == n)
                return true; // cut at the end
            if (!in(p[i + k], k == 1 ? low : 0x80, k == 1 ? high : 0xbf))
                return false;
        }
        i += (std::size_t)length;
    }
    return true;
}

static reading read_shift_jis(const unsigned char* p, std::size_t n)
{
    reading r;
    for (std::size_t i = 0; i < n && r.valid; ++i) {
        unsigned char b = p[i];
        if (b < 0x80 || in(b, 0xa1, 0xdf))
            continue; // ASCII, half-width katakana
        if (!in(b, 0x81, 0x9f) && !in(b, 0xe0, 0xfc)) {
            r.valid = false;
        } else if (i + 1 < n) {
            unsigned char t = p[++i];
            r.valid = in(t, 0x40, 0x7e) || in(t, 0x80, 0xfc);
            if (b == 0x8e || b == 0x8f)
                continue; // the same bytes as EUC-JP's half-width kana and JIS X 0212: no evidence
            ++r.characters;
            int row = (b <= 0x9f ? b - 0x81 : b - 0xc1) * 2 + (t >= 0x9f ? 2 : 1);
            r.likely += likely_row(row);
        }
    }
    return r;
}

static reading read_euc_jp(const unsigned char* p, std::size_t n)
{
    reading r;
    for (std::size_t i = 0; i < n && r.valid; ++i) {
        unsigned char b = p[i];
        if (b < 0x80)
            continue;
        int trail = b == 0x8f ? 2 : 1;
        if (!in(b, 0xa1, 0xfe) && b != 0x8e && b != 0x8f) {
            r.valid = false;
            continue;
        }
        for (int k = 1; k <= trail && i + 1 < n && r.valid; ++k) {
            unsigned char t = p[++i];
            r.valid = b == 0x8e ? in(t, 0xa1, 0xdf) : in(t, 0xa1, 0xfe);
        }
        // Half-width kana (0x8E) and JIS X 0212 (0x8F) begin with bytes
        // that lead common kanji in Shift_JIS: they count for neither.
        if (b != 0x8e && b != 0x8f) {
            ++r.characters;
            r.likely += likely_row(b - 0xa0);
        }
    }
    return r;
}

guessed_encoding guess_encoding(const unsigned char* p, std::size_t n)
{
    if (valid_utf8(p, n))
        return guessed_encoding::utf8;
    reading sjis = read_shift_jis(p, n);
    reading euc = read_euc_jp(p, n);
    if (sjis.valid != euc.valid)
        return sjis.valid ? guessed_encoding::shift_jis : guessed_encoding::euc_jp;
    if (!sjis.valid)
        return guessed_encoding::unknown;
    // Both decode: the one with the larger share of likely characters,
    // when it is more than twice the other's; a reading without two-byte
    // characters has a share of none.
    long long sjis_share = sjis.likely * (euc.characters ? euc.characters : 1);
    long long euc_share = euc.likely * (sjis.characters ? sjis.characters : 1);
    if (sjis_share > 2 * euc_share)
        return guessed_encoding::shift_jis;
    if (euc_share > 2 * sjis_share)
        return guessed_encoding::euc_jp;
    return guessed_encoding::unknown;
}

const char* guessed_folder(guessed_encoding guess)
{
    switch (guess) {
    case guessed_encoding::utf8:
        return "utf-8";
    case guessed_encoding::shift_jis:
        return "cp932";
    case guessed_encoding::euc_jp:
        return "euc-jp";
    case guessed_encoding::unknown:
        break;
    }
    return nullptr;
}

void read_guess_window(text_input& in)
{
    // A held byte (a CR whose meaning waits for the next) needs room after
    // the bytes kept, so the window stops short of a full buffer by one.
    while (!in.stopped && in.end + 1 < GUESS_BYTES && fill_text_input(in)) {
    }
}
