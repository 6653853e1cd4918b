// Telling UTF-8, Shift_JIS (cp932) and EUC-JP text apart by its bytes.
#pragma once

#include <cstddef>

namespace zenfold::detail {

enum class guessed_encoding { utf8, shift_jis, euc_jp, unknown };

// One reading of the bytes in one encoding.
struct guess_reading {
    long long invalid = 0;    // bytes that begin no character there, and codes no character takes
    long long multibyte = 0;  // characters of bytes above 0x7F
    long long characters = 0; // two-byte characters (Shift_JIS, EUC-JP), but those led by 0x8E or 0x8F
    long long likely = 0;     // of them, kana and level-1 kanji
    long long led_8e_8f = 0;  // two-byte characters led by 0x8E or 0x8F
    long long low_rows = 0;   // EUC-JP: characters of JIS X 0208 rows 1 to 8 (symbols,
                              // full-width letters and digits, kana), A1..A8 as half-width kana
};

// What the guess has read so far: each reading, and where each stands in
// a character cut at the end of the bytes given.
struct guess_counts {
    guess_reading utf8, sjis, euc;
    bool high = false;            // a byte above 0x7F was read
    bool only_half_width = true;  // every byte above 0x7F is in A1..DF (Shift_JIS's half-width kana)
    long long utf8_long = 0;      // UTF-8 characters of three or four bytes
    int utf8_need = 0;            // continuation bytes still to come
    unsigned char utf8_lead = 0;  // the lead byte of the character they continue
    unsigned char utf8_low = 0x80, utf8_high = 0xbf; // the next one's range
    unsigned char sjis_lead = 0;  // a lead byte waiting for its trail
    unsigned char euc_lead = 0;   // a lead byte, and the bytes still to come
    int euc_need = 0;
    unsigned char euc_second = 0; // after 8F, the second byte
    unsigned char start[4] = {}; // the first bytes, for a byte order mark
    int start_length = 0;
};

// Reads n more bytes at p into counts; the bytes may be cut anywhere.
void count_guess_bytes(guess_counts& counts, const unsigned char* p, std::size_t n);

// Ends the input: a character that its end cuts is an invalid byte in each
// reading that waits for more of it. (Without this, as for the first bytes
// of a stream that goes on, a cut character counts against none.)
void end_guess_input(guess_counts& counts);

// Whether a reading holds text: no invalid byte, or so few among its
// characters above 0x7F that they are stray bytes in real text (at most
// one per GUESS_NOISE_SHARE of them). The guess counts on it only where no
// reading is valid.
inline constexpr long long GUESS_NOISE_SHARE = 32;
inline bool reads_as_text(const guess_reading& r) { return r.invalid * GUESS_NOISE_SHARE <= r.multibyte; }

// The guess of -e auto. ASCII only, or valid UTF-8 throughout with a
// character of three or four bytes: UTF-8. (UTF-8 of two-byte characters
// alone may be Shift_JIS half-width kana too: ﾅｲ is C5 B2.) Else the one
// encoding of the three whose reading is valid (no invalid byte, and no
// code that no character takes): a reading with an invalid byte is never
// chosen while another is valid. Where Shift_JIS and EUC-JP both are, the
// one whose two-byte characters fall more than twice as often among kana
// and level-1 kanji, as long as each reading has such characters; else
// unknown. Bytes that are all Shift_JIS half-width kana are EUC-JP
// two-byte characters too: they are EUC-JP only when three or more, and
// two thirds, of those characters are of EUC-JP's rows of symbols,
// full-width letters and kana (ＡＢＣ, カナ, あい), which half-width kana
// text makes only with its punctuation and small kana at every other byte.
// UTF-8 of long characters with a stray byte (at most one invalid byte
// among eight characters above 0x7F) is unknown even where another
// reading is valid. Only where no reading is valid, the same among the
// readings that hold text with stray bytes (reads_as_text), when one
// clearly wins. A character cut at the end of the bytes read counts
// against none (end_guess_input makes it a fault at the end of the input).
guessed_encoding guess_from(const guess_counts& counts);
guessed_encoding guess_encoding(const unsigned char* p, std::size_t n);

// The guess with the locale's encoding first: bytes valid in `first` are
// read in it unless they name another themselves (UTF-8's long
// characters, or two-byte characters far likelier in the other of
// Shift_JIS and EUC-JP); what they leave open (half-width kana of either,
// two-byte UTF-8) the locale settles, in each locale alike. Bytes that
// are not valid in first: the guess, which takes only a valid reading
// where there is one; where none is, first if it holds text with stray
// bytes and the guess names no other. Bytes without one above 0x7F are
// first's; first may be unknown (a locale of none of the three): then the
// guess alone.
guessed_encoding guess_with_first(const guess_counts& counts, guessed_encoding first);

// The reading of one of the three encodings (UTF-8 for unknown).
const guess_reading& counts_reading(const guess_counts& counts, guessed_encoding e);

// The name of the set folder for a guess: "utf-8", "cp932", "euc-jp"; null
// for unknown. The guess of a folder name, unknown for other names.
const char* guessed_folder(guessed_encoding guess);
guessed_encoding guess_of_folder(const char* folder);
// The encoding's name in messages: "UTF-8", "Shift_JIS", "EUC-JP".
const char* guessed_name(guessed_encoding guess);

} // namespace zenfold::detail
