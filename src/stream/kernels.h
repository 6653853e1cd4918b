// The block kernels: converting 64 bytes at a time by vector instructions,
// chosen at run time by what the processor has.
//
// A kernel tests a block of 64 bytes for marks (the characters that may
// need work: line feeds written as CR LF and table characters), copies the
// block to the output ahead of time and, at each mark, writes the mark's
// entry over its place and copies the rest of the block again after it.
// Marks it cannot take alone (characters that need decoding) are left to
// the character scans, and so are the last bytes of a buffer.
#pragma once

#include <cstddef>

namespace zenfold::detail {

// Bytes a kernel needs before it takes a block: the block, the next one
// (tested ahead), and the window after that.
inline constexpr std::ptrdiff_t BLOCK_BYTES = 64;
inline constexpr std::ptrdiff_t BLOCK_NEED = 2 * BLOCK_BYTES + 4;

// Converts whole blocks from s, a character boundary, writing from out,
// while at least BLOCK_NEED bytes remain before end and out is at or before
// out_limit; stops earlier at a mark it leaves to the character scans.
// Returns where it stopped, never inside a character it replaced (in the
// pair scan, a character boundary); out is moved to match. Each block may
// write up to block_output_bound() bytes after out.
struct scan_tables;
using block_scan = const unsigned char* (*)(const scan_tables& scan, const unsigned char* s, const unsigned char* end, unsigned char*& out,
                                            const unsigned char* out_limit);

struct block_kernel {
    const char* name;
    bool (*supported)();
    block_scan bytes; // UTF-8 and single-byte text
    block_scan pairs; // double-byte text and EUC-JP (needs lead_by_range or euc_jp)
    // The same where joined pairs are read (scan.joins).
    block_scan joined_bytes;
    block_scan joined_pairs;
};

// The kernels this build has, widest first, ending with a null pointer.
extern const block_kernel* const block_kernels[];

// The most one block may write after the output position.
std::ptrdiff_t block_output_bound(const scan_tables& scan);

} // namespace zenfold::detail
