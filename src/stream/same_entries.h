// Entries of their own for the marked windows that need no work, so that
// the block kernels need not leave them to the character scans.
#pragma once

namespace zenfold::detail {

// Goes through every window the mark classes let through, as far as the
// byte scan's lookup tells them apart, and gives those that need no work
// entries that write them as they are. Returns whether every one then has
// an entry that the block kernels take by first bytes; a class of more than
// WINDOWS_GONE_THROUGH such windows answers no.
// prepare_block_tables calls it, once the byte scan's lookup is built.
struct scan_tables;
bool take_every_marked_window(scan_tables& scan);

} // namespace zenfold::detail
