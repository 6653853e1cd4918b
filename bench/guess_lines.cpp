// Counts of the encoding guess on every line of a text, and every run of
// two and three lines, with each locale's encoding first and with none:
// how many are told right, left untold, read in another encoding they are
// valid in, and read in one they are not valid in (by the C library's
// iconv), which must be none.
//
//   guess_lines FILE ENCODING
//
// FILE holds text in ENCODING (utf-8, cp932 or euc-jp); its lines end in
// line feeds. Prints one line a run length and first, tab-separated:
// lines, first, inputs, ascii, right, untold, other_valid, invalid.
// Exit status 1 when an input is read in an encoding it is not valid in.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>
#include <vector>

#include "encoding_guess.h"

using namespace zenfold::detail;

namespace {

// Whether bytes are whole characters of an encoding, as iconv reads them.
class validity {
public:
    explicit validity(const char* encoding) : cd_(iconv_open("UTF-32LE", encoding)) {}
    ~validity() { iconv_close(cd_); }
    validity(const validity&) = delete;
    validity& operator=(const validity&) = delete;

    bool reads(const std::string& bytes)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = bytes.size();
        while (in_left > 0) {
            char* out = out_;
            std::size_t out_left = sizeof out_;
            if (iconv(cd_, &in, &in_left, &out, &out_left) == (std::size_t)-1 && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
    char out_[4096];
};

struct tally {
    long long inputs = 0, ascii = 0, right = 0, untold = 0, other_valid = 0, invalid = 0;
};

constexpr guessed_encoding FIRSTS[] = {guessed_encoding::utf8, guessed_encoding::shift_jis, guessed_encoding::euc_jp,
                                       guessed_encoding::unknown};

const char* first_name(guessed_encoding first)
{
    return first == guessed_encoding::unknown ? "none (-e auto)" : guessed_folder(first);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || guess_of_folder(argv[2]) == guessed_encoding::unknown) {
        std::fprintf(stderr, "usage: guess_lines FILE utf-8|cp932|euc-jp\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size())
            starts.push_back(i + 1);
    starts.push_back(text.size());
    guessed_encoding own = guess_of_folder(argv[2]);
    validity utf8("UTF-8"), cp932("CP932"), euc("EUC-JP");
    auto valid_in = [&](guessed_encoding e, const std::string& bytes) {
        return (e == guessed_encoding::utf8 ? utf8 : e == guessed_encoding::shift_jis ? cp932 : euc).reads(bytes);
    };
    int status = 0;
    for (std::size_t run = 1; run <= 3; ++run) {
        tally tallies[4];
        for (std::size_t i = 0; i + run < starts.size(); ++i) {
            std::string input = text.substr(starts[i], starts[i + run] - starts[i]);
            guess_counts counts;
            count_guess_bytes(counts, (const unsigned char*)input.data(), input.size());
            end_guess_input(counts);
            for (int f = 0; f < 4; ++f) {
                tally& t = tallies[f];
                ++t.inputs;
                if (!counts.high) {
                    ++t.ascii;
                    continue;
                }
                guessed_encoding got = guess_with_first(counts, FIRSTS[f]);
                if (got == own)
                    ++t.right;
                else if (got == guessed_encoding::unknown)
                    ++t.untold;
                else if (valid_in(got, input))
                    ++t.other_valid;
                else
                    ++t.invalid;
            }
        }
        for (int f = 0; f < 4; ++f) {
            const tally& t = tallies[f];
            std::printf("%zu\t%s\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\n", run, first_name(FIRSTS[f]), t.inputs, t.ascii,
                        t.right, t.untold, t.other_valid, t.invalid);
            status = t.invalid > 0 ? 1 : status;
        }
    }
    return status;
}
