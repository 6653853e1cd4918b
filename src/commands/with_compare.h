// zenfold-with's comparison of a text's conversion with the file it was
// read from, for --check and -i: a sink of the output (text_output.h) that
// compares each block written out with the file's bytes at the same place,
// and then writes it on to the output's descriptor, if it has one.
#pragma once

#include "text_output.h"

struct output_comparison {
    int file_fd = -1;       // the file compared with, read by position
    long long compared = 0; // bytes found the same so far
    bool differs = false;   // a byte differed, or the file could not be read
    unsigned char original[zenfold::detail::FILE_OUTPUT_BUFFER]; // the file's bytes beside a block
};

// Opens out on fd (-1: only compared, nothing written), in blocks of
// FILE_OUTPUT_BUFFER, its output compared through comparison, which out
// uses till it is opened anew, with the bytes of file_fd from its start.
void open_compared_output(zenfold::detail::text_output& out, int fd, output_comparison& comparison, int file_fd);

// After the last flush: true when the output differs from the whole of the
// file (a byte differs, or either is longer).
bool output_differs(output_comparison& comparison);
