// The transcoder's test helpers.
#include "transcode_support.h"

#include "code_maps.h"

#include <gtest/gtest.h>

using namespace zenfold::detail;

static int append_sink(void* context, const unsigned char* bytes, std::size_t n)
{
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), n);
    return 0;
}

transcoded transcode_pieces(transcoder& t, const std::string& text, const std::vector<std::size_t>& cuts)
{
    restart_transcoder(t);
    transcoded r;
    std::size_t at = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        std::size_t end = k < cuts.size() ? cuts[k] : text.size();
        bool more = k < cuts.size();
        r.end = transcode(t, bytes + at, end - at, more, append_sink, &r.out);
        at = end;
        if (r.end != transcode_end::done)
            break;
    }
    r.found = transcoder_unmappable(t);
    return r;
}

std::vector<std::size_t> random_cuts(std::size_t size, std::mt19937& random, unsigned first, unsigned gap)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % first; at < size; at += 1 + random() % gap)
        cuts.push_back(at);
    return cuts;
}

void expect_same(const transcoded& got, const transcoded& wanted)
{
    EXPECT_TRUE(got.out == wanted.out);
    EXPECT_EQ(got.end, wanted.end);
    EXPECT_EQ(got.found.count, wanted.found.count);
    EXPECT_EQ(got.found.code_point, wanted.found.code_point);
    EXPECT_EQ(got.found.line, wanted.found.line);
    EXPECT_EQ(got.found.column, wanted.found.column);
}

transcoded transcode_text(const transcode_options& o, const std::string& text, const std::vector<std::size_t>& cuts)
{
    transcoder* t = new_transcoder(o);
    EXPECT_NE(t, nullptr) << o.from << " to " << o.to;
    if (!t)
        return {};
    transcoded r = transcode_pieces(*t, text, cuts);
    free_transcoder(t);
    return r;
}

bool iconv_modules_here()
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == (iconv_t)-1)
        return false;
    iconv_close(cd);
    return true;
}

iconv_model::iconv_model(const char* to, const char* from) : cd_(iconv_open(to, from))
{
    EXPECT_NE(cd_, (iconv_t)-1) << from << " to " << to;
}

iconv_model::~iconv_model() { iconv_close(cd_); }

bool iconv_model::convert(const std::string& bytes, std::string& out)
{
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* at = buffer;
    std::size_t left = sizeof buffer;
    if (iconv(cd_, &in, &in_left, &at, &left) == (std::size_t)-1 ||
        iconv(cd_, nullptr, nullptr, &at, &left) == (std::size_t)-1)
        return false;
    out.assign(buffer, at);
    return true;
}

std::string utf8_of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += (char)c;
    } else if (c < 0x800) {
        s += (char)(0xc0 | c >> 6);
        s += (char)(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        s += (char)(0xe0 | c >> 12);
        s += (char)(0x80 | (c >> 6 & 0x3f));
        s += (char)(0x80 | (c & 0x3f));
    } else {
        s += (char)(0xf0 | c >> 18);
        s += (char)(0x80 | (c >> 12 & 0x3f));
        s += (char)(0x80 | (c >> 6 & 0x3f));
        s += (char)(0x80 | (c & 0x3f));
    }
    return s;
}

char32_t seven_other(char32_t c)
{
    static const char32_t pairs[][2] = {{0x301c, 0xff5e}, {0x2016, 0x2225}, {0x2212, 0xff0d}, {0x00a2, 0xffe0},
                                        {0x00a3, 0xffe1}, {0x00ac, 0xffe2}, {0x2014, 0x2015}};
    for (const auto& pair : pairs)
        if (c == pair[0] || c == pair[1])
            return c == pair[0] ? pair[1] : pair[0];
    return 0;
}

std::string bytes_of(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += (char)b;
    return s;
}

std::vector<std::string> cp932_units()
{
    std::vector<std::string> units;
    for (int lead = 0x81; lead <= 0xfc; ++lead)
        for (int trail = 0x40; trail <= 0xfc; ++trail)
            if (cp932_lead((unsigned char)lead) && cp932_pair_point((unsigned char)lead, (unsigned char)trail))
                units.push_back(bytes_of({lead, trail}));
    for (int b = 0xa1; b <= 0xdf; ++b)
        units.push_back(bytes_of({b}));
    return units;
}

std::vector<std::string> euc_units()
{
    std::vector<std::string> units;
    for (int a = 0xa1; a <= 0xfe; ++a)
        for (int b = 0xa1; b <= 0xfe; ++b)
            if (euc_0208_point((unsigned char)a, (unsigned char)b))
                units.push_back(bytes_of({a, b}));
    for (int b = 0xa1; b <= 0xdf; ++b)
        units.push_back(bytes_of({0x8e, b}));
    return units;
}
