// A shipped set loaded, and a text converted by it in pieces of random
// sizes or whole, for the library's tests of its converters' options.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <zenfold/zenfold.hpp>

namespace library_runs {

inline const std::string TABLES = ZENFOLD_SOURCE_DIR "/tables/";

inline zenfold::table_set load(const char* set, const char* folder, const char* codeset)
{
    zenfold::options o;
    o.encoding = codeset;
    zenfold::table_set t;
    EXPECT_FALSE(zenfold::table_set::load(TABLES + set + "/" + folder, o, t));
    return t;
}

// What a conversion wrote, the error that ended it, and what it found.
struct outcome {
    std::string out;
    std::error_code error;
    zenfold::converter::invalid_found found;
    zenfold::converter::unmappable_found unmappable;
};

// text by set under o, given in pieces of 0 to 9 bytes drawn by cut (all of
// it at once for none), stopping at the first error.
inline outcome run(const zenfold::table_set& set, const zenfold::options& o, const std::string& text,
                   std::mt19937* cut = nullptr)
{
    zenfold::converter c;
    EXPECT_FALSE(zenfold::converter::make(set, o, c));
    outcome r;
    for (std::size_t at = 0; at < text.size() && !r.error;) {
        std::size_t n = cut ? std::uniform_int_distribution<std::size_t>(0, 9)(*cut) : text.size();
        n = std::min(n, text.size() - at);
        r.error = c.convert(std::string_view(text).substr(at, n), r.out);
        at += n;
    }
    if (!r.error)
        r.error = c.finish(r.out);
    r.found = c.invalid();
    r.unmappable = c.unmappable();
    return r;
}

} // namespace library_runs
