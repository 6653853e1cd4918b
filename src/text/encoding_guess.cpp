// The readings of the encoding guess: each byte read as UTF-8, Shift_JIS
// and EUC-JP at once, counting characters and invalid bytes, in pieces.
#include "encoding_guess.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

#include "utf8_check.h"

// The bytes of a file read at once, into the one buffer that the passes
// over a file take in turn (the UTF-8 check keeps its last block in front).
static constexpr std::size_t GUESS_READ = 256 * 1024;
// The passes over a file take turns in one buffer of this size: what one
// call of count_guess_file allocates.
static constexpr std::size_t FILE_BUFFER = UTF8_BLOCK + GUESS_READ;

// JIS X 0208 rows of hiragana (4), katakana (5) and level-1 kanji (16 to 47).
static bool likely_row(int row) { return row == 4 || row == 5 || (row >= 16 && row <= 47); }

static bool in(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

// Each step takes one byte in one reading. A byte that breaks a character
// makes the character's bytes invalid and begins anew.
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
            if (--g.euc_need == 0) {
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

void read_guess_window(text_input& in)
{
    // A held byte (a CR whose meaning waits for the next) needs room after
    // the bytes kept, so the window stops short of a full buffer by one.
    while (!in.stopped && in.end + 1 < GUESS_BYTES && fill_text_input(in)) {
    }
}

// pread, again where a signal cut it short.
static ssize_t read_at(int fd, unsigned char* p, std::size_t n, off_t at)
{
    ssize_t got;
    do
        got = pread(fd, p, n, at);
    while (got < 0 && errno == EINTR);
    return got;
}

// Whether the rest of the file fd from at is UTF-8 to its end (which cuts
// no character), by the best check this processor runs. Returns 1 or 0, or
// -1 with errno set when a read fails.
static int file_is_utf8(unsigned char* buffer, int fd, off_t at, bool& high)
{
    // The last block checked stays in front of the bytes read after it.
    unsigned char* data = buffer + UTF8_BLOCK;
    std::memset(buffer, 0, UTF8_BLOCK);
    utf8_blocks_check check = utf8_blocks_best();
    std::size_t have = 0;
    for (;;) {
        ssize_t got = read_at(fd, data + have, GUESS_READ - have, at);
        if (got < 0)
            return -1;
        if (got == 0)
            return utf8_tail_valid(data, have, data - UTF8_BLOCK, high) && utf8_unfinished(data + have) == 0;
        at += got;
        have += (std::size_t)got;
        std::size_t whole = have / UTF8_BLOCK * UTF8_BLOCK;
        if (whole == 0)
            continue;
        if (!check(data, whole, data - UTF8_BLOCK, high))
            return 0;
        std::memmove(buffer, data + whole - UTF8_BLOCK, UTF8_BLOCK + have - whole);
        have -= whole;
    }
}

// Whether the rest of the file fd from at, valid UTF-8, holds a whole
// character of three or four bytes: the first lead byte of one, read up to.
static bool has_long_character(unsigned char* block, int fd, off_t at)
{
    for (;;) {
        ssize_t got = read_at(fd, block, GUESS_READ, at);
        if (got <= 0)
            return false;
        for (ssize_t i = 0; i < got; ++i)
            if (block[i] >= 0xe0) {
                // Valid UTF-8: cut only by the end of the file.
                unsigned char rest[3];
                int need = block[i] >= 0xf0 ? 3 : 2;
                return read_at(fd, rest, (std::size_t)need, at + i + 1) == need;
            }
        at += got;
    }
}

bool count_guess_file(int fd, guess_counts& counts)
{
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return false;
    // Valid UTF-8 throughout with a character only UTF-8 makes, the usual
    // case, needs no other reading.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[FILE_BUFFER]);
    if (!buffer) {
        errno = ENOMEM;
        return false;
    }
    bool high = false;
    int utf8 = file_is_utf8(buffer.get(), fd, at, high);
    if (utf8 < 0)
        return false;
    if (utf8 > 0 && (!high || has_long_character(buffer.get(), fd, at))) {
        counts.high = counts.high || high;
        counts.utf8_long += high;
        return true;
    }
    unsigned char* block = buffer.get();
    for (;;) {
        ssize_t got = read_at(fd, block, GUESS_READ, at);
        if (got < 0)
            return false;
        if (got == 0) {
            end_guess_input(counts);
            return true;
        }
        count_guess_bytes(counts, block, (std::size_t)got);
        at += got;
    }
}
