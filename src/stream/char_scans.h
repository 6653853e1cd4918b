// The character scans: the plain way through a buffer, a character (or
// sixteen plain bytes) at a time. They convert whatever the block kernels
// leave: the last bytes of a buffer, characters that need decoding, and
// everything where no vector kernel runs.
#pragma once

#include "scan_output.h"

namespace zenfold::detail {

// Each builds its tables from scan and the indexed tables; prepare_byte_scan
// returns false when the byte scan cannot serve those tables.
bool prepare_byte_scan(scan_tables& scan, const encoding& enc);
void prepare_pair_scan(scan_tables& scan, const encoding& enc);

// Converts the bytes from p, a character boundary, up to the first
// character boundary at or after limit (<= end), or to a character that end
// cuts (then cut, unless at_end); p moves to where it stopped.
scan_end scan_bytes(const scan_tables& scan, output_cursor& o, const unsigned char*& p, const unsigned char* end, const unsigned char* limit,
                    bool at_end);
scan_end scan_pairs(const scan_tables& scan, output_cursor& o, const unsigned char*& p, const unsigned char* end, const unsigned char* limit,
                    bool at_end);

} // namespace zenfold::detail
