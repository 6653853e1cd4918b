// zenfold-with: converts files or standard input by a table set in the
// text's encoding, to standard output or in place, or checks them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codeset_names.h"
#include "convert_text.h"
#include "encoding_guess.h"
#include "in_place.h"
#include "messages.h"
#include "set_lookup.h"
#include "settings.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"
#include "with_compare.h"
#include "with_encoding.h"
#include "with_guess.h"
#include "with_options.h"
#include "with_pieces.h"
#include "with_rewrite.h"
#include "with_spool.h"
#include "with_transcode.h"

using namespace zenfold::detail;

static with_options options;
static text_encoding_choice chosen;
static table_set set;
static bool keep_line_ends = true;
static text_input input;
static text_output output;    // standard output
static text_output rewritten; // the temporary file of -i, or nothing but a comparison for --check
static text_converter converter;
// Where the transcoder converts on the way, a converter that copies takes
// converter's place.
static text_converter copier;
static piece_conversion pieces; // under --invalid stop and replace

// zenfold-with reads every table line, the joined pairs' third included.
static constexpr int TABLE_LINES_READ = TABLE_LINES;

static char loaded_folder[PATH_MAX];
static char loaded_encoding[CODESET_FOLDER_SIZE];

// The exit status so far: the worst seen.
static int status;
static void fail(int with) { status = with > status ? with : status; }

// Loads the set's tables for the encoding, unless they are loaded.
// Returns false after reporting, the message beginning with prefix.
static bool use_tables(const text_encoding_choice& enc, const char* prefix)
{
    char folder[PATH_MAX];
    if (!tables_for_encoding(set, enc.folder, enc.shown, prefix, folder))
        return false;
    if (std::strcmp(folder, loaded_folder) == 0 && std::strcmp(enc.folder, loaded_encoding) == 0)
        return true;
    // A table file that cannot be read counts as far as it was read.
    std::shared_ptr<const conversion_tables> tables;
    if (load_table_set(folder, enc.enc, TABLE_LINES_READ, tables) == ENAMETOOLONG) {
        say({prefix, folder, ": ", std::strerror(ENAMETOOLONG)});
        return false;
    }
    prepare_converter(converter, tables, enc.enc, keep_line_ends, kernel_setting());
    copier.enc = enc.enc;
    copier.keep_line_ends = true;
    pieces.action = options.invalid;
    // U+FFFD where the text stays UTF-8 to the output, else "?", which every encoding holds.
    pieces.replacement = writes_utf8() ? default_replacement(enc.enc) : "?";
    std::memcpy(loaded_folder, folder, sizeof folder);
    std::memcpy(loaded_encoding, enc.folder, sizeof loaded_encoding);
    return true;
}

// Opens one input ("-" is standard input) into input. Returns false after reporting.
static bool open_input(const char* name, in_place_file& file)
{
    if (options.mode == with_mode::in_place) {
        if (!open_in_place(name, file)) {
            say({name, ": ", errno == EINVAL ? "not a regular file" : std::strerror(errno)});
            return false;
        }
        open_text_input(input, file.fd, nullptr);
        file.fd = -1; // input's from now on
        return true;
    }
    bool standard = std::strcmp(name, "-") == 0;
    struct stat st;
    bool standard_is_file = standard && fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    int fd = !standard ? open(name, O_RDONLY | O_CLOEXEC)
             : options.mode == with_mode::check ? spool_standard_input() : STDIN_FILENO;
    if (fd < 0) {
        if (!standard) // the spool has said why
            say({name, ": ", std::strerror(errno)});
        return false;
    }
    open_text_input(input, fd, nullptr);
    if (standard)
        input.is_file = standard_is_file; // a spool reads as standard input would
    return true;
}

static void close_input()
{
    if (input.fd != STDIN_FILENO)
        close_text_input(input);
}

// Converts input by the loaded tables to where the mode sends it; an
// invalid sequence that stops it is reported, the text read in shown.
// Returns false after a write error on standard output, which ends the run.
static bool convert_input(const char* name, const char* shown, in_place_file& file, text_converter& c)
{
    if (options.mode == with_mode::convert) {
        piece_end end = convert_input_text(c, pieces, input, output);
        if (end == piece_end::write_failed)
            return false;
        if (end == piece_end::invalid) {
            report_invalid(name, pieces, shown);
            fail(1);
        } else if (end == piece_end::unmappable) {
            report_unmappable(name);
            fail(1);
        }
    } else if (options.mode == with_mode::in_place) {
        // A stop leaves the file as it was, for the message here.
        fail(rewrite_in_place(name, file, c, pieces, input, rewritten, options.backup_suffix));
        if (pieces.stopped)
            report_invalid(name, pieces, shown);
        return true;
    } else { // --check: only compared, never written
        output_comparison comparison;
        open_compared_output(rewritten, -1, comparison, input.fd);
        piece_end end = convert_input_text(c, pieces, input, rewritten);
        flush_text_output(rewritten);
        if (input.error != 0) {
            say({name, ": ", std::strerror(input.error)});
            fail(2);
        } else if (end == piece_end::invalid) { // trouble, as an input that cannot be read
            report_invalid(name, pieces, shown);
            fail(2);
        } else if (end == piece_end::unmappable) {
            report_unmappable(name);
            fail(2);
        } else if (output_differs(comparison) && std::printf("%s\n", name) >= 0) {
            fail(1);
        }
        return true;
    }
    if (input.error != 0) {
        say({name, ": ", std::strerror(input.error)});
        fail(1);
    }
    return true;
}

// What is done with an opened input: converted, nothing more (--guess has
// said its encoding), passed as it is (no tables for it), or nothing (it
// cannot be read).
enum class prepared { convert, done, pass, failed };

// Finds the encoding of the opened input and loads its tables, reporting
// what stands in the way.
static prepared prepare_input(const char* name, text_encoding_choice& enc)
{
    if (chosen.automatic || chosen.locale_first) {
        guess_outcome outcome = guess_input_encoding(input, name, chosen, enc);
        if (outcome != guess_outcome::told)
            return outcome == guess_outcome::failed ? prepared::failed : prepared::pass;
        if (options.mode == with_mode::guess) {
            std::printf("%s: %s\n", name, enc.folder);
            return prepared::done;
        }
    }
    char prefix[PATH_MAX + 2];
    std::snprintf(prefix, sizeof prefix, "%s: ", name);
    // A plain folder's files are read in the text's encoding: they must be in it.
    bool ready = use_tables(enc, prefix) && (!set.plain || plain_tables_fit(set.path, options.set, enc));
    return ready ? prepared::convert : prepared::pass;
}

// Converts, rewrites, checks or guesses one input. Returns false when the
// run must stop: standard output failed.
static bool process(const char* name)
{
    int trouble = options.mode == with_mode::check ? 2 : 1;
    in_place_file file;
    if (!open_input(name, file)) {
        fail(trouble);
        return true;
    }
    // Under --invalid stop and replace, a guess's window is read raw, as the rest is.
    input.raw = keep_line_ends || options.invalid != invalid_action::pass;
    text_encoding_choice enc = chosen;
    bool go_on = true;
    switch (prepare_input(name, enc)) {
    case prepared::convert: {
        // Line by line to a terminal, as the conversion writes it there.
        std::shared_ptr<const char_map> on_the_way;
        if (!(options.mode == with_mode::convert && output.is_terminal))
            on_the_way = map_on_the_way(converter, options.invalid, input);
        bool on_way = on_the_way != nullptr;
        // On the way the transcoder stops at invalid bytes itself.
        pieces.action = on_way ? invalid_action::pass : options.invalid;
        if (!transcode_from(enc.folder, name, on_way ? on_the_way : nullptr)) {
            fail(trouble);
            break;
        }
        go_on = convert_input(name, encoding_name(enc), file, on_way ? copier : converter);
        if (options.verbose)
            report_replaced(name);
        break;
    }
    case prepared::pass:
        // Named, and on standard output still in its place, unchanged;
        // -i leaves the file as it is.
        fail(trouble);
        if (options.mode == with_mode::convert)
            go_on = pass_input(name, pieces, input, output, keep_line_ends);
        break;
    case prepared::failed:
        fail(trouble);
        break;
    case prepared::done:
        break;
    }
    abandon_in_place(file); // closes what is left open
    close_input();
    return go_on;
}

// The exit status of --help, --version and --list, status unless standard
// output fails: then 1, after saying so.
static int finish_standard_output(int status)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    say({"write error: ", std::strerror(errno)});
    return 1;
}

int main(int argc, char** argv)
{
    set_program_name("zenfold-with");
    if (!parse_with_options(argc, argv, options))
        return 2;
    switch (options.mode) {
    case with_mode::help:
        print_with_help();
        return finish_standard_output(0);
    case with_mode::version:
        std::printf("zenfold-with (zenfold) %s\n", ZENFOLD_VERSION);
        return finish_standard_output(0);
    case with_mode::list: {
        int listed = list_sets(); // 2 after its own message, 1 when standard output failed
        return listed == 2 ? 2 : finish_standard_output(listed);
    }
    case with_mode::guess:
        chosen.automatic = true;
        break;
    default:
        line_ends_setting setting = options.line_ends == line_ends_choice::keep ? line_ends_setting::keep
                                    : options.line_ends == line_ends_choice::crlf ? line_ends_setting::crlf
                                                                                   : read_line_ends_setting();
        if (setting == line_ends_setting::bad)
            return 2;
        keep_line_ends = setting != line_ends_setting::crlf;
        if (!choose_text_encoding(options.encoding, chosen) || !find_table_set(options.set, set) ||
            !choose_output_encoding(options.to, options.unmappable, options.unmappable_string))
            return 2;
        // A set without the encoding's folder is an error before anything is read.
        if (!chosen.automatic && !chosen.locale_first && !use_tables(chosen, ""))
            return 2;
    }
    open_text_output(output, STDOUT_FILENO);
    static char standard_input[] = "-";
    static char* just_standard_input[] = {standard_input};
    char** files = options.file_count > 0 ? options.files : just_standard_input;
    int count = options.file_count > 0 ? options.file_count : 1;
    bool written = true;
    for (int i = 0; i < count && written; ++i)
        written = process(files[i]);
    sync_renamed_folders();
    // --check and --guess print their lines through stdio, converted text
    // goes through output.
    int error = std::fflush(stdout) != 0 || std::ferror(stdout) ? errno : 0;
    if (!written || !flush_text_output(output))
        error = output.error;
    if (error != 0) {
        say({"write error: ", std::strerror(error)});
        return options.mode == with_mode::check ? 2 : 1;
    }
    return status;
}
