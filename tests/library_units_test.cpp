// libzenfold's code-unit text (a Python str's forms): converted as the
// same text's UTF-8 is, at every width, within the room given.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {
const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";
} // namespace

namespace {

std::string utf8_of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xc0 | c >> 6);
            out += (char)(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += (char)(0xe0 | c >> 12);
            out += (char)(0x80 | (c >> 6 & 0x3f));
            out += (char)(0x80 | (c & 0x3f));
        } else {
            out += (char)(0xf0 | c >> 18);
            out += (char)(0x80 | (c >> 12 & 0x3f));
            out += (char)(0x80 | (c >> 6 & 0x3f));
            out += (char)(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::u32string code_points_of(const std::string& utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = (unsigned char)utf8[i];
        int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7f >> n);
        for (int k = 1; k < n; ++k)
            c = c << 6 | ((unsigned char)utf8[i + k] & 0x3f);
        out += c;
        i += (std::size_t)n;
    }
    return out;
}

const std::error_code ok; // success

// text as units of Unit: Latin-1 bytes, UCS-2 or UCS-4.
template <typename Unit> std::vector<Unit> units_of(const std::u32string& text)
{
    return std::vector<Unit>(text.begin(), text.end());
}

zenfold::unit_text view(const std::vector<std::uint8_t>& units) { return std::span<const std::uint8_t>(units); }
zenfold::unit_text view(const std::vector<char16_t>& units) { return std::u16string_view(units.data(), units.size()); }
zenfold::unit_text view(const std::vector<char32_t>& units) { return std::u32string_view(units.data(), units.size()); }

// The result, n units measured, written as units of Out into room of
// exactly n. One unit short, one over, or one width too narrow: refused,
// nothing written past the room.
template <typename Out> std::u32string written_as(const zenfold::table_set& set, zenfold::unit_text in, std::size_t n)
{
    std::vector<Out> out(n, Out('!'));
    EXPECT_EQ(set.convert_units(in, std::span<Out>(out)), ok);
    std::u32string result(out.begin(), out.end());
    if (n > 0) {
        std::vector<Out> room(n, Out('!'));
        EXPECT_EQ(set.convert_units(in, std::span<Out>(room.data(), n - 1)), zenfold::error::argument);
        EXPECT_EQ(room.back(), Out('!'));
    }
    std::vector<Out> over(n + 1);
    EXPECT_EQ(set.convert_units(in, std::span<Out>(over)), zenfold::error::argument);
    if constexpr (sizeof(Out) > 1) {
        using narrower = std::conditional_t<sizeof(Out) == 4, char16_t, std::uint8_t>;
        std::vector<narrower> room(n);
        EXPECT_EQ(set.convert_units(in, std::span<narrower>(room)), zenfold::error::argument);
    }
    return result;
}

// Converts text as units of In, into the narrowest width that holds it.
template <typename In> std::u32string convert_as(const zenfold::table_set& set, const std::u32string& text)
{
    std::vector<In> in = units_of<In>(text);
    std::size_t n = 0;
    unsigned long bits = 0;
    EXPECT_EQ(set.measure_units(view(in), n, bits), ok);
    std::u32string result = bits < 0x100     ? written_as<std::uint8_t>(set, view(in), n)
                            : bits < 0x10000 ? written_as<char16_t>(set, view(in), n)
                                             : written_as<char32_t>(set, view(in), n);
    // In one step, into the room the library tells without measuring: as
    // large as the text where the set never grows.
    bool grows = true;
    unsigned long most = 0;
    EXPECT_EQ(set.units_bounds(grows, most), ok);
    std::size_t room = 0;
    EXPECT_EQ(set.units_room(view(in), room), ok);
    EXPECT_GE(room, n);
    if (!grows) {
        EXPECT_EQ(room, text.size());
    }
    std::vector<char32_t> one_step(room);
    std::size_t got_n = 0;
    unsigned long got_most = 0;
    EXPECT_EQ(set.convert_units_into(view(in), std::span<char32_t>(one_step), got_n, got_most), ok);
    EXPECT_EQ(got_n, n);
    EXPECT_EQ(got_most, bits);
    EXPECT_TRUE(std::u32string(one_step.begin(), one_step.begin() + (std::ptrdiff_t)got_n) == result);
    return result;
}

std::u32string convert_as_units(const zenfold::table_set& set, const std::u32string& text, int width)
{
    return width == 1 ? convert_as<std::uint8_t>(set, text)
           : width == 2 ? convert_as<char16_t>(set, text)
                        : convert_as<char32_t>(set, text);
}

} // namespace

TEST(Library, CodeUnitsConvertAsTheirUtf8)
{
    std::mt19937 random(5);
    for (const char* name : {"all", "wideall", "widekana", "hira2kata", "kata2hira"}) {
        SCOPED_TRACE(name);
        zenfold::options o;
        o.table_lines = 3;
        zenfold::table_set set;
        ASSERT_EQ(zenfold::table_set::load(TABLES + name + "/utf-8", o, set), ok);
        zenfold::converter conv;
        ASSERT_EQ(zenfold::converter::make(set, o, conv), ok);
        std::u32string pool = code_points_of(read_file(TABLES + name + "/utf-8/zenkaku.def") +
                                             read_file(TABLES + name + "/utf-8/hankaku.def"));
        pool += U"abc\r\n\xe9\xff\x6f22\x5b57\U0001F600\U00020B9F\U0010FFFD"; // (two ORed pass 0x10FFFF)
        for (int round = 0; round < 60; ++round) {
            std::u32string text;
            std::size_t length = random() % 200;
            // Some texts of Latin-1 or of the BMP alone, so that every width is read.
            char32_t most = round % 3 == 0 ? 0xff : round % 3 == 1 ? 0xffff : 0x10ffff;
            while (text.size() < length) {
                char32_t c = pool[random() % pool.size()];
                if (c <= most)
                    text += c;
            }
            std::string bytes;
            ASSERT_EQ(conv.convert_all(utf8_of(text), bytes), ok);
            std::u32string expected = code_points_of(bytes);
            for (int width : {1, 2, 4}) {
                if (width == 4 || most < (width == 1 ? 0x100u : 0x10000u)) {
                    EXPECT_TRUE(convert_as_units(set, text, width) == expected) << round << " width " << width;
                }
            }
        }
        // Lone surrogates, which have no UTF-8, stay as they are.
        std::u32string lone = U"ｶ";
        lone += (char32_t)0xd800;
        lone += U"ﾞ";
        lone += (char32_t)0xdfff;
        std::u32string converted = convert_as_units(set, lone, 2);
        EXPECT_NE(converted.find((char32_t)0xd800), std::u32string::npos);
        EXPECT_EQ(converted.back(), (char32_t)0xdfff);
    }
    // Sets of other encodings have no code-unit form.
    zenfold::options sjis;
    sjis.encoding = "SJIS";
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/cp932", sjis, set), ok);
    std::size_t n;
    unsigned long bits;
    const std::uint8_t a[] = {'a'};
    EXPECT_EQ(set.measure_units(std::span<const std::uint8_t>(a), n, bits), zenfold::error::not_utf8);
}

TEST(Library, CodeUnitsJoinPairsOfAnyCharacters)
{
    // Pairs of one character twice, and with a second above the BMP: the
    // walks' quick look at runs must not pass them by.
    zenfold::options o;
    o.table_lines = 3;
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::from_bytes("\n\nアアｱ𠮷\n", "\n\n~ｶ\n", o, set), ok);
    for (const std::u32string& lead : {std::u32string(), std::u32string(7, U'x'), std::u32string(6, U'x')}) {
        std::u32string text = lead + U"アアア ｱ𠮷ｱ";
        std::u32string expected = lead + U"~ア ｶｱ";
        EXPECT_TRUE(convert_as_units(set, text, 4) == expected);
        std::u32string bmp = lead + U"アアア";
        EXPECT_TRUE(convert_as_units(set, bmp, 2) == lead + U"~ア");
    }
}

TEST(Library, CodeUnitsJoinMorePairsThanTheVectorWalksList)
{
    // 70 pairs of a character and U+3099, more than the vector walks keep:
    // those past their list go to the table walk, joined all the same.
    std::u32string firsts, joined;
    for (char32_t k = 0; k < 70; ++k) {
        firsts += 0x4e00 + 2 * k;
        firsts += 0x3099;
        joined += 0x5000 + k;
    }
    zenfold::options o;
    o.table_lines = 3;
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::from_bytes("\n\n" + utf8_of(firsts) + "\n", "\n\n" + utf8_of(joined) + "\n", o, set),
              ok);
    zenfold::converter conv;
    ASSERT_EQ(zenfold::converter::make(set, o, conv), ok);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::u32string text;
        while (text.size() < 400) {
            std::uint32_t r = (std::uint32_t)random();
            text += r % 3 == 0 ? (char32_t)0x3099 : r % 3 == 1 ? (char32_t)(0x4e00 + r / 3 % 150) : U'a';
        }
        std::string bytes;
        ASSERT_EQ(conv.convert_all(utf8_of(text), bytes), ok);
        EXPECT_TRUE(convert_as_units(set, text, 2) == code_points_of(bytes)) << round;
    }
}

TEST(Library, CodeUnitsRoomCountsWhatMayGrow)
{
    // é and 𠮷 become two, x one: the room counts each unit from é to 𠮷
    // that the width holds, whether it grows or not (ö, ア, ｶ), none outside.
    zenfold::options o;
    o.table_lines = 3;
    zenfold::table_set set;
    ASSERT_EQ(zenfold::table_set::from_bytes("x\né𠮷\n\n", "-\nabcd\n\n", o, set), ok);
    struct room_case {
        std::u32string text;
        std::size_t room;
    };
    const room_case cases[] = {
        {U"", 0}, {U"abc", 3}, {U"xé", 3}, {U"ééé", 6}, {U"aöa\xff", 6}, {U"éアa", 5}, {U"ｶa", 3}, {U"𠮷ア", 4}, {U"\U0010FFFD", 1},
    };
    for (const room_case& c : cases) {
        SCOPED_TRACE(std::string(utf8_of(c.text)));
        for (int width : {1, 2, 4}) {
            char32_t most = 0;
            for (char32_t ch : c.text)
                most = std::max(most, ch);
            if (most >= (width == 1 ? 0x100u : width == 2 ? 0x10000u : 0x110000u))
                continue;
            std::size_t room = 0;
            std::error_code e = width == 1   ? set.units_room(view(units_of<std::uint8_t>(c.text)), room)
                                : width == 2 ? set.units_room(view(units_of<char16_t>(c.text)), room)
                                             : set.units_room(view(units_of<char32_t>(c.text)), room);
            EXPECT_EQ(e, ok);
            EXPECT_EQ(room, c.room) << "width " << width;
            convert_as_units(set, c.text, width); // (which checks the room against the result)
        }
    }
    // Counted in blocks: a text longer than any block of each width.
    std::u32string many(70000, U'é');
    many += U"ab";
    std::size_t counted[3] = {};
    EXPECT_EQ(set.units_room(view(units_of<std::uint8_t>(many)), counted[0]), ok);
    EXPECT_EQ(set.units_room(view(units_of<char16_t>(many)), counted[1]), ok);
    EXPECT_EQ(set.units_room(view(units_of<char32_t>(many)), counted[2]), ok);
    for (std::size_t got : counted)
        EXPECT_EQ(got, 140002u);
    // Its errors are those of measuring.
    const std::uint8_t a[] = {'a'};
    EXPECT_EQ(zenfold_units_room(set.handle(), 3, a, 1, nullptr), ZENFOLD_ERROR_ARGUMENT);
    std::size_t room = 0;
    EXPECT_EQ(zenfold_units_room(set.handle(), 3, a, 1, &room), ZENFOLD_ERROR_ARGUMENT);
    zenfold::options sjis;
    sjis.encoding = "SJIS";
    zenfold::table_set cp932;
    ASSERT_EQ(zenfold::table_set::load(TABLES + "all/cp932", sjis, cp932), ok);
    EXPECT_EQ(cp932.units_room(std::span<const std::uint8_t>(a), room), zenfold::error::not_utf8);
}
