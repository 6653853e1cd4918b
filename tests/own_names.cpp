// A program with names of its own that the library's core also uses, linked
// with the static library, converting: ./own_names TABLES_FOLDER. The core's
// names are in its namespace, so these are the program's alone. Were one of
// them a global name of the library again, this would not link (multiple
// definition), and the build fails; or, for a function that the library
// calls and that no other need takes from the archive (read_line), the
// linker would give the library this one, and the conversion fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zenfold/zenfold.h>

// The program's list of codesets, its table of kernels, and a line reader
// over a type of its own.
const char* known_codesets[] = {"plain", nullptr};
int block_kernels[3] = {4, 2, 1};

struct text_input {
    const wchar_t* text;
};

int read_line(text_input& stream, wchar_t* buffer, int capacity, int& length)
{
    length = 0;
    while (length < capacity && stream.text[length] && stream.text[length] != L'\n') {
        buffer[length] = stream.text[length];
        ++length;
    }
    return length;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: own_names TABLES_FOLDER\n");
        return 2;
    }
    text_input input{L"ABC\nD"};
    wchar_t line[8];
    int length = 0;
    read_line(input, line, 8, length);
    if (length != 3 || std::strcmp(known_codesets[0], "plain") != 0 || block_kernels[0] != 4) {
        std::fprintf(stderr, "own_names: the program's own names do not give its own results\n");
        return 1;
    }

    zenfold_tables* tables = nullptr;
    zenfold_converter* converter = nullptr;
    char* out = nullptr;
    std::size_t out_n = 0;
    const char text[] = "\xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3"; // ＡＢＣ
    int e = zenfold_tables_load(argv[1], "UTF-8", ZENFOLD_DEFAULT_TABLE_LINES, &tables);
    if (e == ZENFOLD_OK)
        e = zenfold_converter_new(tables, ZENFOLD_KEEP_LINE_ENDS, nullptr, &converter);
    if (e == ZENFOLD_OK)
        e = zenfold_convert_all(converter, text, sizeof text - 1, &out, &out_n);
    const bool converted = e == ZENFOLD_OK && out_n == 3 && std::memcmp(out, "ABC", 3) == 0;
    if (!converted)
        std::fprintf(stderr, "own_names: %s: %s, %zu bytes out\n", argv[1], zenfold_strerror(e), out_n);
    std::free(out);
    zenfold_converter_free(converter);
    zenfold_tables_free(tables);
    return converted ? 0 : 1;
}
