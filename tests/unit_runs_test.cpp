// The code-unit walks' vector runs: each vector walk this processor has
// against the plain one on random 2-byte text and on half-width kana thick
// with sound marks, and whole conversions with each of them and with the
// table walk alone, alike, room cut short too.
#include "unit_runs.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codeset_names.h"
#include "tables.h"
#include "unit_convert.h"
#include "unit_tables.h"

using namespace zenfold::detail;

namespace {

struct named_walk {
    const char* name;
    unit_runs walk;
    std::size_t step;
};

// The vector walks this processor has; the plain one first where asked.
std::vector<named_walk> vector_walks(bool plain = false)
{
    std::vector<named_walk> all;
    if (plain)
        all.push_back({"plain", unit_runs_plain, 1});
    for (named_walk w : {named_walk{"SSE2", unit_runs_sse2(), 8}, named_walk{"AVX2", unit_runs_avx2(), 16},
                         named_walk{"AVX-512", unit_runs_avx512(), 32}})
        if (w.walk)
            all.push_back(w);
    return all;
}

// A set of the checkout's, read as UTF-8, with its code-unit tables.
struct unit_set {
    conversion_tables_ptr tables = new_conversion_tables();
    std::unique_ptr<unit_tables> units = std::make_unique<unit_tables>();

    explicit unit_set(const std::string& name)
    {
        encoding enc;
        EXPECT_TRUE(encoding_for_codeset("UTF-8", enc));
        std::string dir = ZENFOLD_SOURCE_DIR "/tables/" + name + "/utf-8/";
        int lines = name.starts_with("wide") ? 3 : 2; // the sets that join pairs have a third line
        EXPECT_EQ(load_table((dir + "zenkaku.def").c_str(), tables->zenkaku, enc, lines), 0);
        EXPECT_EQ(load_table((dir + "hankaku.def").c_str(), tables->hankaku, enc, lines), 0);
        index_tables(*tables, enc);
        EXPECT_TRUE(prepare_unit_tables(*tables, *units));
    }
};

const char* const SET_NAMES[] = {"all", "wideall", "kana", "widekana", "hira2kata", "wide", "ascii"};

// Text of the characters the sets touch, in runs (ASCII, kana of both
// widths and their sound marks, full-width forms, CJK punctuation), with
// others between (ideographs, Latin-1, surrogates, anything).
std::vector<std::uint16_t> random_text(std::mt19937& random, std::size_t n)
{
    static const std::uint16_t LOW[] = {0x20, 0x3000, 0x3041, 0x309b, 0x30a1, 0xff01, 0xff61, 0xff9e, 0xffe0, 0x4e00,
                                        0xa0, 0xd800, 0};
    static const std::uint16_t SPAN[] = {0x5f, 0x40, 0x56, 2, 0x5c, 0x5e, 0x3f, 2, 7, 0x100, 0x60, 0x800, 0xffff};
    std::vector<std::uint16_t> text;
    while (text.size() < n) {
        std::size_t kind = random() % std::size(LOW);
        for (std::size_t run = 1 + random() % 40; run > 0 && text.size() < n; --run)
            text.push_back((std::uint16_t)(LOW[kind] + random() % (SPAN[kind] + 1u)));
    }
    return text;
}

std::uint32_t classes_of(std::uint32_t given)
{
    return unit_classes(given & UNIT_FIRST) | (given & (UNIT_ABOVE_7F | UNIT_ABOVE_FF | UNIT_ABOVE_FFFF));
}

// Each walk on text against the plain one, writing into room chosen at
// random and measuring.
void expect_walks_as_plain(const unit_tables& u, const std::vector<std::uint16_t>& text, std::mt19937& random)
{
    std::size_t n = text.size();
    for (bool store : {true, false}) {
        std::size_t room = store ? random() % (2 * n + 80) : 0;
        std::size_t o = 0;
        unit_run_count whole;
        std::vector<std::uint16_t> plain_out(2 * n + 80);
        std::size_t plain = store ? plain_units<true>(text.data(), 0, n, n, plain_out.data(), o, room, u.ranges,
                                                      u.outcome, whole)
                                  : plain_units<false>(text.data(), 0, n, n, nullptr, o, 0, u.ranges, u.outcome, whole);
        for (const named_walk& w : vector_walks(true)) {
            SCOPED_TRACE(std::string(w.name) + (store ? ", writing" : ", measuring"));
            std::vector<std::uint16_t> out(2 * n + 80, 0xabcd);
            unit_run_count count;
            std::size_t taken =
                w.walk(text.data(), n, store ? out.data() : nullptr, room, u.ranges, u.outcome, count);
            // No further than the plain walk, and short of it only by
            // less than a step, or where the room may not hold a step.
            ASSERT_LE(taken, plain);
            if (!store || room >= count.written + 2 * w.step) {
                EXPECT_LT(plain - taken, w.step);
            }
            // What it took is what the plain walk makes of those units.
            unit_run_count same;
            std::size_t at = 0;
            std::vector<std::uint16_t> expected(2 * n + 80);
            std::size_t to = store ? plain_units<true>(text.data(), 0, taken, n, expected.data(), at, room, u.ranges,
                                                       u.outcome, same)
                                   : plain_units<false>(text.data(), 0, taken, n, nullptr, at, 0, u.ranges,
                                                        u.outcome, same);
            ASSERT_EQ(to, taken);
            EXPECT_EQ(classes_of(count.given), classes_of(same.given));
            EXPECT_EQ(count.given & UNIT_FIRST, same.given & UNIT_FIRST);
            EXPECT_EQ(count.grown, same.grown);
            if (!store)
                continue;
            ASSERT_EQ(count.written, at);
            EXPECT_EQ(std::vector<std::uint16_t>(out.begin(), out.begin() + (long)at),
                      std::vector<std::uint16_t>(expected.begin(), expected.begin() + (long)at));
            for (std::size_t k = room; k < out.size(); ++k)
                ASSERT_EQ(out[k], 0xabcd) << "written past the room at " << k;
        }
    }
}

TEST(UnitRuns, EveryWalkTakesWhatThePlainStepsDo)
{
    std::mt19937 random(11);
    for (const char* name : SET_NAMES) {
        SCOPED_TRACE(name);
        unit_set set(name);
        for (int round = 0; round < 400; ++round)
            expect_walks_as_plain(*set.units, random_text(random, random() % 300), random);
    }
}

// Half-width kana thick with sound marks, as in half-width text: pairs
// that join (ｶﾞ, ﾊﾟ, ｳﾞ) side by side and across a step's end, marks
// after a pair (ｶﾞﾞ) and after kana they do not join (ｱﾞ), among
// ASCII, hiragana and a full-width form.
std::vector<std::uint16_t> marked_kana(std::mt19937& random, std::size_t n)
{
    static const std::uint16_t UNITS[] = {0xff76, 0xff8a, 0xff73, 0xff71, 0xff9e, 0xff9f, 0xff9e, 0xff9f, 0x61, 0x3042,
                                          0xff21};
    std::vector<std::uint16_t> text;
    while (text.size() < n)
        text.push_back(UNITS[random() % std::size(UNITS)]);
    return text;
}

TEST(UnitRuns, EveryWalkJoinsPairsAsThePlainStepsDo)
{
    std::mt19937 random(13);
    for (const char* name : {"wideall", "widekana"}) {
        SCOPED_TRACE(name);
        unit_set set(name);
        for (int round = 0; round < 300; ++round)
            expect_walks_as_plain(*set.units, marked_kana(random, random() % 200), random);
        // A mark that ends one pair and begins another (ﾞﾞ joined too):
        // after ｶﾞ, the next ﾞ begins no pair of its own.
        auto both = std::make_unique<unit_tables>(*set.units);
        unit_ranges& r = both->ranges;
        both->outcome[0xff9e] |= UNIT_JOINS;
        ASSERT_LT(r.pair_count, RUN_PAIRS);
        std::uint32_t key = 0xff9eu << 16 | 0xff9e;
        auto* at = std::lower_bound(r.pair_keys, r.pair_keys + r.pair_count, key);
        auto place = at - r.pair_keys;
        std::copy_backward(at, r.pair_keys + r.pair_count, r.pair_keys + r.pair_count + 1);
        std::copy_backward(r.pair_to + place, r.pair_to + r.pair_count, r.pair_to + r.pair_count + 1);
        *at = key;
        r.pair_to[place] = 0x30fc;
        ++r.pair_count;
        prepare_unit_windows(both->outcome, r);
        for (int round = 0; round < 300; ++round)
            expect_walks_as_plain(*both, marked_kana(random, random() % 200), random);
    }
}

// The bytes of the conversion of text with the walk given (null: the
// table walk alone) at out_width into room, and what lies past the room.
std::vector<unsigned char> converted(const unit_set& set, unit_runs walk, const std::vector<std::uint16_t>& text,
                                     int out_width, std::size_t room, unit_measure& m, bool& fits)
{
    set.units->runs = walk;
    std::vector<unsigned char> bytes((room + 40) * (std::size_t)out_width, 0xee);
    fits = convert_units(*set.tables, *set.units, 2, text.data(), text.size(), out_width, bytes.data(), room, m);
    return bytes;
}

TEST(UnitRuns, ConversionsWithEachWalkAgreeWithTheTableWalk)
{
    std::mt19937 random(12);
    for (const char* name : SET_NAMES) {
        unit_set set(name);
        unit_runs best = set.units->runs;
        for (int round = 0; round < 150; ++round) {
            std::vector<std::uint16_t> text = random_text(random, random() % 400);
            unit_measure expected_measure = [&] {
                set.units->runs = nullptr;
                return measure_units(*set.tables, *set.units, 2, text.data(), text.size());
            }();
            for (const named_walk& w : vector_walks()) {
                SCOPED_TRACE(std::string(name) + ", " + w.name);
                set.units->runs = w.walk;
                unit_measure m = measure_units(*set.tables, *set.units, 2, text.data(), text.size());
                EXPECT_EQ(m.length, expected_measure.length);
                EXPECT_EQ(m.most, expected_measure.most);
                // Room for all of it, and cut short at any place.
                for (std::size_t room : {m.length, (std::size_t)(random() % (m.length + 1))}) {
                    for (int width : {1, 2, 4}) {
                        unit_measure a, b;
                        bool fits_a, fits_b;
                        auto plain = converted(set, nullptr, text, width, room, a, fits_a);
                        auto fast = converted(set, w.walk, text, width, room, b, fits_b);
                        EXPECT_EQ(fast, plain) << "room " << room << ", width " << width;
                        EXPECT_EQ(fits_b, fits_a);
                        EXPECT_EQ(b.length, a.length);
                        EXPECT_EQ(b.most, a.most);
                    }
                }
            }
        }
        set.units->runs = best;
    }
}

} // namespace
