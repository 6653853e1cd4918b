// Finding the installed sets: the places the library looks in, and the
// refusals in words as zenfold-with's.
#include "named_sets.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <zenfold/zenfold.h>

#include "codeset_names.h"
#include "set_folders.h"
#include "table_files.h"

namespace zenfold::detail {

#ifndef ZENFOLD_INSTALLED_TABLES
#define ZENFOLD_INSTALLED_TABLES "/usr/local/share/zenfold/tables"
#endif
#ifndef ZENFOLD_PACKAGED_TABLES
#define ZENFOLD_PACKAGED_TABLES "/usr/share/zenfold/tables"
#endif

// The folder of the file the library is in: the shared library's own, or
// for the static library the executable's. Empty when it cannot tell.
static std::string own_folder()
{
#ifdef ZENFOLD_SHARED_LIBRARY
    Dl_info info;
    if (dladdr(reinterpret_cast<const void*>(&zenfold_version), &info) == 0 || !info.dli_fname)
        return {};
    const char* file = info.dli_fname;
#else
    const char* file = "/proc/self/exe";
#endif
    char real[PATH_MAX];
    if (!realpath(file, real))
        return {};
    *std::strrchr(real, '/') = 0;
    return real;
}

// Where the installed sets may be, in order: beside the library in lib/
// or lib/<multiarch>/ (or the executable in bin/), wherever the
// installation was moved; then where the build installs them, and where
// the Debian packages do.
static std::vector<std::string> installed_places()
{
    std::vector<std::string> places;
    if (std::string here = own_folder(); !here.empty()) {
        places.push_back(here + "/../share/zenfold/tables");
#ifdef ZENFOLD_SHARED_LIBRARY
        places.push_back(here + "/../../share/zenfold/tables");
#endif
    }
    places.emplace_back(ZENFOLD_INSTALLED_TABLES);
    if (places.back() != ZENFOLD_PACKAGED_TABLES)
        places.emplace_back(ZENFOLD_PACKAGED_TABLES);
    return places;
}

// ZENFOLD_ERROR_NO_SET, told; errno ENOENT.
static int no_set(std::string* message, const std::string& text)
{
    tell(message, text);
    errno = ENOENT;
    return ZENFOLD_ERROR_NO_SET;
}

int find_library_root(std::string& root, std::string* message)
{
    const char* variable = std::getenv("ZENFOLD_TABLES");
    std::vector<std::string> places = installed_places();
    switch (find_sets_root(variable, places, root)) {
    case sets_root_found::found:
        if (char real[PATH_MAX]; !(variable && *variable) && realpath(root.c_str(), real))
            root = real; // shown without the steps up from lib/
        return ZENFOLD_OK;
    case sets_root_found::named_no_folder:
        return no_set(message, std::string("ZENFOLD_TABLES names no folder: ") + variable);
    case sets_root_found::none:
        break;
    }
    std::string looked;
    for (const std::string& place : places)
        looked += (looked.empty() ? "" : ", ") + place;
    return no_set(message, "no table sets installed (none in " + looked + "); name their folder in ZENFOLD_TABLES");
}

// ZENFOLD_ERROR_TABLES for a folder given by path, told; errno ENOENT.
static int no_tables(std::string* message, const std::string& text)
{
    tell(message, text);
    errno = ENOENT;
    return ZENFOLD_ERROR_TABLES;
}

// The set's folder under the root for a set called name.
static int named_set(const char* name, std::string& path, std::string* message)
{
    std::string root;
    if (int e = find_library_root(root, message); e != ZENFOLD_OK)
        return e;
    if (*name && find_named_set(root, name, path))
        return ZENFOLD_OK;
    std::string sets;
    for (const std::string& each : subfolders(root, false))
        sets += " " + each;
    return no_set(message, std::string("unknown set \"") + name + "\"; the sets in " + root +
                               " are:" + (sets.empty() ? " none" : sets));
}

// The set's folder for the encoding whose folder name is encoding_folder
// (empty for an encoding that names none).
static int set_tables(const char* name, const std::string& path, const std::string& codeset,
                      const char* encoding_folder, std::string& folder, std::string* message)
{
    if (*encoding_folder && set_encoding_folder(path, encoding_folder, folder))
        return ZENFOLD_OK;
    tell(message, std::string("set \"") + name + "\" has no tables for encoding " + codeset +
                      "; make them with zenfold-tables -e " + (*encoding_folder ? encoding_folder : codeset.c_str()));
    errno = ENOENT;
    return ZENFOLD_ERROR_SET_ENCODING;
}

int find_set_tables(const char* name, const std::string& codeset, std::string& folder, std::string* message)
{
    encoding enc;
    if (!encoding_for_codeset(codeset.c_str(), enc)) {
        tell(message, std::string(zenfold_strerror(ZENFOLD_ERROR_ENCODING)) + " \"" + codeset + "\"");
        return ZENFOLD_ERROR_ENCODING;
    }
    char encoding_folder[CODESET_FOLDER_SIZE] = {};
    if (!codeset_folder(codeset.c_str(), encoding_folder))
        encoding_folder[0] = 0;
    std::string path;
    if (!std::strchr(name, '/')) {
        int e = named_set(name, path, message);
        return e != ZENFOLD_OK ? e : set_tables(name, path, codeset, encoding_folder, folder, message);
    }
    path = name;
    switch (classify_folder(path)) {
    case given_folder::missing:
        return no_tables(message, "no folder \"" + path + "\"");
    case given_folder::empty:
        return no_tables(message, path + " holds no table set (no zenkaku.def, no encoding folders)");
    case given_folder::plain:
        folder = path;
        return ZENFOLD_OK;
    case given_folder::set:
        break;
    }
    return set_tables(name, path, codeset, encoding_folder, folder, message);
}

} // namespace zenfold::detail
