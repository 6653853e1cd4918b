// The conversion done on the way by the transcoder, with a char_map built
// from a set, against the conversion in the input's encoding and then the
// transcoder: every shipped set in CP932 and EUC-JP into UTF-8, and in
// UTF-8 into CP932 and EUC-JP, random text of every character, whole and
// in pieces, with the vector step and without.
#include <gtest/gtest.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "char_map_build.h"
#include "convert_text.h"
#include "test_support.h"
#include "transcode.h"
#include "transcode_codes.h"
#include "transcode_support.h"

using namespace zenfold::detail;

namespace {

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

std::vector<std::string> shipped_sets()
{
    std::vector<std::string> sets;
    for (const auto& entry : std::filesystem::directory_iterator(TABLES))
        sets.push_back(entry.path().filename().string());
    std::sort(sets.begin(), sets.end());
    return sets;
}

// A converter of the set's folder (such as "all/cp932"), line ends kept.
bool load_converter(const std::string& folder, const encoding& enc, text_converter& c)
{
    std::shared_ptr<const conversion_tables> tables;
    if (load_table_set((TABLES + folder).c_str(), enc, TABLE_LINES, tables) != 0)
        return false;
    prepare_converter(c, tables, enc, true, nullptr);
    return true;
}

int to_string_sink(const text_output& out, const unsigned char* block, std::size_t n)
{
    static_cast<std::string*>(out.sink_context)->append(reinterpret_cast<const char*>(block), n);
    return 0;
}

// The text converted by c, line ends kept.
std::string converted(text_converter& c, const std::string& text)
{
    auto in = std::make_unique<text_input>();
    auto out = std::make_unique<text_output>();
    std::string result;
    open_memory_input(*in, &c.enc);
    give_text_input(*in, reinterpret_cast<const unsigned char*>(text.data()), text.size(), false);
    out->sink = to_string_sink;
    out->sink_context = &result;
    EXPECT_TRUE(convert_text(c, *in, *out) && flush_text_output(*out));
    return result;
}

// Runs of ASCII and of units, and now and then one of rare.
std::string random_text(const std::vector<std::string>& units, std::mt19937& random,
                        const std::vector<std::string>& rare = {})
{
    const std::string ascii = "aA1 \n\t~\\";
    std::string text;
    while (text.size() < 40000) {
        unsigned run = 1 + random() % 30;
        bool wide = random() % 3 != 0;
        for (unsigned k = 0; k < run; ++k)
            text += wide ? units[random() % units.size()] : std::string(1, ascii[random() % ascii.size()]);
        if (!rare.empty() && random() % 400 == 0)
            text += rare[random() % rare.size()];
    }
    return text;
}

TEST(char_map, on_the_way_as_the_conversion_then_the_transcoder)
{
    std::mt19937 random(1215);
    const std::vector<std::string> sets = shipped_sets();
    int mapped = 0;
    for (const std::string& set : sets)
        for (const char* folder : {"cp932", "euc-jp"}) {
            SCOPED_TRACE(set + "/" + folder);
            bool euc = std::string(folder) == "euc-jp";
            encoding enc;
            euc ? set_euc_jp(enc) : set_shift_jis(enc);
            text_converter c;
            ASSERT_TRUE(load_converter(set + "/" + folder, enc, c));
            std::shared_ptr<const char_map> map = build_char_map(c);
            // Sets that join two characters into one cannot be done a
            // character at a time.
            EXPECT_EQ(map == nullptr, set.rfind("wide", 0) == 0);
            if (!map)
                continue;
            ++mapped;
            std::vector<std::string> units = euc ? euc_units() : cp932_units();
            if (euc)
                units.push_back(bytes_of({0x8f, 0xb0, 0xa1}));
            std::string text = random_text(units, random);
            transcode_options two{euc ? "EUC-JP" : "CP932", "UTF-8"};
            std::string wanted = transcode_text(two, converted(c, text)).out;
            std::vector<std::size_t> cuts = random_cuts(text.size(), random, 100, 3000);
            for (bool vectors : {true, false}) {
                transcode_options one = two;
                one.map = map;
                one.vectors = vectors;
                EXPECT_TRUE(transcode_text(one, text).out == wanted) << vectors;
                EXPECT_TRUE(transcode_text(one, text, cuts).out == wanted) << vectors;
            }
        }
    EXPECT_GE(mapped, 10);
}

// Every character below U+10000 that CP932 holds, as UTF-8.
std::vector<std::string> cp932_held_in_utf8()
{
    std::vector<std::string> units;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        unsigned char out[4];
        if ((c < 0xd800 || c > 0xdfff) && encode_cp932_point(c, out) > 0)
            units.push_back(utf8_of(c));
    }
    return units;
}

// UTF-8 into CP932 (the vector step's pair) and EUC-JP (the loop's), with
// characters neither holds among them: é, ☃, and 😀 of four bytes, which
// the map leaves to the encoder. Each unmappable character's place is
// counted in the converted text, where a character made two is two.
TEST(char_map, utf8_on_the_way_as_the_conversion_then_the_transcoder)
{
    std::mt19937 random(1216);
    const std::vector<std::string> sets = shipped_sets();
    const std::vector<std::string> units = cp932_held_in_utf8();
    const std::vector<std::string> rare = {utf8_of(0xe9), utf8_of(0x2603), utf8_of(0x1f600)};
    int mapped = 0, made_two = 0;
    for (const std::string& set : sets) {
        SCOPED_TRACE(set);
        encoding enc;
        set_utf8(enc);
        text_converter c;
        ASSERT_TRUE(load_converter(set + "/utf-8", enc, c));
        std::shared_ptr<const char_map> map = build_char_map(c);
        EXPECT_EQ(map == nullptr, set.rfind("wide", 0) == 0);
        if (!map)
            continue;
        ++mapped;
        // The characters made two, often, as they count two columns.
        std::vector<std::string> twos;
        for (char32_t c = 0x80; c < 0x10000; ++c)
            if (map_second(map->pairs[c]))
                twos.push_back(utf8_of(c));
        made_two += !twos.empty();
        std::vector<std::string> some = units;
        for (std::size_t k = 0; k < units.size() / 3 && !twos.empty(); ++k)
            some.push_back(twos[k % twos.size()]);
        std::string text = random_text(some, random, rare);
        std::string two_passes = converted(c, text);
        std::vector<std::size_t> cuts = random_cuts(text.size(), random, 100, 3000);
        for (const char* to : {"CP932", "EUC-JP"})
            for (unmappable_action action :
                 {unmappable_action::stop, unmappable_action::replace, unmappable_action::html}) {
                SCOPED_TRACE(std::string(to) + " " + std::to_string((int)action));
                transcode_options two{"UTF-8", to, action};
                transcoded wanted = transcode_text(two, two_passes);
                EXPECT_GT(wanted.found.count, 0u);
                for (bool vectors : {true, false}) {
                    SCOPED_TRACE(vectors);
                    transcode_options one = two;
                    one.map = map;
                    one.vectors = vectors;
                    expect_same(transcode_text(one, text), wanted);
                    expect_same(transcode_text(one, text, cuts), wanted);
                }
            }
    }
    EXPECT_GE(mapped, 10);
    EXPECT_GE(made_two, 1); // full-width kana with a voiced mark made two half-width
}

// No map for a set that changes a character above U+FFFF, or makes one,
// nor for one that changes ASCII.
TEST(char_map, none_for_utf8_sets_beyond_the_map)
{
    const struct {
        const char* zenkaku;
        const char* hankaku;
    } cases[] = {
        {"\xf0\x9f\x98\x80\n", "x\n"},         // 😀 becomes x
        {"\xc3\xa9\n", "\xf0\x9f\x98\x80\n"}, // é becomes 😀
        {"x\n", "y\n"},
    };
    encoding enc;
    set_utf8(enc);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.zenkaku);
        temp_dir dir;
        write_file(dir.file("zenkaku.def"), k.zenkaku);
        write_file(dir.file("hankaku.def"), k.hankaku);
        std::shared_ptr<const conversion_tables> tables;
        ASSERT_EQ(load_table_set(dir.path.c_str(), enc, TABLE_LINES, tables), 0);
        text_converter c;
        prepare_converter(c, tables, enc, true, nullptr);
        EXPECT_EQ(build_char_map(c), nullptr);
    }
}

TEST(char_map, no_map_for_other_pairs)
{
    auto map = std::make_shared<char_map>();
    transcode_options o{"CP932", "EUC-JP"};
    o.map = map;
    EXPECT_EQ(new_transcoder(o), nullptr);
    o = {"EUC-JP", "UTF-8"};
    o.map = map; // a CP932 map
    EXPECT_EQ(new_transcoder(o), nullptr);
    auto utf8_map = std::make_shared<char_map>();
    utf8_map->input = map_input::utf8;
    o = {"CP932", "UTF-8"};
    o.map = utf8_map;
    EXPECT_EQ(new_transcoder(o), nullptr);
}

} // namespace
