// The transcoder's vector steps, chosen at run time beside the plain fast
// steps of transcode_fast.h: CP932 or EUC-JP into UTF-8 and UTF-8 into
// CP932, 64 input bytes a block with AVX-512. A step begins at a
// character's first byte and takes whole blocks of the characters it knows
// (ASCII, and the common characters of the encoding that the output
// holds); it stops at a block with anything else in it (a byte that is no
// character, a character the output cannot hold, EUC-JP's 8E and 8F), when
// fewer than VECTOR_TAIL bytes are left, or where out passes limit, and
// returns where it stopped, always at a character's first byte. The loop
// takes what it leaves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "char_map.h"
#include "transcode_fast.h"

namespace zenfold::detail {

// Bytes a step leaves at the end of its input (it reads a block and the
// byte after it), and room it needs past limit for one block's output.
inline constexpr std::size_t VECTOR_TAIL = 65;
inline constexpr std::size_t VECTOR_ROOM = 256;

// CP932 or EUC-JP from in + i into UTF-8 at out, each character converted
// by map on the way where it is not null.
using to_utf8_step = std::size_t (*)(const unsigned char* in, std::size_t i, std::size_t n, unsigned char*& out,
                                     const unsigned char* limit, const char_map* map);
// UTF-8 from in + i into CP932 at out, counting the lines and columns of
// what it takes in place where place is not null; each character converted
// on the way where mapped is not null: its char_map's cp932_bytes_of,
// whose results of two characters count two columns.
using utf8_to_cp932_step = std::size_t (*)(const unsigned char* in, std::size_t i, std::size_t n,
                                           unsigned char*& out, const unsigned char* limit, line_place* place,
                                           const std::uint32_t* mapped);

// The AVX-512 steps, or null where this build or processor has none.
to_utf8_step cp932_to_utf8_avx512();
to_utf8_step euc_to_utf8_avx512();
utf8_to_cp932_step utf8_to_cp932_avx512();

} // namespace zenfold::detail
