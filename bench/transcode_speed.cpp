// The transcoder against the C library's iconv(3), in blocks of 64 KiB,
// on the same text in each direction (and the transcoder without its
// vector steps, its plain loop alone):
//
//   transcode_speed UTF8 CP932 EUCJP [ROUNDS]
//
// UTF8, CP932 and EUCJP hold one text in the three encodings (all of it
// mappable in each). Prints one line a direction: MB/s of the transcoder
// and of iconv(3), each the best of ROUNDS (5), and their ratio; exit
// status 1 when the transcoder's output is not iconv's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>
#include <vector>

#include "transcode.h"

using namespace zenfold::detail;

namespace {

constexpr std::size_t BLOCK = 64 * 1024;

std::string read_all(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Where the output goes: kept whole to compare, or counted only to time.
struct output {
    bool keep = false;
    std::string bytes;
    std::size_t count = 0;

    void take(const char* p, std::size_t n)
    {
        if (keep)
            bytes.append(p, n);
        count += n;
    }
};

int sink(void* context, const unsigned char* bytes, std::size_t n)
{
    static_cast<output*>(context)->take(reinterpret_cast<const char*>(bytes), n);
    return 0;
}

output by_transcoder(transcoder& t, const std::string& text, bool keep)
{
    output out;
    out.keep = keep;
    restart_transcoder(t);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += BLOCK) {
        std::size_t n = std::min(BLOCK, text.size() - at);
        if (transcode(t, p + at, n, at + n < text.size(), sink, &out) != transcode_end::done)
            std::exit(2);
    }
    return out;
}

// iconv(3) a block at a time into a buffer of 64 KiB, a character cut at a
// block's end carried to the next.
output by_iconv(iconv_t cd, const std::string& text, bool keep)
{
    output out;
    out.keep = keep;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in_buffer(BLOCK + 16), out_buffer(BLOCK);
    std::size_t carried = 0;
    for (std::size_t at = 0; at < text.size(); at += BLOCK) {
        std::size_t n = std::min(BLOCK, text.size() - at);
        text.copy(in_buffer.data() + carried, n, at);
        char* in = in_buffer.data();
        std::size_t left = carried + n;
        while (left > 0) {
            char* o = out_buffer.data();
            std::size_t room = out_buffer.size();
            std::size_t r = iconv(cd, &in, &left, &o, &room);
            out.take(out_buffer.data(), (std::size_t)(o - out_buffer.data()));
            if (r == (std::size_t)-1 && errno != E2BIG)
                break;
        }
        carried = left;
        std::copy(in, in + left, in_buffer.data());
    }
    return out;
}

template <class Run>
double best_mbs(std::size_t bytes, int rounds, Run run)
{
    double best = 0;
    for (int k = 0; k < rounds; ++k) {
        auto start = std::chrono::steady_clock::now();
        run();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, bytes / took.count() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: transcode_speed UTF8 CP932 EUCJP [ROUNDS]\n");
        return 2;
    }
    int rounds = argc == 5 ? std::atoi(argv[4]) : 5;
    std::string utf8 = read_all(argv[1]), cp932 = read_all(argv[2]), euc = read_all(argv[3]);
    struct direction {
        const char* from;
        const char* to;
        const std::string& text;
    };
    const direction directions[] = {{"CP932", "UTF-8", cp932}, {"EUC-JP", "UTF-8", euc}, {"UTF-8", "CP932", utf8}};
    int status = 0;
    for (const direction& d : directions) {
        transcode_options plain_options{d.from, d.to};
        plain_options.vectors = false;
        transcoder* t = new_transcoder({d.from, d.to});
        transcoder* plain = new_transcoder(plain_options);
        iconv_t cd = iconv_open(d.to, d.from);
        if (!t || !plain || cd == (iconv_t)-1)
            return 2;
        std::string model = by_iconv(cd, d.text, true).bytes;
        bool same = by_transcoder(*t, d.text, true).bytes == model && by_transcoder(*plain, d.text, true).bytes == model;
        status |= !same;
        double transcoder_mbs = best_mbs(d.text.size(), rounds, [&] { by_transcoder(*t, d.text, false); });
        double plain_mbs = best_mbs(d.text.size(), rounds, [&] { by_transcoder(*plain, d.text, false); });
        double iconv_mbs = best_mbs(d.text.size(), rounds, [&] { by_iconv(cd, d.text, false); });
        std::printf("%s -> %s\t%zu bytes\ttranscoder %.0f MB/s (plain loop %.0f)\ticonv(3) %.0f MB/s\t%.1fx%s\n",
                    d.from, d.to, d.text.size(), transcoder_mbs, plain_mbs, iconv_mbs, transcoder_mbs / iconv_mbs,
                    same ? "" : "\tOUTPUT DIFFERS");
        iconv_close(cd);
        free_transcoder(plain);
        free_transcoder(t);
    }
    return status;
}
