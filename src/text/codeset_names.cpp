// Codeset names: the encoding each chooses, and the folder of each in a
// table set.
#include "codeset_names.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace zenfold::detail {

// Upper case, without '-' and '_': "Shift_JIS" -> "SHIFTJIS".
static void normalize_codeset(const char* codeset, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (; *codeset && n + 1 < size; ++codeset)
        if (*codeset != '-' && *codeset != '_')
            out[n++] = (char)std::toupper((unsigned char)*codeset);
    out[n] = 0;
}

// names ends at its first null pointer, or after its size.
template <std::size_t size>
static bool is_one_of(const char* name, const char* const (&names)[size])
{
    for (const char* known : names) {
        if (!known)
            return false;
        if (std::strcmp(name, known) == 0)
            return true;
    }
    return false;
}

static bool has_prefix(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

static bool all_digits(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (!std::isdigit((unsigned char)*s))
            return false;
    return true;
}

// The single-byte codesets known by name, and the folder name of each:
// ISO8859N -> iso-8859-N, KOI8X -> koi8-x, CP125N and WINDOWS125N -> cp125N,
// CP437, CP850, CP866 -> cp437, cp850, cp866.
static bool single_byte_folder(const char* name, char* folder, std::size_t size)
{
    static const char* const code_pages[] = {"CP437", "CP850", "CP866", nullptr};
    const char* prefix = nullptr;
    const char* rest = nullptr;
    if (is_one_of(name, code_pages))
        prefix = "", rest = name;
    else if (has_prefix(name, "ISO8859") && all_digits(name + 7))
        prefix = "iso-8859-", rest = name + 7;
    else if (has_prefix(name, "KOI8"))
        prefix = "koi8-", rest = name + 4;
    else if (has_prefix(name, "CP125") && std::isdigit((unsigned char)name[5]) && !name[6])
        prefix = "", rest = name;
    else if (has_prefix(name, "WINDOWS125") && std::isdigit((unsigned char)name[10]) && !name[11])
        prefix = "cp", rest = name + 7;
    else
        return false;
    std::size_t n = 0;
    for (const char* part : {prefix, rest})
        for (; *part && n + 1 < size; ++part)
            folder[n++] = (char)std::tolower((unsigned char)*part);
    folder[n] = 0;
    return true;
}

static void set_wide_lead(encoding& enc) { set_double_byte(enc, 0x81, 0xfe); }

// The multi-byte codesets known by name: the names (normalized), the
// folder name, and the encoding.
struct codeset_family {
    const char* const names[7];
    const char* folder;
    void (*set)(encoding&);
};
static const codeset_family codeset_families[] = {
    {{"UTF8", "65001"}, "utf-8", set_utf8},
    {{"SJIS", "SHIFTJIS", "CP932", "MS932", "WINDOWS31J", "932"}, "cp932", set_shift_jis},
    {{"EUCJP"}, "euc-jp", set_euc_jp},
    {{"GBK", "CP936", "936"}, "gbk", set_wide_lead},
    {{"GB2312"}, "gb2312", set_wide_lead},
    {{"EUCKR"}, "euc-kr", set_wide_lead},
    {{"UHC", "CP949", "949"}, "cp949", set_wide_lead},
    {{"BIG5"}, "big5", set_wide_lead},
    {{"BIG5HKSCS"}, "big5-hkscs", set_wide_lead},
    {{"CP950", "950"}, "cp950", set_wide_lead},
};

static const codeset_family* multi_byte_family(const char* name)
{
    for (const codeset_family& family : codeset_families)
        if (is_one_of(name, family.names))
            return &family;
    return nullptr;
}

bool encoding_for_codeset(const char* codeset, encoding& enc)
{
    char name[64];
    normalize_codeset(codeset, name, sizeof name);
    char folder[CODESET_FOLDER_SIZE];
    if (const codeset_family* family = multi_byte_family(name))
        family->set(enc);
    else if (single_byte_folder(name, folder, sizeof folder))
        set_single_byte(enc);
    else
        return false;
    return true;
}

bool codeset_folder(const char* codeset, char (&folder)[CODESET_FOLDER_SIZE])
{
    char name[64];
    normalize_codeset(codeset, name, sizeof name);
    if (const codeset_family* family = multi_byte_family(name)) {
        std::strcpy(folder, family->folder);
        return true;
    }
    // "KOI8" alone is single-byte, but names no folder of its own.
    return single_byte_folder(name, folder, sizeof folder) && folder[std::strlen(folder) - 1] != '-';
}

const char* const known_codesets[] = {
    "UTF-8", "SJIS", "EUC-JP", "GBK", "GB2312", "EUC-KR", "UHC", "BIG5", "BIG5-HKSCS", "CP950",
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
    "ISO-8859-16", "KOI8-R", "KOI8-U", "CP1250", "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256",
    "CP1257", "CP1258", "CP437", "CP850", "CP866", nullptr};

const char* known_codeset_summary()
{
    return "UTF-8, SJIS, EUC-JP, GBK, GB2312, EUC-KR, UHC, BIG5, BIG5-HKSCS, CP950, ISO-8859-*, KOI8-*, CP125x, "
           "CP437, CP850, CP866";
}

} // namespace zenfold::detail
