// The command line of zenfold-with.
#pragma once

#include "piece_convert.h"
#include "transcode.h"

enum class with_mode { convert, in_place, check, guess, list, help, version };
enum class line_ends_choice { unset, crlf, keep };

struct with_options {
    with_mode mode = with_mode::convert;
    line_ends_choice line_ends = line_ends_choice::unset; // the last of -k and -c
    const char* encoding = nullptr; // -e: a codeset name or "auto"; null when not given
    const char* backup_suffix = ""; // SUFFIX of the last -i or --in-place; "" for no backup
    zenfold::detail::invalid_action invalid = zenfold::detail::invalid_action::pass; // --invalid
    bool invalid_given = false;     // --invalid given: with -t, stop unless given
    const char* to = nullptr;       // -t: the output's encoding; null: each input's own
    zenfold::detail::unmappable_action unmappable = zenfold::detail::unmappable_action::stop; // --unmappable
    const char* unmappable_string = "?"; // --unmappable=replace=STRING
    bool verbose = false;           // -v: the characters replaced, counted on standard error
    const char* set = nullptr;      // SET: a set name or a folder
    char** files = nullptr;         // the FILEs; none means standard input
    int file_count = 0;
};

inline constexpr const char* WITH_USAGE = "usage: zenfold-with [OPTION]... SET [FILE]...";

// Reads argv into options, taking options anywhere among the words as GNU
// getopt does: "--" ends them, "-" is an operand, and with POSIXLY_CORRECT
// in the environment they end at the first operand. The operands are moved,
// in their order, to the front of argv (argv[1] on), which set and files
// point into. Returns false after reporting a usage error.
bool parse_with_options(int argc, char** argv, with_options& options);

// Prints the text of --help to standard output.
void print_with_help();
