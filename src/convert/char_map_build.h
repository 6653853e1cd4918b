// The char_map of a conversion: what its set makes of every character of
// CP932 or EUC-JP, found by converting them all, so that the transcoder can
// do the conversion on the way (char_map.h).
#pragma once

#include <memory>

#include "char_map.h"
#include "convert_text.h"

namespace zenfold::detail {

// The map of what c's set makes of each character of its encoding, where
// the encoding is CP932 or EUC-JP and the set changes characters one at a
// time (no joined pairs) into at most two characters each, leaving ASCII,
// half-width katakana and EUC-JP's three-byte characters as they are; else
// null. c itself is left as it was. Throws std::bad_alloc.
std::shared_ptr<const char_map> build_char_map(const text_converter& c);

} // namespace zenfold::detail
