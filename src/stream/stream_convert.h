// Whole-stream conversion at byte level: the same output as reading,
// converting and writing line by line, but characters that no table entry
// can match are copied in runs without being decoded.
#pragma once

#include "encoding.h"
#include "tables.h"
#include "text_input.h"
#include "text_output.h"

// Prepares the byte tables for enc from the indexed tables t, which must
// outlive the conversion, for text-mode output (line feeds as CR LF) or,
// with keep_line_ends, for raw output (line feeds as they are). Returns
// false when enc or the tables need the line-by-line path: the system's
// conversion, or a UTF-8 table entry that is a lone continuation byte.
bool prepare_stream_conversion(const conversion_tables& t, const encoding& enc, bool keep_line_ends);

// Converts the rest of in to out; in text mode it closes with the two line
// ends that end the last line and the output, with keep_line_ends it adds
// nothing. Returns false once a write has failed. Needs a successful
// prepare_stream_conversion for in's encoding.
bool convert_stream(text_input& in, text_output& out);

// The ways through a buffer: "scalar" (the character scans alone, on every
// processor) and the vector kernels of this build. Index 0 to
// stream_kernel_count() - 1; the widest first, "scalar" last.
int stream_kernel_count();
const char* stream_kernel_name(int index);
bool stream_kernel_supported(int index);

// Makes later prepare_stream_conversion calls use the named kernel; null
// or empty restores the choice of the widest the processor has. Returns
// false, changing nothing, for a name this build lacks or the processor
// cannot run. The output is the same whichever kernel runs.
bool force_stream_kernel(const char* name);

// The kernel the last prepared conversion uses.
const char* stream_kernel_in_use();
