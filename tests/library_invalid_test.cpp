// The invalid-input policies of a converter: stop and replace against the
// conversion of the same text with each invalid sequence swapped for a
// byte no table names, in pieces split anywhere.
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <zenfold/zenfold.hpp>

#include "library_runs.h"
#include "test_support.h"

namespace {

using namespace library_runs;

zenfold::options policy(const char* codeset, zenfold::invalid i, bool keep = true)
{
    zenfold::options o;
    o.encoding = codeset;
    o.invalid = i;
    o.keep_line_ends = keep;
    return o;
}

const std::string FFFD = "\xEF\xBF\xBD";
// 1000 lines of seven bytes.
const std::string LONG_LINES = [] {
    std::string lines;
    for (int k = 0; k < 1000; ++k)
        lines += "abcdef\n";
    return lines;
}();

TEST(LibraryInvalid, Cases)
{
    using zenfold::invalid;
    struct {
        const char* set;
        const char* folder;
        const char* codeset;
        invalid policy;
        bool keep;
        std::string text, out;
        unsigned long long count, offset, line;
    } cases[] = {
        // line feeds counted over many blocks of the valid stretch before
        {"all", "utf-8", "UTF-8", invalid::stop, true, LONG_LINES + "\xFF", LONG_LINES, 1, 7000, 1001},
        // a joined pair cut by an invalid sequence stays apart; E3 81 before 'A' is one
        {"wideall", "utf-8", "UTF-8", invalid::replace, true, "ＡＢ\nｶ\xE3\x81" "Aﾞ\xFF", "ＡＢ\nカ" + FFFD + "Ａ゛" + FFFD, 2, 10, 2},
        {"all", "utf-8", "UTF-8", invalid::stop, true, "ＡＢ\nｶ\xE3\x81" "Aﾞ\xFF", "AB\nｶ", 1, 10, 2},
        {"wideall", "utf-8", "UTF-8", invalid::stop, true, "ｶﾞ\nｶ\xFFﾞ", "ガ\nカ", 1, 10, 2},
        {"all", "utf-8", "UTF-8", invalid::pass, true, "Ａ\xFF", "A\xFF", 0, 0, 0},
        {"all", "utf-8", "UTF-8", invalid::replace, true, "Ａ\xED\xA0\x80Ｂ\xE3\x81", "A" + FFFD + FFFD + FFFD + "B" + FFFD, 4, 3, 1},
        // CP932: a code no character takes is one sequence; a lead byte before a line feed alone
        {"all", "cp932", "SJIS", invalid::replace, true, "\x82\x60\x85\x40\x82\x61\x81\n\xA0", "A?B?\n?", 3, 2, 1},
        {"all", "cp932", "SJIS", invalid::stop, true, "\x82\x60\n\x82\x61\x81", "A\nB", 1, 5, 2},
        {"all", "euc-jp", "EUC-JP", invalid::replace, true, "\xA3\xC1\x8E\xFF\xA9\xA1\xA3\xC2", "A???B", 3, 2, 1},
        // text mode: a 0x1A and a CR before an invalid byte are no end of the input
        {"all", "utf-8", "UTF-8", invalid::replace, false, "Ａ\x1A\xFFＢ\r\xFF\n", "A\x1A" + FFFD + "B\r" + FFFD + "\r\n\r\n\r\n", 2, 4, 1},
        {"all", "utf-8", "UTF-8", invalid::stop, false, "Ａ\r\n\xFFＢ\n", "A\r\n", 1, 5, 2},
    };
    for (const auto& k : cases) {
        zenfold::table_set set = load(k.set, k.folder, k.codeset);
        std::mt19937 cut(7);
        for (std::mt19937* pieces : {(std::mt19937*)nullptr, &cut}) {
            outcome r = run(set, policy(k.codeset, k.policy, k.keep), k.text, pieces);
            SCOPED_TRACE(k.text);
            EXPECT_EQ(r.out, k.out);
            EXPECT_EQ(r.error, k.policy == invalid::stop ? make_error_code(zenfold::error::invalid_input) : std::error_code());
            EXPECT_EQ(r.found.count, k.count);
            EXPECT_EQ(r.found.first_offset, k.offset);
            EXPECT_EQ(r.found.first_line, k.line);
        }
    }
}

TEST(LibraryInvalid, CallersReplacementAndReset)
{
    zenfold::table_set set = load("all", "utf-8", "UTF-8");
    zenfold::options o = policy("UTF-8", zenfold::invalid::replace);
    for (const char* r : {"", "<?>"}) {
        o.replacement = r;
        EXPECT_EQ(run(set, o, "Ａ\xFF\xFFＢ").out, std::string("A") + r + r + "B");
    }
    // A stopped converter refuses more input until reset, then starts afresh.
    zenfold::converter c;
    ASSERT_FALSE(zenfold::converter::make(set, policy("UTF-8", zenfold::invalid::stop), c));
    std::string out;
    EXPECT_EQ(c.convert("Ａ\xFF", out), zenfold::error::invalid_input);
    EXPECT_EQ(c.convert("Ｂ", out), zenfold::error::invalid_input);
    c.reset();
    EXPECT_FALSE(c.convert("Ｃ", out));
    EXPECT_FALSE(c.finish(out));
    EXPECT_EQ(out, "AC");
    EXPECT_EQ(c.invalid().count, 0u);
    // A policy the library does not know is refused.
    zenfold_options bad = ZENFOLD_OPTIONS_INIT;
    bad.invalid = 3;
    zenfold_converter* made = nullptr;
    EXPECT_EQ(zenfold_converter_new_with(set.handle(), &bad, &made), ZENFOLD_ERROR_ARGUMENT);
}

// Long valid stretches whose characters begin with 8F (a Shift_JIS lead
// byte; EUC-JP's JIS X 0212) cut at the stretches' edges at every place:
// the first invalid sequence is found where it is.
TEST(LibraryInvalid, CharactersCutAtTheStretchesEdges)
{
    struct {
        const char* folder;
        const char* codeset;
        std::string character, invalid;
    } cases[] = {{"cp932", "SJIS", "\x8f\x88", "\x85\x40"}, {"euc-jp", "EUC-JP", "\x8f\xa2\xb7", "\xa9\xa1"}};
    for (const auto& k : cases) {
        zenfold::table_set set = load("all", k.folder, k.codeset);
        for (std::size_t shift = 0; shift < 3; ++shift) {
            std::string text(shift, 'a');
            while (text.size() < 20000)
                text += k.character;
            std::size_t offset = text.size();
            text += k.invalid + "b";
            outcome r = run(set, policy(k.codeset, zenfold::invalid::replace), text);
            EXPECT_EQ(r.found.count, 1u) << k.codeset << " shift " << shift;
            EXPECT_EQ(r.found.first_offset, offset) << k.codeset << " shift " << shift;
        }
    }
}

// Random text of the set's characters, ASCII, line ends and known invalid
// sequences, each of which counts as `count` sequences and can join nothing
// around it.
// The length of the character at the start of text, which is valid.
std::size_t char_length(const std::string& codeset, const std::string& text, std::size_t at)
{
    auto b = static_cast<unsigned char>(text[at]);
    if (codeset == "UTF-8")
        return b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    if (codeset == "SJIS")
        return (b >= 0x81 && b <= 0x9f) || b >= 0xe0 ? 2 : 1;
    return b == 0x8f ? 3 : b >= 0x8e ? 2 : 1;
}

struct random_case {
    const char* set;
    const char* folder;
    const char* codeset;
    std::vector<std::pair<std::string, int>> invalid;
};

TEST(LibraryInvalid, RandomTextInPieces)
{
    const random_case cases[] = {
        {"wideall", "utf-8", "UTF-8", {{"\xFF", 1}, {"\xE3\x81", 1}, {"\xFE", 1}, {"\xF0\x9F\x98", 1}, {"\xED\xA0\x80", 3}}},
        {"all", "utf-8", "UTF-8", {{"\xC0", 1}, {"\xE3", 1}}},
        {"widekana", "cp932", "SJIS", {{"\x80", 1}, {"\xA0", 1}, {"\xFD", 1}, {"\x85\x40", 1}}},
        {"all", "euc-jp", "EUC-JP", {{"\x80", 1}, {"\xFF", 1}, {"\xA9\xA1", 1}, {"\x8F\xA1\xA1", 1}}},
    };
    std::mt19937 random(11);
    for (const auto& k : cases) {
        zenfold::table_set set = load(k.set, k.folder, k.codeset);
        std::string folder = TABLES + k.set + "/" + k.folder + "/";
        std::vector<std::string> valid = {"a", "\n", "\r\n", " ", "ab"};
        for (const char* file : {"zenkaku.def", "hankaku.def"}) {
            std::string text = read_file(folder + file);
            for (std::size_t at = 0; at < text.size();) { // its characters, one or two at a time
                std::size_t n = char_length(k.codeset, text, at);
                if (at + n < text.size() && random() % 2)
                    n += char_length(k.codeset, text, at + n);
                valid.push_back(text.substr(at, n));
                at += n;
            }
        }
        for (int round = 0; round < 40; ++round) {
            std::string text, swapped, prefix;
            unsigned long long count = 0;
            // Odd rounds: long valid stretches, given whole (the vector checks' way).
            bool stretches = round % 2 != 0;
            for (int i = 0; i < (stretches ? 6000 : 300); ++i) {
                bool bad = random() % (stretches ? 1500 : 8) == 0;
                const std::string& part = bad ? k.invalid[random() % k.invalid.size()].first : valid[random() % valid.size()];
                if (bad && count == 0)
                    prefix = text;
                int sequences = 0;
                for (const auto& [bytes, n] : k.invalid)
                    if (bad && bytes == part)
                        sequences = n;
                count += sequences;
                text += part;
                swapped += bad ? std::string(sequences, '\x01') : part;
            }
            if (count == 0)
                prefix = text;
            SCOPED_TRACE(std::string(k.codeset) + " round " + std::to_string(round));
            std::string model = run(set, policy(k.codeset, zenfold::invalid::pass), swapped).out;
            std::string replaced;
            std::string replacement = std::string(k.codeset) == "UTF-8" ? FFFD : "?";
            for (char c : model)
                replaced += c == '\x01' ? replacement : std::string(1, c);
            std::mt19937* pieces = stretches ? nullptr : &random;
            outcome r = run(set, policy(k.codeset, zenfold::invalid::replace), text, pieces);
            EXPECT_EQ(r.out, replaced);
            EXPECT_EQ(r.found.count, count);
            EXPECT_EQ(r.found.first_offset, count ? prefix.size() : 0);
            EXPECT_EQ(r.found.first_line, count ? 1 + (unsigned long long)std::count(prefix.begin(), prefix.end(), '\n') : 0);
            outcome s = run(set, policy(k.codeset, zenfold::invalid::stop), text, pieces);
            EXPECT_EQ(s.out, run(set, policy(k.codeset, zenfold::invalid::pass), prefix).out);
            EXPECT_EQ(s.error, count ? make_error_code(zenfold::error::invalid_input) : std::error_code());
        }
    }
}

} // namespace
