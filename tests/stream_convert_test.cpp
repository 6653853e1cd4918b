// The byte-level stream conversion against the line-by-line loop, on random
// tables and random text in every encoding, with reads of every size so that
// characters, CR LF pairs and end-of-file marks meet read boundaries.
#include "codeset_names.h"
#include "stream_convert.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "line_convert.h"
#include "stream_test_support.h"
#include "tables.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

struct encoding_case {
    const char* codeset;
    std::vector<std::string> pieces; // characters and bytes that text and tables are made of
};

const encoding_case encoding_cases[] = {
    {"UTF-8",
     {"a", "\n", "\r", "\r\n", "\x1a", std::string(1, '\0'), "\xe3\x82\xa2", "\xe3\x82\xab", "\xe3\x81\x82", "\xef\xbd\xb1",
      "\xef\xbc\xa1", "\xe3\x80\x80", "\xf0\x9f\x98\x80", "\xc3\xa9", "\xe3", "\xe3\x82", "\xff", "\xc0"}},
    {"SJIS",
     {"a", "\n", "\r", "\r\n", "\x1a", std::string(1, '\0'), "\x82\xa0", "\x83\x41", "\x82\x60", "\xb1", "\x81\n",
      "\x81\r\n", "\x81", "\x80", "\xfd", "\x82\x1a",
      // characters of several byte forms: ＂ and ￢
      "\xfa\x57", "\xee\xfc", "\x81\xca", "\xfa\x54", "\xee\xf9"}},
    {"EUC-JP",
     {"a", "\n", "\r\n", "\x1a", std::string(1, '\0'), "\xa4\xa2", "\xa5\xa2", "\x8e\xb1", "\x8f\xb0\xa1", "\x8f",
      "\xa4", "\x8e", "\xff", "\x80"}},
    {"GBK", {"a", "\n", "\r\n", "\x81\x40", "\xfe\xfe", "\x81\n", "\x80", "\xff", "\x81"}},
    {"ISO-8859-1", {"a", "b", "\n", "\r\n", "\x1a", "\xe9", "\xff", std::string(1, '\0')}},
};

void PrintTo(const encoding_case& c, std::ostream* os) { *os << c.codeset; }

class StreamConversion : public testing::TestWithParam<encoding_case> {};

// Every kernel against the line loop, on random tables and text long
// enough for many blocks, read in pieces of odd sizes so that characters, CR
// LF pairs, 0x1A and 0 meet both read and block boundaries, into output
// buffers of both sizes.
TEST_P(StreamConversion, WritesWhatTheLineLoopWrites)
{
    const encoding_case& ec = GetParam();
    encoding enc;
    ASSERT_TRUE(encoding_for_codeset(ec.codeset, enc));
    std::mt19937 random(11);
    auto piece = [&] { return ec.pieces[random() % ec.pieces.size()]; };
    int compared = 0;
    for (int round = 0; round < 80; ++round) {
        bool keep = round % 2 == 1;
        // Tables of random pieces, decoded as their lines would be; joined
        // lines in two rounds of three.
        for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
            for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
                std::string bytes;
                for (int i = l == JOINED_LINE && round % 3 == 0 ? 0 : (int)(random() % 8); i > 0; --i)
                    bytes += piece();
                std::vector<wchar_t> chars = decode_all(enc, bytes);
                int length = 0;
                for (wchar_t c : chars)
                    if (c != L'\n' && length < 20)
                        table[l].text[length++] = c;
                table[l].text[length] = 0;
                table[l].length = length;
            }
        index_tables(test_tables(), enc);
        std::string text;
        // Mostly plain runs, some dense with table characters.
        int plain = (int)(random() % 4);
        for (int i = (int)(random() % 1500); i > 0; --i)
            text += random() % 4 < (unsigned)plain ? std::string(random() % 9, 'x')
                    : random() % 4 == 0             ? std::string(1, (char)random())
                                                    : piece();
        std::size_t chunks[] = {1, 3, 61 + random() % 80, 131 + random() % 200, INPUT_BUFFER};
        output_capacity = round % 4 < 2 ? OUTPUT_BUFFER : 0;
        std::string expected[2][std::size(chunks)];
        for (int kind = 0; kind < 2; ++kind)
            for (std::size_t c = 0; c < std::size(chunks); ++c)
                expected[kind][c] = convert(enc, text, (stream_kind)kind, chunks[c], false, keep);
        for_each_kernel([&](const char* kernel) {
            if (!prepare_test_stream(test_tables(), enc, keep))
                return;
            ASSERT_STREQ(stream_kernel_in_use(test_stream()), kernel);
            for (int kind = 0; kind < 2; ++kind)
                for (std::size_t c = 0; c < std::size(chunks); ++c) {
                    std::string got = convert(enc, text, (stream_kind)kind, chunks[c], true, keep);
                    ASSERT_EQ(show_bytes(got), show_bytes(expected[kind][c]))
                        << ec.codeset << " kernel " << kernel << (keep ? " keeping line ends" : "") << " input "
                        << show_bytes(text) << " reads of " << chunks[c];
                    ++compared;
                }
        });
    }
    output_capacity = 0;
    EXPECT_GT(compared, 100);
}

// With line ends kept and no tables, any bytes come out as they went in,
// by either path, from a file or a pipe.
TEST_P(StreamConversion, KeptLineEndsCopyAnyBytes)
{
    const encoding_case& ec = GetParam();
    encoding enc;
    ASSERT_TRUE(encoding_for_codeset(ec.codeset, enc));
    for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
        for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
            table[l].length = 0;
            table[l].text[0] = 0;
        }
    index_tables(test_tables(), enc);
    ASSERT_TRUE(prepare_test_stream(test_tables(), enc, true));
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (int i = (int)(random() % 3000); i > 0; --i)
            text += random() % 2 == 0 ? std::string(1, (char)random()) : ec.pieces[random() % ec.pieces.size()];
        for (stream_kind kind : {stream_kind::file, stream_kind::pipe})
            for (bool by_stream : {false, true})
                ASSERT_EQ(show_bytes(convert(enc, text, kind, 1 + random() % 40, by_stream, true)), show_bytes(text))
                    << ec.codeset << (by_stream ? " by stream" : " by lines");
    }
}

// Long text with few stops crosses the sixteen-byte blocks and the buffer end.
TEST_P(StreamConversion, LongRunsAcrossBuffers)
{
    const encoding_case& ec = GetParam();
    encoding enc;
    ASSERT_TRUE(encoding_for_codeset(ec.codeset, enc));
    std::vector<wchar_t> from = decode_all(enc, ec.pieces[6 % ec.pieces.size()]);
    for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
        for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
            table[l].length = 0;
            table[l].text[0] = 0;
        }
    test_tables().zenkaku[SINGLE_LINE].text[0] = from[0];
    test_tables().zenkaku[SINGLE_LINE].length = 1;
    test_tables().hankaku[SINGLE_LINE].text[0] = L'#';
    test_tables().hankaku[SINGLE_LINE].length = 1;
    index_tables(test_tables(), enc);
    std::mt19937 random(5);
    std::string text;
    while (text.size() < 3 * INPUT_BUFFER) {
        text += std::string(random() % 300, 'x');
        text += ec.pieces[random() % ec.pieces.size()];
    }
    for (bool keep : {false, true})
        for_each_kernel([&](const char* kernel) {
            ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
            for (std::size_t chunk : {(std::size_t)4093, INPUT_BUFFER})
                EXPECT_TRUE(convert(enc, text, stream_kind::file, chunk, true, keep) ==
                            convert(enc, text, stream_kind::file, chunk, false, keep))
                    << ec.codeset << " kernel " << kernel;
        });
}

// Tables of hundreds of characters from many rows of the code, some
// without a replacement: the mark classes cannot hold them exactly, so the
// kernels meet marks that need no work among those that do.
TEST(StreamConversionLargeTables, WritesWhatTheLineLoopWrites)
{
    std::mt19937 random(3);
    for (const char* codeset : {"UTF-8", "SJIS"}) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(codeset, enc));
        // Kana, ideographs and full-width forms, each with an encoding.
        std::vector<wchar_t> pool;
        for (wchar_t c : {0x3041, 0x30a1, 0x4e00, 0x5e00, 0x6e00, 0x7e00, 0x8e00, 0xff01})
            for (wchar_t k = c; k < c + 96; ++k) {
                unsigned char bytes[MAX_CHAR_BYTES];
                if (encode_char(enc, k, bytes) > 1)
                    pool.push_back(k);
            }
        std::shuffle(pool.begin(), pool.end(), random);
        for (line_buffer* table : {test_tables().zenkaku, test_tables().hankaku})
            for (int l : {SINGLE_LINE, PAIR_LINE, JOINED_LINE}) {
                table[l].length = 0;
                table[l].text[0] = 0;
            }
        // The first 300 are listed, the last 50 of them with no replacement.
        line_buffer& from = test_tables().zenkaku[SINGLE_LINE];
        line_buffer& to = test_tables().hankaku[SINGLE_LINE];
        for (int i = 0; i < 300; ++i)
            from.text[i] = pool[i];
        for (int i = 0; i < 250; ++i)
            to.text[i] = i % 3 == 0 ? L'a' + i % 26 : pool[300 + i];
        from.length = 300;
        to.length = 250;
        from.text[300] = to.text[250] = 0;
        index_tables(test_tables(), enc);
        // Text of pool characters, listed or not, among ASCII and line feeds.
        std::vector<wchar_t> chars;
        for (int i = 0; i < 20000; ++i)
            chars.push_back(random() % 4 == 0 ? L'x' : random() % 8 == 0 ? L'\n' : pool[random() % pool.size()]);
        std::string text;
        for (wchar_t c : chars) {
            unsigned char bytes[MAX_CHAR_BYTES];
            text.append((const char*)bytes, (std::size_t)encode_char(enc, c, bytes));
        }
        for (bool keep : {false, true}) {
            std::string expected = convert(enc, text, stream_kind::file, INPUT_BUFFER, false, keep);
            for_each_kernel([&](const char* kernel) {
                ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
                EXPECT_TRUE(convert(enc, text, stream_kind::file, INPUT_BUFFER, true, keep) == expected)
                    << codeset << " kernel " << kernel << (keep ? " keeping line ends" : "");
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, StreamConversion, testing::ValuesIn(encoding_cases),
                         [](const testing::TestParamInfo<encoding_case>& info) {
                             std::string name;
                             for (const char* c = info.param.codeset; *c; ++c)
                                 if (std::isalnum((unsigned char)*c))
                                     name += *c;
                             return name;
                         });

} // namespace

namespace {

// Runs of bytes that can all be lead bytes, of every length and crossing
// block ends at every place: where characters begin follows from where the
// run began, carried from block to block.
TEST(StreamConversionPairs, RunsOfLeadBytesAcrossBlocks)
{
    for (const char* codeset : {"SJIS", "EUC-JP", "GBK"}) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(codeset, enc));
        // Two-byte characters made of one lead byte twice, which runs of it
        // read differently by parity. The table converts that character.
        const unsigned char lead = enc.kind == encoding_kind::euc_jp ? 0xa4 : 0x82;
        set_single_entry(lead << 8 | lead, L'#');
        std::string text;
        for (int length = 1; length < 140; ++length)
            text += std::string((std::size_t)(length % 67), 'x') + std::string((std::size_t)length, (char)lead) + "\n";
        for (bool keep : {false, true})
            for_each_kernel([&](const char* kernel) {
                ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
                for (std::size_t chunk : {(std::size_t)131, INPUT_BUFFER})
                    ASSERT_EQ(show_bytes(convert(enc, text, stream_kind::file, chunk, true, keep)),
                              show_bytes(convert(enc, text, stream_kind::file, chunk, false, keep)))
                        << codeset << " kernel " << kernel;
            });
    }
}

// The byte tables of one encoding do not linger into the next.
TEST(StreamConversionAgain, PreparingForAnotherEncodingStartsAfresh)
{
    encoding utf8, latin1;
    set_utf8(utf8);
    set_single_byte(latin1);
    set_single_entry(0x30a2, L'a'); // ア, E3 82 A2 in UTF-8
    ASSERT_TRUE(prepare_test_stream(test_tables(), utf8, false));
    EXPECT_EQ(convert(utf8, "\xe3\x82\xa2", stream_kind::file, INPUT_BUFFER, true), "a\r\n\r\n");
    set_single_entry(0xe3, L'b'); // the byte E3 in ISO-8859-1
    ASSERT_TRUE(prepare_test_stream(test_tables(), latin1, false));
    EXPECT_EQ(convert(latin1, "\xe3\x82\xa2", stream_kind::file, INPUT_BUFFER, true), "b\x82\xa2\r\n\r\n");
}

} // namespace
