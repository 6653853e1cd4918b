// zenfold-with's reading of one opened input under --invalid: under pass
// the descriptor path of convert_text, as without the option; under stop
// and replace the input read raw, a buffer at a time, and given in pieces
// to the core's piece conversion, which looks for invalid sequences.
#pragma once

#include "convert_text.h"
#include "piece_convert.h"
#include "text_input.h"
#include "text_output.h"

// Converts the rest of in by c into out under pieces' policy (started
// anew for this input). Under stop and replace in is read raw: the bytes
// in its buffer (a guess's window, which must have been read raw) first,
// then its descriptor; in text mode a 0x1A ends input that is no regular
// file, as the descriptor path reads it. Returns piece_end::invalid when
// stop found an invalid sequence (pieces.found says where),
// piece_end::write_failed once a write has failed; out's buffer is left
// for the caller to flush. A failed read ends the input (in.error). With
// -t, out's output goes through the change of encoding (with_transcode.h),
// its buffer written out at the end, and a character the output encoding
// cannot hold ends it: piece_end::unmappable.
zenfold::detail::piece_end convert_input_text(zenfold::detail::text_converter& c,
                                              zenfold::detail::piece_conversion& pieces,
                                              zenfold::detail::text_input& in, zenfold::detail::text_output& out);

// Writes the rest of in, read raw, to out unchanged but for text mode's
// line ends (out's raw flag as set): the passing of an input that is not
// converted, whose guess's window was read raw. Uses pieces' own input.
// Returns false once a write has failed.
bool pass_raw_input(zenfold::detail::piece_conversion& pieces, zenfold::detail::text_input& in,
                    zenfold::detail::text_output& out);

// Writes the rest of in, the input called name, to out as it is read, no
// character replaced (text mode's line ends but where keep_line_ends): an
// input with no tables for it is never missing from the output. Says why
// a read failed. Returns false after a write error, which ends the run.
bool pass_input(const char* name, zenfold::detail::piece_conversion& pieces, zenfold::detail::text_input& in,
                zenfold::detail::text_output& out, bool keep_line_ends);

// Says where stop found an invalid sequence of in, named name, read in
// the encoding shown: "name: line 3, byte 1234: invalid UTF-8".
void report_invalid(const char* name, const zenfold::detail::piece_conversion& pieces, const char* shown);
