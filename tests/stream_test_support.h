// Helpers for the tests of the stream conversion: one conversion by either
// path, tables of one entry, and every kernel in turn.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

#include "encoding.h"
#include "line_convert.h"
#include "stream_convert.h"
#include "table_reference.h"
#include "test_support.h"

using namespace zenfold::detail;

// Output held before it is written: 0 leaves what the output file gives.
extern std::size_t output_capacity;

// Runs one conversion over bytes read in reads of `chunk` bytes, in text
// mode or with line ends kept (raw input and output).
std::string convert(const encoding& enc, const std::string& bytes, stream_kind kind, std::size_t chunk, bool by_stream,
                    bool keep_line_ends = false);

// The stream conversion and line buffers the tests convert with, and the
// kernel that for_each_kernel forces (null: the widest).
stream_conversion& test_stream();
line_buffers& test_lines();
extern const char* test_kernel;
inline bool prepare_test_stream(const conversion_tables& t, const encoding& enc, bool keep_line_ends)
{
    return prepare_stream_conversion(test_stream(), t, enc, keep_line_ends, test_kernel);
}

// Tables of one single entry, from -> to.
void set_single_entry(wchar_t from, wchar_t to);

// Calls f with each kernel the processor can run forced in turn.
template <typename F> void for_each_kernel(F f)
{
    for (int k = 0; k < stream_kernel_count(); ++k) {
        if (!stream_kernel_supported(k))
            continue;
        test_kernel = stream_kernel_name(k);
        f(stream_kernel_name(k));
    }
    test_kernel = nullptr;
}
