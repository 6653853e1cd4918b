// The conversion done on the way by the transcoder, with a char_map built
// from a set, against the conversion in the input's encoding and then the
// transcoder: every shipped set in CP932 and EUC-JP, random text of every
// character, whole and in pieces, with the vector step and without.
#include <gtest/gtest.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "char_map_build.h"
#include "convert_text.h"
#include "transcode.h"
#include "transcode_support.h"

using namespace zenfold::detail;

namespace {

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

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

std::string random_text(const std::vector<std::string>& units, std::mt19937& random)
{
    const std::string ascii = "aA1 \n\t~\\";
    std::string text;
    while (text.size() < 40000) {
        unsigned run = 1 + random() % 30;
        bool wide = random() % 3 != 0;
        for (unsigned k = 0; k < run; ++k)
            text += wide ? units[random() % units.size()] : std::string(1, ascii[random() % ascii.size()]);
    }
    return text;
}

std::vector<std::size_t> random_cuts(std::size_t size, std::mt19937& random)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 100; at < size; at += 1 + random() % 3000)
        cuts.push_back(at);
    return cuts;
}

TEST(char_map, on_the_way_as_the_conversion_then_the_transcoder)
{
    std::mt19937 random(1215);
    std::vector<std::string> sets;
    for (const auto& entry : std::filesystem::directory_iterator(TABLES))
        sets.push_back(entry.path().filename().string());
    std::sort(sets.begin(), sets.end());
    int mapped = 0;
    for (const std::string& set : sets)
        for (const char* folder : {"cp932", "euc-jp"}) {
            SCOPED_TRACE(set + "/" + folder);
            bool euc = std::string(folder) == "euc-jp";
            encoding enc;
            euc ? set_euc_jp(enc) : set_shift_jis(enc);
            std::shared_ptr<const conversion_tables> tables;
            ASSERT_EQ(load_table_set((TABLES + set + "/" + folder).c_str(), enc, TABLE_LINES, tables), 0);
            text_converter c;
            prepare_converter(c, tables, enc, true, nullptr);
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
            std::vector<std::size_t> cuts = random_cuts(text.size(), random);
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

TEST(char_map, none_for_other_encodings_nor_a_map_for_other_pairs)
{
    encoding utf8;
    set_utf8(utf8);
    std::shared_ptr<const conversion_tables> tables;
    ASSERT_EQ(load_table_set((TABLES + "all/utf-8").c_str(), utf8, TABLE_LINES, tables), 0);
    text_converter c;
    prepare_converter(c, tables, utf8, true, nullptr);
    EXPECT_EQ(build_char_map(c), nullptr);
    auto map = std::make_shared<char_map>();
    transcode_options o{"CP932", "EUC-JP"};
    o.map = map;
    EXPECT_EQ(new_transcoder(o), nullptr);
    o = {"EUC-JP", "UTF-8"};
    o.map = map; // a CP932 map
    EXPECT_EQ(new_transcoder(o), nullptr);
}

} // namespace
