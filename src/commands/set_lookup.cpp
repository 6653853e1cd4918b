// The sets' root, set folders and encoding folders.
#include "codeset_names.h"
#include "set_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "encoding.h"
#include "messages.h"

using namespace zenfold::detail;

static bool is_folder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static bool join(char (&out)[PATH_MAX], const char* folder, const char* name)
{
    int n = std::snprintf(out, sizeof out, "%s/%s", folder, name);
    return n >= 0 && (std::size_t)n < sizeof out;
}

// The root of the sets: ZENFOLD_TABLES, else share/zenfold/tables beside
// the installation this executable belongs to, else the checkout's tables/.
static bool find_root(char (&root)[PATH_MAX])
{
    if (const char* variable = std::getenv("ZENFOLD_TABLES"); variable && *variable) {
        int n = std::snprintf(root, sizeof root, "%s", variable);
        if (n < 0 || (std::size_t)n >= sizeof root || !is_folder(root)) {
            say({"ZENFOLD_TABLES names no folder: ", variable});
            return false;
        }
        return true;
    }
    char self[PATH_MAX];
    char* here = realpath("/proc/self/exe", self) ? self : nullptr;
    if (here) {
        *std::strrchr(here, '/') = 0;
        if (join(root, here, "../share/zenfold/tables") && is_folder(root))
            return true;
    }
    if (const char* checkout = checkout_tables(); checkout && is_folder(checkout)) {
        std::snprintf(root, sizeof root, "%s", checkout);
        return true;
    }
    say({"no table sets beside ", here ? here : "this command", "; name their folder in ZENFOLD_TABLES"});
    return false;
}

// The names of the folders in folder, sorted; with encodings_only, only
// those named as an encoding's folder is.
static std::vector<std::string> subfolders(const char* folder, bool encodings_only)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        char path[PATH_MAX];
        char encoding_folder[CODESET_FOLDER_SIZE];
        if (entry->d_name[0] == '.' || !join(path, folder, entry->d_name) || !is_folder(path))
            continue;
        if (encodings_only && !(codeset_folder(entry->d_name, encoding_folder) &&
                                std::strcmp(encoding_folder, entry->d_name) == 0))
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder given by path: a plain folder when it holds zenkaku.def, a set
// folder when it holds encoding folders.
static bool find_folder(const char* name, table_set& set)
{
    if (!is_folder(name)) {
        say({"no folder \"", name, "\""});
        return false;
    }
    std::snprintf(set.path, sizeof set.path, "%s", name);
    char zenkaku[PATH_MAX];
    struct stat st;
    if (join(zenkaku, name, "zenkaku.def") && stat(zenkaku, &st) == 0) {
        int fd = open(zenkaku, O_RDONLY | O_CLOEXEC);
        set.plain = fd >= 0 && S_ISREG(st.st_mode);
        if (fd >= 0)
            close(fd);
    } else {
        set.plain = false;
        if (!subfolders(name, true).empty())
            return true;
    }
    if (!set.plain)
        say({name, " holds no table set (no zenkaku.def, no encoding folders)"});
    return set.plain;
}

bool find_table_set(const char* name, table_set& set)
{
    set.name = name;
    if (std::strchr(name, '/'))
        return find_folder(name, set);
    char root[PATH_MAX];
    if (!find_root(root))
        return false;
    set.plain = false;
    if (name[0] == '.' || !join(set.path, root, name) || !is_folder(set.path)) {
        std::string sets;
        for (const std::string& each : subfolders(root, false))
            sets += " " + each;
        say({"unknown set \"", name, "\"; the sets in ", root, " are:", sets.empty() ? " none" : sets.c_str()});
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
    if (join(folder, set.path, encoding_folder) && is_folder(folder))
        return true;
    say({prefix, "set \"", set.name, "\" has no tables for encoding ", encoding_shown,
         "; make them with zenfold-tables -e ", encoding_folder});
    return false;
}

int list_sets()
{
    char root[PATH_MAX];
    if (!find_root(root))
        return 2;
    for (const std::string& set : subfolders(root, false)) {
        std::string line = set;
        char path[PATH_MAX];
        if (join(path, root, set.c_str()))
            for (const std::string& folder : subfolders(path, false))
                line += " " + folder;
        std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
