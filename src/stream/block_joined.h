// The block scans of the kernels where joined pairs are read (scan.joins),
// over the block loops of block_scan.h: each kernel's file includes this
// after it, and puts them in its block_kernel.
#pragma once

#include "block_scan.h"

namespace zenfold::detail {

namespace {

// The byte loop takes lengths from the entries, as a pair is longer than
// its first character.
template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* joined_byte_blocks(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                             unsigned char*& out, const unsigned char* out_limit)
{
    return scan.classes.width > 2
               ? blocks<V<3, false>, byte_block_marks<false, false, true>::template of>(scan, s, end, out, out_limit)
               : blocks<V<2, false>, byte_block_marks<false, false, true>::template of>(scan, s, end, out, out_limit);
}

template <template <int, bool> class V>
KERNEL_TARGET inline const unsigned char* joined_pair_blocks(const scan_tables& scan, const unsigned char* s, const unsigned char* end,
                                                             unsigned char*& out, const unsigned char* out_limit)
{
    if (scan.euc_jp)
        return pair_blocks<V>(scan, s, end, out, out_limit);
    return scan.crlf ? blocks<V<2, false>, pair_block_marks<true, true>::template of>(scan, s, end, out, out_limit)
                     : blocks<V<2, false>, pair_block_marks<false, true>::template of>(scan, s, end, out, out_limit);
}

} // namespace

} // namespace zenfold::detail
