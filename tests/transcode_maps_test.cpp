// The transcoder's tables against the C library's iconv they were made
// from: every character of CP932 and EUC-JP through UTF-8 and back, every
// code point of the BMP into each, and random text of all kinds, whole and
// in pieces cut anywhere, against iconv a character at a time. The AVX2
// count of ASCII against the plain one.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "ascii_span.h"
#include "cp932_twins.h"
#include "transcode.h"
#include "test_support.h"
#include "transcode_support.h"

using namespace zenfold::detail;

namespace {

// Every code of an encoding above 0x7F that iconv reads as one character.
std::vector<std::string> codes_of(const std::string& encoding)
{
    iconv_model reads("UTF-32LE", encoding.c_str());
    std::vector<std::string> candidates, codes;
    for (int b = 0x80; b < 0x100; ++b)
        candidates.push_back(std::string(1, (char)b));
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = 0x40; b < 0x100; ++b)
            candidates.push_back(std::string{(char)a, (char)b});
    if (encoding == "EUC-JP")
        for (int a = 0xa1; a < 0xff; ++a)
            for (int b = 0xa1; b < 0xff; ++b)
                candidates.push_back(std::string{'\x8f', (char)a, (char)b});
    std::string out;
    for (const std::string& code : candidates)
        if (reads.convert(code, out) && out.size() == 4)
            codes.push_back(code);
    return codes;
}

wchar_t packed(const std::string& code) { return (wchar_t)((unsigned char)code[0] << 8 | (unsigned char)code[1]); }

std::unique_ptr<transcoder, void (*)(transcoder*)> made(const char* from, const char* to,
                                                         unmappable_action action = unmappable_action::stop)
{
    return {new_transcoder({from, to, action, "?"}), free_transcoder};
}

class every_character : public testing::TestWithParam<const char*> {};

TEST_P(every_character, through_utf8_and_back_as_iconv)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    std::string encoding = GetParam();
    auto there = made(GetParam(), "UTF-8"), back = made("UTF-8", GetParam());
    iconv_model to_utf8("UTF-8", GetParam()), from_utf8(GetParam(), "UTF-8");
    std::vector<std::string> codes = codes_of(encoding);
    ASSERT_GT(codes.size(), 7000u);
    int twins = 0;
    for (const std::string& code : codes) {
        std::string utf8, iconv_back;
        ASSERT_TRUE(to_utf8.convert(code, utf8) && from_utf8.convert(utf8, iconv_back));
        transcoded got = transcode_pieces(*there, code);
        ASSERT_EQ(got.out, utf8) << show_bytes(code);
        transcoded again = transcode_pieces(*back, got.out);
        ASSERT_EQ(again.out, iconv_back) << show_bytes(code);
        if (again.out == code)
            continue;
        // Only CP932's twins come back in another form: the one iconv writes.
        ASSERT_EQ(encoding, "CP932") << show_bytes(code);
        wchar_t others[2];
        int n = cp932_twins(packed(code), others);
        EXPECT_TRUE((n > 0 && others[0] == packed(again.out)) || (n > 1 && others[1] == packed(again.out)))
            << show_bytes(code);
        ++twins;
    }
    EXPECT_EQ(twins > 0, encoding == "CP932");
}

TEST_P(every_character, every_code_point_in_as_iconv_writes_it_or_the_other_of_the_seven)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    auto into = made("UTF-8", GetParam());
    iconv_model writes(GetParam(), "UTF-8");
    for (char32_t c = 0x80; c < 0x10000 || c == 0x1f600 || c == 0x20b9f; c = c == 0xffff ? 0x1f600 : c + 1) {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        std::string expected, text = "x";
        bool mapped = writes.convert(utf8_of(c), expected) ||
                      (seven_other(c) && writes.convert(utf8_of(seven_other(c)), expected));
        // (After another character: U+FEFF first is a BOM, and dropped.)
        text += utf8_of(c);
        expected.insert(expected.begin(), 'x');
        transcoded got = transcode_pieces(*into, text);
        ASSERT_EQ(got.end, mapped ? transcode_end::done : transcode_end::unmappable) << std::hex << (unsigned)c;
        ASSERT_EQ(got.out, mapped ? expected : "x") << std::hex << (unsigned)c;
        if (c == 0x20b9f)
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(transcode, every_character, testing::Values("CP932", "EUC-JP"),
                         [](const auto& info) { return std::string(info.param) == "CP932" ? "cp932" : "euc_jp"; });

// Where two long outputs part, for a failure's message.
std::string first_difference(const std::string& got, const std::string& wanted)
{
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
        ++at;
    return "at " + std::to_string(at) + ": " + show_bytes(got.substr(at, 16)) + " for " +
           show_bytes(wanted.substr(at, 16));
}

// A random text of units (characters in the input encoding) and what iconv
// makes of it, a character at a time: under html, and under stop (what
// comes before the first unmappable, and where that is).
struct model_text {
    std::string text, html, replaced, before_stop;
    unmappable_found first;
    std::uint64_t unmappable = 0;
};

model_text random_text(const char* from, const char* to, const std::vector<std::string>& pool, std::mt19937& random)
{
    iconv_model to_utf8("UTF-8", from), writes(to, "UTF-8");
    model_text m;
    std::uint64_t line = 1, column = 0;
    const std::string ascii = "ab \\~\n\t09";
    for (int k = 0; k < 3000; ++k) {
        std::string unit = random() % 2 ? std::string(1, ascii[random() % ascii.size()]) : pool[random() % pool.size()];
        std::string utf8, out;
        EXPECT_TRUE(to_utf8.convert(unit, utf8));
        char32_t c = 0;
        for (unsigned char b : utf8)
            c = (b & 0xc0) == 0x80 ? c << 6 | (b & 0x3f) : b & (b < 0x80 ? 0x7f : b < 0xe0 ? 0x1f : b < 0xf0 ? 0x0f : 7);
        bool mapped = writes.convert(utf8, out) || (seven_other(c) && writes.convert(utf8_of(seven_other(c)), out));
        line += unit == "\n";
        column = unit == "\n" ? 0 : column + 1;
        m.text += unit;
        m.html += mapped ? out : "&#" + std::to_string(c) + ";";
        m.replaced += mapped ? out : "[?]";
        if (m.unmappable == 0)
            m.before_stop += out;
        if (!mapped && m.unmappable++ == 0)
            m.first = {1, c, line, column};
    }
    return m;
}

TEST(transcode_random, against_iconv_whole_and_in_pieces)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    std::vector<std::string> cp932 = codes_of("CP932"), euc = codes_of("EUC-JP"), utf8;
    for (char32_t c : {0x301c, 0xff5e, 0x2016, 0x2225, 0x2212, 0xff0d, 0xa2, 0xffe0, 0xa3, 0xffe1, 0xac, 0xffe2,
                       0x2014, 0x2015, 0x1f600, 0x2460, 0x3042, 0x30a2, 0xff71, 0x4e9c, 0x7e8a, 0x2170, 0xe9})
        utf8.push_back(utf8_of(c));
    struct pair_case {
        const char* from;
        const char* to;
        const std::vector<std::string>& pool;
    };
    const pair_case pairs[] = {{"UTF-8", "CP932", utf8},  {"UTF-8", "EUC-JP", utf8}, {"CP932", "UTF-8", cp932},
                               {"EUC-JP", "UTF-8", euc},  {"CP932", "EUC-JP", cp932}, {"EUC-JP", "CP932", euc}};
    std::mt19937 random(20261214);
    for (const pair_case& p : pairs) {
        SCOPED_TRACE(std::string(p.from) + " to " + p.to);
        for (int round = 0; round < 4; ++round) {
            model_text m = random_text(p.from, p.to, p.pool, random);
            std::vector<std::size_t> cuts = random_cuts(m.text.size(), random, 8, 40);
            transcoded html = transcode_text({p.from, p.to, unmappable_action::html, ""}, m.text, cuts);
            EXPECT_TRUE(html.out == m.html) << first_difference(html.out, m.html);
            EXPECT_EQ(html.found.count, m.unmappable);
            std::string replaced = transcode_text({p.from, p.to, unmappable_action::replace, "[?]"}, m.text).out;
            EXPECT_TRUE(replaced == m.replaced) << first_difference(replaced, m.replaced);
            transcoded stop = transcode_text({p.from, p.to, unmappable_action::stop, ""}, m.text, cuts);
            EXPECT_TRUE(stop.out == m.before_stop) << first_difference(stop.out, m.before_stop);
            EXPECT_EQ(stop.end, m.unmappable ? transcode_end::unmappable : transcode_end::done);
            EXPECT_EQ(stop.found.code_point, m.first.code_point);
            EXPECT_EQ(stop.found.line, m.first.line);
            EXPECT_EQ(stop.found.column, m.first.column);
        }
    }
}

TEST(ascii_span, vector_count_as_plain)
{
    std::vector<ascii_span_count> counts = {ascii_span_plain};
    if (ascii_span_count avx2 = ascii_span_avx2())
        counts.push_back(avx2);
    std::vector<unsigned char> text(200, 'a');
    for (std::size_t n = 0; n <= 100; ++n)
        for (std::size_t high = 0; high <= n; ++high) {
            if (high < n)
                text[3 + high] = 0x80 | (unsigned char)high;
            for (ascii_span_count count : counts)
                ASSERT_EQ(count(text.data() + 3, n), high) << n << " " << high;
            text[3 + high] = 'a';
        }
}

} // namespace
