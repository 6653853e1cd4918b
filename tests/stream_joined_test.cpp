// Joined pairs through the stream conversion and the line loop.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "line_convert.h"
#include "stream_test_support.h"
#include "tables.h"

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
        zenkaku_table[SINGLE_LINE].text[1] = mark[0];
        hankaku_table[SINGLE_LINE].text[1] = full_mark[0];
        zenkaku_table[SINGLE_LINE].length = hankaku_table[SINGLE_LINE].length = 2;
        zenkaku_table[JOINED_LINE].text[0] = ka[0];
        zenkaku_table[JOINED_LINE].text[1] = mark[0];
        hankaku_table[JOINED_LINE].text[0] = ga[0];
        zenkaku_table[JOINED_LINE].length = 2;
        hankaku_table[JOINED_LINE].length = 1;
        index_tables();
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
                ASSERT_TRUE(prepare_stream_conversion(enc, keep));
                for (std::size_t chunk : {(std::size_t)3, (std::size_t)61, (std::size_t)4093, INPUT_BUFFER})
                    ASSERT_TRUE(convert(enc, text, stream_kind::file, chunk, true, keep) == expected)
                        << c.codeset << " kernel " << kernel << ", reads of " << chunk;
            });
        }
    }
    set_single_entry(0, 0);
}

} // namespace
