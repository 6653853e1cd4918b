// Text-mode output: LF as CR LF, a buffer by the kind of output, line by line to a terminal.
#include "text_output.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zenfold::detail {

void open_text_output(text_output& out, int fd)
{
    out.fd = fd;
    out.is_terminal = isatty(fd);
    out.raw = false;
    out.error = 0;
    struct stat st;
    out.capacity = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? FILE_OUTPUT_BUFFER : OUTPUT_BUFFER;
    out.length = 0;
    out.sink = write_to_fd;
    out.sink_context = nullptr;
}

// Writes all n bytes to fd, waiting for it in non-blocking mode. Returns 0,
// or the errno of the failed write (EIO for one that took nothing).
static int write_block(int fd, const unsigned char* bytes, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        ssize_t wrote = write(fd, bytes + done, n - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd ready = {fd, POLLOUT, 0};
            poll(&ready, 1, -1); // non-blocking output: wait until it takes more
            continue;
        }
        if (wrote <= 0)
            return wrote < 0 ? errno : EIO;
        done += (std::size_t)wrote;
    }
    return 0;
}

int write_to_fd(const text_output& out, const unsigned char* block, std::size_t n)
{
    return out.fd < 0 ? 0 : write_block(out.fd, block, n);
}

bool flush_text_output(text_output& out)
{
    if (out.error == 0 && out.length > 0)
        out.error = out.sink(out, out.buf, out.length);
    out.length = 0;
    return out.error == 0;
}

bool write_bytes(text_output& out, const unsigned char* bytes, std::size_t n)
{
    while (n > 0) {
        std::size_t room = out.capacity - out.length;
        std::size_t part = n < room ? n : room;
        std::memcpy(out.buf + out.length, bytes, part);
        out.length += part;
        bytes += part;
        n -= part;
        if (out.length == out.capacity && !flush_text_output(out))
            return false;
    }
    return out.error == 0;
}

bool write_text(text_output& out, const unsigned char* bytes, std::size_t n)
{
    static const unsigned char line_end[2] = {'\r', '\n'};
    const unsigned char* end = bytes + n;
    bool wrote_line_end = false;
    while (bytes < end) {
        auto* lf = (const unsigned char*)std::memchr(bytes, '\n', (std::size_t)(end - bytes));
        // Raw output keeps the line feed in its run; text mode writes CR LF for it.
        const unsigned char* run_end = !lf ? end : out.raw ? lf + 1 : lf;
        if (!write_bytes(out, bytes, (std::size_t)(run_end - bytes)))
            return false;
        if (!lf)
            break;
        if (!out.raw && !write_bytes(out, line_end, 2))
            return false;
        wrote_line_end = true;
        bytes = lf + 1;
    }
    if (wrote_line_end && out.is_terminal)
        return flush_text_output(out);
    return out.error == 0;
}

} // namespace zenfold::detail
