// The text's encoding for zenfold-with.
#include "codeset_names.h"
#include "with_encoding.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "locale_select.h"
#include "messages.h"
#include "settings.h"

using namespace zenfold::detail;

static void copy(char* out, std::size_t size, const char* text, std::size_t length)
{
    if (length >= size)
        length = size - 1;
    std::memcpy(out, text, length);
    out[length] = 0;
}

// Fills choice for a codeset name. Returns false when it is not known.
static bool choose_codeset(const char* codeset, text_encoding_choice& choice)
{
    copy(choice.shown, sizeof choice.shown, codeset, std::strlen(codeset));
    return codeset_folder(codeset, choice.folder) && encoding_for_codeset(codeset, choice.enc);
}

void choose_folder_encoding(const char* folder, text_encoding_choice& choice)
{
    choose_codeset(folder, choice);
}

const char* known_encodings()
{
    static const std::string known = std::string("zenfold knows ") + known_codeset_summary();
    return known.c_str();
}

// The locale's codeset, from the locale variables. Returns false when
// zenfold does not know it.
static bool choose_locale_codeset(text_encoding_choice& choice)
{
    const char* name = nullptr;
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(v);
        if (value && *value) {
            name = value;
            break;
        }
    }
    char codeset[64] = "UTF-8";
    if (name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0) {
        const char* dot = std::strchr(name, '.');
        if (dot)
            copy(codeset, sizeof codeset, dot + 1, std::strcspn(dot + 1, "@"));
        else if (!system_locale_codeset(name, codeset, sizeof codeset))
            std::strcpy(codeset, "UTF-8");
    }
    return choose_codeset(codeset, choice);
}

bool choose_text_encoding(const char* option, text_encoding_choice& choice)
{
    if (option && std::strcmp(option, "auto") == 0) {
        choice.automatic = true;
        return true;
    }
    if (option) {
        if (choose_codeset(option, choice))
            return true;
        say({"unknown encoding \"", option, "\"; ", known_encodings()});
        return false;
    }
    if (const char* setting = encoding_setting()) {
        if (choose_codeset(setting, choice))
            return true;
        report_unknown_encoding_setting(setting);
        return false;
    }
    // Each input's own, the locale's first; a locale whose codeset zenfold
    // does not know leaves the guess to itself.
    choice.locale_first = choose_locale_codeset(choice);
    choice.automatic = !choice.locale_first;
    return true;
}
