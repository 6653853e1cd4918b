// UTF-8 into CP932 with AVX-512.
#include "transcode_vectors.h"

namespace zenfold::detail {

utf8_to_cp932_step utf8_to_cp932_avx512() { return nullptr; }

} // namespace zenfold::detail
