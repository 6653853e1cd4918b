// A converter: input in pieces split anywhere, output to the caller's sink.
//
// The byte-level path takes pieces as they come: what a character, a CR LF
// or a joined pair cut at a piece's end needs waits in the input buffer.
// The line loop, which the few sets the byte-level path cannot serve take,
// is given whole lines; the rest of a piece waits for its line feed.
#include "converter.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "stream_convert.h"

namespace zenfold::detail {

// The output's sink: each block to the sink of the call under way. A sink
// that throws has failed like one that returns an errno value: the
// exception goes no further (not into the conversion, not out through the
// C interface), and the block is not given again.
static int deliver(const text_output& out, const unsigned char* block, std::size_t n)
{
    auto* c = static_cast<zenfold_converter*>(out.sink_context);
    return without_exceptions([&] { return c->sink(c->context, block, n); }, ENOMEM, ECANCELED);
}

// Starts a new input and output.
static void restart(zenfold_converter& c)
{
    open_memory_input(c.in, &c.conversion.enc);
    open_text_output(c.out, -1);
    c.out.capacity = FILE_OUTPUT_BUFFER;
    c.out.sink = deliver;
    c.out.sink_context = &c;
    c.line_rest.clear();
    c.finished = false;
    restart_stream(*c.conversion.stream);
}

int make_converter(const zenfold_tables* tables, const set_options& o, zenfold_converter** out)
{
    if (!tables || !tables->data || !out || (o.line_ends != ZENFOLD_KEEP_LINE_ENDS && o.line_ends != ZENFOLD_CRLF) ||
        !stream_kernel_usable(o.kernel.c_str()))
        return ZENFOLD_ERROR_ARGUMENT;
    try {
        auto c = std::make_unique<zenfold_converter>();
        c->set = tables->data;
        prepare_converter(c->conversion, c->set->tables, c->set->enc, o.line_ends == ZENFOLD_KEEP_LINE_ENDS,
                          o.kernel.c_str());
        restart(*c);
        *out = c.release();
        return ZENFOLD_OK;
    } catch (const std::bad_alloc&) {
        return ZENFOLD_ERROR_MEMORY;
    }
}

// Converts the memory input as far as it goes and gives the output to the
// sink. Returns ZENFOLD_ERROR_WRITE, errno set to the sink's value, once a
// write has failed (then and after, until reset).
static int run(zenfold_converter& c)
{
    bool ok = c.out.error == 0 && convert_text(c.conversion, c.in, c.out) && flush_text_output(c.out);
    if (ok)
        return ZENFOLD_OK;
    errno = c.out.error != 0 ? c.out.error : EIO;
    return ZENFOLD_ERROR_WRITE;
}

// The line loop: the whole lines of rest + piece now, the rest after them
// when more input or the end comes.
static int run_lines(zenfold_converter& c, std::string_view piece, bool more)
{
    std::size_t last = more ? piece.rfind('\n') : piece.size() - 1;
    if (more && last == std::string_view::npos) {
        c.line_rest.append(piece);
        return ZENFOLD_OK;
    }
    c.line_rest.append(piece.substr(0, last + 1));
    give_text_input(c.in, reinterpret_cast<const unsigned char*>(c.line_rest.data()), c.line_rest.size(), more);
    int e = run(c);
    c.line_rest.assign(piece.substr(last + 1));
    return e;
}

// The next piece of the input (more: whether another may follow), its
// output to sink. Throws std::bad_alloc, and a thread's cancellation.
static int convert_piece(zenfold_converter& c, std::string_view piece, bool more, zenfold_sink sink, void* context)
{
    if (c.finished)
        return ZENFOLD_ERROR_FINISHED;
    c.sink = sink;
    c.context = context;
    int e;
    if (c.conversion.by_stream) {
        give_text_input(c.in, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), more);
        e = run(c);
    } else {
        e = run_lines(c, piece, more);
    }
    c.finished = !more;
    c.sink = nullptr;
    c.context = nullptr;
    return e;
}

int convert_input(zenfold_converter& c, std::string_view piece, bool more, zenfold_sink sink, void* context)
{
    return without_exceptions([&] { return convert_piece(c, piece, more, sink, context); }, int{ZENFOLD_ERROR_MEMORY},
                              int{ZENFOLD_ERROR_MEMORY});
}

void reset_converter(zenfold_converter& c) { restart(c); }

} // namespace zenfold::detail
