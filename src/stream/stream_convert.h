// Whole-stream conversion at byte level: the same output as reading,
// converting and writing line by line, but characters that no table entry
// can match are copied in runs without being decoded.
#pragma once

#include <cstddef>

#include "encoding.h"
#include "kernels.h"
#include "scan_tables.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

namespace zenfold::detail {

// Blocks that would not fit into the output buffer are written to a
// staging buffer first, a few at a time: up to STAGED_RUN bytes, and what
// the last block may add.
inline constexpr std::ptrdiff_t STAGED_RUN = 256;
inline constexpr std::size_t STAGING_BYTES = STAGED_RUN + (BLOCK_BYTES + 4) * ENTRY_BYTES + BLOCK_BYTES + ENTRY_BYTES + COPY_SLACK;

// One byte-level conversion: its tables, its kernel, and where it stands
// in its input. Owned by the caller; any number may exist at once.
struct stream_conversion {
    scan_tables_ptr scan;                  // made by the first prepare_stream_conversion
    const block_kernel* kernel = nullptr;  // null: the character scans alone
    block_scan kernel_blocks = nullptr;    // the kernel's scan for the encoding and tables
    // Whether the kernel's tables are built: not before a buffer needs
    // them, so that short inputs do not wait for them.
    bool kernel_ready = false;
    // Where the kernel stops, the character scans go on for this many
    // bytes: one character, or more where joined pairs make such stops common.
    std::ptrdiff_t scan_after_stop = 1;
    bool input_started = false;            // convert_stream has begun an input and not ended it
    // false: the input's end is only a stop, text follows it (in text mode
    // no line ends close the output).
    bool close_output = true;
    unsigned char staging[STAGING_BYTES];
};

// Prepares c for enc from the indexed tables t, which must outlive the
// conversion, for text-mode output (line feeds as CR LF) or, with
// keep_line_ends, for raw output (line feeds as they are), by the named
// kernel (null or empty: the widest the processor runs; see
// stream_kernel_usable). Returns false when enc or the tables need the
// line-by-line path: the system's conversion, or a UTF-8 table entry that
// is a lone continuation byte. Throws std::bad_alloc.
bool prepare_stream_conversion(stream_conversion& c, const conversion_tables& t, const encoding& enc,
                               bool keep_line_ends, const char* kernel);

// Converts the rest of in to out; in text mode it closes with the two line
// ends that end the last line and the output, with keep_line_ends it adds
// nothing. Input from memory that runs out before its end (in.waiting) is
// taken up again by the next call: what a character or line end cut there
// needs stays in in's buffer. Returns false once a write has failed.
// Needs a successful prepare_stream_conversion for in's encoding.
bool convert_stream(stream_conversion& c, text_input& in, text_output& out);

// Makes c's next convert_stream begin a new input.
inline void restart_stream(stream_conversion& c) { c.input_started = false; }

// The ways through a buffer: "scalar" (the character scans alone, on every
// processor) and the vector kernels of this build. Index 0 to
// stream_kernel_count() - 1; the widest first, "scalar" last.
int stream_kernel_count();
const char* stream_kernel_name(int index);
bool stream_kernel_supported(int index);
// Whether name is null or empty (the widest), or a kernel of this build
// that the processor runs. The output is the same whichever kernel runs.
bool stream_kernel_usable(const char* name);

// The kernel c uses.
inline const char* stream_kernel_in_use(const stream_conversion& c) { return c.kernel ? c.kernel->name : "scalar"; }

} // namespace zenfold::detail
