// Output compared, block by block, with the file it was converted from.
#include "with_compare.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace zenfold::detail;

// Compares the block with the file's bytes at the same place, while they
// have been the same, and writes it on.
static int compare_block(const text_output& out, const unsigned char* block, std::size_t n)
{
    auto& c = *static_cast<output_comparison*>(out.sink_context);
    std::size_t done = 0;
    while (!c.differs && done < n) {
        std::size_t part = n - done < sizeof c.original ? n - done : sizeof c.original;
        ssize_t got = pread(c.file_fd, c.original, part, (off_t)c.compared);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || std::memcmp(c.original, block + done, (std::size_t)got) != 0)
            c.differs = true;
        else {
            done += (std::size_t)got;
            c.compared += got;
        }
    }
    return write_to_fd(out, block, n);
}

void open_compared_output(text_output& out, int fd, output_comparison& comparison, int file_fd)
{
    open_text_output(out, fd);
    out.capacity = FILE_OUTPUT_BUFFER;
    out.sink = compare_block;
    out.sink_context = &comparison;
    comparison.file_fd = file_fd;
    comparison.compared = 0;
    comparison.differs = false;
}

bool output_differs(output_comparison& comparison)
{
    if (comparison.differs)
        return true;
    struct stat st;
    comparison.differs = fstat(comparison.file_fd, &st) != 0 || st.st_size != comparison.compared;
    return comparison.differs;
}
