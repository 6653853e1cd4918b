// The transcoder's vector steps against its plain loop: fuzzed bytes as
// CP932 or EUC-JP into UTF-8 (with no map, or a map that makes some
// characters two; stopping at invalid bytes or not), or UTF-8 into CP932,
// under stop and html, whole and in two pieces split at a fuzzed place:
// the same bytes, the same first unmappable character and the same place
// of an invalid byte either way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "transcode.h"

using namespace zenfold::detail;

namespace {

int append(void* context, const unsigned char* bytes, std::size_t n)
{
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), n);
    return 0;
}

struct result {
    std::string out;
    transcode_end end = transcode_end::done;
    unmappable_found found;
    invalid_place invalid;
};

result run(const transcode_options& o, const std::string& text, std::size_t cut)
{
    result r;
    transcoder* t = new_transcoder(o);
    if (!t)
        std::abort();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    r.end = transcode(*t, p, cut, true, append, &r.out);
    if (r.end == transcode_end::done)
        r.end = transcode(*t, p + cut, text.size() - cut, false, append, &r.out);
    r.found = transcoder_unmappable(*t);
    r.invalid = transcoder_invalid(*t);
    free_transcoder(t);
    return r;
}

// A map of CP932 or EUC-JP whose every seventh character becomes itself
// and a half-width voiced sound mark, and every eleventh a letter.
std::shared_ptr<const char_map> odd_map(bool euc)
{
    auto map = std::make_shared<char_map>();
    map->input = euc ? map_input::euc_jp : map_input::cp932;
    std::size_t rows = euc ? EUC_MAP_ROWS : CP932_MAP_ROWS;
    map->pairs.assign(rows * 256 + 1, 0);
    for (std::size_t row = 0; row < rows; ++row)
        for (unsigned second = 0; second < 256; ++second) {
            unsigned char lead = (unsigned char)(euc ? 0xa1 + row : row < 0x1f ? 0x81 + row : 0xe0 + row - 0x1f);
            std::uint32_t c = euc ? euc_0208_point(lead, (unsigned char)second)
                                  : cp932_pair_point(lead, (unsigned char)second);
            std::size_t k = row * 256 + second;
            map->pairs[k] = !c ? 0 : k % 7 == 0 ? c | 0xff9eu << 16 : k % 11 == 0 ? 'A' : c;
        }
    return map;
}

void check(const transcode_options& model, const std::string& text, std::size_t cut)
{
    transcode_options vector = model;
    vector.vectors = true;
    result want = run(model, text, cut), got = run(vector, text, cut);
    if (got.out != want.out || got.end != want.end || got.found.count != want.found.count ||
        got.found.code_point != want.found.code_point || got.found.line != want.found.line ||
        got.found.column != want.found.column || got.invalid.offset != want.invalid.offset ||
        got.invalid.line != want.invalid.line) {
        std::fprintf(stderr, "%s to %s (map %d): the vector step differs from the plain loop\n", model.from.c_str(),
                     model.to.c_str(), model.map != nullptr);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static const std::shared_ptr<const char_map> maps[2] = {odd_map(false), odd_map(true)};
    std::uint8_t selector = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::size_t cut = data[1] * text.size() / 256;
    static const char* const pairs[][2] = {{"CP932", "UTF-8"}, {"EUC-JP", "UTF-8"}, {"UTF-8", "CP932"}};
    const char* const* pair = pairs[selector % 3];
    transcode_options o{pair[0], pair[1], selector & 4 ? unmappable_action::html : unmappable_action::stop, "?"};
    o.vectors = false;
    if ((selector & 8) && selector % 3 < 2)
        o.map = maps[selector % 3];
    o.stop_at_invalid = selector & 16;
    check(o, text, cut);
    return 0;
}
