// The characters a set names, converted at once, each on a line of its
// own, and the results read back as code points; every other character of
// CP932, EUC-JP or UTF-8 (below U+10000) is as it is.
#include "char_map_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include "transcode_codes.h"

namespace zenfold::detail {

namespace {

// The bytes of each character the set names (a character of CP932 with
// several byte forms in each of them): the only ones it changes.
std::vector<std::string> named_characters(const text_converter& c)
{
    const conversion_tables& t = *c.tables;
    std::vector<wchar_t> named(t.direct_chars, t.direct_chars + t.direct_count);
    for (int k = 0; k < t.far_count; ++k)
        named.push_back(t.far[k].c);
    std::vector<std::string> all;
    for (wchar_t ch : named) {
        unsigned char bytes[MAX_CHAR_BYTES];
        int n = encode_char(c.enc, ch, bytes);
        if (n > 0)
            all.emplace_back(reinterpret_cast<const char*>(bytes), (std::size_t)n);
    }
    return all;
}

// Every two-byte character of CP932 or EUC-JP, or every code point below
// U+10000 but the surrogates, as it is.
void fill_as_they_are(char_map& map)
{
    if (map.input == map_input::utf8) {
        map.pairs.assign(UTF8_MAP_POINTS + 1, 0);
        for (char32_t c = 0; c < UTF8_MAP_POINTS; ++c)
            map.pairs[c] = c < 0xd800 || c > 0xdfff ? c : 0;
        return;
    }
    bool euc = map.input == map_input::euc_jp;
    map.pairs.assign((euc ? EUC_MAP_ROWS : CP932_MAP_ROWS) * 256 + 1, 0);
    for (std::size_t row = 0; row < (euc ? EUC_MAP_ROWS : CP932_MAP_ROWS); ++row)
        for (unsigned second = 0; second < 256; ++second) {
            unsigned char lead = (unsigned char)(euc ? 0xa1 + row : row < 0x1f ? 0x81 + row : 0xe0 + row - 0x1f);
            map.pairs[row * 256 + second] = euc ? euc_0208_point(lead, (unsigned char)second)
                                                : cp932_pair_point(lead, (unsigned char)second);
        }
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

// The text converted by c's set, with line ends kept, by the line loop
// (which needs nothing prepared).
std::string converted(const text_converter& c, const std::string& text)
{
    text_converter copy;
    copy.tables = c.tables;
    copy.enc = c.enc;
    copy.keep_line_ends = true;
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

// One named character s of CP932 or EUC-JP and its result's bytes into
// the map; false where the map cannot hold what the set makes of it.
bool put_two_byte(char_map& map, const std::string& s, const std::string& bytes)
{
    bool euc = map.input == map_input::euc_jp;
    char32_t points[2] = {0, 0}, own[2];
    int count, own_count;
    if (!points_of(euc, s, own, own_count) || own_count != 1)
        return true; // no character: never given the map, which stops at invalid bytes
    if (!points_of(euc, bytes, points, count))
        return false;
    bool pair = s.size() == 2 && (!euc || (unsigned char)s[0] != 0x8e);
    if (!pair) // ASCII, half-width katakana, EUC-JP's three bytes: as they were
        return count == 1 && points[0] == own[0];
    map.pairs[map_row(euc, (unsigned char)s[0]) * 256 + (unsigned char)s[1]] =
        (std::uint32_t)points[0] | (std::uint32_t)(count == 2 ? points[1] : 0) << 16;
    return true;
}

// The same for a named character of UTF-8.
bool put_utf8(char_map& map, const std::string& s, const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    char32_t own;
    if (decode_utf8_point(p, s.size(), true, own) != (int)s.size() || is_not_a_char(own) || own >= UTF8_MAP_POINTS)
        return true;
    // The transcoder drops a byte order mark at the start before the map
    // sees it: the conversion must leave it as it is.
    const auto* r = reinterpret_cast<const unsigned char*>(bytes.data());
    return utf8_result(own, r, bytes.size(), map.pairs[own]) && (own != 0xfeff || map.pairs[own] == 0xfeff);
}

} // namespace

std::shared_ptr<const char_map> build_char_map(const text_converter& c)
{
    bool utf8 = c.enc.kind == encoding_kind::utf8, euc = c.enc.kind == encoding_kind::euc_jp;
    if (!c.tables || (!utf8 && !euc && !c.enc.cp932) || beyond_a_map(*c.tables))
        return nullptr;
    std::vector<std::string> named = named_characters(c);
    // The line feed parts the results: a set that names it changes ASCII.
    if (std::find(named.begin(), named.end(), "\n") != named.end())
        return nullptr;
    std::string text;
    for (const std::string& s : named)
        text += s, text += '\n';
    std::string result = converted(c, text);
    auto map = std::make_shared<char_map>();
    map->input = utf8 ? map_input::utf8 : euc ? map_input::euc_jp : map_input::cp932;
    fill_as_they_are(*map);
    std::size_t at = 0;
    for (const std::string& s : named) {
        std::size_t end = result.find('\n', at);
        if (end == std::string::npos)
            return nullptr;
        std::string bytes = result.substr(at, end - at);
        at = end + 1;
        if (!(utf8 ? put_utf8(*map, s, bytes) : put_two_byte(*map, s, bytes)))
            return nullptr;
    }
    return at == result.size() ? map : nullptr;
}

} // namespace zenfold::detail
