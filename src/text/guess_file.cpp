// The encoding guess of an input: a stream's first bytes, or a regular
// file's whole content.
#include "guess_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "mbcs_check.h"
#include "utf8_check.h"

namespace zenfold::detail {

// The bytes of a file read at once, into the one buffer that the passes
// over a file take in turn (the UTF-8 check keeps its last block in front):
// what one call of count_guess_file allocates.
static constexpr std::size_t GUESS_READ = 256 * 1024;
static constexpr std::size_t FILE_BUFFER = UTF8_BLOCK + GUESS_READ;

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

// Whether the rest of the file fd from at is valid Shift_JIS, and whether
// it is valid EUC-JP, to its end (which cuts no character): both checks
// over each read, each until it fails. Returns false with errno set when a
// read fails.
static bool file_is_mbcs(unsigned char* block, int fd, off_t at, bool& sjis, bool& euc)
{
    mbcs_check sjis_check = sjis_check_best(), euc_check = euc_check_best();
    mbcs_state sjis_state, euc_state;
    sjis = euc = true;
    while (sjis || euc) {
        ssize_t got = read_at(fd, block, GUESS_READ, at);
        if (got < 0)
            return false;
        if (got == 0) {
            sjis = sjis && mbcs_finished(sjis_state);
            euc = euc && mbcs_finished(euc_state);
            break;
        }
        sjis = sjis && sjis_check(block, (std::size_t)got, sjis_state);
        euc = euc && euc_check(block, (std::size_t)got, euc_state);
        at += got;
    }
    return true;
}

// Counts a file, not UTF-8, that is valid in one of Shift_JIS and EUC-JP
// alone, where the counts before it leave that reading valid: the guess
// can then take no other in any locale, so only what says so is counted (a
// byte above 0x7F, an invalid byte in each other reading) and the first
// bytes, for a byte order mark. (The one answer counting could give
// besides, untold for UTF-8 with a stray byte whose other reading is
// valid, needs that reading valid over a whole read of UTF-8 text: real
// Japanese UTF-8 breaks Shift_JIS and EUC-JP within a few hundred bytes.)
// Returns false with errno set when a read fails.
static bool count_one_valid(guess_counts& counts, guessed_encoding valid, int fd, off_t at)
{
    unsigned char start[4];
    ssize_t got = read_at(fd, start, (std::size_t)(4 - counts.start_length), at);
    if (got < 0)
        return false;
    for (ssize_t k = 0; k < got; ++k)
        counts.start[counts.start_length++] = start[k];
    counts.high = true;
    ++counts.utf8.invalid;
    ++(valid == guessed_encoding::shift_jis ? counts.euc : counts.sjis).invalid;
    return true;
}

// Whether the file fd holds more than one read's bytes from at.
static bool more_than_a_read(int fd, off_t at)
{
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_size - at > (off_t)GUESS_READ;
}

// Whether no reading waits for the rest of a character from input before.
static bool nothing_cut(const guess_counts& counts)
{
    return counts.utf8_need == 0 && counts.sjis_lead == 0 && counts.euc_need == 0;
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
    // Not UTF-8, and valid Shift_JIS or EUC-JP but not both, the usual
    // case, needs no characters counted either: where the file is more
    // than one read (smaller ones, such as a set's table files, which the
    // commands count into one, are counted whole).
    if (utf8 == 0 && nothing_cut(counts) && more_than_a_read(fd, at)) {
        bool sjis = false, euc = false;
        if (!file_is_mbcs(buffer.get(), fd, at, sjis, euc))
            return false;
        guessed_encoding valid = sjis ? guessed_encoding::shift_jis : guessed_encoding::euc_jp;
        if (sjis != euc && counts_reading(counts, valid).invalid == 0)
            return count_one_valid(counts, valid, fd, at);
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

} // namespace zenfold::detail
