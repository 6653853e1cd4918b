// two_sets [TABLES]: converts the same strings by two table sets at once,
// each in a thread of its own: all (full-width to half-width) and wideall
// (half-width to full-width), both UTF-8, from the folder TABLES, else the
// sets installed with the library, found by name.
#include <zenfold/zenfold.hpp>

#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

const std::vector<std::string> texts = {"ＡＢＣ　カナ", "ｶﾞｲﾄﾞ 123"};

struct run {
    std::string name;
    zenfold::table_set set;
    std::vector<std::string> results{texts.size()};
    std::error_code error;
};

// A converter of its own in each thread; a set could be shared as well.
void convert_texts(run& r, const zenfold::options& o)
{
    zenfold::converter c;
    r.error = zenfold::converter::make(r.set, o, c);
    for (std::size_t i = 0; i < texts.size() && !r.error; ++i)
        r.error = c.convert_all(texts[i], r.results[i]);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string tables = argc > 1 ? std::string(argv[1]) + "/" : "";
    zenfold::options o;
    o.table_lines = 3; // the third lines join ｶ and ﾞ into ガ
    std::vector<run> runs(2);
    runs[0].name = "all";
    runs[1].name = "wideall";
    for (run& r : runs) {
        const std::string set = tables + r.name; // a set's folder, given with a '/', or a name
        std::string message;
        if (std::error_code e = zenfold::table_set::open(set, o, r.set, message)) {
            std::cerr << "two_sets: " << set << ": " << message << '\n';
            return 1;
        }
    }

    std::vector<std::thread> threads;
    for (run& r : runs)
        threads.emplace_back(convert_texts, std::ref(r), std::cref(o));
    for (std::thread& t : threads)
        t.join();

    for (const run& r : runs) {
        if (r.error) {
            std::cerr << "two_sets: " << r.name << ": " << r.error.message() << '\n';
            return 1;
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            std::cout << r.name << ": " << texts[i] << " -> " << r.results[i] << '\n';
    }
    return 0;
}
