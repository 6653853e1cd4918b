// The guess of a whole regular file (count_guess_file), which checks
// Shift_JIS and EUC-JP before it counts: the same answer in every locale as
// the readings counted byte by byte, and the same of what the commands read
// of the counts, for the set folders' files, random text and big files cut
// at the file's reads.
#include "guess_file.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "encoding_guess.h"
#include "test_support.h"

using namespace zenfold::detail;

namespace {

using enum guessed_encoding;

guess_counts counted_bytes(const std::vector<std::string>& files)
{
    guess_counts counts;
    for (const std::string& bytes : files) {
        count_guess_bytes(counts, (const unsigned char*)bytes.data(), bytes.size());
        end_guess_input(counts);
    }
    return counts;
}

// The files counted one after another into one count, as the commands
// count a set's two table files.
guess_counts counted_files(const std::vector<std::string>& files)
{
    temp_dir dir;
    guess_counts counts;
    for (const std::string& bytes : files) {
        write_file(dir.file("f"), bytes);
        int fd = open(dir.file("f").c_str(), O_RDONLY);
        EXPECT_TRUE(count_guess_file(fd, counts));
        close(fd);
    }
    return counts;
}

// The guess in each locale, and what else the commands read of the counts:
// of files none of which is UTF-8 (which has only its own reading counted),
// which reading has an invalid byte, and the first bytes. Returns whether
// the file's characters were left uncounted, its encoding found by checks.
bool expect_same_guess(const std::vector<std::string>& files, const std::string& shown)
{
    guess_counts bytes = counted_bytes(files), file = counted_files(files);
    guessed_encoding guess = guess_from(bytes);
    bool checked = guess != unknown && counts_reading(file, guess).multibyte < counts_reading(bytes, guess).multibyte;
    for (guessed_encoding first : {unknown, utf8, shift_jis, euc_jp})
        EXPECT_EQ(guess_with_first(file, first), guess_with_first(bytes, first)) << (int)first << " " << shown;
    EXPECT_EQ(guess_from(file), guess_from(bytes)) << shown;
    EXPECT_EQ(file.high, bytes.high) << shown;
    for (const std::string& one : files)
        if (counted_bytes({one}).utf8.invalid == 0)
            return checked;
    for (guessed_encoding e : {utf8, shift_jis, euc_jp})
        EXPECT_EQ(counts_reading(file, e).invalid > 0, counts_reading(bytes, e).invalid > 0) << (int)e << " " << shown;
    EXPECT_EQ(std::string((const char*)file.start, (std::size_t)file.start_length),
              std::string((const char*)bytes.start, (std::size_t)bytes.start_length))
        << shown;
    return checked;
}

std::vector<std::string> set_files()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZENFOLD_SOURCE_DIR "/tables"))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    EXPECT_GT(files.size(), 30u);
    return files;
}

// Each file alone, joined to another, and a folder's two counted into one
// as the commands count them.
TEST(GuessFile, TheSetFiles)
{
    std::vector<std::string> files = set_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string text = read_file(files[i]);
        expect_same_guess({text}, files[i]);
        expect_same_guess({text + read_file(files[(i + 1) % files.size()])}, files[i] + " and the next");
        std::filesystem::path path(files[i]);
        if (path.filename() == "zenkaku.def")
            expect_same_guess({text, read_file(path.parent_path() / "hankaku.def")}, files[i] + " then hankaku.def");
    }
}

// Files that are valid in one encoding, or almost: Japanese text of one
// encoding with now and then a character of the other, a stray byte or a
// cut one; of a byte order mark; in two files, the first not valid.
TEST(GuessFile, RandomTextOfEachEncoding)
{
    const char* sjis[] = {"\x82\xa0", "\x8a\xbf", "\x83\x4a", "\x81\x42", "\xb1", "\x88\x9f", "\xe0\x40", "\x89\x89"};
    const char* euc[] = {"\xa4\xa2", "\xb4\xc1", "\xa5\xab", "\xa1\xa3", "\x8e\xb1", "\xb0\xa1", "\x8f\xb0\xa1"};
    const char* odd[] = {"\x80", "\xff", "\xa4", "\x82", "\x8f\xa1\xa1", "\xed\x40", "\xe3\x81\x82", "\xa4\xa2"};
    std::mt19937 random(11);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        bool euc_text = random() % 2 != 0;
        std::string text = random() % 10 == 0 ? "\xff\xfe" : "";
        // Files of one read are counted whole; the others checked first.
        std::size_t length = round % 4 == 0 ? 262144 + random() % 150000 : random() % 3000;
        while (text.size() < length) {
            int pick = (int)(random() % 100);
            if (pick < 40)
                text += std::string(1 + random() % 40, 'a');
            else if (pick < 99 || length > 262144)
                text += euc_text ? euc[random() % 7] : sjis[random() % 8];
            else
                text += odd[random() % 8];
        }
        if (length > 262144 && random() % 3 == 0) // one odd character somewhere
            text.insert(random() % text.size(), odd[random() % 8]);
        checked += expect_same_guess({text}, show_bytes(text.substr(0, 80)));
        if (round % 8 == 0)
            expect_same_guess({"\x82\xa0\x80", text}, "after a stray byte: " + show_bytes(text.substr(0, 80)));
    }
    EXPECT_GT(checked, 20);
}

// A file of more than one read: a fault or a cut character at the edge of
// a read, or at the end of the file, in each encoding.
TEST(GuessFile, BigFilesAcrossTheirReads)
{
    // (EUC-JP's A1FE is no Shift_JIS.)
    for (const char* run : {"\x82\xa0\x8a\xbf text \x83\x4a\n", "\xa4\xa2\xb4\xc1 text \xa5\xab\xa1\xfe\n"}) {
        std::string good;
        while (good.size() < 600000)
            good += run;
        for (std::size_t at : {std::size_t{262143}, std::size_t{262144}, std::size_t{262145}, good.size()})
            for (const char* fault : {"", "\x80", "\x82", "\xa4", "\x8f\xa1"}) {
                std::string text = good.substr(0, at) + fault + good.substr(at);
                bool checked = expect_same_guess({text}, std::to_string(at) + " " + show_bytes(fault));
                EXPECT_TRUE(checked || *fault != 0) << "a valid file's characters counted";
            }
    }
}

} // namespace
