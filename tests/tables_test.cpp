#include "codeset_names.h"
#include "tables.h"

#include <gtest/gtest.h>
#include <cwchar>
#include <random>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "table_reference.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

class Tables : public testing::Test {
protected:
    temp_dir dir;
    encoding enc;

    void SetUp() override { set_utf8(enc); }

    // Writes the definition files that are given (nullptr: none) and loads
    // both tables, `lines` lines of each.
    void load(const char* zenkaku, const char* hankaku, int lines = 2)
    {
        load_bytes(zenkaku ? std::string(zenkaku) : std::string(), zenkaku != nullptr, hankaku ? std::string(hankaku) : std::string(),
                   hankaku != nullptr, lines);
    }

    void load_bytes(const std::string& zenkaku, bool has_zenkaku, const std::string& hankaku, bool has_hankaku,
                    int lines = 2)
    {
        for (auto [name, bytes, present] : {std::tuple{"zenkaku.def", &zenkaku, has_zenkaku},
                                            std::tuple{"hankaku.def", &hankaku, has_hankaku}}) {
            if (present)
                write_file(dir.file(name), *bytes);
            else
                unlink(dir.file(name).c_str());
        }
        load_table(dir.file("zenkaku.def").c_str(), test_tables().zenkaku, enc, lines);
        load_table(dir.file("hankaku.def").c_str(), test_tables().hankaku, enc, lines);
        index_tables(test_tables(), enc);
    }

    // Converts text with both conversions, which must agree.
    static std::wstring convert(const std::wstring& text)
    {
        wchar_t fast[OUTPUT_CAPACITY];
        wchar_t plain[OUTPUT_CAPACITY];
        int n = convert_line(test_tables(), text.data(), (int)text.size(), fast);
        int m = convert_line_plain(test_tables(), text.data(), (int)text.size(), plain);
        EXPECT_EQ((int)fast[n], 0);
        EXPECT_EQ(std::wstring(fast, (std::size_t)n), std::wstring(plain, (std::size_t)m));
        return std::wstring(fast, (std::size_t)n);
    }

    static std::wstring line(const line_buffer& l) { return std::wstring(l.text, (std::size_t)l.length); }
};

TEST_F(Tables, MissingFilesGiveEmptyTablesThatCopy)
{
    load(nullptr, nullptr);
    for (const line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
        for (int l : {SINGLE_LINE, PAIR_LINE}) {
            EXPECT_EQ(table[l].length, 0);
            EXPECT_EQ((int)table[l].text[0], 0);
        }
    EXPECT_EQ(convert(L"ab\x30a2"), L"ab\x30a2");
}

TEST_F(Tables, SingleAndPairReplacements)
{
    // pair line: position 3 (ガ) takes positions 6 and 7
    load("ＡＢ\nアイウガ\n", "AB\nｱ ｲ ｳ ｶﾞ\nthird line is ignored");
    EXPECT_EQ(line(test_tables().zenkaku[SINGLE_LINE]), L"ＡＢ");
    EXPECT_EQ(line(test_tables().hankaku[PAIR_LINE]), L"ｱ ｲ ｳ ｶﾞ");
    EXPECT_EQ(convert(L"xＢy"), L"xBy");
    EXPECT_EQ(convert(L"ガアＡ"), L"ｶﾞｱ A");
}

TEST_F(Tables, LastOccurrenceAndSingleLinePrecedence)
{
    // a at positions 2 and 5 of the single line; b in both lines
    load("xya12ab\nbc\n", "012345B\nPPQQ\n");
    EXPECT_EQ(convert(L"a"), L"5");
    EXPECT_EQ(convert(L"b"), L"B");
    EXPECT_EQ(convert(L"c"), L"QQ");
}

TEST_F(Tables, MissingReplacementsCopyTheCharacter)
{
    // c lacks a single replacement; y has only half of its pair
    load("abc\nxy\n", "AB\nXXY\n");
    EXPECT_EQ(convert(L"abcxyz"), L"ABcXXyz");
    load("ab\n", nullptr);
    EXPECT_EQ(line(test_tables().hankaku[SINGLE_LINE]), L"");
    EXPECT_EQ(convert(L"abc"), L"abc");
}

TEST_F(Tables, OnlyPairPositionsBelow511CanBeReplaced)
{
    std::wstring pairs;
    for (int i = 0; i < 600; ++i)
        pairs += (wchar_t)(0x4e00 + i);
    std::string pair_bytes;
    for (wchar_t c : pairs)
        pair_bytes += {(char)(0xe0 | c >> 12), (char)(0x80 | (c >> 6 & 0x3f)), (char)(0x80 | (c & 0x3f))};
    load_bytes("\n" + pair_bytes, true, "\n" + std::string(1020, '.') + "ABC", true);
    EXPECT_EQ(convert(pairs.substr(509, 3)), std::wstring(L"..AB") + pairs[511]);
}

TEST_F(Tables, LongFirstLineSpillsIntoThePairLine)
{
    load_bytes(std::string(1023, 'a') + std::string(77, 'b') + "\nsecond\n", true, "", true);
    EXPECT_EQ(line(test_tables().zenkaku[SINGLE_LINE]), std::wstring(1023, L'a'));
    EXPECT_EQ(line(test_tables().zenkaku[PAIR_LINE]), std::wstring(77, L'b'));
    EXPECT_EQ(line(test_tables().hankaku[SINGLE_LINE]), L"");
}

TEST_F(Tables, AFirstLineOfExactly1023CharactersKeepsTheSecondLine)
{
    load_bytes(std::string(1023, 'a') + "\nsecond\n", true, "", true);
    EXPECT_EQ(line(test_tables().zenkaku[SINGLE_LINE]), std::wstring(1023, L'a'));
    EXPECT_EQ(line(test_tables().zenkaku[PAIR_LINE]), L"second");
    load_bytes(std::string(1023, 'a') + "\r\nsecond", true, "", true);
    EXPECT_EQ(line(test_tables().zenkaku[PAIR_LINE]), L"second");
}

TEST_F(Tables, ZeroAndUndecodableBytesAreEntries)
{
    load_bytes(std::string("\xff\0" "a\xe3\x82\n", 6), true, std::string("XYZ\xfe\xfd\n", 6), true);
    EXPECT_EQ(test_tables().zenkaku[SINGLE_LINE].length, 5);
    EXPECT_EQ(convert(std::wstring(L"\0", 1)), L"Y");
    EXPECT_EQ(convert({INVALID_BASE + 0xff, L'a', INVALID_BASE + 0xe3, INVALID_BASE + 0x82, INVALID_BASE + 0xfe}),
              std::wstring({L'X', L'Z', INVALID_BASE + 0xfe, INVALID_BASE + 0xfd, INVALID_BASE + 0xfe}));
}

TEST_F(Tables, CrLfLineEndsAndADirectoryForAFile)
{
    load("ab\r\ncd\r\n", "AB\r\nCCDD\r\n");
    EXPECT_EQ(convert(L"abcd"), L"ABCCDD");
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0700), 0);
    load_table(dir.file("dir").c_str(), test_tables().zenkaku, enc, 3);
    EXPECT_EQ(test_tables().zenkaku[SINGLE_LINE].length, 0);
    EXPECT_EQ(test_tables().zenkaku[PAIR_LINE].length, 0);
}

// Third lines: ｶﾞ and ﾊﾟ are joined pairs; ｶ and ﾞ have entries of their own.
TEST_F(Tables, JoinedPairsAreTakenFirst)
{
    const char* zenkaku = "ｶﾞ\n\nｶﾞﾊﾟﾞﾞ\n";
    const char* hankaku = "カ゛\n\nガパ\n";
    load(zenkaku, hankaku, 3);
    EXPECT_EQ(line(test_tables().zenkaku[JOINED_LINE]), L"ｶﾞﾊﾟﾞﾞ");
    struct {
        const wchar_t *input, *output;
    } cases[] = {
        {L"ｶﾞ", L"ガ"},
        {L"ｶｶﾞﾞ", L"カガ゛"},     // the pair where it begins; a mark on its own by the single line
        {L"ﾊﾟﾊ", L"パﾊ"},
        {L"ﾞﾞﾞ", L"゛゛゛"},      // ﾞﾞ is listed, but its replacement position 2 is past the end
        {L"ｶ\nﾞ", L"カ\n゛"},  // (the loop never passes a line feed; no table line holds one)
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(c.input), c.output) << c.input;
    // read only when asked for
    load(zenkaku, hankaku, 2);
    EXPECT_EQ(test_tables().zenkaku[JOINED_LINE].length, 0);
    EXPECT_EQ(convert(L"ｶﾞ"), L"カ゛");
}

TEST_F(Tables, JoinedPairsAtTheirLastPlaceAndAnOddCharacterLeftOver)
{
    // ab at 0 and 2 (2 counts: Y); cd at 1 and 3, its last place without a
    // replacement (so no pair: c and d go on to the single line); e alone at the end
    load("cde\n\nabcdabcde\n", "CDE\n\nXWY\n", 3);
    EXPECT_EQ(convert(L"abcde"), L"YCDE");
    EXPECT_EQ(convert(L"eab"), L"EY");
}

// A part of a line that goes on keeps back a last character that may begin a pair.
TEST_F(Tables, ALinePartLeavesAPossibleFirstCharacter)
{
    load("\n\nabbc\n", "\n\nXY\n", 3);
    struct {
        const wchar_t* input;
        const wchar_t* output;
        int taken;
    } cases[] = {{L"xa", L"x", 1}, {L"ab", L"X", 2}, {L"abb", L"X", 2}, {L"xc", L"xc", 2}};
    for (const auto& c : cases) {
        wchar_t out[OUTPUT_CAPACITY];
        int taken;
        int n = convert_line_part(test_tables(), c.input, (int)std::wcslen(c.input), true, out, taken);
        EXPECT_EQ(std::wstring(out, (std::size_t)n), c.output) << c.input;
        EXPECT_EQ(taken, c.taken) << c.input;
    }
}

// The third line is read as the second: a second line over 1023 characters
// runs on into it, one of exactly 1023 keeps it, and a byte order mark
// before the first line changes nothing.
TEST_F(Tables, TheThirdLineIsReadAsTheSecond)
{
    load_bytes("a\n" + std::string(1100, 'b') + "\nthird\n", true, "", true, 3);
    EXPECT_EQ(line(test_tables().zenkaku[PAIR_LINE]), std::wstring(1023, L'b'));
    EXPECT_EQ(line(test_tables().zenkaku[JOINED_LINE]), std::wstring(77, L'b'));
    load_bytes("\xef\xbb\xbf" "a\r\n" + std::string(1023, 'b') + "\r\nthird\r\nfourth\n", true, "", true, 3);
    EXPECT_EQ(line(test_tables().zenkaku[SINGLE_LINE]), L"a");
    EXPECT_EQ(line(test_tables().zenkaku[PAIR_LINE]), std::wstring(1023, L'b'));
    EXPECT_EQ(line(test_tables().zenkaku[JOINED_LINE]), L"third");
}

// In CP932 a character of several byte forms converts in each, whichever
// the table lists, and the last place of any form counts; a joined pair
// joins in every form. Other double-byte encodings have no such forms.
TEST_F(Tables, CP932FormsOfOneCharacterConvertAlike)
{
    set_shift_jis(enc);
    // ＂ as EE FC, then ￢ as FA 54 and ＂ again as FA 57 at a later place;
    // the pair ∵ (879A) ＂ (EEFC) joins into J.
    load_bytes("\xee\xfc\xfa\x54\xfa\x57\n\n\x87\x9a\xee\xfc\n", true, "ab9\n\nJ\n", true, 3);
    const std::wstring forms = {0xeefc, 0xfa57, 0x81ca, 0xfa54, 0xeef9, 0x81e6, 0xfa57, 0x879a, 0xeefc};
    EXPECT_EQ(convert(forms), L"99bbbJJ");
    encoding gbk;
    ASSERT_TRUE(encoding_for_codeset("GBK", gbk));
    index_tables(test_tables(), gbk);
    EXPECT_EQ(convert(forms), (std::wstring{L'a', L'9', 0x81ca, L'b', 0xeef9, 0x81e6, L'9', L'J'}));
}

// Random tables over a small alphabet, so that characters repeat within and
// across lines, against random lines: the index agrees with the search. In
// CP932 the alphabet holds characters of two and three byte forms (＂ as
// FA57 and EEFC; ￢ as 81CA, FA54 and EEF9), which are one character.
TEST_F(Tables, IndexAgreesWithSearchingTheLines)
{
    std::mt19937 random(7);
    const wchar_t alphabet[] = {0,       L'a',    L'b',    L'c',    0x30a2, 0xffff, 0x10000, 0x1f600, INVALID_BASE + 0x80,
                                0x8fb0a1, 0xfa57, 0xeefc, 0x81ca, 0xfa54, 0xeef9};
    std::size_t letters = std::size(alphabet);
    auto pick = [&] { return alphabet[random() % letters]; };
    for (int round = 0; round < 600; ++round) {
        if (round % 2 == 0)
            set_utf8(enc), letters = std::size(alphabet) - 5;
        else
            set_shift_jis(enc), letters = std::size(alphabet);
        for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
            for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
                int length = (int)(random() % 12);
                for (int i = 0; i < length; ++i)
                    table[l].text[i] = pick();
                table[l].text[length] = 0;
                table[l].length = length;
            }
        index_tables(test_tables(), enc);
        std::wstring text;
        for (int i = 0; i < 20; ++i)
            text += pick();
        convert(text);
    }
}

} // namespace
