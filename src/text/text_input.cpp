// Text-mode input: the line-end and end-of-file-mark rules, then decoding.
#include "text_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zenfold::detail {

void open_text_input(text_input& in, int fd, const encoding* enc)
{
    in.fd = fd;
    in.enc = enc;
    struct stat st;
    in.is_file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    in.raw = false;
    in.stopped = false;
    in.held = false;
    in.error = 0;
    in.chunk = INPUT_BUFFER;
    in.memory = nullptr;
    in.memory_left = 0;
    in.more_to_come = false;
    in.waiting = false;
    in.pos = 0;
    in.end = 0;
}

void open_memory_input(text_input& in, const encoding* enc)
{
    open_text_input(in, -1, enc);
    in.is_file = true;
}

void give_text_input(text_input& in, const unsigned char* p, std::size_t n, bool more_to_come)
{
    in.memory = p;
    in.memory_left = n;
    in.more_to_come = more_to_come;
    in.waiting = false;
}

// Up to n bytes of input into `to`, as read() does.
static ssize_t read_input(text_input& in, unsigned char* to, std::size_t n)
{
    if (in.fd >= 0)
        return read(in.fd, to, n);
    n = n < in.memory_left ? n : in.memory_left;
    if (n > 0)
        std::memcpy(to, in.memory, n);
    in.memory += n;
    in.memory_left -= n;
    return (ssize_t)n;
}

bool open_text_file(text_input& in, const char* name, const encoding* enc)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    open_text_input(in, fd, enc);
    return true;
}

void close_text_input(text_input& in)
{
    if (in.fd >= 0)
        close(in.fd);
    in.fd = -1;
}

// The next CR, or 0x1A, at or after p, or limit. In a regular file only a
// 0x1A that is the last byte read can mean anything, so only that one is
// looked for there.
static unsigned char* next_special(const text_input& in, unsigned char* p, unsigned char* limit)
{
    auto* cr = (unsigned char*)std::memchr(p, '\r', (std::size_t)(limit - p));
    if (in.is_file)
        return cr ? cr : p < limit && limit[-1] == END_OF_FILE_MARK ? limit - 1 : limit;
    auto* mark = (unsigned char*)std::memchr(p, END_OF_FILE_MARK, (std::size_t)((cr ? cr : limit) - p));
    return mark ? mark : cr ? cr : limit;
}

// Applies the text-mode rules to the raw bytes buf[end..limit), in place,
// and advances end over those that are ready. A CR, or a file's 0x1A,
// standing last is held back at buf[end] until the next read tells its meaning.
static void translate(text_input& in, std::size_t limit_index)
{
    unsigned char* out = in.buf + in.end;
    unsigned char* p = out;
    unsigned char* limit = in.buf + limit_index;
    in.held = false;
    while (p < limit) {
        unsigned char* special = next_special(in, p, limit);
        std::size_t run = (std::size_t)(special - p);
        if (out != p)
            std::memmove(out, p, run);
        out += run;
        p = special;
        if (p == limit)
            break;
        if (*p == END_OF_FILE_MARK && !in.is_file) {
            in.stopped = true;
            break;
        }
        if (p + 1 == limit) {
            *out = *p; // CR, or a file's 0x1A: the next read decides
            in.held = true;
            break;
        }
        if (*p == '\r' && p[1] == '\n') {
            ++p; // the pair is one line feed
            continue;
        }
        *out++ = *p++;
    }
    in.end = (std::size_t)(out - in.buf);
}

bool fill_text_input(text_input& in)
{
    std::size_t kept = in.end - in.pos + (in.held ? 1 : 0);
    if (in.pos > 0) {
        std::memmove(in.buf, in.buf + in.pos, kept);
        in.end -= in.pos;
        in.pos = 0;
    }
    std::size_t before = in.end;
    while (in.end == before && !in.stopped) {
        if (in.fd < 0 && in.memory_left == 0 && in.more_to_come) {
            in.waiting = true; // (a held byte stays held)
            break;
        }
        std::size_t start = in.end + (in.held ? 1 : 0);
        std::size_t room = INPUT_BUFFER - start;
        ssize_t got = read_input(in, in.buf + start, room < in.chunk ? room : in.chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd ready = {in.fd, POLLIN, 0};
            poll(&ready, 1, -1); // non-blocking input: wait until there is more
            continue;
        }
        if (got <= 0) {
            if (got < 0) {
                in.error = errno;
                in.stopped = true;
            }
            // A held CR was an ordinary character; a file's held 0x1A was its last byte.
            if (in.held && (in.buf[in.end] == '\r' || in.stopped))
                ++in.end;
            in.held = false;
            break;
        }
        if (in.raw)
            in.end = start + (std::size_t)got;
        else
            translate(in, start + (std::size_t)got);
    }
    return in.end > before;
}

// The next character and its length in bytes, left unread; TEXT_END and 0
// at the end of the input.
static int next_char(text_input& in, int& used)
{
    for (;;) {
        used = 0;
        if (in.pos == in.end && !fill_text_input(in))
            return TEXT_END;
        wchar_t c;
        used = decode_char(*in.enc, in.buf + in.pos, in.end - in.pos, false, c);
        if (used == 0 && !fill_text_input(in))
            used = decode_char(*in.enc, in.buf + in.pos, in.end - in.pos, true, c);
        if (used > 0)
            return c;
    }
}

int read_char_slow(text_input& in)
{
    int used;
    int c = next_char(in, used);
    in.pos += (std::size_t)used;
    return c;
}

int peek_char(text_input& in)
{
    int used;
    return next_char(in, used);
}

} // namespace zenfold::detail
