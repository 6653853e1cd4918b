// libzenfold's sets by name: zenfold_tables_open and zenfold_sets, the
// root named by ZENFOLD_TABLES (the checkout's tables, or a small tree of
// the test's own).
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

#include "test_support.h"

namespace {

const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables";

// ZENFOLD_TABLES set to folder for the scope, as it was after it.
struct tables_variable {
    std::string before;
    bool was_set;
    explicit tables_variable(const std::string& folder)
    {
        const char* value = std::getenv("ZENFOLD_TABLES");
        was_set = value != nullptr;
        before = value ? value : "";
        setenv("ZENFOLD_TABLES", folder.c_str(), 1);
    }
    ~tables_variable()
    {
        if (was_set)
            setenv("ZENFOLD_TABLES", before.c_str(), 1);
        else
            unsetenv("ZENFOLD_TABLES");
    }
};

// A root of sets: "only8", with a UTF-8 folder alone, "notes" beside it no
// encoding's folder; ".hidden", a set that is not listed; and "bare", a set
// folder holding nothing.
struct small_root {
    temp_dir root;
    small_root()
    {
        for (const char* folder : {"only8", "only8/utf-8", "only8/notes", ".hidden", ".hidden/utf-8", "bare"})
            mkdir(root.file(folder).c_str(), 0700);
        for (const char* file : {"zenkaku.def", "hankaku.def"})
            write_file(root.file(std::string("only8/utf-8/") + file), read_file(TABLES + "/all/utf-8/" + file));
    }
};

// What the set opened by name for codeset makes of input, or the error's
// name and message.
std::string open_and_convert(const std::string& name, const char* codeset, const std::string& input)
{
    zenfold_options o = ZENFOLD_OPTIONS_INIT;
    o.codeset = codeset;
    zenfold_tables* t = nullptr;
    char message[1024];
    int e = zenfold_tables_open_with(name.c_str(), &o, &t, message, sizeof message);
    if (e != ZENFOLD_OK)
        return std::string("error ") + std::to_string(e) + ": " + message;
    zenfold_converter* c = nullptr;
    EXPECT_EQ(zenfold_converter_new(t, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c), ZENFOLD_OK);
    zenfold_tables_free(t);
    char* out = nullptr;
    std::size_t n = 0;
    EXPECT_EQ(zenfold_convert_all(c, input.data(), input.size(), &out, &n), ZENFOLD_OK);
    std::string result(out, n);
    std::free(out);
    zenfold_converter_free(c);
    return result;
}

// Each set's name and its encodings, as zenfold_sets gives them.
std::vector<std::string> listed(int* error = nullptr)
{
    std::vector<std::string> lines;
    int e = zenfold_sets(
        [](void* context, const char* name, const char* const* encodings) {
            std::string line = name;
            for (; *encodings; ++encodings)
                line += std::string(" ") + *encodings;
            static_cast<std::vector<std::string>*>(context)->push_back(line);
            return 0;
        },
        &lines);
    if (error)
        *error = e;
    return lines;
}

} // namespace

TEST(LibrarySets, OpensTheShippedSetsByNameInEachEncoding)
{
    tables_variable variable(TABLES);
    zenfold_tables* t = nullptr;
    ASSERT_EQ(zenfold_tables_open("all", "UTF-8", &t), ZENFOLD_OK);
    zenfold_tables_free(t);
    EXPECT_EQ(open_and_convert("all", "UTF-8", "ＡＢＣ\n"), "ABC\n");
    EXPECT_EQ(open_and_convert("all", "utf8", "ｶﾞｲﾄﾞ"), "ｶﾞｲﾄﾞ");
    EXPECT_EQ(open_and_convert("wideall", "UTF-8", "ｶﾞｲﾄﾞ"), "ガイド");
    EXPECT_EQ(open_and_convert("all", "Shift_JIS", "\x82\x60\x82\x61\x82\x62"), "ABC"); // ＡＢＣ
    EXPECT_EQ(open_and_convert("all", "eucJP", "\xa3\xc1\xa3\xc2\xa3\xc3"), "ABC");
    // A name with '/' is a folder: a set's, or one holding the files.
    EXPECT_EQ(open_and_convert(TABLES + "/all", "SJIS", "\x82\x60"), "A");
    EXPECT_EQ(open_and_convert(TABLES + "/all/utf-8", "UTF-8", "ＡＢＣ"), "ABC");

    zenfold::table_set set;
    zenfold::options o;
    o.encoding = "EUC-JP";
    ASSERT_EQ(zenfold::table_set::open("kana", o, set), std::error_code());
    EXPECT_TRUE(set.loaded());
    std::string out;
    o.encoding = "UTF-8";
    ASSERT_EQ(zenfold::convert_by_name("ひらがな", "hira2kata", o, out), std::error_code());
    EXPECT_EQ(out, "ヒラガナ");
}

TEST(LibrarySets, SaysWhySetsAreNotFound)
{
    small_root tree;
    const std::string& root = tree.root.path;
    tables_variable variable(root);
    struct refusal {
        std::string name;
        const char* codeset;
        std::string expected;
    } cases[] = {
        {"only8", "EUC-JP",
         "error 10: set \"only8\" has no tables for encoding EUC-JP; make them with zenfold-tables -e euc-jp"},
        {root + "/only8", "sjis",
         "error 10: set \"" + root + "/only8\" has no tables for encoding sjis; make them with zenfold-tables -e cp932"},
        {"bare", "UTF-8",
         "error 10: set \"bare\" has no tables for encoding UTF-8; make them with zenfold-tables -e utf-8"},
        {"nosuch", "UTF-8", "error 9: unknown set \"nosuch\"; the sets in " + root + " are: bare only8"},
        {".hidden", "UTF-8", "error 9: unknown set \".hidden\"; the sets in " + root + " are: bare only8"},
        {"", "UTF-8", "error 9: unknown set \"\"; the sets in " + root + " are: bare only8"},
        {"only8", "no-such-codeset", "error 2: unknown encoding \"no-such-codeset\""},
        {root + "/missing", "UTF-8", "error 1: no folder \"" + root + "/missing\""},
        {root + "/bare", "UTF-8",
         "error 1: " + root + "/bare holds no table set (no zenkaku.def, no encoding folders)"},
    };
    for (const refusal& c : cases)
        EXPECT_EQ(open_and_convert(c.name, c.codeset, "x"), c.expected) << c.name << " " << c.codeset;
    EXPECT_EQ(open_and_convert("only8", "UTF-8", "ＡＢＣ"), "ABC");
    EXPECT_EQ(open_and_convert(root + "/only8/", "UTF-8", "ＡＢＣ"), "ABC");

    errno = 0;
    zenfold_tables* t = nullptr;
    EXPECT_EQ(zenfold_tables_open("nosuch", "UTF-8", &t), ZENFOLD_ERROR_NO_SET);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(zenfold_tables_open(nullptr, "UTF-8", &t), ZENFOLD_ERROR_ARGUMENT);
    EXPECT_EQ(t, nullptr);

    zenfold::table_set set;
    zenfold::options o;
    o.encoding = "CP932";
    std::string message;
    EXPECT_EQ(zenfold::table_set::open("only8", o, set, message), zenfold::error::set_encoding);
    EXPECT_EQ(message, "set \"only8\" has no tables for encoding CP932; make them with zenfold-tables -e cp932");
    EXPECT_FALSE(set.loaded());
    EXPECT_EQ(zenfold::make_error_code(zenfold::error::no_set).message(), "no table set of that name");
}

TEST(LibrarySets, ZenfoldTablesNamingNoFolder)
{
    small_root tree;
    tables_variable variable(tree.root.file("missing"));
    EXPECT_EQ(open_and_convert("all", "UTF-8", "x"),
              "error 9: ZENFOLD_TABLES names no folder: " + tree.root.file("missing"));
    int e = ZENFOLD_OK;
    EXPECT_TRUE(listed(&e).empty());
    EXPECT_EQ(e, ZENFOLD_ERROR_NO_SET);
    // A folder given by path needs no root.
    EXPECT_EQ(open_and_convert(TABLES + "/all/utf-8", "UTF-8", "Ａ"), "A");
}

TEST(LibrarySets, ListsTheSetsAndTheirEncodings)
{
    {
        small_root tree;
        tables_variable variable(tree.root.path);
        EXPECT_EQ(listed(), (std::vector<std::string>{"bare", "only8 utf-8"}));
        int calls = 0;
        auto stop = [](void* context, const char*, const char* const*) { return ++*static_cast<int*>(context); };
        EXPECT_EQ(zenfold_sets(stop, &calls), ZENFOLD_OK);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(zenfold_sets(nullptr, nullptr), ZENFOLD_ERROR_ARGUMENT);
    }
    tables_variable variable(TABLES);
    std::vector<std::string> lines = listed();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front(), "all cp932 euc-jp utf-8");
    EXPECT_EQ(lines.back(), "widekana cp932 euc-jp utf-8");
    std::vector<zenfold::set_info> sets;
    ASSERT_EQ(zenfold::sets(sets), std::error_code());
    ASSERT_EQ(sets.size(), lines.size());
    EXPECT_EQ(sets[5].name, "kana");
    EXPECT_EQ(sets[5].encodings, (std::vector<std::string>{"cp932", "euc-jp", "utf-8"}));
}
