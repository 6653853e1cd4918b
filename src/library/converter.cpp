// A converter: input in pieces split anywhere, output to the caller's sink.
//
// The byte-level path takes pieces as they come: what a character, a CR LF
// or a joined pair cut at a piece's end needs waits in the input buffer.
// The line loop, which the few sets the byte-level path cannot serve take,
// is given whole lines; the rest of a piece waits for its line feed.
#include <cerrno>
#include <cstring>
#include <new>

#include "library_state.h"
#include "stream_convert.h"

namespace zenfold {

// The output's sink: each block to the sink of the call under way. A sink
// that throws has failed like one that returns an errno value: the
// exception goes no further (not into the conversion, not out through the
// C interface), and the block is not given again.
static int deliver(const text_output& out, const unsigned char* block, std::size_t n)
{
    auto* state = static_cast<converter_state*>(out.sink_context);
    return without_exceptions([&] { return (*state->to)(block, n); }, ENOMEM, ECANCELED);
}

// Starts a new input and output.
static void restart(converter_state& s)
{
    open_memory_input(s.in, &s.conversion.enc);
    open_text_output(s.out, -1);
    s.out.capacity = FILE_OUTPUT_BUFFER;
    s.out.sink = deliver;
    s.out.sink_context = &s;
    s.line_rest.clear();
    s.finished = false;
    restart_stream(*s.conversion.stream);
}

converter::converter() = default;
converter::~converter() = default;
converter::converter(converter&&) noexcept = default;
converter& converter::operator=(converter&&) noexcept = default;

error converter::make(const table_set& set, const options& o, converter& out)
{
    if (!set.data_ || !stream_kernel_usable(o.kernel.c_str()))
        return error::argument;
    try {
        auto s = std::make_unique<converter_state>();
        s->set = set.data_;
        prepare_converter(s->conversion, s->set->tables, s->set->enc, o.keep_line_ends, o.kernel.c_str());
        restart(*s);
        out.state_ = std::move(s);
        return error::none;
    } catch (const std::bad_alloc&) {
        return error::memory;
    }
}

void converter::reset()
{
    if (state_)
        restart(*state_);
}

// Converts the memory input as far as it goes and gives the output to the
// sink. Returns error::write, errno set to the sink's value, once a write
// has failed (then and after, until reset).
static error run(converter_state& s, const converter::sink& to)
{
    s.to = &to;
    bool ok = s.out.error == 0 && convert_text(s.conversion, s.in, s.out) && flush_text_output(s.out);
    s.to = nullptr;
    if (ok)
        return error::none;
    errno = s.out.error != 0 ? s.out.error : EIO;
    return error::write;
}

// The line loop: the whole lines of rest + piece now, the rest after them
// when more input or the end comes.
static error run_lines(converter_state& s, std::string_view piece, bool more, const converter::sink& to)
{
    std::size_t last = more ? piece.rfind('\n') : piece.size() - 1;
    if (more && last == std::string_view::npos) {
        s.line_rest.append(piece);
        return error::none;
    }
    s.line_rest.append(piece.substr(0, last + 1));
    give_text_input(s.in, reinterpret_cast<const unsigned char*>(s.line_rest.data()), s.line_rest.size(), more);
    error e = run(s, to);
    s.line_rest.assign(piece.substr(last + 1));
    return e;
}

static error convert_piece(converter_state* s, std::string_view piece, bool more, const converter::sink& to)
{
    if (!s)
        return error::argument;
    if (s->finished)
        return error::finished;
    try {
        error e;
        if (s->conversion.by_stream) {
            give_text_input(s->in, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), more);
            e = run(*s, to);
        } else {
            e = run_lines(*s, piece, more, to);
        }
        s->finished = !more;
        return e;
    } catch (const std::bad_alloc&) {
        return error::memory;
    }
}

error converter::convert(std::string_view piece, const sink& to) { return convert_piece(state_.get(), piece, true, to); }

error converter::finish(const sink& to) { return convert_piece(state_.get(), {}, false, to); }

// A sink that appends to a string.
static converter::sink append_to(std::string& out)
{
    return [&out](const unsigned char* bytes, std::size_t n) {
        try {
            out.append(reinterpret_cast<const char*>(bytes), n);
            return 0;
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
    };
}

error converter::convert(std::string_view piece, std::string& out) { return convert(piece, append_to(out)); }

error converter::finish(std::string& out) { return finish(append_to(out)); }

error converter::convert_all(std::string_view input, std::string& out)
{
    reset();
    return convert_piece(state_.get(), input, false, append_to(out));
}

error convert(std::string_view input, const std::string& folder, const options& o, std::string& out)
{
    table_set set;
    converter c;
    error e = table_set::load(folder, o, set);
    if (e == error::none)
        e = converter::make(set, o, c);
    if (e == error::none)
        e = c.convert_all(input, out);
    return e;
}

} // namespace zenfold
