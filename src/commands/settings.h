// The environment settings every driver reads: ZENFOLD_LINE_ENDS,
// ZENFOLD_ENCODING and ZENFOLD_KERNEL.
#pragma once

enum class line_ends_setting { unset, crlf, keep, bad };

// ZENFOLD_LINE_ENDS: unset or empty, crlf or keep; any other value is
// reported ("ZENFOLD_LINE_ENDS must be crlf or keep") and gives bad.
line_ends_setting read_line_ends_setting();

// ZENFOLD_ENCODING when set and not empty, else null.
const char* encoding_setting();

// Reports a ZENFOLD_ENCODING value that names no encoding known here.
void report_unknown_encoding_setting(const char* name);

// ZENFOLD_KERNEL names the kernel the stream conversion uses (for tests and
// measurements); unset, empty, or a name this build or processor cannot
// run leaves the choice to the processor. Null when unset.
const char* kernel_setting();
