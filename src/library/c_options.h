// The options of the C interface's calls that end in _with, read as the
// program that gave them was built: a struct of any version.
#pragma once

#include "library_state.h"

namespace zenfold::detail {

// The options a program gave, into o (left at its defaults for null, and
// for each field past the program's struct). Returns ZENFOLD_OK, or
// ZENFOLD_ERROR_ARGUMENT for a size that cannot hold itself or a struct
// larger than this version's with a later field not 0. Throws
// std::bad_alloc.
int read_c_options(const zenfold_options* given, set_options& o);

} // namespace zenfold::detail
