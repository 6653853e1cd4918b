// Guessing the encoding of zenfold-with's inputs and of plain table folders.
#include "with_guess.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "encoding_guess.h"
#include "guess_file.h"
#include "messages.h"

using namespace zenfold::detail;

// The Unicode form that a byte order mark at the start names, or null.
static const char* unicode_form(const guess_counts& g)
{
    static const struct {
        const char* bytes;
        int length;
        const char* form;
    } marks[] = {{"\x00\x00\xfe\xff", 4, "UTF-32"}, {"\xff\xfe\x00\x00", 4, "UTF-32"},
                 {"\xfe\xff", 2, "UTF-16"}, {"\xff\xfe", 2, "UTF-16"}};
    for (const auto& m : marks)
        if (g.start_length >= m.length && std::memcmp(g.start, m.bytes, (std::size_t)m.length) == 0)
            return m.form;
    return nullptr;
}

// Counts what the guess reads of in. Returns false after reporting.
static bool count_input(text_input& in, const char* name, guess_counts& counts)
{
    struct stat st;
    if (fstat(in.fd, &st) != 0) {
        say({name, ": ", std::strerror(errno)});
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        say({name, ": ", std::strerror(EISDIR)});
        return false;
    }
    if (S_ISBLK(st.st_mode)) {
        say({name, ": a device, whose encoding cannot be told; name it with -e"});
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        if (count_guess_file(in.fd, counts))
            return true;
        say({name, ": ", std::strerror(errno)});
        return false;
    }
    read_guess_window(in);
    if (in.error != 0) {
        say({name, ": ", std::strerror(in.error)});
        return false;
    }
    count_guess_bytes(counts, in.buf + in.pos, in.end - in.pos);
    if (in.end + 1 < GUESS_BYTES)
        end_guess_input(counts); // the whole input is in the window
    return true;
}

// The locale's encoding as a guess; unknown for one of none of the three.
static guessed_encoding first_of(const text_encoding_choice& chosen)
{
    return chosen.locale_first ? guess_of_folder(chosen.folder) : guessed_encoding::unknown;
}

guess_outcome guess_input_encoding(text_input& in, const char* name, const text_encoding_choice& chosen,
                                   text_encoding_choice& enc)
{
    enc = chosen;
    if (chosen.locale_first && isatty(in.fd))
        return guess_outcome::told; // typed in the terminal's encoding
    guess_counts counts;
    if (!count_input(in, name, counts))
        return guess_outcome::failed;
    guessed_encoding first = first_of(chosen);
    guessed_encoding guess = guess_with_first(counts, first);
    if (chosen.locale_first && first == guessed_encoding::unknown) {
        // A locale of another encoding keeps it, unless the text is UTF-8.
        if (!(counts.high && counts.utf8.invalid == 0))
            return guess_outcome::told;
        guess = guessed_encoding::utf8;
    }
    if (guess == guessed_encoding::unknown) {
        if (const char* form = unicode_form(counts))
            say({name, ": ", form, " text (by its byte order mark) is not a supported encoding; ", known_encodings()});
        else
            say({name, ": cannot tell its encoding (UTF-8, Shift_JIS or EUC-JP); name it with -e"});
        return guess_outcome::untold;
    }
    choose_folder_encoding(guessed_folder(guess), enc);
    return guess_outcome::told;
}

// Counts the bytes of the file folder/name, if there is one.
static bool count_table_file(const char* folder, const char* name, guess_counts& counts)
{
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s/%s", folder, name);
    if (n < 0 || (std::size_t)n >= sizeof path)
        return true;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // a missing file is an empty table
    bool ok = count_guess_file(fd, counts);
    close(fd);
    return ok;
}

const char* encoding_name(const text_encoding_choice& enc)
{
    guessed_encoding guess = guess_of_folder(enc.folder);
    return guess != guessed_encoding::unknown ? guessed_name(guess) : enc.shown;
}

bool plain_tables_fit(const char* folder, const char* shown, const text_encoding_choice& enc)
{
    guess_counts counts;
    for (const char* file : {"zenkaku.def", "hankaku.def"})
        if (!count_table_file(folder, file, counts))
            return true; // unreadable: loading finds no table there, as zenfold would
    if (!counts.high)
        return true;
    guessed_encoding text = guess_of_folder(enc.folder);
    const char* text_name = encoding_name(enc);
    guessed_encoding tables = guess_from(counts);
    // Tables of another encoding than the text's are refused; in an
    // encoding of none of the three, only tables that are UTF-8 are told.
    if (tables != guessed_encoding::unknown && tables != text &&
        (text != guessed_encoding::unknown || tables == guessed_encoding::utf8)) {
        say({shown, ": its tables are ", guessed_name(tables), ", the text is ", text_name});
        return false;
    }
    if (text != guessed_encoding::unknown && counts_reading(counts, text).invalid > 0) {
        say({shown, ": its tables are not ", text_name, " text, the text is"});
        return false;
    }
    return true;
}
