// A converter: input in pieces split anywhere, output to the caller's sink.
//
// The pieces go to the core's conversion of pieces, which waits for what a
// character, a line or a joined pair cut at a piece's end needs, and
// applies the converter's policy for invalid input.
#include "converter.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <strings.h>

#include "codeset_names.h"
#include "stream_convert.h"

namespace zenfold::detail {

// The output's sink: each block to the sink of the call under way. A sink
// that throws has failed like one that returns an errno value: the
// exception goes no further (not into the conversion, not out through the
// C interface), and the block is not given again.
static int to_sink(void* converter, const unsigned char* block, std::size_t n)
{
    auto* c = static_cast<zenfold_converter*>(converter);
    int e = without_exceptions([&] { return c->sink(c->context, block, n); }, ENOMEM, ECANCELED);
    if (e != 0)
        c->sink_failure = e;
    return e;
}

// The output's change of encoding, when it has one: the block in the output
// encoding to the sink. A character that encoding cannot hold, under stop,
// ends the output as a failed write would (EILSEQ), told apart by
// c.unmappable.
static int transcoded(zenfold_converter& c, const unsigned char* block, std::size_t n, bool more)
{
    transcode_end end = transcode(*c.transcoding, block, n, more, to_sink, &c);
    c.unmappable = end == transcode_end::unmappable;
    return end == transcode_end::done ? 0 : c.unmappable ? EILSEQ : c.sink_failure != 0 ? c.sink_failure : EIO;
}

static int deliver(const text_output& out, const unsigned char* block, std::size_t n)
{
    auto* c = static_cast<zenfold_converter*>(out.sink_context);
    return c->transcoding ? transcoded(*c, block, n, true) : to_sink(c, block, n);
}

// Starts a new input and output.
static void restart(zenfold_converter& c)
{
    start_pieces(c.pieces, c.conversion);
    open_text_output(c.out, -1);
    c.out.capacity = FILE_OUTPUT_BUFFER;
    c.out.sink = deliver;
    c.out.sink_context = &c;
    c.finished = false;
    c.unmappable = false;
    c.sink_failure = 0;
    if (c.transcoding)
        restart_transcoder(*c.transcoding);
}

// The replacement of invalid input that o asks for, in enc: by default
// U+FFFD where the text stays UTF-8 through the output, else "?".
static std::string replacement(const set_options& o, const encoding& enc)
{
    if (!o.default_replacement)
        return o.replacement;
    encoding out;
    bool utf8_out = o.to.empty() || strcasecmp(o.to.c_str(), "UTF-8-BOM") == 0 ||
                    (encoding_for_codeset(o.to.c_str(), out) && out.kind == encoding_kind::utf8);
    return utf8_out ? default_replacement(enc) : "?";
}

// The change of encoding o asks for, into c: none without o.to. Returns
// ZENFOLD_OK, or ZENFOLD_ERROR_ENCODING for a codeset it cannot write.
static int prepare_transcoding(zenfold_converter& c, const set_options& o)
{
    if (o.to.empty())
        return ZENFOLD_OK;
    transcode_options t;
    t.from = c.set->codeset;
    t.to = o.to;
    t.unmappable = static_cast<unmappable_action>(o.unmappable);
    if (!o.default_fallback)
        t.replacement = o.fallback;
    c.transcoding.reset(new_transcoder(t));
    return c.transcoding ? ZENFOLD_OK : ZENFOLD_ERROR_ENCODING;
}

int make_converter(const zenfold_tables* tables, const set_options& o, zenfold_converter** out)
{
    if (!tables || !tables->data || !out || (o.line_ends != ZENFOLD_KEEP_LINE_ENDS && o.line_ends != ZENFOLD_CRLF) ||
        o.invalid < ZENFOLD_INVALID_PASS || o.invalid > ZENFOLD_INVALID_REPLACE ||
        o.unmappable < ZENFOLD_UNMAPPABLE_STOP || o.unmappable > ZENFOLD_UNMAPPABLE_HTML ||
        !stream_kernel_usable(o.kernel.c_str()))
        return ZENFOLD_ERROR_ARGUMENT;
    try {
        auto c = std::make_unique<zenfold_converter>();
        c->set = tables->data;
        prepare_converter(c->conversion, c->set->tables, c->set->enc, o.line_ends == ZENFOLD_KEEP_LINE_ENDS,
                          o.kernel.c_str());
        c->pieces.action = static_cast<invalid_action>(o.invalid);
        c->pieces.replacement = replacement(o, c->set->enc);
        if (int e = prepare_transcoding(*c, o); e != ZENFOLD_OK)
            return e;
        restart(*c);
        *out = c.release();
        return ZENFOLD_OK;
    } catch (const std::bad_alloc&) {
        return ZENFOLD_ERROR_MEMORY;
    }
}

// The next piece of the input (more: whether another may follow), its
// output to sink. Returns ZENFOLD_ERROR_WRITE, errno set to the sink's
// value, once a write has failed (then and after, until reset). Throws
// std::bad_alloc, and a thread's cancellation.
static int convert_piece(zenfold_converter& c, std::string_view piece, bool more, zenfold_sink sink, void* context)
{
    if (c.finished)
        return ZENFOLD_ERROR_FINISHED;
    c.sink = sink;
    c.context = context;
    piece_end end = piece_end::write_failed;
    if (c.out.error == 0)
        end = convert_pieces(c.conversion, c.pieces, c.out, reinterpret_cast<const unsigned char*>(piece.data()),
                             piece.size(), more);
    bool flushed = flush_text_output(c.out);
    if (flushed && !more && c.transcoding && end != piece_end::write_failed && c.out.error == 0)
        flushed = (c.out.error = transcoded(c, nullptr, 0, false)) == 0;
    c.finished = !more;
    c.sink = nullptr;
    c.context = nullptr;
    if (c.unmappable)
        return ZENFOLD_ERROR_UNMAPPABLE;
    if (end == piece_end::write_failed || !flushed) {
        errno = c.out.error != 0 ? c.out.error : EIO;
        return ZENFOLD_ERROR_WRITE;
    }
    return end == piece_end::invalid ? ZENFOLD_ERROR_INVALID_INPUT : ZENFOLD_OK;
}

int convert_input(zenfold_converter& c, std::string_view piece, bool more, zenfold_sink sink, void* context)
{
    return without_exceptions([&] { return convert_piece(c, piece, more, sink, context); }, int{ZENFOLD_ERROR_MEMORY},
                              int{ZENFOLD_ERROR_MEMORY});
}

void reset_converter(zenfold_converter& c) { restart(c); }

} // namespace zenfold::detail
