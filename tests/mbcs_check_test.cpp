// The Shift_JIS and EUC-JP checks against the guess's own readings
// (encoding_guess.cpp): every two-byte code and every code after 8F at the
// edges of the vector checks' blocks, and random text of good and bad
// characters given whole and in pieces. Each vector check is held to the
// same answers as its plain one.
#include "mbcs_check.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "encoding_guess.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

using enum guessed_encoding;

struct named_check {
    guessed_encoding encoding;
    const char* name;
    mbcs_check check;
};

std::vector<named_check> checks()
{
    std::vector<named_check> all = {{shift_jis, "Shift_JIS plain", sjis_check_plain},
                                    {euc_jp, "EUC-JP plain", euc_check_plain}};
    if (mbcs_check avx2 = sjis_check_avx2())
        all.push_back({shift_jis, "Shift_JIS AVX2", avx2});
    if (mbcs_check avx2 = euc_check_avx2())
        all.push_back({euc_jp, "EUC-JP AVX2", avx2});
    return all;
}

// Whether the guess's reading of the whole text in e finds no invalid byte.
bool reading_valid(const std::string& text, guessed_encoding e)
{
    guess_counts counts;
    count_guess_bytes(counts, (const unsigned char*)text.data(), text.size());
    end_guess_input(counts);
    return counts_reading(counts, e).invalid == 0;
}

// Whether the check finds the whole text valid, given in pieces that end at
// each of cuts (ascending) and then at the text's end.
bool check_valid(mbcs_check check, const std::string& text, std::vector<std::size_t> cuts = {})
{
    // Each piece in memory of its own, so that reading past it is an error
    // that the address sanitizer sees.
    cuts.push_back(text.size());
    mbcs_state state;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        std::vector<unsigned char> piece(text.begin() + (long)at, text.begin() + (long)cut);
        if (!check(piece.data(), piece.size(), state))
            return false;
        at = cut;
    }
    return mbcs_finished(state);
}

// Text around the bytes at each offset of two vector blocks and a bit: two-byte
// characters before them (whose trails may lead too: the run of such bytes
// before them decides what leads), and after.
std::string around(guessed_encoding e, const std::string& bytes, std::size_t offset)
{
    const char* pair = e == shift_jis ? "\x89\x89" : "\xb0\xa1"; // 院, 亜
    std::string text = offset % 2 ? "a" : "";
    while (text.size() < offset)
        text += pair;
    text += bytes;
    while (text.size() < 140)
        text += pair;
    return text;
}

const std::size_t EDGES[] = {0, 62, 63, 64, 127};

TEST(MbcsCheck, EveryPairAtTheBlocksEdges)
{
    for (const named_check& c : checks()) {
        int valid = 0;
        for (unsigned lead = 0x80; lead <= 0xff; ++lead)
            for (unsigned trail = 0; trail <= 0xff; ++trail)
                for (std::size_t at : EDGES) {
                    std::string text = around(c.encoding, {(char)lead, (char)trail}, at);
                    bool expected = reading_valid(text, c.encoding);
                    valid += expected;
                    ASSERT_EQ(check_valid(c.check, text), expected) << c.name << " at " << at << " " << show_bytes(text);
                }
        EXPECT_GT(valid, 1000) << c.name;
    }
}

TEST(MbcsCheck, EveryCodeAfter8FAtTheBlocksEdges)
{
    for (const named_check& c : checks()) {
        if (c.encoding != euc_jp)
            continue;
        for (unsigned second = 0xa0; second <= 0xff; ++second)
            for (unsigned third = 0x80; third <= 0xff; ++third)
                for (std::size_t at : {61, 62, 63, 64}) {
                    std::string text = around(euc_jp, {'\x8f', (char)second, (char)third}, (std::size_t)at);
                    ASSERT_EQ(check_valid(c.check, text), reading_valid(text, euc_jp)) << c.name << " at " << at
                                                                                      << " " << show_bytes(text);
                }
    }
}

// A character or a fault of either encoding: ASCII, half-width kana, pairs
// of any lead and trail (most of them good), long runs of pairs whose
// trails may lead too, EUC-JP's 8E and 8F, and stray bytes.
std::string random_piece(std::mt19937& random)
{
    auto byte = [&](unsigned low, unsigned high) { return (char)(low + random() % (high - low + 1)); };
    switch (random() % 10) {
    case 0:
        return std::string(1 + random() % 70, byte(0x20, 0x7e));
    case 1:
        return {byte(0xa1, 0xdf)};
    case 2:
        return {byte(0x81, 0x9f), byte(0x40, 0xfc)};
    case 3:
        return {byte(0xe0, 0xfc), byte(0x40, 0xfc)};
    case 4:
        return {byte(0xa1, 0xfe), byte(0xa1, 0xfe)};
    case 5: { // 院院院… or 亜亜亜…, of odd length as often as not
        std::string run(1 + random() % 150, random() % 2 ? '\x89' : '\xb0');
        if (run[0] == '\xb0')
            for (std::size_t k = 1; k < run.size(); k += 2)
                run[k] = '\xa1';
        return run;
    }
    case 6:
        return {'\x8e', byte(0xa1, 0xe0)};
    case 7:
        return {'\x8f', byte(0xa1, 0xfe), byte(0xa1, 0xfe)};
    case 8: // rows the vector checks know by sets: symbols, kana, the first kanji
        return {(char)"\x81\x82\x83\x88\x98\xa4\xa5"[random() % 7], byte(0x3f, 0xfd)};
    default:
        return {byte(0x80, 0xff)};
    }
}

TEST(MbcsCheck, RandomTextWholeAndInPieces)
{
    std::mt19937 random(7);
    std::vector<named_check> all = checks();
    int valid[2] = {};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        std::size_t length = random() % 400;
        // Mostly one encoding's characters, so that long inputs are valid too.
        int kinds = random() % 3;
        while (text.size() < length) {
            std::string piece = random_piece(random);
            bool euc_piece = piece.size() > 1 && (unsigned char)piece[0] >= 0xa1 && (unsigned char)piece[1] >= 0xa1;
            if (kinds == 0 && euc_piece && random() % 8 != 0)
                continue;
            if (kinds == 1 && !euc_piece && (unsigned char)piece[0] >= 0x80 && random() % 8 != 0)
                continue;
            text += piece;
        }
        std::vector<std::size_t> cuts;
        for (std::size_t at = random() % 100; at < text.size(); at += 1 + random() % 130)
            cuts.push_back(at);
        // Enough valid texts of each encoding, whichever checks this processor runs.
        valid[0] += reading_valid(text, shift_jis);
        valid[1] += reading_valid(text, euc_jp);
        for (const named_check& c : all) {
            bool expected = reading_valid(text, c.encoding);
            ASSERT_EQ(check_valid(c.check, text), expected) << c.name << " " << show_bytes(text);
            ASSERT_EQ(check_valid(c.check, text, cuts), expected) << c.name << " in pieces " << show_bytes(text);
        }
    }
    EXPECT_GT(valid[0], 1000);
    EXPECT_GT(valid[1], 1000);
}

} // namespace
