// zenfold-with -t: one transcoder for each input encoding met, its output
// handed on to the sink the text_output had.
#include "with_transcode.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

#include "char_map_build.h"
#include "codeset_names.h"
#include "messages.h"
#include "with_encoding.h"
#include "with_guess.h"
#include "transcode_vectors.h"

using namespace zenfold::detail;

namespace {

struct transcoder_owner {
    void operator()(transcoder* t) const { free_transcoder(t); }
};

struct output_choice {
    const char* to = nullptr; // as given
    char folder[CODESET_FOLDER_SIZE] = {};
    bool bom = false;
    unmappable_action action = unmappable_action::stop;
    const char* replacement = "?";
};

// The transcoders made so far, by input encoding folder and map; the one
// in use.
struct made_transcoder {
    char from[CODESET_FOLDER_SIZE] = {};
    const char_map* map = nullptr;
    std::unique_ptr<transcoder, transcoder_owner> t;
};

output_choice chosen;
made_transcoder made[8];
transcoder* active = nullptr; // the next input's, or null: no change

// The stage: out's own sink, context and buffer size, through a copy of
// out that they are given, and whether it stopped at an unmappable
// character.
struct stage {
    text_output* out = nullptr;
    output_sink sink = nullptr;
    void* sink_context = nullptr;
    std::size_t capacity = 0;
    bool unmappable = false;
    bool invalid = false; // converting on the way: stopped at an invalid byte
    int error = 0;
} current;
text_output handed; // what out's own sink sees: its descriptor and context

int hand_on(void*, const unsigned char* bytes, std::size_t n)
{
    int e = current.sink(handed, bytes, n);
    if (e != 0)
        current.error = e;
    return e;
}

int through_stage(const text_output&, const unsigned char* block, std::size_t n)
{
    transcode_end end = transcode(*active, block, n, true, hand_on, nullptr);
    current.unmappable = end == transcode_end::unmappable;
    current.invalid = end == transcode_end::invalid;
    return end == transcode_end::done ? 0 : current.unmappable || current.invalid ? EILSEQ : current.error;
}

// The output encoding as messages name it: "UTF-8", "Shift_JIS", "EUC-JP",
// else as given.
const char* shown_name()
{
    static text_encoding_choice output;
    choose_folder_encoding(chosen.folder, output);
    std::snprintf(output.shown, sizeof output.shown, "%s", chosen.to);
    return encoding_name(output);
}

} // namespace

bool choose_output_encoding(const char* to, unmappable_action action, const char* replacement)
{
    chosen = output_choice{};
    if (!to)
        return true;
    chosen.to = to;
    chosen.bom = strcasecmp(to, "utf-8-bom") == 0 || strcasecmp(to, "utf8-bom") == 0;
    if (!codeset_folder(chosen.bom ? "UTF-8" : to, chosen.folder)) {
        say({"unknown encoding \"", to, "\" for -t; known: ", known_codeset_summary(), ", UTF-8-BOM"});
        return false;
    }
    chosen.action = action;
    chosen.replacement = replacement;
    return true;
}

bool writes_utf8() { return !chosen.to || chosen.bom || std::strcmp(chosen.folder, "utf-8") == 0; }

std::shared_ptr<const char_map> map_on_the_way(const text_converter& c, invalid_action invalid, const text_input& in)
{
    // Made once for the set, the map costs a few milliseconds: what a
    // regular file of a few MiB saves by the one pass. Smaller files and
    // streams of unknown length take the two passes.
    if (!chosen.to || !c.keep_line_ends || invalid != invalid_action::stop)
        return nullptr;
    struct stat st;
    if (fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < ON_THE_WAY_SIZE)
        return nullptr;
    static std::shared_ptr<const char_map> made_map;
    static const conversion_tables* made_for = nullptr;
    if (made_for == c.tables.get() && made_map)
        return made_map;
    // Where the transcoder's vector step takes the map: into UTF-8 from
    // CP932 and EUC-JP, and from UTF-8 into CP932.
    bool steps = false;
    if (writes_utf8())
        steps = c.enc.kind == encoding_kind::euc_jp ? euc_to_utf8_avx512() != nullptr
                                                    : c.enc.cp932 && cp932_to_utf8_avx512() != nullptr;
    else if (c.enc.kind == encoding_kind::utf8 && std::strcmp(chosen.folder, "cp932") == 0)
        steps = utf8_to_cp932_avx512() != nullptr;
    if (!steps)
        return nullptr;
    made_map = build_char_map(c);
    made_for = c.tables.get();
    return made_map;
}

bool transcode_from(const char* from, const char* name, const std::shared_ptr<const char_map>& map)
{
    active = nullptr;
    if (!chosen.to || (!chosen.bom && std::strcmp(from, chosen.folder) == 0))
        return true;
    for (made_transcoder& m : made)
        if (m.t && std::strcmp(m.from, from) == 0 && m.map == map.get()) {
            active = m.t.get();
            return true;
        }
    transcode_options o;
    o.from = from;
    o.to = chosen.bom ? "UTF-8-BOM" : chosen.to;
    o.unmappable = chosen.action;
    o.replacement = chosen.replacement;
    o.map = map;
    o.stop_at_invalid = map != nullptr; // the stop policy, which the conversion's reading no longer applies
    std::unique_ptr<transcoder, transcoder_owner> t(new_transcoder(o));
    if (!t) {
        say({name, ": cannot write text in ", from, " as ", shown_name()});
        return false;
    }
    made_transcoder* slot = &made[0];
    for (made_transcoder& m : made)
        if (!m.t)
            slot = &m;
    std::strcpy(slot->from, from);
    slot->map = map.get();
    slot->t = std::move(t);
    active = slot->t.get();
    return true;
}

void begin_transcoding(text_output& out)
{
    // What an earlier input left waiting in the buffer (in the output
    // encoding already, or passed as it was) goes out before the stage.
    if (!active || !flush_text_output(out))
        return;
    restart_transcoder(*active);
    handed.fd = out.fd;
    handed.sink = out.sink;
    handed.sink_context = out.sink_context;
    current = stage{&out, out.sink, out.sink_context, out.capacity};
    out.sink = through_stage;
    out.sink_context = nullptr;
    // The stage writes its own blocks, of up to 64 KiB, whatever it
    // is given; given the output a file's buffer at a time, it is called
    // (and writes) a sixteenth as often as by the 4096 bytes of a pipe's
    // or a device's. A terminal's output still goes out line by line.
    if (!out.is_terminal)
        out.capacity = FILE_OUTPUT_BUFFER;
}

transcode_end end_transcoding(text_output& out)
{
    if (!active || current.out != &out)
        return out.error == 0 ? transcode_end::done : transcode_end::write_failed;
    bool flushed = flush_text_output(out);
    if (flushed && !current.unmappable && !current.invalid) {
        transcode_end end = transcode(*active, nullptr, 0, false, hand_on, nullptr);
        current.unmappable = end == transcode_end::unmappable;
        current.invalid = end == transcode_end::invalid;
        flushed = end == transcode_end::done;
    }
    out.sink = current.sink;
    out.sink_context = current.sink_context;
    out.capacity = current.capacity;
    current.out = nullptr;
    if (current.unmappable || current.invalid) {
        out.error = 0;
        return current.unmappable ? transcode_end::unmappable : transcode_end::invalid;
    }
    if (!flushed && out.error == 0)
        out.error = current.error;
    return flushed ? transcode_end::done : transcode_end::write_failed;
}

invalid_place invalid_on_the_way() { return transcoder_invalid(*active); }

void report_unmappable(const char* name)
{
    const unmappable_found& found = transcoder_unmappable(*active);
    char where[96];
    std::snprintf(where, sizeof where, "line %" PRIu64 ", column %" PRIu64 ": U+%04" PRIX32, found.line,
                  found.column, static_cast<std::uint32_t>(found.code_point));
    say({name, ": ", where, " cannot be written in ", shown_name()});
}

void report_replaced(const char* name)
{
    std::uint64_t count = active ? transcoder_unmappable(*active).count : 0;
    if (count == 0)
        return;
    char counted[64];
    std::snprintf(counted, sizeof counted, "%" PRIu64 " character%s", count, count == 1 ? "" : "s");
    say({name, ": ", counted, " with no code in ", shown_name(), " replaced"});
}
