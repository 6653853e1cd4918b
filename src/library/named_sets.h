// The library's sets by name: where the installed sets are, and a set's
// folder for an encoding, found as zenfold-with finds them.
#pragma once

#include <string>
#include <vector>

namespace zenfold::detail {

// The root of the sets into root: ZENFOLD_TABLES when set, else
// share/zenfold/tables beside the installation the library belongs to
// (the shared library's own file, or the executable the static one is
// linked into), else the folder the build installs them in. Returns
// ZENFOLD_OK or ZENFOLD_ERROR_NO_SET; *message, if given, says why.
// Throws std::bad_alloc.
int find_library_root(std::string& root, std::string* message);

// The folder of the tables of the set called name for codeset, into
// folder: a name with '/' is a folder, a plain one (zenkaku.def in it) or
// a set's (a folder for each encoding); any other a set under the root.
// Returns ZENFOLD_OK, or ZENFOLD_ERROR_ENCODING, ZENFOLD_ERROR_NO_SET,
// ZENFOLD_ERROR_SET_ENCODING or ZENFOLD_ERROR_TABLES (errno ENOENT), told
// in *message if given. Throws std::bad_alloc.
int find_set_tables(const char* name, const std::string& codeset, std::string& folder, std::string* message);

} // namespace zenfold::detail
