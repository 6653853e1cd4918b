// The UTF-8 checks: each block check against the plain one on random
// mixtures of good and bad sequences at every place in a block, and the
// whole-file check across its reads.
#include "utf8_check.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "encoding_guess.h"
#include "guess_file.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

const std::vector<std::string> good = {"a", "\n", std::string(1, '\0'), "\xc3\xa9", "\xe3\x81\x82", "\xef\xbc\xa1",
                                      "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf", "\xe0\xa0\x80"};
// Lone continuations, bad leads, overlong forms, surrogates, past
// U+10FFFF, cut characters.
const std::vector<std::string> faults = {"\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xe0\x9f\xbf",
                                        "\xed\xa0\x80", "\xed\xbf\xbf", "\xf0\x80\x80\x80", "\xf0\x8f\xbf\xbf",
                                        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\xe3\x81", "\xf0\x9f", "\xc3",
                                        "\xe3\x81\x82\x80"};

std::vector<utf8_blocks_check> checks()
{
    std::vector<utf8_blocks_check> all = {utf8_blocks_plain};
    if (utf8_blocks_check avx2 = utf8_blocks_avx2())
        all.push_back(avx2);
    return all;
}

// Whether text is UTF-8, a character cut at its end allowed: the plain
// check over the whole.
bool reference(const std::string& text)
{
    static const unsigned char zeros[UTF8_BLOCK] = {};
    bool high = false;
    return utf8_tail_valid((const unsigned char*)text.data(), text.size(), zeros, high);
}

TEST(Utf8Check, EveryBlockCheckAgreesWithThePlainOne)
{
    std::mt19937 random(5);
    int invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        // Good text, with one fault at any place in half the rounds.
        std::string text;
        int length = (int)(random() % 120);
        while ((int)text.size() < length)
            text += good[random() % good.size()];
        if (random() % 2 == 0) {
            std::size_t at = random() % (text.size() + 1);
            while (at > 0 && at < text.size() && (text[at] & 0xc0) == 0x80)
                --at; // between characters
            text.insert(at, faults[random() % faults.size()]);
        }
        bool expected = reference(text);
        invalid += !expected;
        for (utf8_blocks_check check : checks()) {
            bool high = false;
            EXPECT_EQ(utf8_valid((const unsigned char*)text.data(), text.size(), check, high), expected)
                << show_bytes(text);
            // (A check may stop at a fault before it sees a high byte.)
            if (expected) {
                EXPECT_EQ(high, std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; }))
                    << show_bytes(text);
            }
        }
    }
    EXPECT_GT(invalid, 5000);
}

// A file is read in parts: a fault or a cut character right at a part's
// end is found, and so is a character cut at the file's end.
TEST(Utf8Check, TheWholeFileAcrossItsReads)
{
    temp_dir dir;
    std::string good;
    while (good.size() < 600000)
        good += "\xe3\x81\x82 text \xef\xbc\xa1";
    for (std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{262142}, std::size_t{262143},
                           std::size_t{262144}, std::size_t{262145}, good.size() - 1}) {
        for (const char* fault : {"\x80", "\xe3\x81", "\xff"}) {
            std::string text = good.substr(0, at) + fault + good.substr(at);
            write_file(dir.file("f"), text);
            int fd = open(dir.file("f").c_str(), O_RDONLY);
            guess_counts counts;
            ASSERT_TRUE(count_guess_file(fd, counts));
            close(fd);
            EXPECT_GE(counts.utf8.invalid, 1) << at << " " << show_bytes(fault);
        }
    }
    // The file's end is the input's: a character it cuts is a fault, in
    // every reading that waits for more (EUC-JP's A4 before its second).
    for (const char* end : {"", "\xe3\x81", "\xa4"}) {
        write_file(dir.file("f"), good + end);
        int fd = open(dir.file("f").c_str(), O_RDONLY);
        guess_counts counts;
        ASSERT_TRUE(count_guess_file(fd, counts));
        close(fd);
        EXPECT_EQ(counts.utf8.invalid, *end ? 1 : 0) << show_bytes(end);
        EXPECT_TRUE(counts.high);
    }
}

} // namespace
