// The char_map of a conversion: what its set makes of every character of
// CP932, EUC-JP or UTF-8, found by converting them all, so that the transcoder can
// do the conversion on the way (char_map.h).
#pragma once

#include <memory>

#include "char_map.h"
#include "convert_text.h"

namespace zenfold::detail {

// The map of what c's set makes of each character of its encoding, where
// the set changes characters one at a time (no joined pairs) into at most
// two characters each, leaving ASCII as it is; in CP932 and EUC-JP,
// half-width katakana and EUC-JP's three-byte characters too; in UTF-8,
// every character above U+FFFF and the byte order mark, and making each
// character below U+10000 one or two such. Else null. c itself is left as
// it was. Throws std::bad_alloc.
std::shared_ptr<const char_map> build_char_map(const text_converter& c);

} // namespace zenfold::detail
