// A converter whose output is in another codeset: the set's conversion in
// the set's codeset, then the change of encoding, in pieces split anywhere;
// what the output codeset cannot hold.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <zenfold/zenfold.hpp>

#include "library_runs.h"

namespace {

using namespace library_runs;

zenfold::options to(const char* codeset, const char* output, zenfold::unmappable u = zenfold::unmappable::stop)
{
    zenfold::options o;
    o.encoding = codeset;
    o.to = output;
    o.unmappable = u;
    return o;
}

TEST(LibraryTo, ConvertedThenWrittenInAnotherCodeset)
{
    // "ＡＢ カ ｶﾞ" in each: all makes it half-width, widekana full-width kana.
    const std::string utf8 = "\xEF\xBC\xA1\xEF\xBC\xA2 \xE3\x82\xAB \xEF\xBD\xB6\xEF\xBE\x9E\n";
    const std::string sjis = "\x82\x60\x82\x61 \x83\x4A \xB6\xDE\n";
    const std::string euc = "\xA3\xC1\xA3\xC2 \xA5\xAB \x8E\xB6\x8E\xDE\n";
    struct {
        const char* set;
        const char* folder;
        const char* codeset;
        const std::string& text;
        const char* output;
        std::string expected;
    } cases[] = {
        {"all", "cp932", "SJIS", sjis, "UTF-8", "AB \xEF\xBD\xB6 \xEF\xBD\xB6\xEF\xBE\x9E\n"},
        {"all", "utf-8", "UTF-8", utf8, "SJIS", "AB \xB6 \xB6\xDE\n"},
        {"widekana", "euc-jp", "EUC-JP", euc, "SJIS", "\x82\x60\x82\x61 \x83\x4A \x83\x4B\n"},
        {"widekana", "cp932", "SJIS", sjis, "EUC-JP", "\xA3\xC1\xA3\xC2 \xA5\xAB \xA5\xAC\n"},
        {"all", "euc-jp", "EUC-JP", euc, "UTF-8-BOM", "\xEF\xBB\xBF" "AB \xEF\xBD\xB6 \xEF\xBD\xB6\xEF\xBE\x9E\n"},
    };
    std::mt19937 cut(3);
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.folder) + " to " + k.output);
        zenfold::table_set set = load(k.set, k.folder, k.codeset);
        std::string text;
        for (int i = 0; i < 3000; ++i) // past the 64 KiB blocks
            text += k.text;
        bool bom = std::string(k.output) == "UTF-8-BOM"; // written once, before the rest
        std::string expected = bom ? "\xEF\xBB\xBF" : "";
        for (int i = 0; i < 3000; ++i)
            expected += k.expected.substr(bom ? 3 : 0);
        outcome whole = run(set, to(k.codeset, k.output), text);
        EXPECT_FALSE(whole.error);
        EXPECT_EQ(whole.out, expected);
        EXPECT_EQ(run(set, to(k.codeset, k.output), text, &cut).out, expected);
    }
}

TEST(LibraryTo, UnmappableCharacters)
{
    zenfold::table_set set = load("all", "utf-8", "UTF-8");
    const std::string text = "\xEF\xBC\xA1\n\xEF\xBD\xB1\xF0\x9F\x98\x80\xE2\x91\xA0\xEF\xBC\xA2\n"; // Ａ\nｱ😀①Ｂ\n
    outcome stopped = run(set, to("UTF-8", "SJIS"), text);
    EXPECT_EQ(stopped.error, zenfold::error::unmappable);
    EXPECT_EQ(stopped.out, "A\n\xB1");
    EXPECT_EQ(stopped.unmappable.code_point, 0x1F600u);
    EXPECT_EQ(stopped.unmappable.line, 2u);
    EXPECT_EQ(stopped.unmappable.column, 2u);
    outcome replaced = run(set, to("UTF-8", "EUC-JP", zenfold::unmappable::replace), text);
    EXPECT_FALSE(replaced.error);
    EXPECT_EQ(replaced.out, "A\n\x8E\xB1??B\n");
    EXPECT_EQ(replaced.unmappable.count, 2u);
    zenfold::options own = to("UTF-8", "EUC-JP", zenfold::unmappable::replace);
    own.fallback = "<>";
    EXPECT_EQ(run(set, own, text).out, "A\n\x8E\xB1<><>B\n");
    EXPECT_EQ(run(set, to("UTF-8", "SJIS", zenfold::unmappable::html), text).out, "A\n\xB1&#128512;\x87\x40" "B\n");
    // A converter refuses a codeset it cannot write.
    zenfold::converter c;
    EXPECT_EQ(zenfold::converter::make(set, to("UTF-8", "klingon"), c), zenfold::error::encoding);
}

TEST(LibraryTo, InvalidInputIntoAnotherCodeset)
{
    zenfold::table_set set = load("all", "utf-8", "UTF-8");
    zenfold::options o = to("UTF-8", "SJIS");
    o.invalid = zenfold::invalid::replace; // "?", which Shift_JIS holds, not U+FFFD
    EXPECT_EQ(run(set, o, "\xEF\xBC\xA1\xFF\xEF\xBC\xA2").out, "A?B");
    o.invalid = zenfold::invalid::stop;
    outcome r = run(set, o, "\xEF\xBC\xA1\xFF\xEF\xBC\xA2");
    EXPECT_EQ(r.error, zenfold::error::invalid_input);
    EXPECT_EQ(r.out, "A");
}

} // namespace
