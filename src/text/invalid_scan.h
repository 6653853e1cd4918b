// Where bytes stop being text in an encoding: the first invalid sequence,
// found by the same reading as the conversion's, with the UTF-8, Shift_JIS
// and EUC-JP checks' vector steps over the long valid stretches.
#pragma once

#include <cstddef>

#include "encoding.h"

namespace zenfold::detail {

// What find_invalid found in bytes that begin at a character's start:
// valid bytes of whole characters, then, when length > 0, an invalid
// sequence of length bytes. With length 0, either all the bytes were
// valid (valid == n) or the bytes after the valid ones begin a character
// that bytes to come may finish (fewer than MAX_CHAR_BYTES of them).
struct invalid_span {
    std::size_t valid = 0;
    std::size_t length = 0;
};

// One invalid sequence is: in UTF-8, the longest start of a character that
// no byte finishes, or a byte that begins none (E3 81 before 'A' is one);
// in CP932 and EUC-JP, a byte that begins no character, or every byte of a
// well-formed code that no character takes (valid_codes.h) or that ends
// early; in other double-byte encodings, a lead byte with no second byte
// (or a 0 after it); in the C library's encodings, each byte it cannot
// read. Single-byte text is never invalid. With at_end, nothing more comes:
// a character cut at the end is invalid.
invalid_span find_invalid(const encoding& enc, const unsigned char* p, std::size_t n, bool at_end);

} // namespace zenfold::detail
