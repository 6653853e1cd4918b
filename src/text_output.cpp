// Text-mode output: LF as CR LF, a buffer by the kind of output, line by line to a terminal.
#include "text_output.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

void open_text_output(text_output& out, int fd)
{
    out.fd = fd;
    out.is_terminal = isatty(fd);
    out.raw = false;
    out.error = 0;
    struct stat st;
    out.capacity = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? FILE_OUTPUT_BUFFER : OUTPUT_BUFFER;
    out.length = 0;
    out.compare_fd = -1;
    out.compared = 0;
    out.differs = false;
}

// Compares the buffer with the compared file's bytes at the same place.
static void compare_buffer(text_output& out)
{
    static unsigned char original[FILE_OUTPUT_BUFFER];
    std::size_t done = 0;
    while (!out.differs && done < out.length) {
        std::size_t part = out.length - done < sizeof original ? out.length - done : sizeof original;
        ssize_t got = pread(out.compare_fd, original, part, (off_t)out.compared);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || std::memcmp(original, out.buf + done, (std::size_t)got) != 0)
            out.differs = true;
        else {
            done += (std::size_t)got;
            out.compared += got;
        }
    }
}

bool output_differs(text_output& out)
{
    if (out.differs)
        return true;
    struct stat st;
    out.differs = fstat(out.compare_fd, &st) != 0 || st.st_size != out.compared;
    return out.differs;
}

bool flush_text_output(text_output& out)
{
    if (out.compare_fd >= 0 && !out.differs && out.error == 0)
        compare_buffer(out);
    if (out.fd < 0)
        out.length = 0;
    std::size_t done = 0;
    while (out.error == 0 && done < out.length) {
        ssize_t wrote = write(out.fd, out.buf + done, out.length - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd ready = {out.fd, POLLOUT, 0};
            poll(&ready, 1, -1); // non-blocking output: wait until it takes more
            continue;
        }
        if (wrote <= 0)
            out.error = wrote < 0 ? errno : EIO;
        else
            done += (std::size_t)wrote;
    }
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
