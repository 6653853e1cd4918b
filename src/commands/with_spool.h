// zenfold-with --check's copy of standard input, which the converted text
// is compared with.
#pragma once

// Copies standard input to a temporary file in TMPDIR (else /tmp), which
// --check compares the output with. Returns its descriptor, at its start,
// or -1 after reporting, naming the folder when the temporary file fails.
int spool_standard_input();
