// A transcoder's life: made for a pair of codesets, restarted for each
// text, and given the text's bytes in pieces, a BOM dropped and a cut
// character kept between them.
#include "transcode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "codeset_names.h"
#include "transcode_state.h"

namespace zenfold::detail {

namespace {

constexpr unsigned char BOM[3] = {0xef, 0xbb, 0xbf};

// Whether a codeset name is "UTF-8-BOM", without regard to case, '-' and '_'.
bool names_utf8_bom(const std::string& name)
{
    std::string letters;
    for (char c : name)
        if (c != '-' && c != '_')
            letters += (char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return letters == "UTF8BOM";
}

// The codec of a codeset, opening iconv for one without tables of its own.
bool choose_codec(const std::string& name, bool to_points, codec_kind& kind, iconv_t& cd)
{
    encoding enc;
    char folder[CODESET_FOLDER_SIZE];
    if (!encoding_for_codeset(name.c_str(), enc) || !codeset_folder(name.c_str(), folder))
        return false;
    if (enc.kind == encoding_kind::utf8)
        kind = codec_kind::utf8;
    else if (enc.cp932)
        kind = codec_kind::cp932;
    else if (enc.kind == encoding_kind::euc_jp)
        kind = codec_kind::euc_jp;
    else
        kind = codec_kind::iconv;
    if (kind == codec_kind::iconv)
        cd = open_iconv(folder, to_points);
    return kind != codec_kind::iconv || cd != NO_ICONV;
}

// Drops the bytes of a UTF-8 BOM at the start of the text, those of an
// earlier piece waiting in pending: returns how many of the n at in it
// took. Bytes that begin a BOM but end a piece wait for the next.
std::size_t skip_bom(transcoder& t, const unsigned char* in, std::size_t n, bool more)
{
    std::size_t have = t.pending_n;
    std::size_t k = 0;
    while (have + k < sizeof BOM && k < n && in[k] == BOM[have + k])
        ++k;
    if (have + k == sizeof BOM) {
        t.pending_n = 0;
        t.bom_due = false;
        return k;
    }
    if (k == n && more) {
        std::memcpy(t.pending + have, in, k);
        t.pending_n += k;
        return n;
    }
    t.bom_due = false;
    return 0;
}

// Where the loop stopped at a byte that is no character: offset in the
// text, its line from the line feeds given before and the first `before`
// bytes at in (a character waiting between pieces holds none).
void note_invalid(transcoder& t, const unsigned char* in, std::size_t before, std::uint64_t offset)
{
    t.invalid = {offset, 1 + t.given_lines + t.count_feeds(in, before)};
}

bool halted(const transcoder& t) { return t.stopped || t.write_error || t.invalid_stopped; }

// Takes the bytes of a character cut at the end of the last piece, with
// the bytes at in + at that it needs (in: this piece's): returns how many
// of the n there were taken, all of them where the character is cut still.
std::size_t finish_pending(transcoder& t, const unsigned char* in, std::size_t at, std::size_t n, bool more)
{
    unsigned char joined[2 * MAX_CHAR_BYTES];
    std::size_t waiting = t.pending_n;
    std::size_t taken = std::min(n, (std::size_t)MAX_CHAR_BYTES);
    std::memcpy(joined, t.pending, waiting);
    std::memcpy(joined + waiting, in + at, taken);
    t.pending_n = 0;
    std::size_t used = t.loop(t, joined, waiting + taken, !more && taken == n);
    if (t.invalid_stopped) // among the bytes that waited, or those of this piece
        note_invalid(t, in, used < waiting ? 0 : at + used - waiting,
                     used < waiting ? t.given - waiting + used : t.given + at + used - waiting);
    if (used >= waiting || halted(t))
        return used >= waiting ? used - waiting : 0;
    // Fewer than MAX_CHAR_BYTES wait, so taken was all of in.
    t.pending_n = waiting + taken - used;
    std::memmove(t.pending, joined + used, t.pending_n);
    return n;
}

// Converts the n bytes at in after what waits; false where it stopped.
bool take(transcoder& t, const unsigned char* in, std::size_t n, bool more)
{
    std::size_t i = 0;
    if (t.bom_due)
        i = skip_bom(t, in, n, more);
    if (t.pending_n > 0 && !t.bom_due && (i < n || !more))
        i += finish_pending(t, in, i, n - i, more);
    if (halted(t))
        return false;
    if (i < n) {
        std::size_t used = t.loop(t, in + i, n - i, !more);
        if (t.invalid_stopped)
            note_invalid(t, in, i + used, t.given + i + used);
        i += used;
        if (halted(t))
            return false;
        std::memcpy(t.pending, in + i, n - i);
        t.pending_n = n - i;
    }
    if (t.stop_invalid) {
        t.given += n;
        t.given_lines += t.count_feeds(in, n);
    }
    return true;
}

transcode_end ending(const transcoder& t)
{
    if (t.write_error) {
        errno = t.write_error;
        return transcode_end::write_failed;
    }
    return t.stopped ? transcode_end::unmappable : t.invalid_stopped ? transcode_end::invalid : transcode_end::done;
}

// Whether a map's transcoder may go from one codec to the other.
bool mapped_pair(const char_map& map, codec_kind from, codec_kind to)
{
    switch (map.input) {
    case map_input::cp932:
        return from == codec_kind::cp932 && to == codec_kind::utf8;
    case map_input::euc_jp:
        return from == codec_kind::euc_jp && to == codec_kind::utf8;
    case map_input::utf8:
        break;
    }
    return from == codec_kind::utf8 && (to == codec_kind::cp932 || to == codec_kind::euc_jp);
}

} // namespace

transcoder* new_transcoder(const transcode_options& o)
{
    auto t = std::make_unique<transcoder>();
    t->bom_out = names_utf8_bom(o.to);
    bool known = choose_codec(o.from, true, t->from, t->decoder) &&
                 choose_codec(t->bom_out ? "UTF-8" : o.to, false, t->to, t->encoder);
    if (!known || (o.map && !mapped_pair(*o.map, t->from, t->to))) {
        close_iconv(t->decoder);
        close_iconv(t->encoder);
        errno = EINVAL;
        return nullptr;
    }
    t->drop_bom = t->from == codec_kind::utf8 && (t->to != codec_kind::utf8 || t->bom_out);
    t->action = o.unmappable;
    t->replacement = o.replacement;
    t->span = ascii_span_best();
    t->loop = loop_for(t->from, t->to);
    t->map = o.map;
    t->stop_invalid = o.stop_at_invalid;
    t->count_feeds = line_feeds_best();
    if (o.vectors && t->to == codec_kind::utf8)
        t->to_utf8_vector = t->from == codec_kind::cp932    ? cp932_to_utf8_avx512()
                            : t->from == codec_kind::euc_jp ? euc_to_utf8_avx512()
                                                            : nullptr;
    if (o.vectors && t->from == codec_kind::utf8 && t->to == codec_kind::cp932)
        t->to_cp932_vector = utf8_to_cp932_avx512();
    if (t->to_cp932_vector && o.map)
        t->cp932_mapped = cp932_bytes_of(*o.map);
    t->staging.reset(new unsigned char[STAGING_SIZE]);
    restart_transcoder(*t);
    return t.release();
}

void free_transcoder(transcoder* t)
{
    if (!t)
        return;
    close_iconv(t->decoder);
    close_iconv(t->encoder);
    delete t;
}

void restart_transcoder(transcoder& t)
{
    t.used = 0;
    t.pending_n = 0;
    t.begun = false;
    t.bom_due = t.drop_bom;
    t.stopped = false;
    t.invalid_stopped = false;
    t.given = 0;
    t.given_lines = 0;
    t.invalid = invalid_place{};
    t.write_error = 0;
    t.found = unmappable_found{};
    t.line = 1;
    t.column = 0;
    for (iconv_t cd : {t.decoder, t.encoder})
        if (cd != NO_ICONV)
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
}

transcode_end transcode(transcoder& t, const unsigned char* in, std::size_t n, bool more, transcode_sink sink,
                        void* context)
{
    if (t.stopped || t.invalid_stopped)
        return ending(t);
    t.sink = sink;
    t.context = context;
    t.write_error = 0;
    if (!t.begun) {
        t.begun = true;
        if (t.bom_out)
            put_bytes(t, BOM, sizeof BOM);
    }
    if (!t.write_error && take(t, in, n, more) && !more && t.encoder != NO_ICONV) {
        unsigned char held[MAX_CHAR_BYTES];
        put_bytes(t, held, (std::size_t)iconv_finish(t.encoder, held));
    }
    // What came before a failed write is lost with it.
    flush_staging(t);
    return ending(t);
}

const unmappable_found& transcoder_unmappable(const transcoder& t) { return t.found; }

const invalid_place& transcoder_invalid(const transcoder& t) { return t.invalid; }

} // namespace zenfold::detail
