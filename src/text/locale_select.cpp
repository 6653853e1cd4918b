// Locale selection from LC_ALL, the category variables and LANG.
#include "codeset_names.h"
#include "locale_select.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace zenfold::detail {

static const char* non_empty_env(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

// The codeset part of a locale name: after the first '.', before any '@'.
static bool codeset_of(const char* name, char* out, std::size_t size)
{
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return false;
    const char* start = dot + 1;
    std::size_t length = std::strcspn(start, "@");
    if (length == 0 || length >= size)
        return false;
    std::memcpy(out, start, length);
    out[length] = 0;
    return true;
}

static std::size_t max_char_bytes(locale_t locale)
{
    locale_t previous = uselocale(locale);
    std::size_t bytes = MB_CUR_MAX;
    uselocale(previous);
    return bytes;
}

bool load_locale_name(const char* name, int category_mask, encoding* enc)
{
    if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
        if (enc)
            set_utf8(*enc);
        return true;
    }
    char codeset[64];
    encoding known;
    if (codeset_of(name, codeset, sizeof codeset) && encoding_for_codeset(codeset, known)) {
        if (enc)
            *enc = known;
        return true;
    }
    locale_t locale = newlocale(category_mask, name, (locale_t)0);
    if (!locale)
        return false;
    if (!enc) {
        freelocale(locale);
        return true;
    }
    // The system knows the name: its codeset chooses the encoding, and a
    // codeset without a decoder here uses the system's conversion.
    if (encoding_for_codeset(nl_langinfo_l(CODESET, locale), *enc)) {
        freelocale(locale);
    } else if (max_char_bytes(locale) == 1) {
        set_single_byte(*enc);
        freelocale(locale);
    } else {
        set_system(*enc, locale); // kept for the whole run
    }
    return true;
}

void select_locale(encoding& enc)
{
    struct category {
        const char* variable;
        int mask;
    };
    static const category categories[] = {
        {"LC_CTYPE", LC_CTYPE_MASK},   {"LC_COLLATE", LC_COLLATE_MASK}, {"LC_MONETARY", LC_MONETARY_MASK},
        {"LC_NUMERIC", LC_NUMERIC_MASK}, {"LC_TIME", LC_TIME_MASK},       {"LC_MESSAGES", LC_MESSAGES_MASK},
    };
    const char* all = non_empty_env("LC_ALL");
    const char* lang = non_empty_env("LANG");
    encoding chosen;
    set_utf8(chosen);
    for (const category& c : categories) {
        const char* name = all ? all : non_empty_env(c.variable);
        if (!name)
            name = lang ? lang : "C";
        bool is_ctype = c.mask == LC_CTYPE_MASK;
        if (!load_locale_name(name, c.mask, is_ctype ? &chosen : nullptr)) {
            if (chosen.locale)
                freelocale(chosen.locale);
            set_utf8(enc);
            return;
        }
    }
    enc = chosen;
}

bool system_locale_codeset(const char* name, char* out, std::size_t size)
{
    // setlocale, put back at once: the program's locale stays "C" for all
    // else (newlocale would do as well, but keeps memory when LOCPATH is set).
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    char previous[256];
    std::snprintf(previous, sizeof previous, "%s", before ? before : "C");
    if (!std::setlocale(LC_CTYPE, name))
        return false;
    const char* codeset = nl_langinfo(CODESET);
    std::size_t length = std::strlen(codeset);
    bool fits = length > 0 && length < size;
    if (fits)
        std::memcpy(out, codeset, length + 1);
    std::setlocale(LC_CTYPE, previous);
    return fits;
}

} // namespace zenfold::detail
