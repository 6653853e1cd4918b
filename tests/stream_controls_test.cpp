// The byte-level stream conversion against the line-by-line loop where
// table characters are control characters, the line feed's neighbours.
#include <gtest/gtest.h>
#include <string>

#include "codeset_names.h"
#include "stream_test_support.h"
#include "tables.h"

using namespace zenfold::detail;

namespace {

// Control characters as table characters, the line feed's neighbours in
// the byte scan's stops: with four or more below it and none above, the
// vector test must still find the line feed (once it did not, and line
// feeds went out without their CR where the character scans ran).
struct control_case {
    const char* codeset;
    std::string zenkaku, hankaku; // the definition files' bytes
};

const control_case control_cases[] = {
    {"UTF-8", std::string("\x01\x08\x02\x00", 4), ""}, // listed without replacements
    {"UTF-8", "\x01\x02\x03\x04", "abcd"},
    {"UTF-8", "\x01\x02\x03\x04\x05\x08", "ab"},
    {"UTF-8", "\x01\x02\x03\xef\xbd\xb6", "abc\xef\xbe\x9e"}, // one above the line feed
    {"ISO-8859-1", std::string("\x00\x01\x02\x03\x04", 5), "ABCDE"},
    {"ISO-8859-1", std::string("\x00\x01\x02\x03\x04\xe9", 6), "ABCDEF"},
    {"SJIS", "\x01\x02\x03\x04\x05", "abcde"},
};

TEST(StreamConversionControls, TableCharactersBelowTheLineFeed)
{
    // Runs of every length before them, so that line feeds fall at every
    // place of the sixteen-byte tests and the blocks.
    const std::string piece = std::string("\x00\x01\x02\x03\x04\x05\x08", 7) + "\nx\r\ny\xef\xbd\xb6\n\n\xff";
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string((std::size_t)(i % 19), 'z') + piece;
    for (const control_case& c : control_cases) {
        encoding enc;
        ASSERT_TRUE(encoding_for_codeset(c.codeset, enc));
        table_from_bytes((const unsigned char*)c.zenkaku.data(), c.zenkaku.size(), test_tables().zenkaku, enc, 3);
        table_from_bytes((const unsigned char*)c.hankaku.data(), c.hankaku.size(), test_tables().hankaku, enc, 3);
        index_tables(test_tables(), enc);
        for (bool keep : {false, true})
            for_each_kernel([&](const char* kernel) {
                ASSERT_TRUE(prepare_test_stream(test_tables(), enc, keep));
                for (stream_kind kind : {stream_kind::file, stream_kind::pipe})
                    for (std::size_t chunk : {(std::size_t)7, INPUT_BUFFER})
                        ASSERT_EQ(show_bytes(convert(enc, text, kind, chunk, true, keep)),
                                  show_bytes(convert(enc, text, kind, chunk, false, keep)))
                            << c.codeset << " " << show_bytes(c.zenkaku) << " kernel " << kernel
                            << (keep ? " keeping line ends" : "") << " reads of " << chunk;
            });
    }
}

} // namespace
