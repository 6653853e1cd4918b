// A set's definition files as the library takes them: a folder that holds
// at least one of the two, each a regular file read without waiting, and
// table lines that are text in the set's encoding. (The commands take any
// file and a missing folder as empty tables: convert_text.h.)
#pragma once

#include <string>
#include <zenfold/zenfold.h>

#include "encoding.h"
#include "tables.h"

namespace zenfold::detail {

// Sets *message, when there is one to set, to text.
void tell(std::string* message, const std::string& text);

// Reads the first `lines` table lines of folder's zenkaku.def and
// hankaku.def (the working directory for an empty folder) into t, decoded
// by enc. Returns ZENFOLD_OK; ZENFOLD_ERROR_TABLES with errno set for a
// folder that is missing or no folder, one with neither file, a file that
// is no regular file (EISDIR for a folder, else EINVAL) or that cannot be
// read; ZENFOLD_ERROR_TABLE_TEXT for table lines that are not text in
// codeset (the name the set was asked for). *message, if given, says which folder or
// file and why. Throws std::bad_alloc.
int read_set_folder(const std::string& folder, const encoding& enc, const std::string& codeset, int lines,
                    conversion_tables& t, std::string* message);

// Whether the table lines read into t are text in codeset: ZENFOLD_OK, or
// ZENFOLD_ERROR_TABLE_TEXT with *message naming the file (names[0] for
// zenkaku.def, names[1] for hankaku.def), the line and character where
// each table line begins being places[0] and places[1].
int check_set_text(const conversion_tables& t, int lines, const table_places places[2],
                   const std::string names[2], const std::string& codeset, std::string* message);

} // namespace zenfold::detail
