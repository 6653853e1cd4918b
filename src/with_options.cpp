// The options of zenfold-with: all before SET, "--" ending them.
#include "with_options.h"

#include <cstdio>
#include <cstring>

#include "messages.h"

static bool usage_error(const char* a, const char* b = "", const char* c = "")
{
    say({a, b, c, "; ", WITH_USAGE});
    return false;
}

// Sets the mode of -i, --check, --guess, --list, --help or --version.
// Returns false after reporting two of -i, --check, --guess.
static bool set_mode(with_options& options, with_mode mode)
{
    auto exclusive = [](with_mode m) {
        return m == with_mode::in_place || m == with_mode::check || m == with_mode::guess;
    };
    if (exclusive(mode) && exclusive(options.mode) && options.mode != mode)
        return usage_error("-i, --check and --guess exclude one another");
    // --list, --help and --version, once given, win over the others.
    if (options.mode == with_mode::convert || exclusive(options.mode))
        options.mode = mode;
    return true;
}

// The ENCODING of -e or --encoding: value, the rest of its word, if any,
// else the next word. Returns false after reporting none or an empty one.
static bool take_encoding(with_options& options, const char* option, const char* value, int& i, int argc,
                          char** argv)
{
    if (value)
        options.encoding = value;
    else if (i + 1 < argc)
        options.encoding = argv[++i];
    else
        return usage_error(option, " needs an ENCODING");
    return *options.encoding || usage_error(option, " needs an ENCODING, not an empty word");
}

// A long option; value is what follows "=", if any.
static bool long_option(with_options& options, const char* word, int& i, int argc, char** argv)
{
    const char* equals = std::strchr(word, '=');
    std::size_t length = equals ? (std::size_t)(equals - word) : std::strlen(word);
    auto is = [&](const char* name) { return std::strlen(name) == length && std::strncmp(word, name, length) == 0; };
    if (is("--encoding"))
        return take_encoding(options, "--encoding", equals ? equals + 1 : nullptr, i, argc, argv);
    static const struct {
        const char* name;
        bool is_mode;
        with_mode mode;
        line_ends_choice ends;
    } flags[] = {
        {"--keep-line-ends", false, with_mode::convert, line_ends_choice::keep},
        {"--crlf", false, with_mode::convert, line_ends_choice::crlf},
        {"--in-place", true, with_mode::in_place, line_ends_choice::unset},
        {"--check", true, with_mode::check, line_ends_choice::unset},
        {"--guess", true, with_mode::guess, line_ends_choice::unset},
        {"--list", true, with_mode::list, line_ends_choice::unset},
        {"--help", true, with_mode::help, line_ends_choice::unset},
        {"--version", true, with_mode::version, line_ends_choice::unset},
    };
    for (const auto& flag : flags)
        if (is(flag.name)) {
            if (equals)
                return usage_error(flag.name, " takes no value");
            if (!flag.is_mode)
                options.line_ends = flag.ends;
            return !flag.is_mode || set_mode(options, flag.mode);
        }
    return usage_error("unknown option ", word);
}

// A word of short options, "-kc" or "-eENCODING".
static bool short_options(with_options& options, const char* word, int& i, int argc, char** argv)
{
    for (const char* p = word + 1; *p; ++p) {
        switch (*p) {
        case 'k':
            options.line_ends = line_ends_choice::keep;
            break;
        case 'c':
            options.line_ends = line_ends_choice::crlf;
            break;
        case 'i':
            if (!set_mode(options, with_mode::in_place))
                return false;
            break;
        case 'h':
            options.mode = with_mode::help;
            break;
        case 'e':
            return take_encoding(options, "-e", p[1] ? p + 1 : nullptr, i, argc, argv);
        default:
            char option[3] = {'-', *p, 0};
            return usage_error("unknown option ", option);
        }
    }
    return true;
}

bool parse_with_options(int argc, char** argv, with_options& options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0) {
            ++i;
            break;
        }
        if (word[0] != '-' || word[1] == 0)
            break;
        bool ok = word[1] == '-' ? long_option(options, word, i, argc, argv)
                                 : short_options(options, word, i, argc, argv);
        if (!ok)
            return false;
    }
    with_mode mode = options.mode;
    if (mode == with_mode::list || mode == with_mode::help || mode == with_mode::version)
        return true;
    if (mode != with_mode::guess) {
        if (i == argc)
            return usage_error("no set named");
        options.set = argv[i++];
    } else if (options.encoding) {
        return usage_error("--guess takes no -e");
    }
    options.files = argv + i;
    options.file_count = argc - i;
    if (mode == with_mode::in_place) {
        if (options.file_count == 0)
            return usage_error("-i needs a FILE");
        for (int f = 0; f < options.file_count; ++f)
            if (std::strcmp(options.files[f], "-") == 0)
                return usage_error("-i cannot rewrite standard input (-)");
    }
    return true;
}

void print_with_help()
{
    std::fputs(
        "usage: zenfold-with [OPTION]... SET [FILE]...\n"
        "       zenfold-with --guess [FILE]...\n"
        "\n"
        "Converts each FILE (none, or -, is standard input) by the table set SET\n"
        "in the text's encoding and writes it to standard output. Every byte that\n"
        "is not a table character is kept as it is.\n"
        "\n"
        "  -k, --keep-line-ends     keep every byte as read, add nothing (the default)\n"
        "  -c, --crlf               write line ends as CR LF and close with two more\n"
        "  -e, --encoding ENCODING  the text's encoding; \"auto\" guesses UTF-8,\n"
        "                           Shift_JIS or EUC-JP for each input (default:\n"
        "                           ZENFOLD_ENCODING, else the locale's)\n"
        "  -i, --in-place           rewrite each FILE with its converted text\n"
        "      --check              print the FILEs the set would change; exit status\n"
        "                           0 if none, 1 if some, 2 on trouble\n"
        "      --guess              print the encoding guessed for each FILE\n"
        "      --list               the sets and the encoding folders each has\n"
        "      --help               this text\n"
        "      --version            the version\n"
        "\n"
        "SET is a set name, or a folder (a name with /): a set folder with one folder\n"
        "per encoding, or a folder holding zenkaku.def and hankaku.def. Sets are\n"
        "looked up in ZENFOLD_TABLES if set, else where this command is installed\n"
        "(share/zenfold/tables).\n",
        stdout);
}
