// What the encoding guess concludes from its readings, alone or with the
// locale's encoding first.
#include "encoding_guess.h"

#include <cstring>

namespace zenfold::detail {

// Whether three or more, and two thirds, of the EUC-JP reading's two-byte
// characters are of its rows of symbols, full-width letters and kana: as
// Shift_JIS half-width kana, punctuation and small kana at every other byte.
static bool euc_rows_of_kana(const guess_reading& euc)
{
    return euc.low_rows >= 3 && 3 * euc.low_rows >= 2 * euc.characters;
}

// Shift_JIS against EUC-JP, when both read as text: the larger share of
// likely characters, when it is more than twice the other's.
static guessed_encoding by_likely_characters(const guess_counts& g)
{
    const guess_reading& sjis = g.sjis;
    const guess_reading& euc = g.euc;
    // All Shift_JIS half-width kana: EUC-JP two-byte characters too.
    if (g.only_half_width && euc.characters > 0)
        return euc_rows_of_kana(euc) ? guessed_encoding::euc_jp : guessed_encoding::unknown;
    // Without two-byte characters in both readings nothing tells them
    // apart: EUC-JP half-width kana are Shift_JIS kanji led by 0x8E.
    if (sjis.characters == 0 || euc.characters == 0)
        return guessed_encoding::unknown;
    long long sjis_share = sjis.likely * euc.characters;
    long long euc_share = euc.likely * sjis.characters;
    if (sjis_share > 2 * euc_share)
        return guessed_encoding::shift_jis;
    if (euc_share > 2 * sjis_share)
        return guessed_encoding::euc_jp;
    return guessed_encoding::unknown;
}

// Valid UTF-8 that only UTF-8 makes: three- and four-byte characters.
static bool surely_utf8(const guess_counts& g) { return g.utf8.invalid == 0 && (!g.high || g.utf8_long > 0); }

static bool valid(const guess_reading& r) { return r.invalid == 0; }

// Whether a reading that is not text may still be the encoding, with a
// stray byte or two in a piece too short to outweigh them: at least two
// characters above 0x7F for each invalid byte.
static bool nearly_text(const guess_reading& r) { return r.invalid * 2 < r.multibyte; }

// The one of the readings taken (valid ones, or where none is, those that
// read as text) that the bytes tell, or unknown.
static guessed_encoding among(const guess_counts& g, bool utf8, bool sjis, bool euc)
{
    if (utf8)
        return sjis || euc ? guessed_encoding::unknown : guessed_encoding::utf8;
    if (sjis && euc)
        return by_likely_characters(g);
    return sjis ? guessed_encoding::shift_jis : euc ? guessed_encoding::euc_jp : guessed_encoding::unknown;
}

// Where no reading is valid: the readings that hold text with a stray byte
// now and then, when one clearly wins.
static guessed_encoding among_noisy(const guess_counts& g)
{
    bool sjis = reads_as_text(g.sjis);
    bool euc = reads_as_text(g.euc);
    // UTF-8 of three-byte characters with a stray byte can read as
    // Shift_JIS text too: no answer then.
    if ((sjis || euc) && nearly_text(g.utf8) && g.utf8_long > 0)
        return guessed_encoding::unknown;
    // A Shift_JIS reading against an EUC-JP one that nearly reads as text
    // (EUC-JP with a stray byte) goes by their characters too. (Not for
    // half-width kana alone: an EUC-JP reading broken by a run of odd
    // length is no stray byte.)
    if (sjis && !euc && nearly_text(g.euc) && !g.only_half_width)
        return by_likely_characters(g);
    return among(g, reads_as_text(g.utf8), sjis, euc);
}

static bool any_valid(const guess_counts& g) { return valid(g.utf8) || valid(g.sjis) || valid(g.euc); }

// UTF-8 of three-byte characters with a stray byte or a cut character
// (at most one invalid byte among eight characters above 0x7F; Shift_JIS
// and EUC-JP text reads as UTF-8 with far more): where another reading is
// valid, the bytes cannot be told rather than read in it, since UTF-8
// converted as another encoding would be changed where it is not text.
static bool utf8_with_strays(const guess_counts& g)
{
    return !valid(g.utf8) && g.utf8.invalid * 8 <= g.utf8.multibyte && g.utf8_long > 0;
}

guessed_encoding guess_from(const guess_counts& g)
{
    if (surely_utf8(g))
        return guessed_encoding::utf8;
    if (any_valid(g))
        return utf8_with_strays(g) ? guessed_encoding::unknown
                                   : among(g, valid(g.utf8), valid(g.sjis), valid(g.euc));
    return among_noisy(g);
}

const guess_reading& counts_reading(const guess_counts& g, guessed_encoding e)
{
    return e == guessed_encoding::shift_jis ? g.sjis : e == guessed_encoding::euc_jp ? g.euc : g.utf8;
}

guessed_encoding guess_with_first(const guess_counts& g, guessed_encoding first)
{
    guessed_encoding guess = guess_from(g);
    if (first == guessed_encoding::unknown)
        return guess;
    if (!g.high)
        return first;
    // UTF-8's long characters tell it in any locale. (A file found to be
    // such UTF-8 has no other reading counted.)
    if (surely_utf8(g))
        return guessed_encoding::utf8;
    const guess_reading& own = counts_reading(g, first);
    if (valid(own) && utf8_with_strays(g))
        return guessed_encoding::unknown;
    if (valid(own)) {
        // Valid in the locale's encoding: read in it, unless two-byte
        // characters far likelier in the other tell that one; the share of
        // EUC-JP's rows among half-width kana is no such sign.
        bool told = guess != guessed_encoding::unknown && guess != first && !g.only_half_width;
        return told ? guess : first;
    }
    // Another reading is valid: only such a one is ever taken.
    if (any_valid(g))
        return guess;
    // None is: the locale's, if it holds text with a stray byte and the
    // bytes name no other.
    return reads_as_text(own) && (guess == guessed_encoding::unknown || guess == first) ? first : guess;
}

static const struct {
    guessed_encoding guess;
    const char* folder;
    const char* name;
} NAMES[] = {
    {guessed_encoding::utf8, "utf-8", "UTF-8"},
    {guessed_encoding::shift_jis, "cp932", "Shift_JIS"},
    {guessed_encoding::euc_jp, "euc-jp", "EUC-JP"},
};

const char* guessed_folder(guessed_encoding guess)
{
    for (const auto& n : NAMES)
        if (n.guess == guess)
            return n.folder;
    return nullptr;
}

const char* guessed_name(guessed_encoding guess)
{
    for (const auto& n : NAMES)
        if (n.guess == guess)
            return n.name;
    return nullptr;
}

guessed_encoding guess_of_folder(const char* folder)
{
    for (const auto& n : NAMES)
        if (std::strcmp(n.folder, folder) == 0)
            return n.guess;
    return guessed_encoding::unknown;
}

} // namespace zenfold::detail
