// zenfold-with -i: one input converted into a temporary file beside it,
// which is renamed over it when the text changes, after a backup when one
// is asked for.
#pragma once

#include "convert_text.h"
#include "in_place.h"
#include "piece_convert.h"
#include "text_input.h"
#include "text_output.h"

// Rewrites the file opened in file (open_in_place) and read by input, by
// converter under pieces' policy for invalid input (with_pieces.h), with
// its converted text, using rewritten as the temporary file's output.
// backup_suffix is -i's SUFFIX, "" for no backup. A file whose text would
// not change is not touched, even when no temporary file can be made or
// written beside it; nor is one where stop finds an invalid sequence
// (pieces.stopped), which is left for the caller to report. Returns the
// exit status for the file, 0 or 1, after reporting what else failed.
int rewrite_in_place(const char* name, in_place_file& file, zenfold::detail::text_converter& converter,
                     zenfold::detail::piece_conversion& pieces, zenfold::detail::text_input& input,
                     zenfold::detail::text_output& rewritten, const char* backup_suffix);
