// The encoding guess on small samples: where each encoding wins, cut
// characters, stray bytes, the locale's encoding first, and inputs it
// cannot tell.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "encoding_guess.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

using enum guessed_encoding;

guess_counts counted(const std::string& bytes)
{
    guess_counts counts;
    count_guess_bytes(counts, (const unsigned char*)bytes.data(), bytes.size());
    return counts;
}

guessed_encoding guess(const std::string& bytes) { return guess_from(counted(bytes)); }

// A run of Japanese text in each encoding: あいうえおかきくけこ漢字かなカナ.
std::string japanese(guessed_encoding e, int times)
{
    const char* run = e == utf8 ? "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa"
                                  "\xe3\x82\xab\xe3\x83\x8a"
                      : e == shift_jis ? "\x82\xa0\x82\xa2\x82\xa4\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69"
                                       : "\xa4\xa2\xa4\xa4\xa4\xa6\xb4\xc1\xbb\xfa\xa4\xab\xa4\xca\xa5\xab\xa5\xca";
    std::string text;
    for (int i = 0; i < times; ++i)
        text += std::string(run) + " text\n";
    return text;
}

// リプター番号とオープンファ in UTF-8 after the last byte of another: valid
// Shift_JIS too (kanji and half-width kana), but not to be read as it.
const std::string CUT_UTF8 = "\xaf\xe3\x83\xaa\xe3\x83\x97\xe3\x82\xbf\xe3\x83\xbc\xe7\x95\xaa\xe5\x8f\xb7\xe3\x81\xa8"
                             "\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x97\xe3\x83\xb3\xe3\x83\x95\xe3\x82\xa1";

TEST(EncodingGuess, TellsEachEncodingOrSaysItCannot)
{
    struct {
        std::string bytes;
        guessed_encoding expected;
    } cases[] = {
        {"", utf8},
        {"plain ASCII\r\n\x1a", utf8},
        {"\xe3\x81\x82\xe6\xbc\xa2", utf8},         // あ漢
        {"\xe3\x81\x82\xe3\x81", utf8},             // あ and a cut character
        {"\x82\xa0\x8a\xbf", shift_jis},            // あ漢
        {"\x82\xa0\x82", shift_jis},                // あ and a cut character
        {"\xa4\xf3\xb4\xc1", euc_jp},               // ん漢
        {"\xa4\xf3\xb4", euc_jp},                   // ん and a cut character
        {"\xed\xa0\x80", unknown},                  // a UTF-8 surrogate, and in both others invalid
        {"\xc0\x80", unknown},                      // overlong, and invalid in both others
        {"\xe0\xa1 ", unknown},                     // level-2 kanji in both: a tie
        {"\xff\xfe", unknown},
        // Shift_JIS half-width kana are EUC-JP kanji too: ｶﾀｶﾅ, ﾃﾞｰﾀ, ｺｰﾋｰ, ｱ.
        {"\xb6\xc0\xb6\xc5", unknown},
        {"\xc3\xde\xb0\xc0", unknown},
        {"\xba\xb0\xcb\xb0", unknown},
        {"\xb1", unknown},
        // Two-byte UTF-8 whose bytes are half-width kana too: ﾅｲ; a lead cut at the end: ﾃ
        {"\xc5\xb2", unknown},
        {"\xc3", unknown},
        {"caf\xc3\xa9 \xe2\x80\x94", utf8}, // café — : a three-byte character tells
        {"\xa4\xa2\xb4\xc1", unknown}, // あ漢 in EUC-JP, or ､｢ｴﾁ
        // ＡＢＣ　カナ１ in EUC-JP: as half-width kana, punctuation at every other byte
        {"\xa3\xc1\xa3\xc2\xa3\xc3\xa1\xa1\xa5\xab\xa5\xca\xa3\xb1", euc_jp},
        {"\xa4\xb2\xa4\xb3", unknown},                 // ､ｲ､ｳ: too few to tell
        // ｼﾞｮﾝ､ﾃﾞｰﾀ｡: AE DD is no character in EUC-JP
        {"\xbc\xde\xae\xdd\xa4\xc3\xde\xb0\xc0\xa1", shift_jis},
        // ｦｹｯﾀ､ﾉ･･ｦｽﾙ｡: well-formed EUC-JP of its kana rows, but A6 B9 and
        // AF C0 are no characters there
        {"\xa6\xb9\xaf\xc0\xa4\xc9\xa5\xa5\xa6\xbd\xd9\xa1\n", shift_jis},
        {"\x8f\xa2\xa1\xa4\xa2", shift_jis}, // a JIS X 0212 code no character takes, then あ
        {CUT_UTF8, unknown},
        {"\x8f\xa2\xaf\xa4\xa2", unknown},   // JIS X 0212's ˘ then あ, or a kanji and ｯ､｢
        // ｶﾅ in EUC-JP, or two common kanji in Shift_JIS; with あ too
        {"AB \x8e\xb6\x8e\xc5\r\n", unknown},
        {"\x8e\xb6\x8e\xc5\xa4\xa2", unknown},
        {"\x8e\xc0\x8e\xd0\x82\xa0", shift_jis}, // 実社あ
        // ﾊﾟｽﾜｰﾄﾞ ﾃﾞｰﾀ: a run of seven that EUC-JP cannot read
        {"\xca\xdf\xbd\xdc\xb0\xc4\xde \xc3\xde\xb0\xc0", shift_jis},
    };
    for (const auto& c : cases)
        EXPECT_EQ((int)guess(c.bytes), (int)c.expected) << c.bytes;
}

// Real text keeps its encoding with a stray byte of another in it now and
// then, but not when they are many.
TEST(EncodingGuess, StrayBytesAreNoise)
{
    for (guessed_encoding e : {utf8, shift_jis, euc_jp}) {
        std::string text = japanese(e, 40);
        EXPECT_EQ((int)guess(text), (int)e);
        std::string stray = text.substr(0, text.size() / 2) + "\x80" + text.substr(text.size() / 2);
        EXPECT_EQ((int)guess(stray), (int)e) << "one stray byte";
        std::string noisy;
        for (char c : text)
            noisy += c == '\n' ? std::string("\xff\n") : std::string(1, c);
        EXPECT_EQ((int)guess(noisy), (int)unknown) << "a stray byte on every line";
        // In a short piece a stray byte may leave it untold, or read in
        // another encoding that the bytes are valid in, never in one they are not.
        for (const char* stray : {"\x80", "\x82", "\xa4", "\xe3", "\xff"}) {
            std::string piece = japanese(e, 1);
            for (std::size_t at = 0; at <= piece.size(); ++at) {
                guess_counts counts = counted(piece.substr(0, at) + stray + piece.substr(at));
                guessed_encoding got = guess_from(counts);
                EXPECT_TRUE(got == e || got == unknown || counts_reading(counts, got).invalid == 0)
                    << (int)e << " stray " << show_bytes(stray) << " at " << at;
            }
        }
    }
}

// Whatever the bytes and the first encoding, a reading with an invalid
// byte is never chosen while another is valid: short random runs of the
// bytes that make the three encodings' characters, and codes no character
// takes.
TEST(EncodingGuess, NeverAnInvalidReadingBesideAValidOne)
{
    const unsigned char alphabet[] = {'A',  '\n', 0x80, 0x81, 0x82, 0x8e, 0x8f, 0xa1, 0xa2, 0xa4, 0xa5, 0xa6,
                                      0xaf, 0xb1, 0xb9, 0xc0, 0xc3, 0xde, 0xe0, 0xe3, 0xeb, 0xf0, 0xfc, 0xfe};
    std::mt19937 random(26);
    for (int round = 0; round < 200000; ++round) {
        std::string bytes;
        for (int n = 1 + (int)(random() % 8); n > 0; --n)
            bytes += (char)alphabet[random() % sizeof alphabet];
        guess_counts counts = counted(bytes);
        end_guess_input(counts);
        bool any_valid = counts.utf8.invalid == 0 || counts.sjis.invalid == 0 || counts.euc.invalid == 0;
        for (guessed_encoding first : {utf8, shift_jis, euc_jp, unknown}) {
            guessed_encoding got = guess_with_first(counts, first);
            if (got != unknown && any_valid) {
                ASSERT_EQ(counts_reading(counts, got).invalid, 0) << show_bytes(bytes) << " first " << (int)first;
            }
        }
    }
}

// Given in pieces cut anywhere, the bytes count as they do whole.
TEST(EncodingGuess, PiecesCountAsTheWhole)
{
    for (guessed_encoding e : {utf8, shift_jis, euc_jp}) {
        std::string text = japanese(e, 3) + "\xe3\x81";
        guess_counts whole = counted(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            guess_counts pieces;
            count_guess_bytes(pieces, (const unsigned char*)text.data(), cut);
            count_guess_bytes(pieces, (const unsigned char*)text.data() + cut, text.size() - cut);
            for (auto reading : {&guess_counts::utf8, &guess_counts::sjis, &guess_counts::euc}) {
                EXPECT_EQ((whole.*reading).invalid, (pieces.*reading).invalid) << cut;
                EXPECT_EQ((whole.*reading).multibyte, (pieces.*reading).multibyte) << cut;
                EXPECT_EQ((whole.*reading).likely, (pieces.*reading).likely) << cut;
            }
            EXPECT_EQ(0, std::memcmp(whole.start, pieces.start, 4));
        }
    }
}

// The locale's encoding first: taken where the bytes are valid in it and
// tell no other by themselves, in each locale alike; a reading with an
// invalid byte never beats a valid one, the locale's or another.
TEST(EncodingGuess, TheLocalesEncodingFirst)
{
    struct {
        std::string bytes;
        guessed_encoding first, expected;
    } cases[] = {
        {"ASCII only", shift_jis, shift_jis},
        {"ASCII only", unknown, utf8},
        {japanese(shift_jis, 2), utf8, shift_jis},
        {japanese(utf8, 2), shift_jis, utf8},
        {japanese(euc_jp, 2), shift_jis, euc_jp},
        {"\xb6\xc0\xb6\xc5", shift_jis, shift_jis}, // ｶﾀｶﾅ
        {"\xb6\xc0\xb6\xc5", utf8, unknown},
        {"\xb6\xc0\xb6\xc5", euc_jp, euc_jp}, // or 間惇 in EUC-JP: the locale's
        {"\xa3\xc1\xa3\xc2\xa3\xc3", euc_jp, euc_jp}, // ＡＢＣ as EUC-JP writes them
        {"\xa3\xc1\xa3\xc2\xa3\xc3", utf8, euc_jp},
        {"\xa3\xc1\xa3\xc2", euc_jp, euc_jp},       // ＡＢ, or ｣ﾁ｣ﾂ: the locale's
        {"\xa3\xc1\xa3\xc2", utf8, unknown},        // too few to tell
        {"\xa3\xc1\n\xa5\xac", euc_jp, euc_jp},      // Ａ and ガ on two lines
        {"\xa3\xc1\xa3\xc2\xa3\xc3", shift_jis, shift_jis}, // ｣ﾁ｣ﾂ｣ﾃ in its own locale
        // ｦｹｯﾀ､ﾉ･･ｦｽﾙ｡: invalid EUC-JP in every locale
        {"\xa6\xb9\xaf\xc0\xa4\xc9\xa5\xa5\xa6\xbd\xd9\xa1\n", shift_jis, shift_jis},
        {"\xa6\xb9\xaf\xc0\xa4\xc9\xa5\xa5\xa6\xbd\xd9\xa1\n", euc_jp, shift_jis},
        {japanese(euc_jp, 2), euc_jp, euc_jp},
        {"\xa4\xa2", shift_jis, shift_jis},            // あ, or ､｢: the locale's
        {japanese(utf8, 1), shift_jis, utf8},        // UTF-8 is UTF-8 in any locale
        {japanese(utf8, 1), euc_jp, utf8},
        {"caf\xc3\xa9", utf8, utf8},                   // café, or cafﾃｩ: the locale's
        {"caf\xc3\xa9", shift_jis, shift_jis},
        {"AB \x8e\xb6\x8e\xc5\r\n", euc_jp, euc_jp}, // ｶﾅ as EUC-JP writes them
        {"AB \x8e\xb6\x8e\xc5\r\n", shift_jis, shift_jis}, // or two kanji: the locale's
        {"AB \x8e\xb6\x8e\xc5\r\n", utf8, unknown},
        {"\xb1\xa4\xb2\xa4\xb3\xa1", shift_jis, shift_jis}, // ｱ､ｲ､ｳ｡: the locale settles it
        {"\xb1\xa4\xb2\xa4\xb3\xa1", utf8, unknown},
        {"\xe0\xa1 ", shift_jis, shift_jis}, // a tie goes to the locale
        {"\xe0\xa1 ", euc_jp, euc_jp},
        {CUT_UTF8, shift_jis, unknown}, // valid there, but UTF-8 with a character cut
        {CUT_UTF8, utf8, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ((int)guess_with_first(counted(c.bytes), c.first), (int)c.expected)
            << c.bytes << " first " << (int)c.first;
}

} // namespace
