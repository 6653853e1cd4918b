// libzenfold's conversion into the caller's buffers: any room and any split
// of the input give the bytes of the whole, none lost or written twice.
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

struct set_case {
    const char* set;
    const char* folder;
    const char* codeset;
    const char* extra; // characters of the encoding the text is to hold besides the set's own
};
// ｶﾞ joined by wideall's pairs, made by all's; Shift_JIS and EUC-JP double bytes.
const set_case SETS[] = {
    {"wideall", "utf-8", "UTF-8", "ｶﾞｷﾞﾊﾟ\xef\xbd"},
    {"all", "utf-8", "UTF-8", "ガギパ\xe3\x82"},
    {"widekana", "cp932", "SJIS", "\xb6\xde\xb7\xde\x83\x4b\x82"},
    {"all", "euc-jp", "EUC-JP", "\x8e\xb6\x8e\xde\xa5\xac\x8e"},
};

struct converter_handle {
    zenfold_tables* tables = nullptr;
    zenfold_converter* c = nullptr;
    converter_handle(const set_case& s, int line_ends, int invalid = ZENFOLD_INVALID_PASS)
    {
        zenfold_options o = ZENFOLD_OPTIONS_INIT;
        o.codeset = s.codeset;
        o.line_ends = line_ends;
        o.invalid = invalid;
        EXPECT_EQ(zenfold_tables_load_with((TABLES + s.set + "/" + s.folder).c_str(), &o, &tables, nullptr, 0),
                  ZENFOLD_OK);
        EXPECT_EQ(zenfold_converter_new_with(tables, &o, &c), ZENFOLD_OK);
    }
    ~converter_handle()
    {
        zenfold_converter_free(c);
        zenfold_tables_free(tables);
    }
    converter_handle(const converter_handle&) = delete;
    converter_handle& operator=(const converter_handle&) = delete;
};

// Random text of n bytes: pieces of the set's definition files cut
// anywhere (characters cut short among them), its extra characters, line
// ends of each form, 0x1A and bytes that begin no character.
std::string random_text(const set_case& s, std::size_t n, unsigned seed)
{
    std::string folder = TABLES + s.set + "/" + s.folder + "/";
    std::string table = read_file(folder + "zenkaku.def") + read_file(folder + "hankaku.def");
    const std::string others[] = {s.extra, "\r\n", "\r", "\n", "plain ascii ", "\x1a", "\xff", "\x80"};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < n) {
        if (random() % 3 == 0) {
            std::size_t at = random() % table.size();
            text += table.substr(at, 1 + random() % 12);
        } else {
            text += others[random() % std::size(others)];
        }
    }
    text.resize(n);
    return text;
}

// Valid text of at least n bytes: the set's definition files, whole, and
// line ends.
std::string valid_text(const set_case& s, std::size_t n)
{
    std::string folder = TABLES + s.set + "/" + s.folder + "/";
    std::string once = read_file(folder + "zenkaku.def") + "\r\n" + read_file(folder + "hankaku.def") + "\n";
    std::string text;
    while (text.size() < n)
        text += once;
    return text;
}

// The output by the sink, the whole input in one piece; and the error.
std::string by_sink(zenfold_converter* c, const std::string& text, int* error = nullptr)
{
    std::string out;
    auto append = [](void* context, const unsigned char* bytes, size_t n) {
        static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), n);
        return 0;
    };
    zenfold_reset(c);
    int e = zenfold_convert(c, text.data(), text.size(), append, &out);
    if (e == ZENFOLD_OK)
        e = zenfold_finish(c, append, &out);
    if (error)
        *error = e;
    else
        EXPECT_EQ(e, ZENFOLD_OK);
    zenfold_reset(c);
    return out;
}

// The output by zenfold_convert_buffer, rooms of `room` bytes, the input in
// pieces of random sizes (up to `most`) that each call is given to its end;
// the first error other than OUTPUT_FULL into *error. Checks each call:
// OUTPUT_FULL only with the room used up, OK only with the input taken.
std::string by_rooms(zenfold_converter* c, const std::string& text, std::size_t room, std::size_t most,
                     unsigned seed, int* error = nullptr)
{
    std::mt19937 random(seed);
    std::vector<char> buffer(room);
    std::string out;
    int e = ZENFOLD_OK;
    for (std::size_t at = 0; e == ZENFOLD_OK;) {
        std::size_t end = std::min(text.size(), at + std::uniform_int_distribution<std::size_t>(0, most)(random));
        const char* in = text.data() + at;
        size_t in_left = end - at;
        bool last = end == text.size();
        do {
            char* to = buffer.data();
            size_t to_left = room;
            e = zenfold_convert_buffer(c, &in, &in_left, &to, &to_left, last);
            EXPECT_EQ(to, buffer.data() + (room - to_left));
            EXPECT_EQ(in, text.data() + end - in_left);
            out.append(buffer.data(), room - to_left);
            if (e == ZENFOLD_ERROR_OUTPUT_FULL) {
                EXPECT_EQ(to_left, 0u);
            }
            if (e == ZENFOLD_OK) {
                EXPECT_EQ(in_left, 0u);
            }
        } while (e == ZENFOLD_ERROR_OUTPUT_FULL);
        at = end;
        if (last)
            break;
    }
    if (e != ZENFOLD_OK) { // it stays until a reset
        const char* in = text.data();
        size_t in_left = 0;
        char* to = buffer.data();
        size_t to_left = room;
        EXPECT_EQ(zenfold_convert_buffer(c, &in, &in_left, &to, &to_left, 1), e);
        EXPECT_EQ(to_left, room);
    }
    if (error)
        *error = e;
    else
        EXPECT_EQ(e, ZENFOLD_OK);
    zenfold_reset(c);
    return out;
}

} // namespace

// Short texts in every room from 1 byte to past the whole output, whole
// and in pieces of a few bytes (characters, joined pairs and CR LF cut at
// every place along the way); long ones, past the 64 KiB taken at once,
// in rooms about that size and a few small ones.
TEST(LibraryBuffers, AnyRoomAndAnySplitGiveTheWhole)
{
    for (const set_case& s : SETS)
        for (int line_ends : {ZENFOLD_KEEP_LINE_ENDS, ZENFOLD_CRLF}) {
            SCOPED_TRACE(std::string(s.set) + " " + s.folder + (line_ends == ZENFOLD_CRLF ? " crlf" : " keep"));
            converter_handle h(s, line_ends);
            std::string text = random_text(s, 600, 1);
            std::string whole = by_sink(h.c, text);
            for (std::size_t room = 1; room <= whole.size() + 1; ++room) {
                ASSERT_EQ(show_bytes(by_rooms(h.c, text, room, text.size(), room)), show_bytes(whole)) << room;
                ASSERT_EQ(show_bytes(by_rooms(h.c, text, room, 5, room)), show_bytes(whole)) << room;
            }
            std::string long_text = random_text(s, 300000, 2);
            std::string long_whole = by_sink(h.c, long_text);
            for (std::size_t room : {1, 3, 4096, 65535, 65536, 65537, 200000, 1000000})
                for (std::size_t most : {std::size_t{100}, std::size_t{70000}, long_text.size()})
                    ASSERT_TRUE(by_rooms(h.c, long_text, room, most, room) == long_whole) << room << " " << most;
        }
}

TEST(LibraryBuffers, MeasureAndConvertAllAgreeWithTheSink)
{
    for (const set_case& s : SETS)
        for (int line_ends : {ZENFOLD_KEEP_LINE_ENDS, ZENFOLD_CRLF})
            for (std::size_t n : {0, 1, 600, 300000}) {
                SCOPED_TRACE(std::string(s.set) + " " + s.folder + " " + std::to_string(line_ends) + " " +
                             std::to_string(n));
                converter_handle h(s, line_ends);
                std::string text = random_text(s, n, 3);
                std::string whole = by_sink(h.c, text);
                // Measured in the middle of another input: as a new one, and
                // the converter new after it.
                const char* in = text.data();
                size_t in_left = text.size();
                char one;
                char* to = &one;
                size_t room = 1;
                zenfold_convert_buffer(h.c, &in, &in_left, &to, &room, 0);
                size_t measured = 0;
                ASSERT_EQ(zenfold_convert_measure(h.c, text.data(), text.size(), &measured), ZENFOLD_OK);
                EXPECT_EQ(measured, whole.size());
                EXPECT_TRUE(by_rooms(h.c, text, 7, text.size(), 0) == whole);

                char* all = nullptr;
                size_t all_n = 1;
                ASSERT_EQ(zenfold_convert_all(h.c, text.data(), text.size(), &all, &all_n), ZENFOLD_OK);
                EXPECT_TRUE(std::string(all, all_n) == whole);
                EXPECT_EQ(all[all_n], 0);
                std::free(all);

                zenfold::converter cpp;
                zenfold::options o;
                o.encoding = s.codeset;
                o.keep_line_ends = line_ends == ZENFOLD_KEEP_LINE_ENDS;
                zenfold::table_set set;
                ASSERT_FALSE(zenfold::table_set::load(TABLES + s.set + "/" + s.folder, o, set));
                ASSERT_FALSE(zenfold::converter::make(set, o, cpp));
                std::size_t cpp_measured = 0;
                EXPECT_FALSE(cpp.measure(text, cpp_measured));
                EXPECT_EQ(cpp_measured, whole.size());
                std::string appended = "before:";
                EXPECT_FALSE(cpp.convert_all(text, appended));
                EXPECT_TRUE(appended == "before:" + whole);
            }
}

// The C++ call: in and out left as what remains of each.
TEST(LibraryBuffers, ConvertIntoAdvancesBothViews)
{
    zenfold::table_set set;
    zenfold::converter c;
    ASSERT_FALSE(zenfold::table_set::load(TABLES + "wideall/utf-8", {}, set));
    ASSERT_FALSE(zenfold::converter::make(set, {}, c));
    std::string_view in = "ｶﾞA";
    char room[4];
    std::span<char> out(room);
    EXPECT_EQ(c.convert_into(in, out, false), zenfold::error::output_full); // ガＡ: 6 bytes, ｶ waits for ﾞ
    EXPECT_EQ(std::string(room, 4), "ガ\xef");
    EXPECT_TRUE(in.empty());
    EXPECT_TRUE(out.empty());
    out = room;
    EXPECT_FALSE(c.convert_into(in, out, true));
    EXPECT_EQ(std::string(room, 4 - out.size()), "\xbc\xa1");
    EXPECT_EQ(out.size(), 2u);
    in = "more";
    EXPECT_EQ(c.convert_into(in, out, true), zenfold::error::finished); // input after the last, none taken
    EXPECT_EQ(in, "more");
    EXPECT_EQ(out.size(), 2u);
}

// Held output is dropped by a reset; input after the last is refused and
// left where it is; null pointers are refused.
TEST(LibraryBuffers, ResetFinishedAndArguments)
{
    converter_handle h(SETS[0], ZENFOLD_CRLF);
    std::string first = random_text(SETS[0], 5000, 4), second = random_text(SETS[0], 5000, 5);
    const char* in = first.data();
    size_t in_left = first.size();
    char small[10];
    char* to = small;
    size_t room = sizeof small;
    ASSERT_EQ(zenfold_convert_buffer(h.c, &in, &in_left, &to, &room, 0), ZENFOLD_ERROR_OUTPUT_FULL);
    zenfold_reset(h.c);
    std::string expected = by_sink(h.c, second);
    EXPECT_TRUE(by_rooms(h.c, second, 10, 100, 6) == expected);

    std::string out(expected.size(), '\0');
    in = second.data();
    in_left = second.size();
    to = out.data();
    room = out.size();
    ASSERT_EQ(zenfold_convert_buffer(h.c, &in, &in_left, &to, &room, 1), ZENFOLD_OK);
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(zenfold_convert_buffer(h.c, &in, &in_left, &to, &room, 1), ZENFOLD_OK); // nothing more to write
    in = "x";
    in_left = 1;
    EXPECT_EQ(zenfold_convert_buffer(h.c, &in, &in_left, &to, &room, 1), ZENFOLD_ERROR_FINISHED);
    EXPECT_EQ(in_left, 1u);

    size_t n = 0;
    EXPECT_EQ(zenfold_convert_buffer(nullptr, &in, &in_left, &to, &room, 0), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_EQ(zenfold_convert_buffer(h.c, nullptr, &in_left, &to, &room, 0), ZENFOLD_ERROR_ARGUMENT);
    const char* no_input = nullptr;
    EXPECT_EQ(zenfold_convert_buffer(h.c, &no_input, &in_left, &to, &room, 0), ZENFOLD_ERROR_ARGUMENT);
    char* no_room = nullptr;
    room = 5;
    EXPECT_EQ(zenfold_convert_buffer(h.c, &in, &in_left, &no_room, &room, 0), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_EQ(zenfold_convert_measure(h.c, nullptr, 1, &n), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_EQ(zenfold_convert_measure(h.c, "x", 1, nullptr), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_EQ(zenfold_convert_measure(h.c, nullptr, 0, &n), ZENFOLD_OK);
    EXPECT_EQ(n, 4u); // the two closing line ends alone
}

// Under ZENFOLD_INVALID_STOP the output before the invalid input comes out
// whole in any room, then the error, which stays until a reset.
TEST(LibraryBuffers, InvalidInputAfterTheOutputBeforeIt)
{
    for (const set_case& s : SETS) {
        SCOPED_TRACE(std::string(s.set) + " " + s.folder);
        converter_handle h(s, ZENFOLD_CRLF, ZENFOLD_INVALID_STOP);
        std::string text = valid_text(s, 100000) + "\xff" + valid_text(s, 200); // past the first piece
        int expected_error = ZENFOLD_OK;
        std::string before = by_sink(h.c, text, &expected_error);
        ASSERT_EQ(expected_error, ZENFOLD_ERROR_INVALID_INPUT);
        size_t measured = 0;
        EXPECT_EQ(zenfold_convert_measure(h.c, text.data(), text.size(), &measured), ZENFOLD_ERROR_INVALID_INPUT);
        EXPECT_EQ(measured, before.size());
        for (std::size_t room : {1, 2, 1000, 65536, 300000}) {
            int e = ZENFOLD_OK;
            EXPECT_TRUE(by_rooms(h.c, text, room, 70000, room, &e) == before) << room;
            EXPECT_EQ(e, ZENFOLD_ERROR_INVALID_INPUT);
        }
        char* all = nullptr;
        size_t all_n = 0;
        EXPECT_EQ(zenfold_convert_all(h.c, text.data(), text.size(), &all, &all_n), ZENFOLD_ERROR_INVALID_INPUT);
        EXPECT_EQ(all, nullptr);
    }
}
