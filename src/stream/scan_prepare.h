// Building the tables the stream scans share, from a set's indexed tables.
#pragma once

#include "encoding.h"
#include "scan_tables.h"
#include "tables.h"

namespace zenfold::detail {

// Builds scan for enc from the indexed tables t, which must outlive the
// conversion, with line feeds written as CR LF unless keep_line_ends.
// Returns false when a replacement cannot be encoded.
bool prepare_scan_tables(scan_tables& scan, const conversion_tables& t, const encoding& enc, bool keep_line_ends);

// Builds what the block kernels need besides: the mark classes and their
// first bytes, and the pair scan's marks. In the byte scan, each window the
// classes mark that needs no work gets an entry of its own that writes it
// as it is, where there are few enough (scan.marks_all_taken). Needs
// prepare_scan_tables first.
void prepare_block_tables(scan_tables& scan);

} // namespace zenfold::detail
