// The encoding of each input of zenfold-with when it is guessed (-e auto,
// --guess, and by default with the locale's encoding first), and whether
// a plain table folder's files are in the encoding the input is read in.
#pragma once

#include "text_input.h"
#include "with_encoding.h"

// What became of a guess: an encoding, none that the bytes tell (the
// input is readable as it is), or an input that cannot be read.
enum class guess_outcome { told, untold, failed };

// Guesses the encoding of in, opened and not yet read, and sets enc to it.
// A regular file is read whole (its offset left as it is); a stream's
// (a pipe's, a character device's) first GUESS_BYTES stay in in's buffer
// to be converted. Standard input from a terminal takes the locale's
// encoding by default. Reports, "name: ...", an encoding that cannot be
// told (untold), and an input that cannot be read or is a folder or a
// block device (failed).
guess_outcome guess_input_encoding(zenfold::detail::text_input& in, const char* name,
                                   const text_encoding_choice& chosen, text_encoding_choice& enc);

// Whether the files of the plain table folder are text in enc: valid
// there, and not taken by the guess for another encoding. Returns false
// after reporting, "shown: its tables are UTF-8, the text is Shift_JIS".
bool plain_tables_fit(const char* folder, const char* shown, const text_encoding_choice& enc);

// The name of enc for messages: UTF-8, Shift_JIS or EUC-JP, else as given.
const char* encoding_name(const text_encoding_choice& enc);
