// Which multibyte codes of CP932 and EUC-JP are characters, as the C
// library's iconv reads them: the bytes of a well-formed code that no
// character takes are no text in that encoding.
#pragma once

// lead: 81..9F or E0..FC; any trail byte.
bool cp932_pair_valid(unsigned char lead, unsigned char trail);
// JIS X 0208 in EUC-JP: both bytes A1..FE.
bool euc_pair_valid(unsigned char first, unsigned char second);
// JIS X 0212 in EUC-JP, the two bytes after 8F: both A1..FE.
bool euc_0212_valid(unsigned char second, unsigned char third);
