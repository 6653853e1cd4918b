// Every character of CP932, EUC-JP or UTF-8 (below U+10000) converted at
// once, each on a line of its own, and the results read back as code
// points.
#include "char_map_build.h"

#include <string>
#include <vector>

#include "transcode_codes.h"

namespace zenfold::detail {

namespace {

// Each character of the encoding above 0x7F: its bytes.
std::vector<std::string> characters_of(bool euc)
{
    std::vector<std::string> all;
    auto add = [&](std::initializer_list<unsigned> bytes) {
        std::string s;
        for (unsigned b : bytes)
            s += (char)b;
        all.push_back(s);
    };
    for (unsigned lead = 0x81; lead <= 0xfe; ++lead)
        for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
            char32_t c = euc ? (lead >= 0xa1 && trail >= 0xa1 ? euc_0208_point((unsigned char)lead, (unsigned char)trail) : 0)
                             : (cp932_lead((unsigned char)lead) ? cp932_pair_point((unsigned char)lead, (unsigned char)trail) : 0);
            if (c)
                add({lead, trail});
            if (euc && lead >= 0xa1 && trail >= 0xa1 && euc_0212_point((unsigned char)lead, (unsigned char)trail))
                add({0x8f, lead, trail});
        }
    for (unsigned b = 0xa1; b <= 0xdf; ++b)
        euc ? add({0x8e, b}) : add({b});
    return all;
}

// The code points of the bytes of one result, at most two; false where
// they are more, or not all characters.
bool points_of(bool euc, const std::string& bytes, char32_t (&points)[2], int& count)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    count = 0;
    for (std::size_t i = 0; i < n; ++count) {
        char32_t c;
        int used = euc ? decode_euc_point(p + i, n - i, true, c) : decode_cp932_point(p + i, n - i, true, c);
        if (count == 2 || is_not_a_char(c) || c == 0)
            return false;
        points[count] = c;
        i += (std::size_t)used;
    }
    return count > 0;
}

int output_to_string(const text_output& out, const unsigned char* block, std::size_t n)
{
    static_cast<std::string*>(out.sink_context)->append(reinterpret_cast<const char*>(block), n);
    return 0;
}

// The text converted by a converter like c, with line ends kept.
std::string converted(const text_converter& c, const std::string& text)
{
    text_converter copy;
    prepare_converter(copy, c.tables, c.enc, true, nullptr);
    auto in = std::make_unique<text_input>();
    auto out = std::make_unique<text_output>();
    std::string result;
    open_memory_input(*in, &copy.enc);
    give_text_input(*in, reinterpret_cast<const unsigned char*>(text.data()), text.size(), false);
    out->sink = output_to_string;
    out->sink_context = &result;
    if (!convert_text(copy, *in, *out) || !flush_text_output(*out))
        result.clear();
    return result;
}

// Whether the set joins pairs, or changes a character above U+FFFF (or
// one of a surrogate pair, where wchar_t has 16 bits).
bool beyond_a_map(const conversion_tables& t)
{
    if (t.zenkaku[JOINED_LINE].length > 0)
        return true;
    for (int line : {SINGLE_LINE, PAIR_LINE})
        for (int p = 0; p < t.zenkaku[line].length; ++p) {
            wchar_t c = t.zenkaku[line].text[p];
            if (!is_direct(c) || (c >= 0xd800 && c <= 0xdfff))
                return true;
        }
    return false;
}

// The result of one UTF-8 character c below U+10000, the n bytes at p, as
// a map's word: one or two code points below U+10000, ASCII as it was.
// False where it is none such.
bool utf8_result(char32_t c, const unsigned char* p, std::size_t n, std::uint32_t& word)
{
    word = c;
    if (c < 0x80)
        return n == 1 && p[0] == c;
    char32_t points[2] = {0, 0};
    int count = 0;
    for (std::size_t i = 0; i < n; ++count) {
        char32_t got;
        int used = decode_utf8_point(p + i, n - i, true, got);
        if (count == 2 || is_not_a_char(got) || got == 0 || got >= UTF8_MAP_POINTS)
            return false;
        points[count] = got;
        i += (std::size_t)used;
    }
    word = (std::uint32_t)points[0] | (std::uint32_t)points[1] << 16;
    return count > 0;
}

// The map of a UTF-8 converter: every code point below U+10000 but the
// surrogates and the line feed converted, each on a line of its own.
std::shared_ptr<const char_map> build_utf8_map(const text_converter& c)
{
    if (beyond_a_map(*c.tables))
        return nullptr;
    std::string text;
    text.reserve(4 * UTF8_MAP_POINTS);
    auto listed = [](char32_t point) { return point != '\n' && (point < 0xd800 || point > 0xdfff); };
    for (char32_t point = 0; point < UTF8_MAP_POINTS; ++point)
        if (listed(point)) {
            char bytes[4];
            text.append(bytes, (std::size_t)encode_utf8_point(point, reinterpret_cast<unsigned char*>(bytes)));
            text += '\n';
        }
    std::string result = converted(c, text);
    auto map = std::make_shared<char_map>();
    map->input = map_input::utf8;
    map->pairs.assign(UTF8_MAP_POINTS + 1, 0);
    map->pairs['\n'] = '\n';
    std::size_t at = 0;
    for (char32_t point = 0; point < UTF8_MAP_POINTS; ++point) {
        if (!listed(point))
            continue;
        std::size_t end = result.find('\n', at);
        if (end == std::string::npos)
            return nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(result.data()) + at;
        if (!utf8_result(point, bytes, end - at, map->pairs[point]))
            return nullptr;
        at = end + 1;
    }
    // The transcoder drops a byte order mark at the start before the map
    // sees it: the conversion must leave it as it is.
    if (at != result.size() || map->pairs[0xfeff] != 0xfeff)
        return nullptr;
    return map;
}

} // namespace

std::shared_ptr<const char_map> build_char_map(const text_converter& c)
{
    if (c.tables && c.enc.kind == encoding_kind::utf8)
        return build_utf8_map(c);
    bool euc = c.enc.kind == encoding_kind::euc_jp;
    if (!c.tables || (!euc && !c.enc.cp932) || c.tables->zenkaku[JOINED_LINE].length > 0)
        return nullptr;
    std::vector<std::string> characters = characters_of(euc);
    std::string text;
    for (unsigned b = 0; b < 0x80; ++b)
        if (b != '\n')
            text += (char)b, text += '\n';
    for (const std::string& s : characters)
        text += s, text += '\n';
    std::string result = converted(c, text);
    // ASCII first, each as it was.
    std::size_t at = 0;
    for (unsigned b = 0; b < 0x80; ++b)
        if (b != '\n') {
            if (result.compare(at, 2, std::string{(char)b, '\n'}) != 0)
                return nullptr;
            at += 2;
        }
    auto map = std::make_shared<char_map>();
    map->input = euc ? map_input::euc_jp : map_input::cp932;
    map->pairs.assign((euc ? EUC_MAP_ROWS : CP932_MAP_ROWS) * 256 + 1, 0);
    for (const std::string& s : characters) {
        std::size_t end = result.find('\n', at);
        if (end == std::string::npos)
            return nullptr;
        std::string bytes = result.substr(at, end - at);
        at = end + 1;
        char32_t points[2] = {0, 0}, own[2];
        int count, own_count;
        if (!points_of(euc, bytes, points, count) || !points_of(euc, s, own, own_count))
            return nullptr;
        bool pair = s.size() == 2 && (!euc || (unsigned char)s[0] != 0x8e);
        if (!pair) { // half-width katakana, EUC-JP's three bytes: as they were
            if (count != 1 || points[0] != own[0])
                return nullptr;
            continue;
        }
        map->pairs[map_row(euc, (unsigned char)s[0]) * 256 + (unsigned char)s[1]] =
            (std::uint32_t)points[0] | (std::uint32_t)(count == 2 ? points[1] : 0) << 16;
    }
    return at == result.size() ? map : nullptr;
}

} // namespace zenfold::detail
