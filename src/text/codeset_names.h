// Codeset names: the encoding each chooses, the folder of each in a table
// set, and the list of those known.
#pragma once

#include <cstddef>

#include "encoding.h"

namespace zenfold::detail {

// Chooses the encoding for a codeset name (compared without case, '-' and '_').
// Returns false, leaving enc alone, for a codeset it does not know.
bool encoding_for_codeset(const char* codeset, encoding& enc);

// The codesets known here, by one name each, ending with a null pointer
// (other names of them are known too: "Shift_JIS", "eucJP", "CP936", ...);
// and the same in short, with the single-byte families as patterns
// ("..., ISO-8859-*, KOI8-*, CP125x, ..."), for messages.
extern const char* const known_codesets[];
const char* known_codeset_summary();

// The folder name that table sets give the encoding of a codeset name
// ("Shift_JIS" -> "cp932", "eucJP" -> "euc-jp", "ISO-8859-5" ->
// "iso-8859-5"). Returns false for a codeset that encoding_for_codeset
// does not know.
inline constexpr std::size_t CODESET_FOLDER_SIZE = 32;
bool codeset_folder(const char* codeset, char (&folder)[CODESET_FOLDER_SIZE]);

} // namespace zenfold::detail
