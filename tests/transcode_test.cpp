// The transcoder's behaviour: the seven characters of Shift_JIS and EUC-JP
// both ways, what becomes of a character the output cannot hold, byte
// order marks, a character cut at the end, bytes that are no character,
// the codesets converted through iconv, the sink's failure and the pairs
// it refuses.
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_support.h"
#include "transcode.h"
#include "transcode_support.h"

using namespace zenfold::detail;

namespace {

struct conversion {
    const char* from;
    const char* to;
    std::string in;
    std::string out;
};

void expect_all(const std::vector<conversion>& cases)
{
    for (const conversion& c : cases) {
        transcoded got = transcode_text({c.from, c.to}, c.in);
        EXPECT_EQ(show_bytes(got.out), show_bytes(c.out)) << c.from << " to " << c.to << ": " << show_bytes(c.in);
        EXPECT_EQ(got.end, transcode_end::done);
    }
}

// Between Shift_JIS and EUC-JP each becomes the output's own form (CP932's
// 〜 EUC-JP's A1C1, though the C library's EUC-JP has U+FF5E in JIS X 0212
// too); from UTF-8 a code point the output has keeps its code, else it
// takes the other form's.
TEST(transcode, the_seven_both_ways_and_from_utf8)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    expect_all({
        {"CP932", "EUC-JP", "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c",
         "\xa1\xc1\xa1\xc2\xa1\xdd\xa1\xf1\xa1\xf2\xa2\xcc\xa1\xbd"},
        {"EUC-JP", "CP932", "\xa1\xc1\xa1\xc2\xa1\xdd\xa1\xf1\xa1\xf2\xa2\xcc\xa1\xbd\x8f\xa2\xb7",
         "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c\x81\x60"},
        {"UTF-8", "EUC-JP", "〜～‖∥−－¢￠£￡¬￢—―",
         "\xa1\xc1\x8f\xa2\xb7\xa1\xc2\xa1\xc2\xa1\xdd\xa1\xdd\xa1\xf1\xa1\xf1\xa1\xf2\xa1\xf2\xa2\xcc\xa2\xcc\xa1\xbd"
         "\xa1\xbd"},
        {"UTF-8", "CP932", "〜～‖∥−－¢￠£￡¬￢—―",
         "\x81\x60\x81\x60\x81\x61\x81\x61\x81\x7c\x81\x7c\x81\x91\x81\x91\x81\x92\x81\x92\x81\xca\x81\xca\x81\x5c"
         "\x81\x5c"},
        {"UTF-8", "ISO-8859-1", "¢￠£￡¬￢", "\xa2\xa2\xa3\xa3\xac\xac"},
    });
}

TEST(transcode, bytes_that_are_no_character_and_a_character_cut_at_the_end_pass_as_they_are)
{
    expect_all({
        {"CP932", "UTF-8", "a\x80\xa0\xfd" "b\x82", "a\x80\xa0\xfd" "b\x82"},
        {"CP932", "UTF-8", "\x82\xa0\x85\x40!", "あ\x85@!"},
        {"EUC-JP", "UTF-8", "\xa4\xa2\xa4\x41\x8f\xa2", "あ\xa4" "A\x8f\xa2"},
        {"UTF-8", "CP932", "\xe3\x81\x82\xc0\xaf\xe3\x81", "\x82\xa0\xc0\xaf\xe3\x81"},
        {"UTF-8", "EUC-JP", "x\xf0\x9f\x98", "x\xf0\x9f\x98"},
    });
    // The cut character waits for the next piece, and is written as it is
    // where none comes.
    EXPECT_EQ(transcode_text({"UTF-8", "CP932"}, "\xe3\x81\x82\xe3\x81", {4}).out, "\x82\xa0\xe3\x81");
    EXPECT_EQ(transcode_text({"CP932", "UTF-8"}, "a\x82\xa0\x82", {2, 3, 3, 4}).out, "aあ\x82");
}

TEST(transcode, unmappable_under_stop_where_what_and_what_came_before)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    struct stop_case {
        const char* to;
        std::string in;
        std::vector<std::size_t> cuts;
        char32_t code_point;
        std::uint64_t line, column;
        std::string before;
    };
    const stop_case cases[] = {
        {"CP932", "ab\nかき😀x", {}, 0x1f600, 2, 3, "ab\n\x82\xa9\x82\xab"},
        {"CP932", "ab\nかき😀x", {4, 5, 10}, 0x1f600, 2, 3, "ab\n\x82\xa9\x82\xab"},
        {"EUC-JP", "\n\n  ①", {}, 0x2460, 3, 3, "\n\n  "},
        {"EUC-JP", "①", {}, 0x2460, 1, 1, ""},
        {"ISO-8859-1", "é\nxé①", {6}, 0x2460, 2, 3, "\xe9\nx\xe9"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.in);
        transcoder* t = new_transcoder({"UTF-8", c.to});
        ASSERT_NE(t, nullptr);
        transcoded got = transcode_pieces(*t, c.in, c.cuts);
        EXPECT_EQ(got.end, transcode_end::unmappable);
        EXPECT_EQ(show_bytes(got.out), show_bytes(c.before));
        EXPECT_EQ(got.found.count, 1u);
        EXPECT_EQ(got.found.code_point, c.code_point);
        EXPECT_EQ(got.found.line, c.line);
        EXPECT_EQ(got.found.column, c.column);
        // Nothing more is taken until a restart.
        std::string more;
        auto sink = [](void* s, const unsigned char* p, std::size_t n) {
            static_cast<std::string*>(s)->append((const char*)p, n);
            return 0;
        };
        EXPECT_EQ(transcode(*t, (const unsigned char*)"x", 1, false, sink, &more), transcode_end::unmappable);
        EXPECT_EQ(more, "");
        EXPECT_EQ(transcode_pieces(*t, "ok").out, "ok");
        free_transcoder(t);
    }
}

TEST(transcode, unmappable_replaced_or_written_as_html_all_counted_the_first_found)
{
    transcoded replaced = transcode_text({"UTF-8", "CP932", unmappable_action::replace, "[?]"}, "a\n😀b😀");
    EXPECT_EQ(replaced.out, "a\n[?]b[?]");
    EXPECT_EQ(replaced.end, transcode_end::done);
    EXPECT_EQ(replaced.found.count, 2u);
    EXPECT_EQ(replaced.found.line, 2u);
    EXPECT_EQ(replaced.found.column, 1u);
    transcoded html = transcode_text({"CP932", "EUC-JP", unmappable_action::html}, "\x87\x40x\x87\x41");
    EXPECT_EQ(html.out, "&#9312;x&#9313;");
    EXPECT_EQ(html.found.code_point, 0x2460u);
    EXPECT_EQ(html.found.count, 2u);
    // A replacement longer than the staging buffer's room.
    std::string long_replacement(100000, 'r');
    transcoded big = transcode_text({"UTF-8", "EUC-JP", unmappable_action::replace, long_replacement}, "①①");
    EXPECT_EQ(big.out, long_replacement + long_replacement);
}

TEST(transcode, byte_order_marks)
{
    const std::string bom = "\xef\xbb\xbf";
    expect_all({
        {"CP932", "UTF-8-BOM", "\x82\xa0", bom + "あ"},
        {"CP932", "utf_8_bom", "", bom},
        {"UTF-8", "UTF-8-BOM", bom + "a" + bom, bom + "a" + bom},
        {"UTF-8", "EUC-JP", bom, ""},
        {"UTF-8", "UTF-8", bom + "a", bom + "a"},
        {"UTF-8", "UTF-8-BOM", bom + "a", bom + "a"},
        {"UTF-8", "CP932", "\xef\xbb", "\xef\xbb"},
        {"UTF-8", "CP932", "\xef\xbb" "a", "\xef\xbb" "a"},
    });
    EXPECT_EQ(transcode_text({"UTF-8", "CP932"}, bom + "a", {1, 1, 2}).out, "a");
    EXPECT_EQ(transcode_text({"UTF-8", "CP932"}, "\xef\xbb" "a", {1, 2}).out, "\xef\xbb" "a");
    // A restart writes the mark again, and drops the next text's.
    transcoder* t = new_transcoder({"UTF-8", "UTF-8-BOM"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(transcode_pieces(*t, bom + "a", {2}).out, bom + "a");
    EXPECT_EQ(transcode_pieces(*t, "b").out, bom + "b");
    free_transcoder(t);
}

TEST(transcode, codesets_through_iconv)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    expect_all({
        {"GBK", "UTF-8", "\xd6\xd0\xce\xc4 ok", "中文 ok"},
        {"UTF-8", "GBK", "中文 ok", "\xd6\xd0\xce\xc4 ok"},
        {"ISO-8859-1", "UTF-8", "caf\xe9\n", "café\n"},
        {"BIG5", "CP932", "\xa4\xa4", "\x92\x86"},
        {"CP1251", "EUC-JP", "\xc0", "\xa7\xa1"},
        {"GBK", "UTF-8", "\xd6\xd0\xd6", "中\xd6"},
    });
    EXPECT_EQ(transcode_text({"GBK", "UTF-8"}, "\xd6\xd0\xce\xc4", {1, 3}).out, "中文");
    transcoded html = transcode_text({"UTF-8", "ISO-8859-1", unmappable_action::html}, "é①");
    EXPECT_EQ(html.out, "\xe9&#9312;");
    transcoded stop = transcode_text({"UTF-8", "ISO-8859-1"}, "é\n①");
    EXPECT_EQ(stop.out, "\xe9\n");
    EXPECT_EQ(stop.end, transcode_end::unmappable);
    EXPECT_EQ(stop.found.line, 2u);
}

// Output of several staging buffers, the blocks' ends falling at every
// kind of step: a run of ASCII, a character, a replacement.
TEST(transcode, texts_longer_than_the_staging_buffer)
{
    if (!iconv_modules_here())
        GTEST_SKIP() << "the C library's iconv has no conversion modules here";
    std::string utf8, plain, cp932, replaced, latin1;
    for (int k = 0; k < 30000; ++k) {
        std::string ascii(k % 7, 'a');
        utf8 += ascii + "あ😀";
        plain += ascii + "あ";
        cp932 += ascii + "\x82\xa0";
        replaced += ascii + "\x82\xa0[?]";
        latin1 += ascii + "\xe9";
    }
    EXPECT_TRUE(transcode_text({"UTF-8", "CP932", unmappable_action::replace, "[?]"}, utf8).out == replaced);
    EXPECT_TRUE(transcode_text({"CP932", "UTF-8"}, cp932).out == plain);
    EXPECT_TRUE(transcode_text({"ISO-8859-1", "CP1252"}, latin1).out == latin1);
}

TEST(transcode, sink_failure_ends_the_text)
{
    transcoder* t = new_transcoder({"CP932", "UTF-8"});
    ASSERT_NE(t, nullptr);
    auto failing = [](void*, const unsigned char*, std::size_t) { return ENOSPC; };
    errno = 0;
    EXPECT_EQ(transcode(*t, (const unsigned char*)"ab", 2, false, failing, nullptr), transcode_end::write_failed);
    EXPECT_EQ(errno, ENOSPC);
    free_transcoder(t);
}

TEST(transcode, codesets_it_does_not_know)
{
    for (auto [from, to] : {std::pair{"UTF-8", "EBCDIC"}, {"KOI8", "UTF-8"}, {"UTF-8-BOM", "UTF-8"}, {"", "CP932"}}) {
        errno = 0;
        EXPECT_EQ(new_transcoder({from, to}), nullptr) << from << " to " << to;
        EXPECT_EQ(errno, EINVAL);
    }
}

} // namespace
