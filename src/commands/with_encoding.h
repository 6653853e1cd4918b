// The encoding of the text for zenfold-with: -e, else ZENFOLD_ENCODING,
// else the locale's codeset.
#pragma once

#include "codeset_names.h"
#include "encoding.h"

struct text_encoding_choice {
    bool automatic = false;              // -e auto: guessed for each input
    bool locale_first = false;           // by default: guessed, the locale's encoding (below) first
    char folder[zenfold::detail::CODESET_FOLDER_SIZE] = {}; // the set's folder: "utf-8", "cp932", ...
    char shown[64] = {};                 // the name as given, for messages
    zenfold::detail::encoding enc;
};

// Chooses from option (-e's value, or null), else ZENFOLD_ENCODING, else
// each input's own (locale_first), the locale's first: the codeset of the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty; C, POSIX or
// none: UTF-8; a name without a codeset takes the codeset of the system's
// locale of that name, UTF-8 where there is none. A locale's codeset that
// zenfold does not know is no first. Returns false after reporting a name
// it does not know.
bool choose_text_encoding(const char* option, text_encoding_choice& choice);

// The encodings zenfold knows, for messages.
const char* known_encodings();

// Sets choice to the encoding of a set folder name ("cp932").
void choose_folder_encoding(const char* folder, text_encoding_choice& choice);
