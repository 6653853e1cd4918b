// Whether bytes are valid Shift_JIS (CP932) or valid EUC-JP throughout, as
// the encoding guess reads them (encoding_guess.cpp): every byte in a
// character, every code one that a character takes (valid_codes.h). A
// plain check of each beside one of 64 bytes a step with AVX2, chosen at
// run time where the processor has it.
#pragma once

#include <cstddef>

namespace zenfold::detail {

inline constexpr std::size_t MBCS_BLOCK = 64;

// Where a check stands in a character that the bytes checked so far cut:
// its lead byte, the bytes still to come (none: need 0) and, after EUC-JP's
// 8F, the second byte once read.
struct mbcs_state {
    unsigned char lead = 0;
    unsigned char second = 0;
    int need = 0;
};

// Checks the n bytes at p, which follow the bytes that left state. Returns
// false at the first byte that breaks a character or ends a code that no
// character takes (state is then of no further use); a character cut at
// p + n is left in state for the bytes that follow.
using mbcs_check = bool (*)(const unsigned char* p, std::size_t n, mbcs_state& state);

bool sjis_check_plain(const unsigned char* p, std::size_t n, mbcs_state& state);
bool euc_check_plain(const unsigned char* p, std::size_t n, mbcs_state& state);
// The AVX2 checks, or null where this build or processor has none.
mbcs_check sjis_check_avx2();
mbcs_check euc_check_avx2();
// The best checks this processor runs.
mbcs_check sjis_check_best();
mbcs_check euc_check_best();

// Whether an input whose bytes all passed the check ends where it should:
// with no character cut.
inline bool mbcs_finished(const mbcs_state& state) { return state.need == 0; }

} // namespace zenfold::detail
