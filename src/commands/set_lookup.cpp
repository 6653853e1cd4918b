// The sets' root, set folders and encoding folders, found by the core's
// set_folders and reported in zenfold-with's words.
#include "set_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "messages.h"
#include "set_folders.h"

using namespace zenfold::detail;

// Copies text into out; false when it does not fit.
static bool copy_path(char (&out)[PATH_MAX], const std::string& text)
{
    if (text.size() >= sizeof out)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// The root of the sets: ZENFOLD_TABLES, else share/zenfold/tables beside
// the installation this executable belongs to, else the checkout's tables/.
static bool find_root(std::string& root)
{
    const char* variable = std::getenv("ZENFOLD_TABLES");
    char self[PATH_MAX];
    char* here = realpath("/proc/self/exe", self) ? self : nullptr;
    std::vector<std::string> places;
    if (here) {
        *std::strrchr(here, '/') = 0;
        places.push_back(std::string(here) + "/../share/zenfold/tables");
    }
    if (const char* checkout = checkout_tables())
        places.emplace_back(checkout);
    switch (find_sets_root(variable, places, root)) {
    case sets_root_found::found:
        return true;
    case sets_root_found::named_no_folder:
        say({"ZENFOLD_TABLES names no folder: ", variable});
        return false;
    case sets_root_found::none:
        break;
    }
    say({"no table sets beside ", here ? here : "this command", "; name their folder in ZENFOLD_TABLES"});
    return false;
}

// A folder given by path: a plain folder when it holds zenkaku.def, a set
// folder when it holds encoding folders.
static bool find_folder(const char* name, table_set& set)
{
    given_folder kind = classify_folder(name);
    if (kind == given_folder::missing) {
        say({"no folder \"", name, "\""});
        return false;
    }
    std::snprintf(set.path, sizeof set.path, "%s", name);
    set.plain = kind == given_folder::plain;
    if (kind == given_folder::empty)
        say({name, " holds no table set (no zenkaku.def, no encoding folders)"});
    return kind != given_folder::empty;
}

bool find_table_set(const char* name, table_set& set)
{
    set.name = name;
    if (std::strchr(name, '/'))
        return find_folder(name, set);
    std::string root;
    if (!find_root(root))
        return false;
    set.plain = false;
    std::string path;
    if (!find_named_set(root, name, path) || !copy_path(set.path, path)) {
        std::string sets;
        for (const std::string& each : subfolders(root, false))
            sets += " " + each;
        say({"unknown set \"", name, "\"; the sets in ", root.c_str(), " are:", sets.empty() ? " none" : sets.c_str()});
        return false;
    }
    return true;
}

bool tables_for_encoding(const table_set& set, const char* encoding_folder, const char* encoding_shown,
                         const char* prefix, char (&folder)[PATH_MAX])
{
    if (set.plain) {
        std::snprintf(folder, sizeof folder, "%s", set.path);
        return true;
    }
    std::string found;
    if (set_encoding_folder(set.path, encoding_folder, found) && copy_path(folder, found))
        return true;
    say({prefix, "set \"", set.name, "\" has no tables for encoding ", encoding_shown,
         "; make them with zenfold-tables -e ", encoding_folder});
    return false;
}

int list_sets()
{
    std::string root;
    if (!find_root(root))
        return 2;
    for (const std::string& set : subfolders(root, false)) {
        std::string line = set;
        for (const std::string& folder : subfolders(root + "/" + set, false))
            line += " " + folder;
        std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
