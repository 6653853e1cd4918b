// Joined pairs through the stream conversion and the line loop.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "codeset_names.h"
#include "line_convert.h"
#include "stream_test_support.h"
#include "tables.h"

using namespace zenfold::detail;

namespace {

// Tables with joined pairs: ｶ ﾞ -> カ ゛, and the pair ｶﾞ -> ガ, in the
// encoding's bytes. Pairs stand at every place of blocks and, in lines of
// over 1023 characters, across the parts the line loop reads; the reads cut
// them everywhere. The loop and every kernel write what is expected.
TEST(StreamConversionJoined, PairsJoinAcrossReadsBlocksAndLineParts)
{
    struct {
        const char* codeset;
        std::string ka, mark, full_ka, full_mark, ga;
    } cases[] = {
        {"UTF-8", "\xef\xbd\xb6", "\xef\xbe\x9e", "\xe3\x82\xab", "\xe3\x82\x9b", "\xe3\x82\xac"},
        {"SJIS", "\xb6", "\xde", "\x83\x4a", "\x81\x4a", "\x83\x4b"},
        {"EUC-JP", "\x8e\xb6", "\x8e\xde", "\xa5\xab", "\xa1\xab", "\xa5\xac"},
    };
    for (const auto& c : cases) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(c.codeset, enc));
        std::vector<wchar_t> ka = decode_all(enc, c.ka), mark = decode_all(enc, c.mark);
        std::vector<wchar_t> full_ka = decode_all(enc, c.full_ka), full_mark = decode_all(enc, c.full_mark),
                             ga = decode_all(enc, c.ga);
        set_single_entry(ka[0], full_ka[0]);
        test_tables().zenkaku[SINGLE_LINE].text[1] = mark[0];
        test_tables().hankaku[SINGLE_LINE].text[1] = full_mark[0];
        test_tables().zenkaku[SINGLE_LINE].length = test_tables().hankaku[SINGLE_LINE].length = 2;
        test_tables().zenkaku[JOINED_LINE].text[0] = ka[0];
        test_tables().zenkaku[JOINED_LINE].text[1] = mark[0];
        test_tables().hankaku[JOINED_LINE].text[0] = ga[0];
        test_tables().zenkaku[JOINED_LINE].length = 2;
        test_tables().hankaku[JOINED_LINE].length = 1;
        index_tables(test_tables(), enc);
        std::string text, kept, crlf;
        for (int k = 0; k < 1040; k = k == 140 ? 1014 : k + 1) {
            std::string x(k, 'x');
            text += x + c.ka + c.mark + c.ka + c.mark + c.mark + c.ka + "\n" + c.mark + c.ka + "\r\n" + c.mark;
            kept += x + c.ga + c.ga + c.full_mark + c.full_ka + "\n" + c.full_mark + c.full_ka + "\r\n" + c.full_mark;
            crlf += x + c.ga + c.ga + c.full_mark + c.full_ka + "\r\n" + c.full_mark + c.full_ka + "\r\n" + c.full_mark;
        }
        text += c.ka;
        kept += c.full_ka;
        crlf += c.full_ka + "\r\n\r\n";
        for (bool keep : {false, true}) {
            const std::string& expected = keep ? kept : crlf;
            for (std::size_t chunk : {(std::size_t)3, (std::size_t)61, (std::size_t)4093, INPUT_BUFFER})
                for (stream_kind kind : {stream_kind::file, stream_kind::pipe})
                    ASSERT_TRUE(convert(enc, text, kind, chunk, false, keep) == expected)
                        << c.codeset << " line loop, reads of " << chunk;
            for_each_kernel([&](const char* kernel) {
                ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
                for (std::size_t chunk : {(std::size_t)3, (std::size_t)61, (std::size_t)4093, INPUT_BUFFER})
                    ASSERT_TRUE(convert(enc, text, stream_kind::file, chunk, true, keep) == expected)
                        << c.codeset << " kernel " << kernel << ", reads of " << chunk;
            });
        }
    }
    set_single_entry(0, 0);
}

// Firsts without a replacement of their own (ｳ, and x of one byte), with
// seconds of every length, in random text: the kernels take such pairs from
// their bytes, or leave them to the character scans (a second of two bytes
// in Shift_JIS, more seconds than the byte kernels keep in UTF-8); every
// kernel writes what the line loop writes.
TEST(StreamConversionJoined, FirstsWithoutReplacementAndSecondsOfEveryLength)
{
    struct {
        const char* codeset;
        std::vector<std::string> seconds; // the first, ﾞ, are seconds of x too
    } cases[] = {
        {"UTF-8", {"\xef\xbe\x9e", "a", "\xc3\xa9", "\xe3\x81\x82", "\xf0\x9f\x98\x80"}},
        {"SJIS", {"\xde", "a", "\x83\x41", "\x82\xa0"}},
    };
    for (const auto& c : cases) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(c.codeset, enc));
        std::string u = c.codeset[0] == 'U' ? "\xef\xbd\xb3" : "\xb3";
        for (std::size_t count : {(std::size_t)2, c.seconds.size()}) {
            set_single_entry(decode_all(enc, c.seconds[0])[0], L'M');
            line_buffer& pairs = test_tables().zenkaku[JOINED_LINE];
            pairs.length = test_tables().hankaku[JOINED_LINE].length = 0;
            auto add_pair = [&](const std::string& first, const std::string& second) {
                pairs.text[pairs.length++] = decode_all(enc, first)[0];
                pairs.text[pairs.length++] = decode_all(enc, second)[0];
                test_tables().hankaku[JOINED_LINE].text[test_tables().hankaku[JOINED_LINE].length++] = L'A' + pairs.length / 2;
            };
            for (std::size_t k = 0; k < count; ++k)
                add_pair(u, c.seconds[k]);
            add_pair("x", c.seconds[0]);
            index_tables(test_tables(), enc);
            std::vector<std::string> pieces = c.seconds;
            pieces.insert(pieces.end(), {u, u, u, "x", "x", "\n", "\xe3\x81\x82"});
            std::string text;
            unsigned seed = 17;
            for (int i = 0; i < 3000; ++i, seed = seed * 1103515245 + 12345)
                text += pieces[(seed >> 16) % pieces.size()];
            for (bool keep : {false, true}) {
                std::string expected = convert(enc, text, stream_kind::file, INPUT_BUFFER, false, keep);
                for_each_kernel([&](const char* kernel) {
                    ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
                    for (std::size_t chunk : {(std::size_t)61, INPUT_BUFFER})
                        ASSERT_TRUE(convert(enc, text, stream_kind::file, chunk, true, keep) == expected)
                            << c.codeset << " kernel " << kernel << ", " << count << " seconds, reads of " << chunk;
                });
            }
        }
    }
    test_tables().zenkaku[JOINED_LINE].length = test_tables().hankaku[JOINED_LINE].length = 0;
    set_single_entry(0, 0);
}

} // namespace
