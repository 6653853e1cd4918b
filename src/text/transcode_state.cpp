// What the transcoder writes besides the characters its loop converts:
// bytes as they are, replacements; and the staging buffer handed on.
#include "transcode_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zenfold::detail {

bool flush_staging(transcoder& t)
{
    std::size_t n = t.used;
    t.used = 0;
    if (n > 0 && t.write_error == 0)
        t.write_error = t.sink(t.context, t.staging.get(), n);
    return t.write_error == 0;
}

bool put_bytes(transcoder& t, const unsigned char* p, std::size_t n)
{
    if (t.encoder != NO_ICONV) {
        if (t.used + MAX_CHAR_BYTES > STAGING_SIZE && !flush_staging(t))
            return false;
        t.used += (std::size_t)iconv_finish(t.encoder, t.staging.get() + t.used);
    }
    while (n > 0) {
        if (t.used == STAGING_SIZE && !flush_staging(t))
            return false;
        std::size_t part = std::min(n, STAGING_SIZE - t.used);
        std::memcpy(t.staging.get() + t.used, p, part);
        t.used += part;
        p += part;
        n -= part;
    }
    return true;
}

void count_ascii(transcoder& t, const unsigned char* p, std::size_t n)
{
    const unsigned char* end = p + n;
    const unsigned char* last = nullptr;
    for (const void* at = std::memchr(p, '\n', n); at; at = std::memchr(last + 1, '\n', (std::size_t)(end - last - 1))) {
        last = static_cast<const unsigned char*>(at);
        ++t.line;
    }
    t.column = last ? (std::uint64_t)(end - last - 1) : t.column + n;
}

bool put_unmappable(transcoder& t, char32_t c)
{
    if (t.found.count++ == 0)
        t.found = {1, c, t.line, t.column};
    if (t.action == unmappable_action::stop) {
        t.stopped = true;
        flush_staging(t);
        return false;
    }
    if (t.action == unmappable_action::replace)
        return put_bytes(t, (const unsigned char*)t.replacement.data(), t.replacement.size());
    char text[16];
    int length = std::snprintf(text, sizeof text, "&#%u;", (unsigned)c);
    return put_bytes(t, (const unsigned char*)text, (std::size_t)length);
}

} // namespace zenfold::detail
