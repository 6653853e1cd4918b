// Chooses the encoding in force from the locale variables of the environment.
#pragma once

#include <cstddef>

#include "encoding.h"

namespace zenfold::detail {

// Every category (LC_CTYPE, LC_COLLATE, LC_MONETARY, LC_NUMERIC, LC_TIME,
// LC_MESSAGES) takes LC_ALL, else its own variable, else LANG, the first one
// set and not empty, else "C". When every name loads, the encoding is
// LC_CTYPE's; when any does not, the default locale (UTF-8) holds. Nothing is
// reported either way.
void select_locale(encoding& enc);

// Loads one locale name for a category mask of newlocale(). On success,
// fills enc with the name's encoding when enc is given.
bool load_locale_name(const char* name, int category_mask, encoding* enc);

// The codeset (nl_langinfo's CODESET) of the system's locale called name,
// for LC_CTYPE, copied into out. Returns false when the system cannot load
// it or the codeset does not fit. The locale in force is put back before
// it returns.
bool system_locale_codeset(const char* name, char* out, std::size_t size);

} // namespace zenfold::detail
