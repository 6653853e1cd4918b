// The transcoder's vector steps against its plain loop: random text of
// every kind (ASCII with NUL and line feeds, the characters of each
// encoding, bytes that are no character, characters the output cannot
// hold) through a transcoder with its vector step and one without, whole
// and in pieces; and each step by itself, which must take whole blocks of
// common text and stop only at a character's first byte.
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "code_maps.h"
#include "encoding.h"
#include "invalid_scan.h"
#include "transcode.h"
#include "transcode_support.h"
#include "transcode_vectors.h"

using namespace zenfold::detail;

namespace {

std::vector<std::string> utf8_units()
{
    std::vector<std::string> units;
    for (char32_t c = 0x80; c < 0x10000; ++c)
        if (cp932_code(c) && (c < 0xd800 || c > 0xdfff))
            units.push_back(utf8_of(c));
    return units;
}

// Random text mostly of common characters, in runs, with now and then a
// rare one: a byte that is no character or breaks one, NUL, or one of
// rare (unmappable or left to the loop). No rare: common characters only.
std::string random_text(const std::vector<std::string>& units, const std::vector<std::string>& rare,
                        std::mt19937& random, std::size_t size)
{
    const std::string ascii = "ab \n\t09~\\";
    std::string text;
    while (text.size() < size) {
        unsigned kind = random() % 100;
        unsigned run = 1 + random() % 40;
        for (unsigned k = 0; k < run; ++k) {
            if (kind < 40)
                text += ascii[random() % ascii.size()];
            else if (kind < 96 || rare.empty())
                text += units[random() % units.size()];
            else if (kind < 98)
                text += rare[random() % rare.size()];
            else
                text += (char)(random() % 256);
        }
    }
    return text;
}

struct pair_case {
    const char* from;
    const char* to;
    std::vector<std::string> units, rare;
};

std::vector<pair_case> pair_cases()
{
    return {{"CP932", "UTF-8", cp932_units(), {bytes_of({0x80}), bytes_of({0xa0}), bytes_of({0xfd}),
                                               bytes_of({0x81, 0x20}), bytes_of({0x85, 0x40}), std::string(1, '\0')}},
            {"EUC-JP", "UTF-8", euc_units(), {bytes_of({0x8f, 0xa2, 0xb7}), bytes_of({0x8f, 0xb0, 0xa1}), bytes_of({0x8e, 0xe0}),
                                              bytes_of({0xa1, 0x41}), bytes_of({0xad, 0xa1}), std::string(1, '\0')}},
            {"UTF-8", "CP932", utf8_units(), {utf8_of(0x1f600), utf8_of(0x20b9f), utf8_of(0xe9), utf8_of(0x2603),
                                              utf8_of(0x301c), bytes_of({0xe3, 0x81}),
                                              bytes_of({0xed, 0xa0, 0x80}), bytes_of({0xe0, 0x82, 0xa7}),
                                              bytes_of({0xc0, 0xaf}),
                                              std::string(1, '\0')}}};
}

TEST(transcode_vectors, as_the_plain_loop_whole_and_in_pieces)
{
    std::mt19937 random(20261215);
    for (const pair_case& p : pair_cases()) {
        SCOPED_TRACE(std::string(p.from) + " to " + p.to);
        for (int round = 0; round < 12; ++round) {
            std::string text = random_text(p.units, p.rare, random, round < 6 ? 3000 : 150000);
            std::vector<std::size_t> cuts = round % 2 ? random_cuts(text.size(), random, 300, 700) : std::vector<std::size_t>{};
            for (unmappable_action action : {unmappable_action::stop, unmappable_action::html}) {
                transcode_options o{p.from, p.to, action, "?"};
                o.vectors = false;
                transcoded plain = transcode_text(o, text, cuts);
                o.vectors = true;
                transcoded vector = transcode_text(o, text, cuts);
                SCOPED_TRACE(round);
                expect_same(vector, plain);
            }
        }
    }
}

// A step by itself: on text of common characters only it goes to the last
// blocks, and where it stops is a character's first byte, its output so
// far that of the plain loop for the bytes before.
TEST(transcode_vectors, each_step_takes_whole_blocks_and_stops_between_characters)
{
    std::mt19937 random(151226);
    for (const pair_case& p : pair_cases()) {
        to_utf8_step to_utf8 = std::string(p.from) == "CP932"    ? cp932_to_utf8_avx512()
                               : std::string(p.from) == "EUC-JP" ? euc_to_utf8_avx512()
                                                                 : nullptr;
        utf8_to_cp932_step to_cp932 = std::string(p.from) == "UTF-8" ? utf8_to_cp932_avx512() : nullptr;
        if (!to_utf8 && !to_cp932)
            continue;
        SCOPED_TRACE(std::string(p.from) + " to " + p.to);
        for (int round = 0; round < 40; ++round) {
            bool common = round % 2 == 0;
            std::string text = random_text(p.units, common ? std::vector<std::string>{} : p.rare, random, 5000);
            std::vector<unsigned char> out(4 * text.size() + VECTOR_ROOM);
            unsigned char* at = out.data();
            const auto* in = reinterpret_cast<const unsigned char*>(text.data());
            line_place place{1, 0};
            std::size_t i = to_utf8 ? to_utf8(in, 0, text.size(), at, out.data() + 4 * text.size(), nullptr)
                                    : to_cp932(in, 0, text.size(), at, out.data() + 4 * text.size(), &place, nullptr);
            if (common) {
                EXPECT_GT(i, text.size() - 2 * VECTOR_TAIL - 64);
            }
            transcode_options o{p.from, p.to, unmappable_action::stop, "?"};
            o.vectors = false;
            transcoded plain = transcode_text(o, text.substr(0, i));
            EXPECT_EQ(plain.end, transcode_end::done);
            ASSERT_EQ(std::string(out.data(), at), plain.out) << round << " at " << i;
            if (to_cp932) {
                std::string before = text.substr(0, i);
                std::size_t feeds = (std::size_t)std::count(before.begin(), before.end(), '\n');
                EXPECT_EQ(place.line, 1 + feeds);
                // Characters, not bytes, since the last line feed.
                std::size_t line_start = feeds ? before.rfind('\n') + 1 : 0;
                EXPECT_EQ(place.column, (std::size_t)std::count_if(before.begin() + (std::ptrdiff_t)line_start,
                                                                   before.end(),
                                                                   [](char b) { return ((unsigned char)b & 0xc0) != 0x80; }));
            }
        }
    }
}

// Stopping at the first byte that is no character: what comes before it
// written, and its offset and line those the reading for invalid input
// gives; whole and in pieces, with the vector steps and without.
TEST(transcode_vectors, stop_at_invalid_where_the_reading_for_invalid_input_stops)
{
    std::mt19937 random(20261216);
    for (const pair_case& p : pair_cases()) {
        if (std::string(p.from) == "UTF-8")
            continue;
        SCOPED_TRACE(p.from);
        encoding enc;
        std::string(p.from) == "CP932" ? set_shift_jis(enc) : set_euc_jp(enc);
        for (int round = 0; round < 30; ++round) {
            std::string text = random_text(p.units, p.rare, random, round % 3 == 0 ? 300 : 20000);
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            std::size_t valid = find_invalid(enc, bytes, text.size(), true).valid;
            transcode_options o{p.from, p.to};
            o.vectors = false;
            std::string wanted = transcode_text(o, text.substr(0, valid)).out;
            o.stop_at_invalid = true;
            for (bool vectors : {false, true}) {
                o.vectors = vectors;
                std::vector<std::size_t> cuts = random_cuts(text.size(), random, 300, 700);
                transcoder* t = new_transcoder(o);
                ASSERT_NE(t, nullptr);
                for (const auto& pieces : {std::vector<std::size_t>{}, cuts}) {
                    transcoded got = transcode_pieces(*t, text, pieces);
                    ASSERT_TRUE(got.out == wanted) << round << " " << vectors;
                    EXPECT_EQ(got.end, valid < text.size() ? transcode_end::invalid : transcode_end::done);
                    if (valid < text.size()) {
                        EXPECT_EQ(transcoder_invalid(*t).offset, valid);
                        EXPECT_EQ(transcoder_invalid(*t).line, 1 + std::count(text.begin(), text.begin() + valid, '\n'));
                    }
                }
                free_transcoder(t);
            }
        }
    }
}

} // namespace
