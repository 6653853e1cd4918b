// One input given in pieces split anywhere, from memory, converted under a
// policy for bytes that are no text in the encoding: passed as they are
// (without looking for them), stopped at, or replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert_text.h"
#include "encoding.h"
#include "line_count.h"
#include "text_input.h"
#include "text_output.h"

namespace zenfold::detail {

enum class invalid_action { pass, stop, replace };

// What was found of invalid input: how many sequences, and where the first
// began (its byte offset in the input, and its line, 1 for the first).
struct invalid_found {
    std::uint64_t count = 0;
    std::uint64_t first_offset = 0;
    std::uint64_t first_line = 0;
};

// Where one input given in pieces stands. Owned by the caller, with the
// converter and output it is used with.
struct piece_conversion {
    text_input in;         // from memory: what is given to the conversion
    std::string line_rest; // line loop: the input after the last line feed given
    invalid_action action = invalid_action::pass;
    std::string replacement; // written for each invalid sequence under replace
    // Under stop and replace: a character cut at the last piece's end, not
    // yet given; the input's bytes taken so far and the line feeds among
    // them (counted by count_lines); whether the last byte given since a
    // stop is 0x1A.
    unsigned char held[2 * MAX_CHAR_BYTES];
    std::size_t held_n = 0;
    std::uint64_t taken = 0;
    std::uint64_t lines = 0;
    line_feed_count count_lines = line_feeds_plain;
    bool end_mark_last = false;
    invalid_found found;
    bool stopped = false; // stop found an invalid sequence: nothing more is converted
};

// How the conversion of an input ended: unmappable is an output stage's
// (a character the output's encoding cannot hold).
enum class piece_end { done, write_failed, invalid, unmappable };

// What replaces each invalid sequence by default: U+FFFD in UTF-8, "?"
// in other encodings.
std::string default_replacement(const encoding& enc);

// Starts a new input for c: nothing waits, nothing is found yet.
void start_pieces(piece_conversion& p, text_converter& c);

// Converts the next n bytes of the input at bytes (more: whether more
// follow; without, the input ends) by c into out, what a character, a line
// or a joined pair cut at the end needs waiting for the next piece. Under
// stop, an invalid sequence ends the conversion (piece_end::invalid) with
// what came before it written and nothing after. Throws std::bad_alloc.
piece_end convert_pieces(text_converter& c, piece_conversion& p, text_output& out, const unsigned char* bytes,
                         std::size_t n, bool more);

} // namespace zenfold::detail
