// CP932's characters of several byte forms: the NEC-selected IBM
// extensions (rows ED and EE) beside the IBM extensions (FA to FC), and
// NEC's row 13 beside JIS X 0208. Each form decodes to the same character,
// so a table that lists one converts them all.
#pragma once

namespace zenfold::detail {

// Writes to out the other forms of c, a two-byte character as the
// double-byte decoder gives it (lead byte highest). Returns their count:
// 0, 1 or 2.
int cp932_twins(wchar_t c, wchar_t out[2]);

} // namespace zenfold::detail
