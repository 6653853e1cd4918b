// The kernels of this build, and how much a block may write.
#include "kernels.h"

#include "scan_tables.h"

namespace zenfold::detail {

#if defined(__x86_64__)
extern const block_kernel avx512_kernel, avx2_kernel, sse2_kernel;
const block_kernel* const block_kernels[] = {&avx512_kernel, &avx2_kernel, &sse2_kernel, nullptr};
#else
const block_kernel* const block_kernels[] = {nullptr};
#endif

std::ptrdiff_t block_output_bound(const scan_tables& scan)
{
    // Every byte of the block may grow most_out_per_in times; after the last
    // mark the rest of the block is copied again, and an entry is copied in
    // sixteen bytes.
    // A character that a mark takes may end up to three bytes after the block.
    return (BLOCK_BYTES + 4) * scan.most_out_per_in + BLOCK_BYTES + ENTRY_BYTES;
}

} // namespace zenfold::detail
