// The options of zenfold-with, anywhere among SET and the FILEs.
#include "with_options.h"

#include <cstdio>
#include <cstdlib>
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

// The ENCODING of -e, --encoding, -t or --to into encoding: value, the rest
// of its word, if any, else the next word. Returns false after reporting
// none or an empty one.
static bool take_encoding(const char*& encoding, const char* option, const char* value, int& i, int argc,
                          char** argv)
{
    if (value)
        encoding = value;
    else if (i + 1 < argc)
        encoding = argv[++i];
    else
        return usage_error(option, " needs an ENCODING");
    return *encoding || usage_error(option, " needs an ENCODING, not an empty word");
}

// The POLICY of --invalid: value, the rest of its word, if any, else the
// next word. Returns false after reporting none or one it does not know.
static bool take_invalid(with_options& options, const char* value, int& i, int argc, char** argv)
{
    using zenfold::detail::invalid_action;
    if (!value && i + 1 >= argc)
        return usage_error("--invalid needs a POLICY (pass, stop or replace)");
    const char* policy = value ? value : argv[++i];
    static const struct {
        const char* name;
        invalid_action action;
    } policies[] = {{"pass", invalid_action::pass}, {"stop", invalid_action::stop},
                    {"replace", invalid_action::replace}};
    for (const auto& p : policies)
        if (std::strcmp(policy, p.name) == 0) {
            options.invalid = p.action;
            options.invalid_given = true;
            return true;
        }
    return usage_error("unknown --invalid policy \"", policy, "\" (pass, stop or replace)");
}

// The POLICY of --unmappable: stop, html, or replace with its STRING after
// "=" ("?" without).
static bool take_unmappable(with_options& options, const char* value, int& i, int argc, char** argv)
{
    using zenfold::detail::unmappable_action;
    if (!value && i + 1 >= argc)
        return usage_error("--unmappable needs a POLICY (stop, replace[=STRING] or html)");
    const char* policy = value ? value : argv[++i];
    if (std::strcmp(policy, "stop") == 0 || std::strcmp(policy, "html") == 0) {
        options.unmappable = policy[0] == 's' ? unmappable_action::stop : unmappable_action::html;
        return true;
    }
    if (std::strncmp(policy, "replace", 7) == 0 && (policy[7] == 0 || policy[7] == '=')) {
        options.unmappable = unmappable_action::replace;
        options.unmappable_string = policy[7] ? policy + 8 : "?";
        return true;
    }
    return usage_error("unknown --unmappable policy \"", policy, "\" (stop, replace[=STRING] or html)");
}

// A long option; value is what follows "=", if any.
static bool long_option(with_options& options, const char* word, int& i, int argc, char** argv)
{
    const char* equals = std::strchr(word, '=');
    std::size_t length = equals ? (std::size_t)(equals - word) : std::strlen(word);
    auto is = [&](const char* name) { return std::strlen(name) == length && std::strncmp(word, name, length) == 0; };
    if (is("--encoding"))
        return take_encoding(options.encoding, "--encoding", equals ? equals + 1 : nullptr, i, argc, argv);
    if (is("--invalid"))
        return take_invalid(options, equals ? equals + 1 : nullptr, i, argc, argv);
    if (is("--to"))
        return take_encoding(options.to, "--to", equals ? equals + 1 : nullptr, i, argc, argv);
    if (is("--unmappable"))
        return take_unmappable(options, equals ? equals + 1 : nullptr, i, argc, argv);
    if (is("--verbose") && !equals) {
        options.verbose = true;
        return true;
    }
    if (is("--in-place")) { // its SUFFIX only after "=", as sed's
        options.backup_suffix = equals ? equals + 1 : "";
        return set_mode(options, with_mode::in_place);
    }
    static const struct {
        const char* name;
        bool is_mode;
        with_mode mode;
        line_ends_choice ends;
    } flags[] = {
        {"--keep-line-ends", false, with_mode::convert, line_ends_choice::keep},
        {"--crlf", false, with_mode::convert, line_ends_choice::crlf},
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

// A word of short options, "-kc", "-eENCODING" or "-iSUFFIX".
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
        case 'i': // the rest of the word is its SUFFIX, as sed's: "-ik" is SUFFIX "k"
            options.backup_suffix = p + 1;
            return set_mode(options, with_mode::in_place);
        case 'h':
            options.mode = with_mode::help;
            break;
        case 'e':
            return take_encoding(options.encoding, "-e", p[1] ? p + 1 : nullptr, i, argc, argv);
        case 't':
            return take_encoding(options.to, "-t", p[1] ? p + 1 : nullptr, i, argc, argv);
        case 'v':
            options.verbose = true;
            break;
        default:
            char option[3] = {'-', *p, 0};
            return usage_error("unknown option ", option);
        }
    }
    return true;
}

bool parse_with_options(int argc, char** argv, with_options& options)
{
    // Options end at the first operand only when POSIXLY_CORRECT asks, as in getopt.
    bool first_operand_ends = std::getenv("POSIXLY_CORRECT") != nullptr;
    bool options_ended = false;
    // The operands so far are argv[1..operands]: each moves down over words
    // already read, so nothing is lost.
    int operands = 0;
    for (int i = 1; i < argc; ++i) {
        char* word = argv[i];
        if (!options_ended && std::strcmp(word, "--") == 0) {
            options_ended = true;
        } else if (options_ended || word[0] != '-' || word[1] == 0) {
            argv[1 + operands++] = word;
            options_ended = options_ended || first_operand_ends;
        } else {
            bool ok = word[1] == '-' ? long_option(options, word, i, argc, argv)
                                     : short_options(options, word, i, argc, argv);
            if (!ok)
                return false;
        }
    }
    with_mode mode = options.mode;
    if (mode == with_mode::list || mode == with_mode::help || mode == with_mode::version)
        return true;
    char** operand = argv + 1;
    if (mode != with_mode::guess) {
        if (operands == 0)
            return usage_error("no set named");
        options.set = *operand++;
        --operands;
    } else if (options.encoding || options.to) {
        return usage_error(options.encoding ? "--guess takes no -e" : "--guess takes no -t");
    }
    // A byte that is no character in the input has none in another encoding.
    if (options.to && !options.invalid_given)
        options.invalid = zenfold::detail::invalid_action::stop;
    options.files = operand;
    options.file_count = operands;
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
        "                           ZENFOLD_ENCODING, else each input's own: the\n"
        "                           locale's encoding when the input reads as text\n"
        "                           in it, else UTF-8, Shift_JIS or EUC-JP,\n"
        "                           whichever it reads as)\n"
        "  -i, --in-place[=SUFFIX]  rewrite each FILE with its converted text; with\n"
        "                           SUFFIX (attached: -i.bak), first keep each FILE\n"
        "                           that changes as FILE with SUFFIX added; a * in\n"
        "                           SUFFIX stands for the FILE's name (-i'old_*'),\n"
        "                           and a / in it names a folder beside the FILE\n"
        "                           (-i'bak/*')\n"
        "  -t, --to ENCODING        write the output in ENCODING (utf-8, utf-8-bom,\n"
        "                           sjis, euc-jp, ...), whatever each input's is\n"
        "      --unmappable=POLICY  what becomes of a character ENCODING cannot hold:\n"
        "                           stop (the input ends there, its FILE, line,\n"
        "                           column and U+XXXX said; exit status 1, the\n"
        "                           default), replace[=STRING] (STRING, default ?)\n"
        "                           or html (&#NNNN;)\n"
        "  -v, --verbose            say how many characters were replaced\n"
        "      --invalid=POLICY     what becomes of bytes that are no text in the\n"
        "                           encoding: pass (kept as they are, the default\n"
        "                           but with -t, where stop is),\n"
        "                           stop (the input ends there, its FILE, line and\n"
        "                           byte offset said; exit status 1) or replace\n"
        "                           (each sequence becomes U+FFFD in UTF-8, else ?)\n"
        "      --check              print the FILEs the set would change; exit status\n"
        "                           0 if none, 1 if some, 2 on trouble\n"
        "      --guess              print the encoding guessed for each FILE\n"
        "      --list               the sets and the encoding folders each has\n"
        "      --help               this text\n"
        "      --version            the version\n"
        "\n"
        "Options may come anywhere among SET and the FILEs; -- ends them.\n"
        "\n"
        "SET is a set name, or a folder (a name with /): a set folder with one folder\n"
        "per encoding, or a folder holding zenkaku.def and hankaku.def. Sets are\n"
        "looked up in ZENFOLD_TABLES if set, else where this command is installed\n"
        "(share/zenfold/tables).\n",
        stdout);
}
