#include "locale_select.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zenfold::detail;

namespace {

const char* const locale_variables[] = {"LC_ALL",     "LC_CTYPE", "LC_COLLATE",  "LC_MONETARY",
                                        "LC_NUMERIC", "LC_TIME",  "LC_MESSAGES", "LANG"};

// Sets exactly the given NAME=value variables among the locale variables.
encoding select_with(const std::vector<std::string>& settings)
{
    for (const char* variable : locale_variables)
        unsetenv(variable);
    for (const std::string& setting : settings) {
        std::size_t eq = setting.find('=');
        setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
    }
    encoding enc;
    enc.kind = encoding_kind::single_byte; // so that a choice of UTF-8 shows
    select_locale(enc);
    for (const char* variable : locale_variables)
        unsetenv(variable);
    return enc;
}

TEST(SelectLocale, TakesLcAllThenTheCategoryThenLang)
{
    struct {
        std::vector<std::string> settings;
        encoding_kind kind;
    } cases[] = {
        {{}, encoding_kind::utf8},
        {{"LANG=ja_JP.SJIS"}, encoding_kind::double_byte},
        {{"LANG=ja_JP.SJIS", "LC_CTYPE=ja_JP.eucJP"}, encoding_kind::euc_jp},
        {{"LC_ALL=", "LC_CTYPE=ja_JP.eucJP", "LANG=ja_JP.UTF-8"}, encoding_kind::euc_jp},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP.SJIS"}, encoding_kind::double_byte},
        {{"LC_ALL=ja_JP.SJIS", "LC_CTYPE=ja_JP.eucJP"}, encoding_kind::double_byte},
        {{"LC_ALL=C", "LANG=ja_JP.SJIS"}, encoding_kind::utf8},
        {{"LC_ALL=POSIX", "LANG=ja_JP.SJIS"}, encoding_kind::utf8},
        {{"LC_ALL=C.utf8"}, encoding_kind::utf8},
        {{"LANG=.932"}, encoding_kind::double_byte},
        {{"LANG=Japanese_Japan.932"}, encoding_kind::double_byte},
        {{"LANG=en_US.UTF-8@euro"}, encoding_kind::utf8},
        {{"LANG=ru_RU.KOI8-R"}, encoding_kind::single_byte},
        // the other categories must load too, or the whole setting is abandoned
        {{"LC_CTYPE=ja_JP.SJIS", "LC_TIME=no_SUCH.locale"}, encoding_kind::utf8},
        {{"LC_CTYPE=ja_JP.SJIS", "LC_MESSAGES=nonexistent"}, encoding_kind::utf8},
        {{"LC_ALL=nonexistent", "LANG=ja_JP.SJIS"}, encoding_kind::utf8},
        {{"LANG=ja_JP.UTF-16"}, encoding_kind::utf8},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& s : c.settings)
            shown += s + " ";
        EXPECT_EQ(select_with(c.settings).kind, c.kind) << shown;
    }
}

TEST(SelectLocale, ALocaleTheSystemKnowsGivesItsCodeset)
{
    encoding enc;
    ASSERT_TRUE(load_locale_name("C.utf8", LC_CTYPE_MASK, &enc));
    EXPECT_EQ(enc.kind, encoding_kind::utf8);
    EXPECT_FALSE(load_locale_name("xx_XX", LC_CTYPE_MASK, &enc));
}

} // namespace
