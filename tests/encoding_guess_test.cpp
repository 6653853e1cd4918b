// The encoding guess on small samples: where each encoding wins, cut
// characters, and inputs it cannot tell.
#include <gtest/gtest.h>
#include <string>

#include "encoding_guess.h"

namespace {

guessed_encoding guess(const std::string& bytes)
{
    return guess_encoding((const unsigned char*)bytes.data(), bytes.size());
}

TEST(EncodingGuess, TellsEachEncodingOrSaysItCannot)
{
    struct {
        std::string bytes;
        guessed_encoding expected;
    } cases[] = {
        {"", guessed_encoding::utf8},
        {"plain ASCII\r\n\x1a", guessed_encoding::utf8},
        {"\xe3\x81\x82\xe6\xbc\xa2", guessed_encoding::utf8},           // あ漢
        {"\xe3\x81\x82\xe3\x81", guessed_encoding::utf8},               // あ and a cut character
        {"\x82\xa0\x8a\xbf", guessed_encoding::shift_jis},              // あ漢
        {"\xa4\xa2\xb4\xc1", guessed_encoding::euc_jp},                 // あ漢
        {"\xa4\xa2\xb4", guessed_encoding::euc_jp},                     // あ and a cut character
        {"\x82\xa0\x82", guessed_encoding::shift_jis},                  // あ and a cut character
        {"\xed\xa0\x80", guessed_encoding::unknown},                    // a UTF-8 surrogate, and in both others invalid
        {"\xc0\x80", guessed_encoding::unknown},                        // overlong, and invalid in both others
        {"\xb1\xb2", guessed_encoding::euc_jp},   // ｱｲ in Shift_JIS, no two-byte character; 曖 in EUC-JP
        {"\xe0\xa1 ", guessed_encoding::unknown}, // level-2 kanji in both: a tie
        {"\xff\xfe", guessed_encoding::unknown},
        // ｶﾅ in EUC-JP, or two common kanji in Shift_JIS
        {"AB \x8e\xb6\x8e\xc5\r\n", guessed_encoding::unknown},
        {"\x8e\xb6\x8e\xc5\xa4\xa2", guessed_encoding::euc_jp}, // and あ
        {"\x8e\xc0\x8e\xd0\x82\xa0", guessed_encoding::shift_jis}, // 実社あ
    };
    for (const auto& c : cases)
        EXPECT_EQ((int)guess(c.bytes), (int)c.expected) << c.bytes;
}

}  // namespace
