// zenfold-with -i, one file at a time.
#include "with_rewrite.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "convert_text.h"
#include "with_pieces.h"
#include "messages.h"
#include "with_compare.h"
#include "with_transcode.h"

using namespace zenfold::detail;

// The input as it was before a rewrite began: a rewrite whose temporary
// file fails part way reads it again, only comparing.
static text_input input_before;

// Converts input into out, written to fd (-1: only compared), compared
// with the input's file through comparison. Returns piece_end::invalid
// where stop found an invalid sequence, piece_end::write_failed once a
// write has failed.
static piece_end convert_compared(text_converter& converter, piece_conversion& pieces, text_input& input,
                                  text_output& out, output_comparison& comparison, int fd)
{
    open_compared_output(out, fd, comparison, input.fd);
    piece_end end = convert_input_text(converter, pieces, input, out);
    if (end != piece_end::done)
        return end;
    return flush_text_output(out) ? piece_end::done : piece_end::write_failed;
}

// Reports a failure of the rewrite, the file left as it was. Returns 1.
static int give_up(in_place_file& file, std::initializer_list<const char*> message)
{
    abandon_in_place(file);
    say(message);
    return 1;
}

int rewrite_in_place(const char* name, in_place_file& file, text_converter& converter, piece_conversion& pieces,
                     text_input& input, text_output& rewritten, const char* backup_suffix)
{
    // A text that does not change needs no temporary file: when none can
    // be made (a read-only folder or file system, a full disk), the text is
    // only compared, and the folder is named when it does change.
    char folder[PATH_MAX] = "";
    int temp_error = 0;
    if (!create_temp_file(file)) {
        temp_error = errno;
        target_folder(file, folder);
    }
    off_t start = lseek(input.fd, 0, SEEK_CUR);
    input_before = input;
    output_comparison comparison;
    piece_end end = convert_compared(converter, pieces, input, rewritten, comparison, file.temp_fd);
    if (end == piece_end::write_failed) {
        temp_error = rewritten.error;
        // Equal so far: the rest decides whether the text changes at all.
        if (!comparison.differs && input.error == 0) {
            input = input_before;
            if (lseek(input.fd, start, SEEK_SET) == start)
                end = convert_compared(converter, pieces, input, rewritten, comparison, -1);
            else
                input.error = errno;
        }
    }
    if (end == piece_end::invalid || end == piece_end::unmappable) {
        abandon_in_place(file);
        if (end == piece_end::unmappable)
            report_unmappable(name);
        return 1;
    }
    if (input.error != 0)
        return give_up(file, {name, ": ", std::strerror(input.error)});
    bool changed = output_differs(comparison);
    if (changed && folder[0])
        return give_up(file, {folder, ": cannot create a temporary file for ", name, ": ", std::strerror(temp_error)});
    if (changed && temp_error != 0)
        return give_up(file, {name, ": ", std::strerror(temp_error)});
    if (changed && *backup_suffix && !back_up_target(file, backup_suffix, input.fd)) {
        const char* why = std::strerror(errno);
        return file.backup[0] ? give_up(file, {file.backup, ": cannot make the backup of ", name, ": ", why})
                              : give_up(file, {name, ": cannot name its backup: ", why});
    }
    if (!finish_in_place(file, changed))
        return give_up(file, {name, ": ", std::strerror(errno)});
    return 0;
}
