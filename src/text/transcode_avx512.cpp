// CP932 and EUC-JP into UTF-8 with AVX-512.
#include "transcode_vectors.h"

namespace zenfold::detail {

to_utf8_step cp932_to_utf8_avx512() { return nullptr; }
to_utf8_step euc_to_utf8_avx512() { return nullptr; }

} // namespace zenfold::detail
