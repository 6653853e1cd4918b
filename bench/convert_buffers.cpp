// Speed and memory of libzenfold's whole-input and caller's-buffer calls
// against its streaming path, on one text by one set.
//
//   convert_buffers FILE SET_FOLDER [ROUNDS]
//
// First the peak resident memory beyond the input read (getrusage) of one
// zenfold_convert_all alone; then the speed, best of ROUNDS (3) each, of
// zenfold_convert_all, the C++ convert_all into a string,
// zenfold_convert_buffer in rooms of 64 KiB, zenfold_convert_measure, and
// zenfold_convert into a sink that only counts. The set's folder is read
// as UTF-8, line ends kept. Prints one line a figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zenfold/zenfold.h>
#include <zenfold/zenfold.hpp>

namespace {

double seconds_of(auto f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void check(int e, const char* what)
{
    if (e != ZENFOLD_OK) {
        std::fprintf(stderr, "%s: %s\n", what, zenfold_strerror(e));
        std::exit(1);
    }
}

size_t all(zenfold_converter* c, const std::string& text)
{
    char* out = nullptr;
    size_t n = 0;
    check(zenfold_convert_all(c, text.data(), text.size(), &out, &n), "zenfold_convert_all");
    std::free(out);
    return n;
}

size_t in_rooms(zenfold_converter* c, const std::string& text)
{
    static std::vector<char> room(64 * 1024);
    zenfold_reset(c);
    const char* in = text.data();
    size_t in_left = text.size(), written = 0;
    int e;
    do {
        char* out = room.data();
        size_t out_left = room.size();
        e = zenfold_convert_buffer(c, &in, &in_left, &out, &out_left, 1);
        written += room.size() - out_left;
    } while (e == ZENFOLD_ERROR_OUTPUT_FULL);
    check(e, "zenfold_convert_buffer");
    return written;
}

size_t measured(zenfold_converter* c, const std::string& text)
{
    size_t n = 0;
    check(zenfold_convert_measure(c, text.data(), text.size(), &n), "zenfold_convert_measure");
    return n;
}

size_t counted(zenfold_converter* c, const std::string& text)
{
    size_t n = 0;
    auto count = [](void* context, const unsigned char*, size_t k) {
        *static_cast<size_t*>(context) += k;
        return 0;
    };
    zenfold_reset(c);
    check(zenfold_convert(c, text.data(), text.size(), count, &n), "zenfold_convert");
    check(zenfold_finish(c, count, &n), "zenfold_finish");
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: convert_buffers FILE SET_FOLDER [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    std::string text(static_cast<size_t>(file.tellg()), '\0'); // read at its size: no growth in the peak
    file.seekg(0);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    zenfold_tables* tables = nullptr;
    zenfold_converter* c = nullptr;
    check(zenfold_tables_load(argv[2], "UTF-8", 3, &tables), "zenfold_tables_load");
    check(zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &c), "zenfold_converter_new");
    long before = peak_kib();
    size_t n = all(c, text);
    long after = peak_kib();
    std::printf("input %zu bytes, output %zu bytes\n", text.size(), n);
    std::printf("zenfold_convert_all peak RSS beyond the input: %.1f MiB (output %.1f MiB)\n",
                (after - before) / 1024.0, n / 1048576.0);
    zenfold::table_set set;
    zenfold::converter cpp;
    check(zenfold::table_set::load(argv[2], {}, set).value(), "zenfold::table_set::load");
    check(zenfold::converter::make(set, {}, cpp).value(), "zenfold::converter::make");
    auto whole_string = [&] {
        std::string out;
        check(cpp.convert_all(text, out).value(), "zenfold::converter::convert_all");
        return out.size();
    };
    struct {
        const char* name;
        std::function<size_t()> run;
    } ways[] = {{"zenfold_convert_all", [&] { return all(c, text); }},
                {"zenfold::converter::convert_all", whole_string},
                {"zenfold_convert_buffer, 64 KiB rooms", [&] { return in_rooms(c, text); }},
                {"zenfold_convert_measure", [&] { return measured(c, text); }},
                {"zenfold_convert, counting sink", [&] { return counted(c, text); }}};
    for (const auto& way : ways) {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            size_t got = 0;
            double t = seconds_of([&] { got = way.run(); });
            if (got != n) {
                std::fprintf(stderr, "%s: %zu bytes, not %zu\n", way.name, got, n);
                return 1;
            }
            best = std::min(best, t);
        }
        std::printf("%-40s %6.2f GB/s\n", way.name, text.size() / best / 1e9);
    }
    zenfold_converter_free(c);
    zenfold_tables_free(tables);
}
