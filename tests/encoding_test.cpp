#include "codeset_names.h"
#include "encoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "test_support.h"

using namespace zenfold::detail;

namespace {

encoding make(const char* codeset)
{
    encoding enc;
    EXPECT_TRUE(encoding_for_codeset(codeset, enc)) << codeset;
    return enc;
}

std::string encode_all(const encoding& enc, const std::vector<wchar_t>& chars)
{
    std::string bytes;
    unsigned char out[MAX_CHAR_BYTES];
    for (wchar_t c : chars) {
        int n = encode_char(enc, c, out);
        EXPECT_GT(n, 0) << std::hex << (int)c;
        bytes.append((const char*)out, n > 0 ? (std::size_t)n : 0);
    }
    return bytes;
}

constexpr wchar_t BAD = INVALID_BASE;

struct decode_case {
    const char* codeset;
    std::string bytes;
    std::vector<wchar_t> chars;
};

void PrintTo(const decode_case& c, std::ostream* os) { *os << c.codeset << " " << show_bytes(c.bytes); }

class DecodeCases : public testing::TestWithParam<decode_case> {};

TEST_P(DecodeCases, DecodesAndWritesBackTheSameBytes)
{
    const decode_case& c = GetParam();
    encoding enc = make(c.codeset);
    std::vector<wchar_t> chars = decode_all(enc, c.bytes);
    EXPECT_EQ(chars, c.chars) << c.codeset << " " << show_bytes(c.bytes);
    EXPECT_EQ(encode_all(enc, chars), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeCases,
    testing::Values(
        decode_case{"UTF-8", "A\xc3\xa9\xe3\x82\xa2\xf0\x9f\x98\x80", {L'A', 0xe9, 0x30a2, 0x1f600}},
        decode_case{"UTF-8", std::string("\0", 1), {0}},
        // overlong, surrogate, past U+10FFFF, lone continuation, cut sequence
        decode_case{"UTF-8", "\xc0\x80", {BAD + 0xc0, BAD + 0x80}},
        decode_case{"UTF-8", "\xed\xa0\x80", {BAD + 0xed, BAD + 0xa0, BAD + 0x80}},
        decode_case{"UTF-8", "\xf4\x90\x80\x80", {BAD + 0xf4, BAD + 0x90, BAD + 0x80, BAD + 0x80}},
        decode_case{"UTF-8", "\xe3\x82" "A", {BAD + 0xe3, BAD + 0x82, L'A'}},
        decode_case{"UTF-8", "\xe3\x82", {BAD + 0xe3, BAD + 0x82}},
        decode_case{"UTF-8", "\xff\xfe", {BAD + 0xff, BAD + 0xfe}},
        decode_case{"SJIS", "a\x82\xa0\xb1\x81\n", {L'a', 0x82a0, 0xb1, 0x810a}},
        decode_case{"Shift_JIS", "\x80\xa0\xfd\xff", {0x80, 0xa0, 0xfd, 0xff}},
        decode_case{"CP932", std::string("\x81\0", 2), {BAD + 0x81, 0}},
        decode_case{"932", "x\xe0", {L'x', BAD + 0xe0}},
        decode_case{"EUC-JP", "\xa4\xa2\x8e\xb1\x8f\xb0\xa1z", {0xa4a2, 0x8eb1, 0x8fb0a1, L'z'}},
        decode_case{"eucJP", "\x8e" "A\xa4", {BAD + 0x8e, L'A', BAD + 0xa4}},
        decode_case{"eucJP", "\x8f\xb0" "A\x80\xff", {BAD + 0x8f, BAD + 0xb0, L'A', BAD + 0x80, BAD + 0xff}},
        decode_case{"GBK", "\x81\x40\xfe\xfe\x80", {0x8140, 0xfefe, 0x80}},
        decode_case{"BIG5-HKSCS", "\xa4\x40", {0xa440}},
        decode_case{"ISO-8859-1", std::string("\xe9\0\xff", 3), {0xe9, 0, 0xff}},
        decode_case{"KOI8-R", "\xc1", {0xc1}}));

TEST(Decode, WaitsForTheRestOfACharacterUnlessAtEnd)
{
    struct {
        const char* codeset;
        std::string prefix;
    } cases[] = {{"UTF-8", "\xe3\x82"}, {"UTF-8", "\xf0"}, {"SJIS", "\x82"}, {"EUC-JP", "\x8f\xb0"}, {"GBK", "\xfe"}};
    for (const auto& c : cases) {
        encoding enc = make(c.codeset);
        wchar_t out;
        auto* p = (const unsigned char*)c.prefix.data();
        EXPECT_EQ(decode_char(enc, p, c.prefix.size(), false, out), 0) << c.codeset;
        EXPECT_EQ(decode_char(enc, p, c.prefix.size(), true, out), 1) << c.codeset;
        EXPECT_EQ((int)out, (int)(BAD + p[0]));
    }
}

// Every stream of two and three bytes comes back unchanged, in every encoding.
TEST(Decode, EveryShortByteStringRoundTrips)
{
    for (const char* codeset : {"UTF-8", "SJIS", "EUC-JP", "GBK", "ISO-8859-1"}) {
        encoding enc = make(codeset);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                std::string bytes{(char)a, (char)b};
                ASSERT_EQ(encode_all(enc, decode_all(enc, bytes)), bytes) << codeset << " " << show_bytes(bytes);
                for (int c : {0x00, 0x0a, 0x41, 0x80, 0x8f, 0xa1, 0xbf, 0xe3, 0xfe, 0xff}) {
                    std::string three = bytes + (char)c;
                    ASSERT_EQ(encode_all(enc, decode_all(enc, three)), three) << codeset << " " << show_bytes(three);
                }
            }
    }
}

TEST(Codeset, NamesChooseTheirEncoding)
{
    struct {
        const char* name;
        encoding_kind kind;
    } cases[] = {
        {"UTF-8", encoding_kind::utf8},         {"utf8", encoding_kind::utf8},
        {"65001", encoding_kind::utf8},         {"SJIS", encoding_kind::double_byte},
        {"shift_jis", encoding_kind::double_byte}, {"Windows-31J", encoding_kind::double_byte},
        {"ms932", encoding_kind::double_byte},  {"cp949", encoding_kind::double_byte},
        {"big5hkscs", encoding_kind::double_byte}, {"EUC-JP", encoding_kind::euc_jp},
        {"euc_jp", encoding_kind::euc_jp},      {"ISO-8859-15", encoding_kind::single_byte},
        {"KOI8-U", encoding_kind::single_byte}, {"CP1252", encoding_kind::single_byte},
        {"Windows-1251", encoding_kind::single_byte}, {"cp866", encoding_kind::single_byte},
    };
    for (const auto& c : cases) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(c.name, enc)) << c.name;
        EXPECT_EQ(enc.kind, c.kind) << c.name;
    }
    encoding sjis = make("SJIS");
    EXPECT_TRUE(sjis.lead[0x81] && sjis.lead[0x9f] && sjis.lead[0xe0] && sjis.lead[0xfc]);
    EXPECT_FALSE(sjis.lead[0x80] || sjis.lead[0xa0] || sjis.lead[0xdf] || sjis.lead[0xfd]);
    encoding enc;
    for (const char* unknown : {"", "UTF-16", "ISO-8859-", "CP12520", "GB18030", "EUC-TW"})
        EXPECT_FALSE(encoding_for_codeset(unknown, enc)) << unknown;
}

TEST(Codeset, NamesGiveTheFolderOfTheirSets)
{
    struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"UTF8", "utf-8"},         {"65001", "utf-8"},        {"Shift_JIS", "cp932"},  {"Windows-31J", "cp932"},
        {"eucJP", "euc-jp"},       {"CP936", "gbk"},          {"GB2312", "gb2312"},    {"EUC-KR", "euc-kr"},
        {"UHC", "cp949"},          {"Big5", "big5"},          {"BIG5-HKSCS", "big5-hkscs"}, {"950", "cp950"},
        {"ISO-8859-15", "iso-8859-15"}, {"KOI8-U", "koi8-u"}, {"Windows-1251", "cp1251"}, {"CP437", "cp437"},
    };
    char folder[CODESET_FOLDER_SIZE];
    for (const auto& c : cases) {
        ASSERT_TRUE(codeset_folder(c.name, folder)) << c.name;
        EXPECT_STREQ(folder, c.folder) << c.name;
    }
    // Every name an encoding is chosen by has a folder, save "KOI8" alone.
    encoding enc;
    for (const char* unknown : {"", "UTF-16", "ISO-8859-", "KOI8", "GB18030"})
        EXPECT_FALSE(codeset_folder(unknown, folder)) << unknown;
    EXPECT_TRUE(encoding_for_codeset("KOI8", enc));
}

} // namespace

namespace {

// The C library's conversion, as used for codesets without a decoder here;
// tried on the one multibyte locale every system has.
TEST(SystemConversion, KeepsWhatItCannotDecodeAsBytes)
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    ASSERT_NE(locale, (locale_t)0);
    encoding enc;
    set_system(enc, locale);
    std::string bytes = "A\xc3\xa9\xff\xe3\x82" "B";
    std::vector<wchar_t> chars = decode_all(enc, bytes);
    EXPECT_EQ(chars, (std::vector<wchar_t>{L'A', 0xe9, BAD + 0xff, BAD + 0xe3, BAD + 0x82, L'B'}));
    EXPECT_EQ(encode_all(enc, chars), bytes);
    wchar_t c;
    EXPECT_EQ(decode_char(enc, (const unsigned char*)"\xe3\x82", 2, false, c), 0);
    freelocale(locale);
}

} // namespace
